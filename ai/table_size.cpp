#include "ai/table_size.h"

namespace lattix {

std::int32_t defaultTableMebibytes(std::int32_t boardSize, std::int32_t threads) {
    return memoryPlan(MemoryPurpose::Game, boardSize, threads, kTableForBoard, false)
        .searchMebibytes;
}

std::int32_t tableMebibytesFor(std::int32_t setting, std::int32_t boardSize, std::int32_t threads) {
    return setting == kTableForBoard ? defaultTableMebibytes(boardSize, threads) : setting;
}

} // namespace lattix
