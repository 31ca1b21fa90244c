#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/engine.h"
#include "analyse/arguments.h"
#include "board/board.h"
#include "board/geometry.h"

namespace lattix::analyse {

std::string usage();

// Searches every benchmark position to its depth and prints one line for each, then the
// totals: the node count is the signature of the search, which speed work must not change.
void runBench(bool reference, bool useTable, const SearchSettings& settings, std::ostream& out,
              std::ostream& err);

// What the request's --threads, --table-mib and --no-table ask of the searcher, as the game's
// engine takes them (--bench): by default the table is sized for each board (kTableForBoard),
// and --no-table builds none.
SearchSettings searchSettings(const Request& request);
// The same for one board of size dots, its tables as memoryPlan() gives them to lattix-analyse:
// solves where the solver answers alone (--solve, or --moves at the depth of every line left).
SearchSettings boardSettings(const Request& request, std::int32_t size, bool solves);

// Under a process limit the engine runs on the threads it got: said once on err, and the
// analysis goes on.
void reportThreads(const Engine& engine, std::ostream& err);

// Exit statuses of the program. On either failure one line on err says what went wrong.
constexpr int kSuccess = 0;
// The output could not be written, memory ran out, or the like; with --positions also a line of
// the list that names no position (its JSON line says why).
constexpr int kFailed = 1;
constexpr int kBadInput = 2; // bad arguments or game record; nothing on out

// The whole program. It raises nothing: every failure is reported and gives its status.
// in is read for --game - and --positions -.
int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
        std::ostream& err);
// The same, with standard input as in.
int run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

} // namespace lattix::analyse
