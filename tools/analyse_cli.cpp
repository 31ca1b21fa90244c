#include "tools/analyse_cli.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "board/failure.h"
#include "tools/bench_positions.h"
#include "tools/reference/reference_engine.h"

namespace lattix::analyse {

namespace {

constexpr std::string_view kProgram = "lattix-analyse";

Parsed failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

std::string quoted(std::string_view text) {
    std::string result(1, '\'');
    result.append(text);
    result += '\'';
    return result;
}

// Joins the pieces of one message or output line.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (std::string_view part : parts)
        result.append(part);
    return result;
}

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
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

Parsed parseArguments(std::span<const std::string_view> args) {
    Request request;
    std::vector<std::string_view> positional;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        if (arg == "--help" || arg == "-h") {
            request.help = true;
            return {request, {}};
        }
        if (arg == "--bench") {
            request.bench = true;
        } else if (arg == "--reference") {
            request.reference = true;
        } else if (arg == "--no-table") {
            request.useTable = false;
        } else if (arg == "--time") {
            if (k + 1 == args.size())
                return failure("--time needs a number of milliseconds");
            const auto time = parseInteger(args[++k]);
            if (!time)
                return failure(
                    join({"time ", quoted(args[k]), " is not a number of milliseconds"}));
            request.timeMs = *time;
        } else if (arg.starts_with("--")) {
            return failure(join({"unknown option ", quoted(arg)}));
        } else {
            positional.push_back(arg);
        }
    }
    if (request.reference && !request.bench)
        return failure("--reference goes with --bench");
    if (request.reference && !request.useTable)
        return failure("--reference has no table to turn off");
    if (request.bench) {
        if (!positional.empty())
            return failure(join({"--bench takes no position, not ", quoted(positional[0])}));
        return {request, {}};
    }
    if (positional.size() < 2)
        return failure("expected SIZE and DEPTH (see --help)");

    const auto size = parseInteger(positional[0]);
    if (!size || *size < kMinSize || *size > kMaxSize)
        return failure(
            join({"size ", quoted(positional[0]), " is not a number of dots from 2 to 26"}));
    const auto depth = parseInteger(positional[1]);
    if (!depth)
        return failure(join({"depth ", quoted(positional[1]), " is not a number"}));
    request.size = *size;
    request.depth = *depth;
    for (std::size_t k = 2; k < positional.size(); ++k)
        request.moves.emplace_back(positional[k]);
    return {request, {}};
}

std::optional<std::int32_t> parseMove(const Board& board, std::string_view text,
                                      std::string& error) {
    std::int32_t line = -1;
    if (isDecimal(text)) {
        const auto index = parseInteger(text);
        if (index && *index < board.lineCount())
            line = *index;
    } else {
        // Only the board's own spelling of a line: the game would read "B1-A1" as B1-C1.
        const std::int32_t index = board.lineFromText(text);
        if (index >= 0 && index < board.lineCount() && board.lineToText(index) == text)
            line = index;
    }
    if (line < 0) {
        error = join({"move ", quoted(text), " is not a line of a board of ",
                      std::to_string(board.size()), " dots"});
        return std::nullopt;
    }
    if (board.lines()[line].isDrawn()) {
        error = join({"move ", quoted(text), " is a line already drawn"});
        return std::nullopt;
    }
    return line;
}

std::string moveText(const Board& board, std::int32_t line) {
    if (line < 0 || line >= board.lineCount())
        return "-";
    return board.lineToText(line);
}

std::string formatIteration(const Board& board, const Iteration& iteration) {
    return join(
        {"depth=", std::to_string(iteration.depth), " best=", std::to_string(iteration.bestMove),
         " move=", moveText(board, iteration.bestMove), " value=", std::to_string(iteration.value),
         " last=", std::to_string(iteration.lastValue), " leaves=",
         std::to_string(iteration.leafCount), " nodes=", std::to_string(iteration.nodeCount),
         " ms=", std::to_string(iteration.elapsed)});
}

std::string formatResult(const Board& board, std::int32_t result, const Searcher& searcher) {
    return join({"result=", std::to_string(result), " move=", moveText(board, result),
                 " depth=", std::to_string(searcher.depthReached), " leaves=",
                 std::to_string(searcher.leafCount), " nodes=", std::to_string(searcher.nodeCount),
                 " ms=", std::to_string(searcher.elapsed)});
}

