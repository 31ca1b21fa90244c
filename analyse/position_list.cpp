#include "analyse/position_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ai/engine.h"
#include "analyse/cli.h"
#include "analyse/json_object.h"
#include "analyse/report.h"
#include "board/board.h"

namespace lattix::analyse {

namespace {

// The words of a line of the list, up to a '#'.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream stream(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text.append(text.empty() ? "" : " ").append(word);
    return text;
}

// Plays the position's moves on board, each checked. On failure error says why.
bool playMoves(const Request& position, Board& board, std::string& error) {
    for (const std::string& text : position.moves) {
        const auto line = parseMove(board, text, error);
        if (!line)
            return false;
        board.play(*line);
    }
    return true;
}

// The objects that a single run with --json prints for the position, as one JSON array.
std::string analysis(const Request& position, Engine& engine, Board& board) {
    const std::int32_t depth = position.solve ? board.freeCount() : position.depth;
    std::ostringstream text;
    Report(text, true)
        .moveValues(board, engine.valueEveryMove(board, board.current(), depth, position.timeMs),
                    position.solve);
    std::string array = "[";
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        array.append(array.size() == 1 ? "" : ",").append(line);
    return array + "]";
}

} // namespace

int analyseList(const Request& request, std::istream& in, std::ostream& out, std::ostream& err) {
    std::ifstream file;
    if (*request.positions != "-") {
        file.open(*request.positions);
        if (!file) {
            err << "lattix-analyse: cannot read the positions of " << *request.positions << ": "
                << std::strerror(errno) << '\n';
            return kBadInput;
        }
    }
    std::istream& list = *request.positions == "-" ? in : file;
    // Built for the first position, as a single run of it would build it; a larger board later
    // takes larger tables as the plan gives them.
    std::unique_ptr<Engine> engine;
    std::int32_t bad = 0;
    std::int32_t number = 0;
    for (std::string line; std::getline(list, line);) {
        ++number;
        const std::vector<std::string> words = wordsOf(line);
        if (words.empty())
            continue;
        JsonObject result("position");
        result.number("input_line", number).text("position", joined(words));
        const std::vector<std::string_view> views(words.begin(), words.end());
        const Parsed parsed = parsePositionWords(request, views);
        std::string error = parsed.error;
        if (parsed.request) {
            const Request& position = *parsed.request;
            Board board(position.size, 2);
            if (playMoves(position, board, error)) {
                if (!engine) {
                    const bool solves = position.solve || position.depth >= board.freeCount();
                    engine =
                        std::make_unique<Engine>(boardSettings(request, position.size, solves));
                    reportThreads(*engine, err);
                    engine->useTable(request.useTable);
                }
                result.raw("lines", analysis(position, *engine, board));
            }
        }
        if (!error.empty()) {
            result.text("error", error);
            ++bad;
        }
        out << result.str() << std::endl;
    }
    if (list.bad()) {
        err << "lattix-analyse: the positions of " << *request.positions
            << " could not be read to the end\n";
        return kFailed;
    }
    if (bad > 0) {
        err << "lattix-analyse: " << bad << (bad == 1 ? " line" : " lines") << " of "
            << *request.positions << " named no position\n";
        return kFailed;
    }
    return kSuccess;
}

} // namespace lattix::analyse
