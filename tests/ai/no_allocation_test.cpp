// Nothing is allocated while think() searches, on any of its threads, nor while the exact
// solver searches: this test program counts every allocation made meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include "ai/engine.h"
#include "ai/search/searcher.h"
#include "ai/solver/solver_board.h"
#include "ai/solver/solver_growth.h"
#include "ai/solver/solver_search.h"
#include "ai/solver/solver_table.h"
#include "ai/tables/memory_plan.h"
#include "board/board.h"
#include "tests/support/pooled_searcher.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

} // namespace

// Not inlined, so that the compiler pairs no call of new with free() of its own.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The form that a temporary buffer (std::stable_sort) asks for: freed by the operators below.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace lattix {
namespace {

// A new searcher on a new board, so that nothing has been sized for it before the think: the
// helpers as well as the main thread take what they need before the search begins.
TEST(NoAllocation, ThinkAllocatesNothingBetweenItsFirstAndLastIteration) {
    constexpr std::int32_t kDepth = 7; // shared from depth 5; quick in a sanitizer's build
    for (const std::int32_t threads : {1, 2, std::max(4, hardwareThreads())}) {
        test::PooledSearcher searcherPool(SearchSettings{threads, 16});
        Searcher& searcher = searcherPool.searcher;
        Board board(5);
        searcher.board = &board;
        searcher.aiPlayer = 0;
        allocations = 0;
        std::int32_t completed = 0;
        searcher.think(kDepth, 3'600'000, [&](const Iteration& it) {
            completed = it.depth;
            counting = it.depth < kDepth;
        });
        counting = false;
        ASSERT_EQ(completed, kDepth);
        EXPECT_EQ(allocations.load(), 0) << threads << " threads";
        if (threads > 1) {
            EXPECT_GT(searcher.sharedNodeCount, 0) << threads << " threads: nothing shared";
        }
    }
}

// A table sized by the board, on a searcher that searched a smaller board before: it takes the
// larger table before the search, and then nothing during it. The table's memory comes from
// the system, not through new: its size seen at every iteration shows that it was not taken
// again meanwhile.
TEST(NoAllocation, ALargerBoardGetsItsTableBeforeTheSearchAndNothingDuringIt) {
    constexpr std::int32_t kDepth = 7;
    for (const std::int32_t threads : {1, std::max(4, hardwareThreads())}) {
        const std::size_t fiveDotsBytes =
            std::size_t(
                memoryPlan(MemoryPurpose::Game, 5, threads, kTableForBoard, false).searchMebibytes)
            << 20;
        test::PooledSearcher searcherPool(SearchSettings{threads, kTableForBoard, Backing::AtOnce});
        Searcher& searcher = searcherPool.searcher;
        Board small(3);
        searcher.board = &small;
        searcher.aiPlayer = 0;
        searcher.think(kDepth, 3'600'000);
        ASSERT_LT(searcher.table()->byteCount(), fiveDotsBytes);
        Board board(5);
        searcher.board = &board;
        allocations = 0;
        std::int32_t completed = 0;
        searcher.think(kDepth, 3'600'000, [&](const Iteration& it) {
            completed = it.depth;
            counting = it.depth < kDepth;
            EXPECT_EQ(searcher.table()->byteCount(), fiveDotsBytes) << "depth " << it.depth;
        });
        counting = false;
        ASSERT_EQ(completed, kDepth);
        EXPECT_EQ(allocations.load(), 0) << threads << " threads";
    }
}

// The exact solver's search allocates nothing either: its moves, its captures and the table
// all live in what was made before it began.
TEST(NoAllocation, TheSolversSearchAllocatesNothing) {
    const SolverGeometry& geometry = solverGeometry(5);
    SolverTable table(16);
    SolverSearch search(geometry, table);
    Board board(5);
    // 28 lines left, none of them opening a quad yet: a few hundred thousand nodes.
    for (const std::int32_t line : {0, 31, 8, 27, 11, 3, 6, 9, 29, 18, 17, 19})
        board.play(line);
    search.position().setUp(board);
    allocations = 0;
    counting = true;
    const std::optional<std::int32_t> value = search.exactValue(0);
    counting = false;
    ASSERT_TRUE(value);
    EXPECT_GT(search.nodeCount(), 1000);
    EXPECT_EQ(allocations.load(), 0);
}

// Nor does it when its table, grown by need, fills and grows while it searches; and the value
// is the one that a table of a fixed size gives.
TEST(NoAllocation, TheSolversSearchGrowsItsTableWithoutAllocating) {
    const SolverGeometry& geometry = solverGeometry(5);
    Board board(5);
    // 32 lines left: a few million nodes, more entries than the least table holds.
    for (const std::int32_t line : {9, 30, 31, 12, 27, 24, 34, 18})
        board.play(line);
    SolverTable fixed(16);
    SolverSearch plain(geometry, fixed);
    plain.position().setUp(board);
    const std::optional<std::int32_t> expected = plain.exactValue(0);
    ASSERT_TRUE(expected);

    SolverTable table(kMinTableMebibytes, 16);
    SolverGrowth growth(table);
    SolverSearch search(geometry, table);
    search.position().setUp(board);
    growth.join();
    search.watch(nullptr, nullptr, nullptr, &growth);
    allocations = 0;
    counting = true;
    const std::optional<std::int32_t> value = search.exactValue(0);
    counting = false;
    growth.leave();
    EXPECT_EQ(value, expected);
    EXPECT_GT(table.byteCount(), std::size_t(kMinTableMebibytes) << 20);
    EXPECT_EQ(allocations.load(), 0);
}

} // namespace
} // namespace lattix