std::string usage() {
    return R"(Usage: lattix-analyse [--time MS] [--no-table] SIZE DEPTH [MOVE...]
       lattix-analyse --bench [--no-table | --reference]

Plays the moves on a fresh board of SIZE x SIZE dots, lets the computer take the side
to move and runs one search of at most DEPTH iterations.

  SIZE       dots on each side, 2 to 26
  DEPTH      the depth limit of the search
  MOVE       a free line: its move text as the game writes it (A1-B1, A1-A2) or its
             decimal line index; played in order from the fresh board
  --time MS  the time limit in milliseconds (default 3600000); a negative limit is none
  --no-table search without the transposition table: the same best moves and values,
             and the leaves and nodes of the search as the game first had it
  --help     this text

After each completed iteration one line:
  depth=D best=B move=TEXT value=V last=L leaves=X nodes=Y ms=T
B is the best root move (line index), V the value of the root, L the value of the last
root move, X and Y the leaves and nodes counted since the search began, T milliseconds.
An iteration cut short by the time limit prints nothing. Last, the line returned:
  result=B move=TEXT depth=D leaves=X nodes=Y ms=T
TEXT is "-" when B is not a line of the board. On a full board every iteration is a
single leaf and the result is the search's earlier best move, 0, a drawn line.

--bench searches a fixed set of positions (3 to 26 dots: openings, middle games with
chains, quads open for capture) to fixed depths and prints, for each, its nodes, leaves
and milliseconds, then the totals and nodes per second. The total node count is the
signature of the search: with --no-table it is that of the unoptimised engine, which
--reference runs on the same set.

Bad arguments print one line on standard error and exit with status 2.
)";
}

namespace {

struct Counts {
    std::int64_t nodes = 0;
    std::int64_t leaves = 0;
};

// One searcher for all positions, its table emptied before each, so that no position
// profits from another and the table's pages are taken from the system only once.
Counts searchShipped(Searcher& searcher, const bench::Position& position) {
    Board board(position.size, 2);
    for (std::int32_t line : position.moves)
        board.play(line);
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    searcher.think(position.depth, kDefaultTimeMs);
    return {searcher.nodeCount, searcher.leafCount};
}

Counts searchReference(const bench::Position& position) {
    reference::Board board(position.size);
    for (std::int32_t line : position.moves)
        board.play(line);
    reference::Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    searcher.deepen(position.depth);
    return {searcher.nodeCount, searcher.leafCount};
}

} // namespace

void runBench(bool reference, bool useTable, std::ostream& out) {
    using Clock = std::chrono::steady_clock;
    Counts total;
    double totalMs = 0;
    char text[160];
    Searcher searcher;
    searcher.useTable = useTable;
    for (const bench::Position& position : bench::analysePositions()) {
        if (useTable)
            searcher.clearTable();
        const Clock::time_point start = Clock::now();
        const Counts counts =
            reference ? searchReference(position) : searchShipped(searcher, position);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total.nodes += counts.nodes;
        total.leaves += counts.leaves;
        totalMs += ms;
        std::snprintf(
            text, sizeof text, "%-12s size=%-2d depth=%-2d nodes=%lld leaves=%lld ms=%.1f",
            position.name.c_str(), int(position.size), int(position.depth),
            static_cast<long long>(counts.nodes), static_cast<long long>(counts.leaves), ms);
        out << text << std::endl;
    }
    std::snprintf(text, sizeof text, "total nodes=%lld leaves=%lld ms=%.1f nodes/s=%.0f",
                  static_cast<long long>(total.nodes), static_cast<long long>(total.leaves),
                  totalMs, totalMs > 0 ? double(total.nodes) * 1000.0 / totalMs : 0.0);
    out << text << std::endl;
}

int run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const Parsed parsed = parseArguments(args);
    if (!parsed.request) {
        err << kProgram << ": " << parsed.error << '\n';
        return 2;
    }
    const Request& request = *parsed.request;
    if (request.help) {
        out << usage();
        return 0;
    }
    if (request.bench) {
        runBench(request.reference, request.useTable, out);
        return 0;
    }

    Board board(request.size, 2);
    for (const std::string& text : request.moves) {
        std::string error;
        const auto line = parseMove(board, text, error);
        if (!line) {
            err << kProgram << ": " << error << '\n';
            return 2;
        }
        board.play(*line);
    }

    Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    searcher.useTable = request.useTable;
    const std::int32_t result =
        searcher.think(request.depth, request.timeMs, [&](const Iteration& iteration) {
            out << formatIteration(board, iteration) << std::endl;
        });
    out << formatResult(board, result, searcher) << std::endl;
    return 0;
}

} // namespace lattix::analyse
