#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ai/search/move_values.h"
#include "ai/search/ordering.h"
#include "ai/search/searcher.h"
#include "board/board.h"
#include "board/geometry.h"
#include "tests/ai/random_positions.h"
#include "tests/ai/search_iterations.h"
#include "tests/support/pooled_searcher.h"
#include "tests/support/process_threads.h"
#include "yardstick/reference_engine.h"

namespace lattix::test {
namespace {

constexpr std::int32_t kLongTime = 600'000;

// The value of one root move by the plain transcription: the position after it searched to
// the reply's depth with the whole window, negated when the other side replies.
std::int32_t referenceValue(std::int32_t size, const std::vector<std::int32_t>& moves,
                            std::int32_t aiPlayer, std::int32_t line, std::int32_t depth) {
    reference::Board board(size);
    for (const std::int32_t played : moves)
        board.play(played);
    const std::int32_t mover = board.current();
    board.play(line);
    const bool capture = board.current() == mover;
    reference::Searcher searcher;
    searcher.board = &board;
    searcher.aiPlayer = aiPlayer;
    const std::int32_t replyDepth = capture ? depth : depth - 1;
    std::int32_t reply = searcher.evaluate();
    if (replyDepth > 0 && board.freeCount() > 0)
        searcher.deepen(replyDepth, [&](const reference::Iteration& it) { reply = it.value; });
    return capture ? reply : -reply;
}

struct RandomCase {
    const char* name;
    std::int32_t size;
    std::int32_t deepest;
    bool useTable;
    friend void PrintTo(const RandomCase& c, std::ostream* out) { *out << c.name; }
};

class MoveValuesOnRandomPositions : public ::testing::TestWithParam<RandomCase> {};

// Each value is what the plain transcription gives for that move; the first move is the one
// that think() plays and its value is think()'s root value, at every depth tried.
TEST_P(MoveValuesOnRandomPositions, MatchTheReferenceAndLeadWithThinksChoice) {
    const RandomCase& c = GetParam();
    std::mt19937 rng(std::uint32_t(c.size * 1000 + c.deepest));
    const std::int32_t lines = geometry::lineCount(c.size);
    for (int trial = 0; trial < 12; ++trial) {
        const std::vector<std::int32_t> moves =
            trial::randomMoves(c.size, std::int32_t(rng() % std::uint32_t(lines)), rng);
        const std::int32_t depth = 1 + std::int32_t(rng() % std::uint32_t(c.deepest));
        Board board(c.size);
        trial::playLines(board, moves);
        if (board.freeCount() == 0)
            continue;
        test::PooledSearcher searcherPool;
        Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        searcher.useTable = c.useTable;
        std::optional<std::int32_t> rootValue;
        const std::int32_t chosen =
            searcher.think(depth, kLongTime, [&](const Iteration& it) { rootValue = it.value; });
        ASSERT_TRUE(rootValue);

        const MoveValues values = valueEveryMove(searcher, depth, kLongTime);
        ASSERT_EQ(std::int32_t(values.moves.size()), board.freeCount());
        EXPECT_TRUE(values.complete());
        EXPECT_EQ(board.history().size(), moves.size()) << "the board is left as it was";
        const std::string where = "trial " + std::to_string(trial) + " depth " +
                                  std::to_string(depth) + " after " + std::to_string(moves.size()) +
                                  " moves";
        EXPECT_EQ(values.moves.front().line, chosen) << where;
        EXPECT_EQ(values.moves.front().value, *rootValue) << where;
        for (std::size_t k = 0; k < values.moves.size(); ++k) {
            const MoveValue& move = values.moves[k];
            ASSERT_TRUE(move.known);
            EXPECT_EQ(move.value,
                      referenceValue(c.size, moves, searcher.aiPlayer, move.line, depth))
                << where << " line " << move.line;
            if (k > 0) {
                EXPECT_LE(move.value, values.moves[k - 1].value) << "best first";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, MoveValuesOnRandomPositions,
                         ::testing::Values(RandomCase{"ThreeDotsDeep", 3, 6, true},
                                           RandomCase{"FourDots", 4, 4, true},
                                           RandomCase{"FourDotsWithoutTable", 4, 4, false},
                                           RandomCase{"FiveDots", 5, 3, true},
                                           RandomCase{"SixDots", 6, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The value of one root move as the search with the whole window gives it: the position after
// the move searched to the reply's depth by a searcher other than the analysis', negated when
// the other side replies.
std::int32_t fullWindowValue(Searcher& searcher, std::int32_t line, std::int32_t depth) {
    Board& board = *searcher.board;
    const std::int32_t mover = board.current();
    board.play(line);
    const bool capture = board.current() == mover;
    const std::int32_t replyDepth = capture ? depth : depth - 1;
    const std::int32_t reply =
        replyDepth > 0 && board.freeCount() > 0
            ? searcher.search(replyDepth, Searcher::kRootAlpha, Searcher::kRootBeta)
            : searcher.evaluate();
    board.undo();
    return capture ? reply : -reply;
}

struct CrossCheckCase {
    const char* name;
    std::int32_t size;
    std::int32_t deepest;
    std::int32_t trials;
    bool useTable;
    std::int32_t threads;
    friend void PrintTo(const CrossCheckCase& c, std::ostream* out) { *out << c.name; }
};

class MoveValuesAgainstTheFullWindow : public ::testing::TestWithParam<CrossCheckCase> {};

// The values are searched with narrow windows about a guess and widened when the guess is
// wrong: each must still be what the search with the whole window gives, and the moves must
// come in the same order. The positions include moves better and worse than every move before
// them in search order, so that the windows fail on both sides.
TEST_P(MoveValuesAgainstTheFullWindow, GiveItsValueForEveryMove) {
    const CrossCheckCase& c = GetParam();
    std::mt19937 rng(std::uint32_t(c.size * 7919 + c.deepest * 31 + c.threads));
    const std::int32_t lines = geometry::lineCount(c.size);
    std::int32_t better = 0; // moves worth more than every move tried before them
    std::int32_t worse = 0;  // and less
    for (std::int32_t trial = 0; trial < c.trials; ++trial) {
        const std::vector<std::int32_t> moves =
            trial::randomMoves(c.size, std::int32_t(rng() % std::uint32_t(lines)), rng);
        const std::int32_t depth = 1 + std::int32_t(rng() % std::uint32_t(c.deepest));
        Board board(c.size);
        trial::playLines(board, moves);
        test::PooledSearcher searcherPool({c.threads, 1});
        Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        searcher.useTable = c.useTable;
        const MoveValues values = valueEveryMove(searcher, depth, kLongTime);
        ASSERT_TRUE(values.complete());
        ASSERT_EQ(std::int32_t(values.moves.size()), board.freeCount());

        std::vector<std::int32_t> order(std::size_t(board.freeCount()));
        orderedMoves(board, order.data(), std::int32_t(order.size()));
        test::PooledSearcher fullWindowPool({1, 1});
        Searcher& fullWindow = fullWindowPool.searcher;
        fullWindow.board = &board;
        fullWindow.aiPlayer = searcher.aiPlayer;
        fullWindow.useTable = c.useTable;
        std::vector<MoveValue> expected;
        for (const std::int32_t line : order)
            expected.push_back({line, fullWindowValue(fullWindow, line, depth), true});
        for (std::size_t k = 1; k < expected.size(); ++k) {
            const auto before = expected.begin() + std::ptrdiff_t(k);
            const auto most = std::max_element(expected.begin(), before,
                                               [](auto& a, auto& b) { return a.value < b.value; });
            better += expected[k].value > most->value;
            worse += expected[k].value < most->value;
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const MoveValue& a, const MoveValue& b) { return a.value > b.value; });
        const std::string where = "trial " + std::to_string(trial) + " depth " +
                                  std::to_string(depth) + " after " + std::to_string(moves.size()) +
                                  " moves";
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(values.moves[k].line, expected[k].line) << where << " place " << k;
            EXPECT_EQ(values.moves[k].value, expected[k].value)
                << where << " line " << expected[k].line;
        }
    }
    EXPECT_GT(better, 0) << "no window failed high";
    EXPECT_GT(worse, 0) << "no window failed low";
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MoveValuesAgainstTheFullWindow,
    ::testing::Values(CrossCheckCase{"ThreeDotsDeep", 3, 9, 30, true, 1},
                      CrossCheckCase{"FourDots", 4, 6, 30, true, 1},
                      CrossCheckCase{"FourDotsWithoutTable", 4, 5, 20, false, 1},
                      CrossCheckCase{"FiveDots", 5, 4, 20, true, 1},
                      CrossCheckCase{"SixDots", 6, 3, 12, true, 1},
                      CrossCheckCase{"ThreeDotsTwoThreads", 3, 9, 20, true, 2},
                      CrossCheckCase{"FourDotsFourThreads", 4, 6, 20, true, 4},
                      CrossCheckCase{"FourDotsWithoutTableTwoThreads", 4, 5, 12, false, 2},
                      CrossCheckCase{"FiveDotsFourThreads", 5, 4, 12, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Each move's line, value and whether it is known, in the result's order.
std::vector<std::tuple<std::int32_t, std::int32_t, bool>> listed(const MoveValues& values) {
    std::vector<std::tuple<std::int32_t, std::int32_t, bool>> list;
    for (const MoveValue& move : values.moves)
        list.emplace_back(move.line, move.value, move.known);
    return list;
}

// However many threads share the moves out, each move gets the same value and the moves the
// same order, ties included: the first move stays the plain search's choice.
TEST(MoveValues, TheSameAtOneTwoAndFourThreads) {
    for (const std::vector<std::string>& position :
         {std::vector<std::string>{"A1-B1", "C3-C4", "B2-B3", "D1-E1"}, {"B1-C1", "C1-C2"}}) {
        Board board(5);
        for (const std::string& move : position)
            board.play(board.lineFromText(move));
        std::optional<std::vector<std::tuple<std::int32_t, std::int32_t, bool>>> single;
        for (const std::int32_t threads : {1, 2, 4}) {
            test::PooledSearcher searcherPool({threads, 16});
            Searcher& searcher = searcherPool.searcher;
            searcher.board = &board;
            searcher.aiPlayer = board.current();
            const MoveValues values = valueEveryMove(searcher, 5, kLongTime);
            ASSERT_TRUE(values.complete()) << threads << " threads";
            EXPECT_EQ(board.historyCount(), std::int32_t(position.size()));
            if (!single)
                single = listed(values);
            else
                EXPECT_EQ(listed(values), *single) << threads << " threads";
        }
    }
}

// A stop from another thread ends the search of every thread, not only the caller's.
TEST(MoveValues, AStopFromAnotherThreadEndsEveryThreadsSearch) {
    Board board(6);
    test::PooledSearcher searcherPool({4, 16});
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        searcher.stop();
    });
    const MoveValues values = valueEveryMove(searcher, 60, kLongTime);
    stopper.join();
    EXPECT_FALSE(values.complete());
    EXPECT_EQ(board.historyCount(), 0);
}

// An analysis searches on the searcher's own helpers under its own timer: while it runs, the
// process has no thread beyond those of the searcher, its timer and the one that analyses.
TEST(MoveValues, RunsOnTheSearchersOwnThreads) {
    Board board(6);
    test::PooledSearcher searcherPool({4, 16});
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    const std::int32_t before = std::int32_t(test::processThreadCount());
    std::atomic<bool> done{false};
    std::thread analyst([&] {
        EXPECT_FALSE(valueEveryMove(searcher, 60, 300).complete());
        done = true;
    });
    std::int32_t most = 0;
    while (!done) {
        most = std::max(most, std::int32_t(test::processThreadCount()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    analyst.join();
    EXPECT_GE(most, before + 1);
    EXPECT_LE(most, before + 2);
}

// A stop made before the analysis holds for the other threads as well: nothing that needs a
// search is known, and the stop is spent.
TEST(MoveValues, AStopMadeBeforeLeavesEverySearchedValueUnknownOnEveryThread) {
    Board board(4);
    test::PooledSearcher searcherPool({4, 16});
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    searcher.stop();
    const MoveValues values = valueEveryMove(searcher, 3, kLongTime);
    ASSERT_EQ(values.moves.size(), 24u);
    for (const MoveValue& move : values.moves)
        EXPECT_FALSE(move.known) << move.line;
    EXPECT_EQ(searcher.state().load(), Searcher::State::Idle);
    EXPECT_TRUE(valueEveryMove(searcher, 3, kLongTime).complete());
}

// Equal values keep the order in which the search tries the moves: on the empty board of
// 2 × 2 dots every line is worth the same, and the order of the four is the board's own.
TEST(MoveValues, TiesKeepTheSearchOrder) {
    Board board(2);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    const std::int32_t chosen = searcher.think(4, kLongTime);
    const MoveValues values = valueEveryMove(searcher, 4, kLongTime);
    ASSERT_EQ(values.moves.size(), 4u);
    EXPECT_EQ(values.bestCount(), 4);
    EXPECT_EQ(values.moves.front().line, chosen);
    for (const MoveValue& move : values.moves)
        EXPECT_EQ(move.value, -100) << "the first player loses the only quad";
}

TEST(MoveValues, NoTimeLeavesEveryMoveThatNeedsASearchUnknown) {
    Board board(4);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    const MoveValues values = valueEveryMove(searcher, 3, -5);
    ASSERT_EQ(values.moves.size(), 24u);
    EXPECT_FALSE(values.complete());
    EXPECT_EQ(values.bestCount(), 0);
    for (const MoveValue& move : values.moves)
        EXPECT_FALSE(move.known);
    EXPECT_EQ(board.historyCount(), 0);
}

// A search far beyond the limit is stopped, on every thread at once: the moves not finished
// by then are not known, and the searcher is left idle, as think() leaves it once its own
// time limit has stopped it.
TEST(MoveValues, TheTimeLimitStopsASearchThatWouldRunForHours) {
    for (const std::int32_t threads : {1, 4}) {
        Board board(6);
        test::PooledSearcher searcherPool({threads, 16});
        Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = 0;
        const MoveValues values = valueEveryMove(searcher, 60, 100);
        ASSERT_EQ(values.moves.size(), 60u);
        EXPECT_FALSE(values.complete()) << threads << " threads";
        EXPECT_EQ(values.bestCount(), 0);
        EXPECT_EQ(searcher.state().load(), Searcher::State::Idle);
        EXPECT_EQ(board.historyCount(), 0);
    }
}

// The time limit's stop ends with the analysis: a think() after it searches as usual.
TEST(MoveValues, AThinkAfterAnAnalysisThatRanOutOfTimeSearches) {
    Board board(6);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    ASSERT_FALSE(valueEveryMove(searcher, 60, 50).complete());
    std::int32_t completed = 0;
    searcher.think(2, kLongTime, [&](const Iteration&) { ++completed; });
    EXPECT_EQ(completed, 2);
    EXPECT_TRUE(valueEveryMove(searcher, 2, kLongTime).complete());
}

// What a think leaves the searcher with is no hindrance: the searches run, and think() runs
// again afterwards.
TEST(MoveValues, SearchesBetweenThinksOfTheSameSearcher) {
    Board board(3);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    const std::int32_t first = searcher.think(3, kLongTime);
    EXPECT_TRUE(valueEveryMove(searcher, 3, kLongTime).complete());
    EXPECT_EQ(searcher.think(3, kLongTime), first);
    EXPECT_EQ(searcher.depthReached, 3);
}

TEST(MoveValues, DepthOneIsTheBoardAfterEachMoveWithoutASearch) {
    Board board(3);
    board.play(0);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = board.current();
    const MoveValues values = valueEveryMove(searcher, 1, 0);
    ASSERT_TRUE(values.complete());
    for (const MoveValue& move : values.moves) {
        board.play(move.line);
        EXPECT_EQ(move.value, -searcher.evaluate()) << move.line;
        board.undo();
    }
}

TEST(MoveValues, AFullBoardHasNoMoves) {
    Board board(2);
    for (std::int32_t line = 0; line < 4; ++line)
        board.play(line);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = 0;
    const MoveValues values = valueEveryMove(searcher, 3, kLongTime);
    EXPECT_TRUE(values.moves.empty());
    EXPECT_TRUE(values.complete());
    EXPECT_EQ(values.bestCount(), 0);
}

} // namespace
} // namespace lattix::test
