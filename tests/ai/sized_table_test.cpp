// The searcher's table: none at all without one, sized for the board by the rule otherwise,
// grown for a larger board before a search and backed before the search's time starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "ai/search/move_values.h"
#include "ai/search/searcher.h"
#include "ai/solver/solver.h"
#include "ai/tables/memory_plan.h"
#include "board/board.h"
#include "board/geometry.h"
#include "tests/support/pooled_searcher.h"
#include "tests/support/process_threads.h"

namespace lattix {
namespace {

constexpr std::int32_t kLongTime = 600'000;
constexpr std::size_t kMebibyte = std::size_t(1) << 20;

// The game's search table for a board, as the plan sizes it for each board.
std::size_t gameTableBytes(std::int32_t boardSize, std::int32_t threads) {
    const MemoryPlan plan =
        memoryPlan(MemoryPurpose::Game, boardSize, threads, kTableForBoard, false);
    return std::size_t(plan.searchMebibytes) * kMebibyte;
}

// The solver's table is the size given for it, else the search's, else the rule's for the
// largest board (the hint's: solves under a time limit of seconds).
TEST(SolverTableSize, IsTheOneGivenElseTheSearchsElseTheLargestBoards) {
    struct Case {
        SearchSettings settings;
        std::int32_t mebibytes;
    };
    SearchSettings own{1, kTableForBoard};
    own.solverTableMebibytes = 8;
    for (const Case& c : {Case{{1, kTableForBoard}, 32}, Case{{2, kTableForBoard}, 32},
                          Case{{4, kTableForBoard}, 256}, Case{{2, kNoTable}, 32},
                          Case{{2, 16}, 16}, Case{own, 8}}) {
        const Solver solver(solverMebibytes(c.settings), Backing::OnFirstTouch, 1);
        EXPECT_EQ(solver.tableByteCount(), std::size_t(c.mebibytes) * kMebibyte)
            << c.settings.threads << " threads, table " << c.settings.tableMebibytes;
    }
}

// The memory resident in this process, from the system's count of its pages.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

std::size_t grownSince(std::size_t before) {
    const std::size_t now = residentBytes();
    return now > before ? now - before : 0;
}

struct Thought {
    std::vector<Iteration> iterations;
    std::int32_t move = 0;
};

Thought thinkOn(Searcher& searcher, Board& board, std::int32_t depth) {
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    Thought thought;
    thought.move = searcher.think(depth, kLongTime,
                                  [&](const Iteration& it) { thought.iterations.push_back(it); });
    return thought;
}

void expectSameResults(const Thought& actual, const Thought& expected, bool sameCounts) {
    ASSERT_EQ(actual.iterations.size(), expected.iterations.size());
    EXPECT_EQ(actual.move, expected.move);
    for (std::size_t k = 0; k < actual.iterations.size(); ++k) {
        const Iteration& a = actual.iterations[k];
        const Iteration& e = expected.iterations[k];
        EXPECT_EQ(a.bestMove, e.bestMove) << "depth " << a.depth;
        EXPECT_EQ(a.value, e.value) << "depth " << a.depth;
        EXPECT_EQ(a.lastValue, e.lastValue) << "depth " << a.depth;
        if (sameCounts) {
            EXPECT_EQ(a.nodeCount, e.nodeCount) << "depth " << a.depth;
            EXPECT_EQ(a.leafCount, e.leafCount) << "depth " << a.depth;
        }
    }
}

Thought withoutTable(Board& board, std::int32_t depth) {
    test::PooledSearcher plainPool;
    Searcher& plain = plainPool.searcher;
    plain.useTable = false;
    return thinkOn(plain, board, depth);
}

// Without a table the searcher has none, and searches as the search without the table does,
// alone, counting the same nodes: a search told to use a table it has not searches without.
TEST(SearcherWithoutTable, HasNoneAndSearchesAsTheSearchWithoutIt) {
    for (const std::int32_t threads : {1, 4}) {
        const std::size_t before = residentBytes();
        test::PooledSearcher searcherPool(SearchSettings{threads, kNoTable, Backing::AtOnce});
        Searcher& searcher = searcherPool.searcher;
        EXPECT_EQ(searcher.table(), nullptr);
        EXPECT_FALSE(searcher.useTable);
        EXPECT_EQ(searcher.threadCount(), threads);
        Board board(4);
        board.play(0);
        const Thought expected = withoutTable(board, 6);
        expectSameResults(thinkOn(searcher, board, 6), expected, true);
        searcher.useTable = true;
        searcher.clearTable();
        expectSameResults(thinkOn(searcher, board, 6), expected, true);
        EXPECT_LT(grownSince(before), 8 * kMebibyte) << threads << " threads";
    }
}

// Each move's value needs no table either: without one the search runs alone.
TEST(SearcherWithoutTable, ValuesEveryMoveWithItsThreads) {
    Board board(4);
    board.play(3);
    test::PooledSearcher plainPool(SearchSettings{3, kNoTable});
    Searcher& plain = plainPool.searcher;
    plain.board = &board;
    plain.aiPlayer = board.current();
    test::PooledSearcher tabledPool;
    Searcher& tabled = tabledPool.searcher;
    tabled.board = &board;
    tabled.aiPlayer = board.current();
    const MoveValues expected = valueEveryMove(tabled, 4, kLongTime);
    const MoveValues actual = valueEveryMove(plain, 4, kLongTime);
    ASSERT_EQ(actual.moves.size(), expected.moves.size());
    for (std::size_t k = 0; k < actual.moves.size(); ++k) {
        EXPECT_EQ(actual.moves[k].line, expected.moves[k].line) << k;
        EXPECT_EQ(actual.moves[k].value, expected.moves[k].value) << k;
        EXPECT_TRUE(actual.moves[k].known) << k;
    }
}

// A table sized by the board is the rule's for the largest board searched so far, taken before
// the search, at the same address for the helpers that share it; it never shrinks.
TEST(SearcherTableForBoard, GrowsForALargerBoardBeforeTheSearchAndNeverShrinks) {
    for (const std::int32_t threads : {1, 3}) {
        test::PooledSearcher searcherPool(SearchSettings{threads, kTableForBoard});
        Searcher& searcher = searcherPool.searcher;
        ASSERT_NE(searcher.table(), nullptr);
        const TranspositionTable* const table = searcher.table();
        EXPECT_EQ(table->byteCount(), gameTableBytes(geometry::kMinSize, threads));
        std::size_t largest = 0;
        for (const std::int32_t size : {3, 5, 4, 6, 2, 7}) {
            Board board(size);
            board.play(1);
            const std::size_t wanted = gameTableBytes(size, threads);
            largest = std::max(largest, wanted);
            Thought thought;
            searcher.board = &board;
            searcher.aiPlayer = board.current();
            thought.move = searcher.think(4, kLongTime, [&](const Iteration& it) {
                EXPECT_GE(searcher.table()->byteCount(), wanted)
                    << size << " dots: the table was not grown before the search";
                thought.iterations.push_back(it);
            });
            EXPECT_EQ(searcher.table(), table) << size << " dots";
            EXPECT_EQ(table->byteCount(), largest) << size << " dots";
            expectSameResults(thought, withoutTable(board, 4), false);
        }
    }
}

#ifdef __linux__

// The programs' table sized by the board takes no memory of the board's size until a search
// begins, has memory behind every page of it once the search begins, and the threads that
// backed it are gone by then: only the helpers wait, as before.
TEST(SearcherTableForBoard, IsBackedBeforeTheSearchByThreadsThatAreJoinedBeforeIt) {
    std::thread([] {}).join(); // lets a sanitizer start its own threads before the count
    for (const std::int32_t threads : {1, 4}) {
        const std::size_t tableBytes = gameTableBytes(5, threads);
        const std::size_t beforeSearcher = residentBytes();
        test::PooledSearcher searcherPool(SearchSettings{threads, kTableForBoard, Backing::AtOnce});
        Searcher& searcher = searcherPool.searcher;
        EXPECT_LT(grownSince(beforeSearcher), tableBytes / 2) << "taken before a board needs it";
        const std::size_t before = residentBytes();
        const std::size_t threadsBefore = test::processThreadCount();
        Board board(5);
        bool backed = false;
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        searcher.think(1, kLongTime, [&](const Iteration&) {
            backed = grownSince(before) + kMebibyte >= tableBytes;
        });
        EXPECT_TRUE(backed) << threads << " threads: " << grownSince(before) << " bytes of "
                            << tableBytes;
        EXPECT_EQ(searcher.table()->byteCount(), tableBytes);
        EXPECT_EQ(test::processThreadCountBackTo(threadsBefore), threadsBefore)
            << threads << " threads";
    }
}
#endif

} // namespace
} // namespace lattix
