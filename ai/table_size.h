#pragma once

#include <cstdint>

#include "ai/memory_plan.h"

namespace lattix {

// The game's search table for a board of boardSize dots with threads threads (memoryPlan()).
std::int32_t defaultTableMebibytes(std::int32_t boardSize, std::int32_t threads);

// The exact solver's table in lattix-analyse when no size is given: a solve with f lines left
// touches at most 2^f bytes of it, page by page as it first uses them, so that only the solves
// that need it take it. On 5 x 5 dots with 30 lines left the size hardly matters; with 34 left
// (4 threads) the solve took 516 M nodes with 32 MiB, 213 M with 64, 114 M with 128 and 97 M
// with 256 (docs/solver.md).
constexpr std::int32_t kSolverTableMebibytes = 256;

// What a table setting (a size, kTableForBoard or kNoTable) gives a board: the size given, the
// rule's for kTableForBoard, kNoTable for none.
std::int32_t tableMebibytesFor(std::int32_t setting, std::int32_t boardSize, std::int32_t threads);

} // namespace lattix
