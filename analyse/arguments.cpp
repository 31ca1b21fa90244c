/*
 * Turns the words of a command line into a checked Request, or into one line saying why they make
 * none. parseArguments reads the options first and sets the other words aside, then tests which
 * options go together, and last reads size, depth and moves from the words set aside; the first
 * fault found ends the work. Moves stay text in the Request, since no board exists yet, and
 * parseMove later turns each into a line index. parsePositionWords reuses the last step for one
 * line of a list.
 */
#include "analyse/arguments.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <utility>

#include "ai/engine.h"
#include "board/text_pieces.h"
#include "game/game_record.h"
#include "game/review.h"

namespace lattix::analyse {

namespace {

Parsed failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

// Tells a line index from a move text for parseMove. A sign is not a digit here, so "+5" goes to
// the board's own reader of move texts.
bool isDecimal(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
    // std::from_chars takes a leading minus but no plus, so the plus is dropped by hand: "+12"
    // gives 12.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Fails when no characters are left, when the number does not fit 32 bits (2147483648), and
    // when ptr stops short of end, as in "12x".
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

namespace {

// What went wrong with the command line, or nothing.
using Fault = std::optional<std::string>;

// The value of an option that takes one: the next word, which it consumes.
std::optional<std::string_view> optionValue(std::span<const std::string_view> args,
                                            std::size_t& k) {
    // k stays on the option when no word follows. Otherwise the next word is the value whatever it
    // looks like, so "--time -5" yields -5 and a lone - can name standard input.
    if (k + 1 == args.size())
        return std::nullopt;
    return args[++k];
}

// --threads N or --table-mib M.
Fault readCount(std::span<const std::string_view> args, std::size_t& k, Request& request) {
    const std::string_view arg = args[k];
    const bool threads = arg == "--threads";
    const std::string what = threads
                                 ? "a number of threads from 1 to " + std::to_string(kMaxThreads)
                                 : "a number of MiB from " + std::to_string(kMinTableMebibytes) +
                                       " to " + std::to_string(kMaxTableMebibytes);
    // This moves k on to the value, which is why arg was copied from args[k] beforehand.
    const auto value = optionValue(args, k);
    if (!value)
        return join({arg, " needs ", what});
    const auto number = parseInteger(*value);
    const std::int32_t least = threads ? 1 : kMinTableMebibytes;
    const std::int32_t most = threads ? kMaxThreads : kMaxTableMebibytes;
    if (!number || *number < least || *number > most)
        return join({arg, " ", quoted(*value), " is not ", what});
    (threads ? request.threads : request.tableMebibytes) = *number;
    return std::nullopt;
}

// The options in turn, up to --help or --version, which end the reading; every other word
// goes to positional.
Fault readOptions(std::span<const std::string_view> args, Request& request,
                  std::vector<std::string_view>& positional) {
    // Pairs a switch with the bool of Request that it sets, so a switch without a value needs one
    // row in the table below and no branch in the loop.
    struct Flag {
        std::string_view name;
        bool Request::*set;
    };
    static constexpr Flag kFlags[] = {{"--bench", &Request::bench},
                                      {"--reference", &Request::reference},
                                      {"--moves", &Request::everyMove},
                                      {"--solve", &Request::solve},
                                      {"--review", &Request::review},
                                      {"--json", &Request::json},
                                      {"--exact-endgame", &Request::exactEndgame}};
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        // Success at once, with the words after it unread: "--help --bogus" asks for help, while
        // "--bogus --help" stops at the unknown option.
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            (arg == "--version" ? request.version : request.help) = true;
            return std::nullopt;
        }
        const auto flag = std::ranges::find(kFlags, arg, &Flag::name);
        if (flag != std::end(kFlags)) {
            request.*(flag->set) = true;
        } else if (arg == "--no-table") {
            request.useTable = false;
        } else if (arg == "--threads" || arg == "--table-mib") {
            if (Fault fault = readCount(args, k, request))
                return fault;
        } else if (arg == "--game") {
            // A second --game with nothing after it skips this test and gets the message about the
            // lacking file, since there is no word to quote.
            if (request.game && k + 1 < args.size())
                return join({"--game comes once, not again with ", quoted(args[k + 1])});
            const auto file = optionValue(args, k);
            if (!file)
                return "--game needs a record file, or - for standard input";
            request.game = std::string(*file);
        } else if (arg == "--positions") {
            const auto file = optionValue(args, k);
            if (!file)
                return "--positions needs a file of positions, or - for standard input";
            request.positions = std::string(*file);
        } else if (arg == "--time") {
            const auto value = optionValue(args, k);
            if (!value)
                return "--time needs a number of milliseconds";
            const auto time = parseInteger(*value);
            if (!time)
                return join({"time ", quoted(*value), " is not a number of milliseconds"});
            request.timeMs = *time;
            // Kept apart from timeMs because a review has its own default and must tell a given
            // 3600000 from the value that Request starts with.
            request.timeGiven = true;
        } else if (arg.starts_with("--")) {
            return join({"unknown option ", quoted(arg)});
        } else {
            // A word with a single dash, such as -3, lands here too, so a negative depth reaches
            // readPosition.
            positional.push_back(arg);
        }
    }
    return std::nullopt;
}

// The options that do not go together.
Fault checkCombination(const Request& request, std::span<const std::string_view> positional) {
    if (request.reference && !request.bench)
        return "--reference goes with --bench";
    if (request.reference && !request.useTable)
        return "--reference has no table to turn off";
    if (request.everyMove && request.solve)
        return "--moves and --solve do not go together";
    if (request.review && (request.everyMove || request.solve))
        return join({"--review does not go with ", request.solve ? "--solve" : "--moves"});
    if (request.exactEndgame &&
        (request.everyMove || request.solve || request.bench || request.review))
        return "--exact-endgame goes with the plain search alone";
    if (request.positions) {
        // This also keeps --positions apart from --bench and --review: without --solve or --moves
        // it fails here, and with either of them the review test above or the bench test below
        // refuses it.
        if (!request.solve && !request.everyMove)
            return "--positions goes with --solve or --moves";
        if (request.game)
            return "--positions and --game do not go together";
        if (!positional.empty())
            return join({"--positions gives the positions: no SIZE, DEPTH or MOVE goes with it, "
                         "not ",
                         quoted(positional[0])});
    }
    if (request.bench) {
        for (const auto& [given, option] : {std::pair{request.everyMove, "--moves"},
                                            {request.solve, "--solve"},
                                            {request.review, "--review"},
                                            {request.json, "--json"},
                                            {request.game.has_value(), "--game"}})
            if (given)
                return join({option, " does not go with --bench"});
        if (!positional.empty())
            return join({"--bench takes no position, not ", quoted(positional[0])});
    }
    if (request.review && !request.game)
        return "--review needs the game: --game FILE, or --game - for standard input";
    return std::nullopt;
}

// SIZE unless a game record gives the position, DEPTH unless the solve or the review sets it,
// then the moves.
Fault readPosition(std::span<const std::string_view> positional, Request& request) {
    const bool needsSize = !request.game;
    const bool needsDepth = !request.solve && !request.review;
    // A plain run "5 8 A1-B1" needs 2 words and yields size 5, depth 8 and one move. With --solve
    // 1 word is enough, and with --game and --solve together 0.
    const std::size_t needed = std::size_t(needsSize) + std::size_t(needsDepth);
    if (positional.size() < needed)
        return join({"expected ", needsSize ? "SIZE" : "", needed == 2 ? " and " : "",
                     needsDepth ? "DEPTH" : "", " (see --help)"});
    std::size_t next = 0;
    if (needsSize) {
        const auto size = parseInteger(positional[next]);
        // The range in the message is typed in, so it has to follow by hand if kMinSize or
        // kMaxSize changes.
        if (!size || *size < kMinSize || *size > kMaxSize)
            return join(
                {"size ", quoted(positional[next]), " is not a number of dots from 2 to 26"});
        request.size = *size;
        ++next;
    }
    if (needsDepth) {
        const auto depth = parseInteger(positional[next]);
        if (!depth)
            return join({"depth ", quoted(positional[next]), " is not a number"});
        // The plain search has no such limit: a depth of 0 or less passes through to it.
        if (request.everyMove && *depth < 1)
            return join({"depth ", quoted(positional[next]),
                         " is below 1: --moves searches every move at least once"});
        request.depth = *depth;
        ++next;
    }
    if (request.game && next < positional.size())
        return join({"--game gives the position: no SIZE or MOVE goes with it, not ",
                     quoted(positional[next])});
    for (std::size_t k = next; k < positional.size(); ++k)
        request.moves.emplace_back(positional[k]);
    return std::nullopt;
}

} // namespace

Parsed parseArguments(std::span<const std::string_view> args) {
    Request request;
    std::vector<std::string_view> positional;
    if (Fault fault = readOptions(args, request, positional))
        return failure(std::move(*fault));
    if (request.help || request.version)
        return {request, {}};
    if (Fault fault = checkCombination(request, positional))
        return failure(std::move(*fault));
    // The bench brings its own positions, so size and depth stay 0 and are not asked for.
    if (request.bench)
        return {request, {}};
    if (request.review && !request.timeGiven)
        request.timeMs = kReviewTimeMs;
    // Size, depth and moves stay unset here as well; parsePositionWords fills them in for a line
    // of the list.
    if (request.positions)
        return {request, {}};
    if (Fault fault = readPosition(positional, request))
        return failure(std::move(*fault));
    return {request, {}};
}

Parsed parsePositionWords(const Request& request, std::span<const std::string_view> words) {
    // Works on a copy, so one request serves line after line. readPosition appends to moves, so
    // the request handed in must hold none, which is true of what parseArguments returns for
    // --positions.
    Request position = request;
    position.positions.reset();
    if (Fault fault = readPosition(words, position))
        return failure(std::move(*fault));
    return {position, {}};
}

std::optional<std::int32_t> parseMove(const Board& board, std::string_view text,
                                      std::string& error) {
    std::int32_t line = -1;
    if (isDecimal(text)) {
        const auto index = parseInteger(text);
        // Digits that overflow 32 bits leave index empty and line at -1, so they end in the same
        // message as an index too high. On a board with 12 lines, 11 passes and 12 does not.
        if (index && *index < board.lineCount())
            line = *index;
    } else {
        line = board.lineFromText(text);
    }
    if (line < 0) {
        error = join({"move ", quoted(text), " is not a line of a board of ",
                      std::to_string(board.size()), " dots"});
        return std::nullopt;
    }
    // The test for a negative line has to come first, because line is used as an index here.
    // Refusing drawn lines lets the caller pass the result straight to Board::play.
    if (board.lines()[line].isDrawn()) {
        error = join({"move ", quoted(text), " is a line already drawn"});
        return std::nullopt;
    }
    return line;
}

} // namespace lattix::analyse
