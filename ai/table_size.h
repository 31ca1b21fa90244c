#pragma once

#include <cstdint>

#include "ai/memory_plan.h"

namespace lattix {

// The game's search table for a board of boardSize dots with threads threads (memoryPlan()).
std::int32_t defaultTableMebibytes(std::int32_t boardSize, std::int32_t threads);

// What a table setting (a size, kTableForBoard or kNoTable) gives a board: the size given, the
// rule's for kTableForBoard, kNoTable for none.
std::int32_t tableMebibytesFor(std::int32_t setting, std::int32_t boardSize, std::int32_t threads);

} // namespace lattix
