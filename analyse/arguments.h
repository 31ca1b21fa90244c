#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/tables/memory_plan.h"
#include "board/board.h"
#include "board/geometry.h"

// What lattix-analyse's command line asks for, read and checked before anything is searched.
namespace lattix::analyse {

using geometry::kMaxSize;
using geometry::kMinSize;
constexpr std::int32_t kDefaultTimeMs = 3'600'000;
constexpr std::int32_t kMaxThreads = 1024;

// What the command line asks for, before any move is checked against a board.
struct Request {
    bool help = false;
    bool version = false;
    bool bench = false;       // search the benchmark positions instead
    bool reference = false;   // with bench: the unoptimised engine
    bool useTable = true;     // false: the search without its transposition table
    std::int32_t threads = 0; // 0: hardwareThreads()
    // --table-mib M; by default sized for the board (kTableForBoard).
    std::int32_t tableMebibytes = kTableForBoard;
    bool everyMove = false;    // --moves: the value of every move at the depth
    bool solve = false;        // --solve: every move's value at the depth of the whole game
    bool review = false;       // --review: how much each move of the record's game gave away
    bool json = false;         // one JSON object a line instead of text
    bool exactEndgame = false; // --exact-endgame: the exact solver beside the plain search
    // A game record to take the position from in place of size and moves; "-" is standard
    // input.
    std::optional<std::string> game;
    // --positions FILE: with --solve or --moves, the positions of a list, one a line in the words
    // that follow the options of a single run; "-" is standard input.
    std::optional<std::string> positions;
    std::int32_t size = 0;
    std::int32_t depth = 0;
    std::int32_t timeMs = kDefaultTimeMs; // the review's default is kReviewTimeMs per position
    bool timeGiven = false;
    std::vector<std::string> moves;
};

// Either a request or the one-line reason why the arguments make none.
struct Parsed {
    std::optional<Request> request;
    std::string error;
};

// A decimal 32-bit integer with an optional sign and nothing else around it.
std::optional<std::int32_t> parseInteger(std::string_view text);

// args excludes the program name.
Parsed parseArguments(std::span<const std::string_view> args);

// One line of a --positions list, its words split: request with the position of those words, as
// the command line of a single run would give them after its options.
Parsed parsePositionWords(const Request& request, std::span<const std::string_view> words);

// The line that a move argument names on board: a decimal line index, or a move text in the
// form that the board writes ("A1-B1"). The line must be free. On failure error says why.
std::optional<std::int32_t> parseMove(const Board& board, std::string_view text,
                                      std::string& error);

} // namespace lattix::analyse
