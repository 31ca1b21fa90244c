#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ai/engine.h"
#include "ai/search/move_values.h"
#include "ai/search/searcher.h"
#include "board/board.h"
#include "tests/ai/random_positions.h"

namespace lattix::test {
namespace {

constexpr std::int32_t kLongTime = 600'000;

SearchSettings exactSettings(std::int32_t threads) {
    SearchSettings settings{threads, 8};
    settings.exactEndgame = true;
    return settings;
}

struct ExactCase {
    const char* name;
    std::int32_t size;
    std::int32_t fewestMoves; // random moves played first
    std::int32_t mostMoves;
    std::int32_t depth; // of the search alone, whose iterations those beside the solver match
    std::int32_t threads;
    friend void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }
};

class ExactEndgameOnRandomPositions : public ::testing::TestWithParam<ExactCase> {};

// With time and depth enough the solver proves the result: the move is the first best one in
// the search's order, the margin that of the value of every move at the depth of every line
// left, and every iteration that ran beside it is the one that the search alone runs.
TEST_P(ExactEndgameOnRandomPositions, PlaysTheFirstBestMoveAndLeavesTheIterationsAlone) {
    const ExactCase& c = GetParam();
    std::mt19937 rng(std::uint32_t(c.size * 97 + c.depth + c.threads));
    Engine exact(exactSettings(c.threads));
    Engine plain({c.threads, 8});
    for (std::int32_t trial = 0; trial < 8; ++trial) {
        const std::int32_t count =
            c.fewestMoves + std::int32_t(rng() % std::uint32_t(c.mostMoves - c.fewestMoves + 1));
        Board board(c.size);
        for (const std::int32_t line : trial::randomMoves(c.size, count, rng))
            board.play(line);
        if (board.freeCount() == 0)
            continue;
        const std::int32_t side = board.current();
        std::vector<Iteration> beside;
        const ThinkResult result = exact.think(board, side, 60, kLongTime,
                                               [&](const Iteration& it) { beside.push_back(it); });
        std::vector<Iteration> alone;
        plain.think(board, side, c.depth, kLongTime,
                    [&](const Iteration& it) { alone.push_back(it); });
        const MoveValues values = plain.valueEveryMove(board, side, board.freeCount(), kLongTime);
        const std::string where = "trial " + std::to_string(trial);
        ASSERT_TRUE(result.solved) << where;
        EXPECT_EQ(result.bestMove, values.moves.front().line) << where;
        EXPECT_EQ(100 * result.margin, values.moves.front().value) << where;
        for (std::size_t k = 0; k < std::min(beside.size(), alone.size()); ++k) {
            EXPECT_EQ(beside[k].bestMove, alone[k].bestMove) << where << " depth " << k + 1;
            EXPECT_EQ(beside[k].value, alone[k].value) << where << " depth " << k + 1;
            EXPECT_EQ(beside[k].lastValue, alone[k].lastValue) << where << " depth " << k + 1;
        }
        EXPECT_EQ(board.historyCount(), count) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, ExactEndgameOnRandomPositions,
                         ::testing::Values(ExactCase{"FourDots", 4, 4, 20, 6, 2},
                                           ExactCase{"FourDotsOneThread", 4, 4, 20, 5, 1},
                                           ExactCase{"FiveDots", 5, 18, 30, 4, 4},
                                           ExactCase{"SixDotsFewLeft", 6, 44, 54, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the setting nothing changes: no proof, and the search's own move.
TEST(ExactEndgame, OffByDefault) {
    Board board(4);
    Engine engine({2, 8});
    const ThinkResult result = engine.think(board, 0, 3, kLongTime);
    EXPECT_FALSE(result.solved);
    EXPECT_EQ(result.depth, 3);
}

// Switched between searches, the engine searches as one built so: on, it proves the result
// as the exact engine does; off again, it searches the plain engine's tree, node for node,
// with or without its table as it was told before.
TEST(ExactEndgame, SwitchedBetweenSearchesTheEngineSearchesAsOneBuiltSo) {
    std::mt19937 rng(2027);
    Board board(4);
    for (const std::int32_t line : trial::randomMoves(4, 12, rng))
        board.play(line);
    const std::int32_t side = board.current();
    Engine builtExact(exactSettings(1));
    const ThinkResult proven = builtExact.think(board, side, 60, kLongTime);
    ASSERT_TRUE(proven.solved);
    for (const bool table : {true, false}) {
        Engine plain({1, 8});
        plain.useTable(table);
        const ThinkResult alone = plain.think(board, side, 5, kLongTime);

        Engine engine({1, 8});
        engine.useTable(table);
        engine.useExactEndgame(true);
        EXPECT_TRUE(engine.exactEndgame());
        const ThinkResult on = engine.think(board, side, 60, kLongTime);
        EXPECT_TRUE(on.solved) << table;
        EXPECT_EQ(on.bestMove, proven.bestMove) << table;
        EXPECT_EQ(on.margin, proven.margin) << table;

        engine.useExactEndgame(false);
        EXPECT_FALSE(engine.exactEndgame());
        const ThinkResult off = engine.think(board, side, 5, kLongTime);
        EXPECT_FALSE(off.solved) << table;
        EXPECT_EQ(off.bestMove, alone.bestMove) << table;
        EXPECT_EQ(off.value, alone.value) << table;
        EXPECT_EQ(off.lastValue, alone.lastValue) << table;
        EXPECT_EQ(off.leafCount, alone.leafCount) << table;
        EXPECT_EQ(off.nodeCount, alone.nodeCount) << table;
    }
}

// The solver's threads count among the engine's: the same threads, shared out.
TEST(ExactEndgame, ShareTheThreadsOfTheEngine) {
    Engine engine({4, 8});
    EXPECT_EQ(engine.threadCount(), 4);
    engine.useExactEndgame(true);
    EXPECT_EQ(engine.threadCount(), 4);
    EXPECT_EQ(Engine(exactSettings(4)).threadCount(), 4);
    engine.useExactEndgame(false);
    EXPECT_EQ(engine.threadCount(), 4);
}

// A position far beyond the solver: the time limit ends both, the search's move stands, and
// the next think searches as usual (no stop of this turn is left over for it).
TEST(ExactEndgame, TheTimeLimitEndsTheSolverAndTheSearchTogether) {
    Board board(6);
    Engine engine(exactSettings(2));
    const ThinkResult first = engine.think(board, 0, 60, 200);
    EXPECT_FALSE(first.solved);
    EXPECT_TRUE(board.isFree(first.bestMove));
    std::int32_t completed = 0;
    engine.think(board, 0, 2, kLongTime, [&](const Iteration&) { ++completed; });
    EXPECT_EQ(completed, 2);
}

// A stop from another thread ends the solver's threads and the search's at once.
TEST(ExactEndgame, AStopEndsTheSolverToo) {
    Board board(6);
    Engine engine(exactSettings(4));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.stop();
    });
    const ThinkResult result = engine.think(board, 0, 60, kLongTime);
    stopper.join();
    EXPECT_FALSE(result.solved);
    EXPECT_LT(result.depth, 60);
    engine.clearStop();
    EXPECT_TRUE(engine.think(board, 0, 1, kLongTime).depth == 1);
}

} // namespace
} // namespace lattix::test
