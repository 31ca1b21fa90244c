#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/search/ordering.h"
#include "ai/search/searcher.h"
#include "board/board.h"
#include "board/failure.h"
#include "tests/ai/reference_ordering.h"
#include "tests/board/board_checks.h"
#include "tests/support/pooled_searcher.h"

namespace lattix::test {
namespace {

// Scores 3 : 1 for player 0 and two quads with exactly two sides drawn, on 4 × 4 dots.
void playThreeToOneWithPlayer0ToMove(Board& board) {
    playTexts(board, {"B2-C2", "B2-B3", "C4-D4", "B3-B4", "A3-B3", "B4-C4", "C3-D3", "A4-B4",
                      "A3-A4", "D3-D4", "C3-C4", "C2-C3", "B3-C3"});
}
void playThreeToOneWithPlayer1ToMove(Board& board) {
    playTexts(board, {"B2-C2", "C1-C2", "A3-B3", "C2-D2", "B2-B3", "B1-B2", "B1-C1", "A2-A3",
                      "C2-C3", "A2-B2", "B3-C3", "A1-A2", "A1-B1"});
}

struct EvaluateCase {
    const char* name;
    std::function<void(Board&)> setUp;
    std::int32_t toMove;
    std::int32_t aiPlayer;
    std::int32_t value;
    friend void PrintTo(const EvaluateCase& c, std::ostream* out) { *out << c.name; }
};

class EvaluateTest : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(EvaluateTest, LeadOfTheComputersSidePlusChainsSeenByTheMover) {
    const EvaluateCase& c = GetParam();
    Board board(4);
    c.setUp(board);
    ASSERT_EQ(board.score(0), 3);
    ASSERT_EQ(board.score(1), 1);
    ASSERT_EQ(board.chainCount(), 2);
    ASSERT_EQ(board.current(), c.toMove);
    test::PooledSearcher searcherPool;
    Searcher& searcher = searcherPool.searcher;
    searcher.board = &board;
    searcher.aiPlayer = c.aiPlayer;
    EXPECT_EQ(searcher.evaluate(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    ThreeToOne, EvaluateTest,
    ::testing::Values(EvaluateCase{"Ai0Moving", playThreeToOneWithPlayer0ToMove, 0, 0, 202},
                      EvaluateCase{"Ai0Waiting", playThreeToOneWithPlayer1ToMove, 1, 0, -202},
                      EvaluateCase{"Ai1Moving", playThreeToOneWithPlayer1ToMove, 1, 1, -198},
                      EvaluateCase{"Ai1Waiting", playThreeToOneWithPlayer0ToMove, 0, 1, 198}),
    [](const auto& info) { return std::string(info.param.name); });

// The searcher of a test, playing on its own board.
class SearchTest : public ::testing::Test {
  protected:
    void use(Board& board, std::int32_t aiPlayer) {
        searcher.board = &board;
        searcher.aiPlayer = aiPlayer;
    }
    std::int32_t searchRoot(std::int32_t depth) {
        return searcher.search(depth, Searcher::kRootAlpha, Searcher::kRootBeta);
    }

    test::PooledSearcher searcherPool;

    Searcher& searcher = searcherPool.searcher;
};

// The value by the rules alone: plain minimax without pruning, with the extra move after a
// capture at the same depth and the same evaluation and leaves as the search. Below the root
// it plays with the unchecked playFree()/undoLast(), which keep all it reads: undo() recounts
// the board in debug builds, too dear at every node of a tree.
std::int32_t valueFor(const Board& board, std::int32_t aiPlayer) {
    const std::int32_t other = aiPlayer == 0 ? 1 : 0;
    const std::int32_t lead = (board.score(aiPlayer) - board.score(other)) * 100;
    const std::int32_t v = lead + board.chainCount();
    return board.current() == aiPlayer ? v : -v;
}

std::int32_t minimax(Board& board, std::int32_t depth, std::int32_t aiPlayer, std::int64_t& nodes) {
    ++nodes;
    if (depth == 0 || board.freeCount() == 0)
        return valueFor(board, aiPlayer);
    const std::int32_t mover = board.current();
    const std::vector<std::int32_t> moves(board.freeIndices().begin(), board.freeIndices().end());
    std::int32_t best = std::numeric_limits<std::int32_t>::min();
    for (const std::int32_t move : moves) {
        board.playFree(move);
        const std::int32_t v = board.current() == mover
                                   ? minimax(board, depth, aiPlayer, nodes)
                                   : -minimax(board, depth - 1, aiPlayer, nodes);
        board.undoLast();
        best = std::max(best, v);
    }
    return best;
}

struct RootResult {
    std::int32_t value;
    std::int32_t bestMove;
};

// The root's moves in search order; the first move of the greatest value is the best. nodes
// counts the positions visited.
RootResult bruteForceRoot(Board& board, std::int32_t depth, std::int32_t aiPlayer,
                          std::int64_t& nodes) {
    const std::int32_t mover = board.current();
    RootResult result{std::numeric_limits<std::int32_t>::min(), -1};
    for (const std::int32_t move : reference::orderedMoves(board)) {
        board.play(move);
        const std::int32_t v = board.current() == mover
                                   ? minimax(board, depth, aiPlayer, nodes)
                                   : -minimax(board, depth - 1, aiPlayer, nodes);
        board.undo();
        if (v > result.value)
            result = {v, move};
    }
    return result;
}

RootResult bruteForceRoot(Board& board, std::int32_t depth, std::int32_t aiPlayer) {
    std::int64_t nodes = 0;
    return bruteForceRoot(board, depth, aiPlayer, nodes);
}

struct BruteForceCase {
    const char* name;
    std::int32_t size;
    std::int32_t fewestMovesPlayed;
    std::uint32_t seed;
    friend void PrintTo(const BruteForceCase& c, std::ostream* out) { *out << c.name; }
};

class SearchAgainstBruteForceTest : public ::testing::TestWithParam<BruteForceCase> {};

// On random positions and every depth that the brute force can afford: the alpha-beta value
// at the root window is the exact minimax value, bestMove is the first strictly best root
// move in search order, and the position, free-set order included, is left as it was.
TEST_P(SearchAgainstBruteForceTest, SameValueAndBestMove) {
    const BruteForceCase& c = GetParam();
    std::mt19937 rng(c.seed);
    const std::int32_t lineCount = Board(c.size).lineCount();
    int compared = 0;
    for (int position = 0; position < 30; ++position) {
        Board board(c.size);
        playRandomMoves(
            board,
            std::uniform_int_distribution<std::int32_t>(c.fewestMovesPlayed, lineCount - 1)(rng),
            rng);
        const std::int32_t aiPlayer = std::uniform_int_distribution<std::int32_t>(0, 1)(rng);
        test::PooledSearcher searcherPool;
        Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = aiPlayer;
        ASSERT_EQ(searcher.evaluate(), valueFor(board, aiPlayer));
        // One more ply multiplies the brute force's work by at most the free lines.
        std::int64_t nodes = 1;
        for (std::int32_t depth = 1; depth <= 12; ++depth) {
            if (nodes * board.freeCount() > 300'000)
                break;
            nodes = 0;
            SCOPED_TRACE("moves " + ::testing::PrintToString(board.history()) + " ai " +
                         std::to_string(aiPlayer) + " depth " + std::to_string(depth));
            const BoardState before = stateOf(board);
            const RootResult expected = bruteForceRoot(board, depth, aiPlayer, nodes);
            searcher.bestMove = -1;
            const std::int32_t value =
                searcher.search(depth, Searcher::kRootAlpha, Searcher::kRootBeta);
            EXPECT_EQ(value, expected.value);
            EXPECT_EQ(searcher.bestMove, expected.bestMove);
            EXPECT_EQ(searcher.moveTop, 0);
            ASSERT_EQ(stateOf(board), before);
            ++compared;
        }
    }
    EXPECT_GT(compared, 60);
}

INSTANTIATE_TEST_SUITE_P(RandomPositions, SearchAgainstBruteForceTest,
                         ::testing::Values(BruteForceCase{"ThreeByThreeA", 3, 0, 1},
                                           BruteForceCase{"ThreeByThreeB", 3, 0, 2},
                                           BruteForceCase{"ThreeByThreeLate", 3, 5, 3},
                                           BruteForceCase{"FourByFourLate", 4, 12, 4},
                                           BruteForceCase{"FourByFourEndgame", 4, 15, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LeafCase {
    const char* name;
    std::int32_t size;
    std::int32_t movesPlayed;
    std::int32_t depth;
    bool stopped;
    friend void PrintTo(const LeafCase& c, std::ostream* out) { *out << c.name; }
};

class SearchLeafTest : public SearchTest, public ::testing::WithParamInterface<LeafCase> {};

// A leaf tries no move: it counts one leaf and returns the static value; nothing else moves.
TEST_P(SearchLeafTest, CountsOneLeafAndReturnsTheStaticValue) {
    const LeafCase& c = GetParam();
    Board board(c.size);
    std::mt19937 rng(11);
    playRandomMoves(board, c.movesPlayed, rng);
    use(board, 1);
    if (c.stopped)
        searcher.stop();
    searcher.leafCount = 5;
    searcher.nodeCount = 9;
    searcher.bestMove = 77;
    searcher.lastValue = 33;
    const BoardState before = stateOf(board);

    EXPECT_EQ(searcher.search(c.depth, Searcher::kRootAlpha, Searcher::kRootBeta),
              searcher.evaluate());
    EXPECT_EQ(searcher.leafCount, 6);
    EXPECT_EQ(searcher.nodeCount, 9);
    EXPECT_EQ(searcher.bestMove, 77);
    EXPECT_EQ(searcher.lastValue, 33);
    EXPECT_EQ(searcher.moveTop, 0);
    EXPECT_EQ(stateOf(board), before);
}

INSTANTIATE_TEST_SUITE_P(Leaves, SearchLeafTest,
                         ::testing::Values(LeafCase{"DepthZero", 4, 13, 0, false},
                                           LeafCase{"FullBoard", 3, 12, 6, false},
                                           LeafCase{"Stopped", 4, 7, 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowCase {
    const char* name;
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t value;
    std::int64_t movesTried;
    std::int32_t bestMove; // 77: left as it was
    friend void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }
};

class SearchWindowTest : public SearchTest, public ::testing::WithParamInterface<WindowCase> {};

// On a fresh board every move of a one-ply search is worth 0 to the mover. Fail-hard: a
// cut-off returns beta itself at once, and no move above alpha returns alpha.
TEST_P(SearchWindowTest, FailHardBoundsOnAFreshBoard) {
    const WindowCase& c = GetParam();
    Board board(3);
    use(board, 0);
    searcher.bestMove = 77;
    EXPECT_EQ(searcher.search(1, c.alpha, c.beta), c.value);
    EXPECT_EQ(searcher.nodeCount, c.movesTried);
    EXPECT_EQ(searcher.leafCount, c.movesTried);
    EXPECT_EQ(searcher.moveTop, 0);
    EXPECT_EQ(searcher.bestMove, c.bestMove);
}

INSTANTIATE_TEST_SUITE_P(Windows, SearchWindowTest,
                         ::testing::Values(WindowCase{"CutOffAboveBeta", -100, -50, -50, 1, 77},
                                           WindowCase{"CutOffAtBeta", -100, 0, 0, 1, 77},
                                           WindowCase{"Inside", -100, 100, 0, 12, 0},
                                           WindowCase{"AllAtAlpha", 0, 100, 0, 12, 77},
                                           WindowCase{"AllBelowAlpha", 50, 100, 50, 12, 77}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, EqualRootValuesKeepTheFirstMove) {
    Board board(3);
    use(board, 0);
    searcher.bestMove = 77;
    EXPECT_EQ(searchRoot(1), 0);
    EXPECT_EQ(searcher.bestMove, 0);
    EXPECT_EQ(searcher.nodeCount, 12);
    EXPECT_EQ(searcher.leafCount, 12);
    EXPECT_EQ(searcher.lastValue, 0);
}

// The top two quads: the left one lacks only B1-B2, the right one B1-B2 and B2-C2. A one-ply
// search sees B1-B2 and then B2-C2 win both, but bestMove is the root's own move.
TEST_F(SearchTest, CaptureRunIsSearchedToItsEndAtTheSameDepth) {
    Board board(3);
    playTexts(board, {"A1-B1", "A1-A2", "A2-B2", "B1-C1", "C1-C2"});
    ASSERT_EQ(board.current(), 1);
    use(board, 1);
    const std::int32_t value = searchRoot(1);
    EXPECT_EQ(searcher.bestMove, board.lineFromText("B1-B2"));
    EXPECT_GE(value, 200);
    EXPECT_EQ(value, bruteForceRoot(board, 1, 1).value);
}

// The longest path there is fits the move stack: with the table and without, the capture run
// is searched to its end, with the brute force's value and move.
TEST_F(SearchTest, LongestCaptureRunFitsTheMoveStack) {
    Board board(26);
    drawSnake(board);
    ASSERT_EQ(board.historyCount(), 103);
    ASSERT_EQ(board.openQuads(), 1);
    const RootResult expected = bruteForceRoot(board, 1, board.current());
    const BoardState before = stateOf(board);
    for (const bool table : {true, false}) {
        test::PooledSearcher searcherPool;
        Searcher& searcher = searcherPool.searcher;
        searcher.board = &board;
        searcher.aiPlayer = board.current();
        searcher.useTable = table;
        EXPECT_EQ(searcher.search(1, Searcher::kRootAlpha, Searcher::kRootBeta), expected.value);
        EXPECT_EQ(searcher.bestMove, expected.bestMove);
        EXPECT_EQ(searcher.moveTop, 0);
        EXPECT_EQ(stateOf(board), before);
    }
    EXPECT_GE(expected.value, 7500); // all 75 quads
}

// Nine quads open at once on 5 x 5 dots, more as they are taken: at depth 1 the value and move of
// the rules, which try every order of the captures, and at depth 1 and 2 those of the search
// without the table.
TEST_F(SearchTest, OpenQuadsAtDepthOneHaveTheValueOfEveryOrderOfTheirCaptures) {
    Board board(5);
    playTexts(board, {"A4-A5", "B1-B2", "A2-B2", "D5-E5", "E3-E4", "A1-A2", "D3-D4",
                      "C4-C5", "A2-A3", "B3-C3", "C4-D4", "D4-D5", "E2-E3", "C1-C2",
                      "C1-D1", "B2-B3", "B2-C2", "B4-C4", "C2-D2", "B3-B4"});
    ASSERT_GE(board.openQuads(), 7);
    const std::int32_t aiPlayer = board.current();
    use(board, aiPlayer);
    const RootResult expected = bruteForceRoot(board, 1, aiPlayer);
    EXPECT_EQ(searchRoot(1), expected.value);
    EXPECT_EQ(searcher.bestMove, expected.bestMove);

    test::PooledSearcher plainPool;

    Searcher& plain = plainPool.searcher;
    plain.board = &board;
    plain.aiPlayer = aiPlayer;
    plain.useTable = false;
    for (const std::int32_t depth : {1, 2}) {
        const std::int32_t value = plain.search(depth, Searcher::kRootAlpha, Searcher::kRootBeta);
        EXPECT_EQ(searchRoot(depth), value);
        EXPECT_EQ(searcher.bestMove, plain.bestMove);
    }
}

// 28 quads open at once, each with its own last side: every order of their captures is 2^28
// positions and more, but depth 1 takes them all at once. The time limit only keeps a search
// that tries the orders from running for hours.
TEST_F(SearchTest, ManyOpenQuadsAtDepthOneAreTakenAtOnce) {
    Board board(8);
    const auto draw = [&](const std::string& text) { board.play(board.lineFromText(text)); };
    // The top, left and right sides of every quad in the rows of quads 1, 3, 5 and 7.
    for (const char row : {'1', '3', '5', '7'}) {
        for (char column = 'A'; column <= 'H'; ++column) {
            if (column < 'H')
                draw({column, row, '-', char(column + 1), row});
            draw({column, row, '-', column, char(row + 1)});
        }
    }
    ASSERT_EQ(board.openQuads(), 28);
    use(board, board.current());
    std::vector<Iteration> iterations;
    searcher.think(1, 60'000, [&](const Iteration& it) { iterations.push_back(it); });
    ASSERT_EQ(iterations.size(), 1u);
    EXPECT_GE(iterations[0].value, 2800); // all 28 taken
    EXPECT_LT(iterations[0].nodeCount, 100'000);
}

// The stack is taken once for the largest board searched and kept, never during a search.
TEST_F(SearchTest, MoveStackIsSizedForTheLargestBoardOnce) {
    Board small(3);
    use(small, 0);
    searchRoot(2);
    EXPECT_EQ(searcher.moveStack.size(), Searcher::moveStackEntries(12));

    Board large(26);
    std::mt19937 rng(5);
    playRandomMoves(large, 3, rng);
    use(large, 1);
    searchRoot(1);
    ASSERT_EQ(searcher.moveStack.size(), Searcher::moveStackEntries(1300));
    EXPECT_EQ(Searcher::moveStackEntries(1300), 845'650u);
    const std::int32_t* const stack = searcher.moveStack.data();
    searchRoot(1);
    use(small, 0);
    searchRoot(3);
    EXPECT_EQ(searcher.moveStack.data(), stack);
    EXPECT_EQ(searcher.moveStack.size(), Searcher::moveStackEntries(1300));
}

} // namespace
} // namespace lattix::test
