#include "ai/tables/table_size.h"

namespace lattix {

// Measured in docs/engine.md ("The table's size and memory"). Up to 3 dots a board has at most
// 12 lines: every position of its whole game fits into the smallest table. From 4 dots on,
// 32 MiB came within 5 % of the fastest of 4 to 256 MiB with one and two threads on the 4 × 4
// solve, the 5 × 5 opening to depth 11 and the 6 × 6 opening to depth 10, and within 3 % on the
// 4 × 4 solve with 15 threads. With more threads a search stores more in the same time: the
// 5 × 5 opening to depth 12 took 1.4 times as long with 32 MiB as with 256 MiB, 1.1 to 1.2 times
// with 64 MiB and the same with 128 MiB; 64 MiB is the most with which the window stays under
// 100 MB. The 6 × 6 opening to depth 11 took 1.1 to 1.2 times as long with 16 to 128 MiB.
std::int32_t defaultTableMebibytes(std::int32_t boardSize, std::int32_t threads) {
    if (boardSize <= 3)
        return 1;
    if (threads <= 2 || boardSize == 4)
        return 32;
    return boardSize == 5 ? 64 : 256;
}

std::int32_t tableMebibytesFor(std::int32_t setting, std::int32_t boardSize, std::int32_t threads) {
    return setting == kTableForBoard ? defaultTableMebibytes(boardSize, threads) : setting;
}

} // namespace lattix
