/*
 * Checks the order in which the search tries moves, from the key of a single line up to the whole
 * move list of a board. A key is the line's base plus a category from 0 to 5 given by the drawn
 * sides of its quads, or plus 100 once the line is drawn, and smaller keys come first. Ties are
 * not kept stable, so the exact permutation is compared with that of a reference implementation.
 * Hand-written cases hold both implementations to the same keys and tie orders, then random keys
 * and random positions compare them with each other. The last tests cover the limit passed to
 * orderedMoves and what it leaves untouched in the output.
 */
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/search/ordering.h"
#include "board/board.h"
#include "board/failure.h"
#include "tests/ai/reference_ordering.h"
#include "tests/board/board_checks.h"
#include "tests/board/hand_built.h"

namespace lattix::test {
namespace {

struct KeyCase {
    int a; // drawn sides of the line's first quad
    int b; // and of its second
    // The amount added to the line's base; a smaller one is tried earlier.
    std::int32_t category;
    // GoogleTest finds this by argument-dependent lookup and prints the sides of a failing case
    // instead of its raw bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* out) {
        *out << "a " << c.a << " b " << c.b;
    }
};

class KeyTableTest : public ::testing::TestWithParam<KeyCase> {};

// The undrawn shared line of a domino: its quads have a and b sides drawn.
TEST_P(KeyTableTest, UndrawnLineByItsQuadsSides) {
    const KeyCase& c = GetParam();
    Domino domino;
    domino.drawOthers(c.a, c.b);
    // A base far above the categories keeps the two parts of the sum apart: with two sides drawn
    // on both quads the key is 1000 + 4 = 1004.
    domino.shared.base = 1000;
    EXPECT_EQ(orderScore(domino.shared), 1000 + c.category);
    EXPECT_EQ(reference::orderScore(domino.shared), 1000 + c.category);
}

// All 16 pairs of 0 to 3 sides, symmetric in a and b. Two quads with three sides give 0 and one
// gives 1; without such a quad, two quads with two sides give 4 and one gives 5; of the rest, two
// untouched quads give 2 and the others 3.
INSTANTIATE_TEST_SUITE_P(
    Domino, KeyTableTest,
    ::testing::Values(KeyCase{0, 0, 2}, KeyCase{0, 1, 3}, KeyCase{0, 2, 5}, KeyCase{0, 3, 1},
                      KeyCase{1, 0, 3}, KeyCase{1, 1, 3}, KeyCase{1, 2, 5}, KeyCase{1, 3, 1},
                      KeyCase{2, 0, 5}, KeyCase{2, 1, 5}, KeyCase{2, 2, 4}, KeyCase{2, 3, 1},
                      KeyCase{3, 0, 1}, KeyCase{3, 1, 1}, KeyCase{3, 2, 1}, KeyCase{3, 3, 0}),
    [](const auto& info) {
        return "A" + std::to_string(info.param.a) + "B" + std::to_string(info.param.b);
    });

TEST(OrderScoreTest, BorderLineCountsTheMissingQuadAsEmpty) {
    // The same values as the pairs with a = 0 in the table above, indexed by the drawn sides of
    // the only quad.
    const std::int32_t expected[4] = {2, 3, 5, 1};
    for (int drawn = 0; drawn < 4; ++drawn) {
        LoneQuad lone;
        lone.drawOthers(drawn);
        EXPECT_EQ(orderScore(lone.sides[0]), expected[drawn]) << drawn << " sides drawn";
    }
}

TEST(OrderScoreTest, DrawnLineIsBasePlusHundred) {
    Domino domino;
    // With three sides on both quads an undrawn line would get category 0, so 107 rather than 7
    // shows that the owner is looked at before the quads.
    domino.drawOthers(3, 3);
    domino.shared.base = 7;
    domino.shared.owner = 2;
    EXPECT_EQ(orderScore(domino.shared), 107);
}

TEST(OrderScoreTest, FreshBoardKeysAndOrder) {
    Board board(4);
    for (const Line& line : board.lines())
        EXPECT_EQ(orderScore(line), 26);
    // Filled with -1, which is no line index, so an entry left unwritten fails the comparison
    // below.
    std::vector<std::int32_t> out(board.lineCount(), -1);
    orderedMoves(board, out.data(), board.freeCount());
    // All keys are 26 here, and a list of nothing but equal keys keeps its order: line k stays at
    // place k.
    for (std::int32_t k = 0; k < board.lineCount(); ++k)
        EXPECT_EQ(out[k], k);
    board.play(0);
    EXPECT_EQ(orderScore(board.lines()[0]), 124);
}

TEST(OrderScoreTest, BorderLineOfARealBoard) {
    Board board(4);
    // The reference is held while moves are played: each later call must give the key for the
    // sides drawn by then, with the base staying at 24.
    const Line& top = board.lines()[board.lineFromText("A1-B1")];
    EXPECT_EQ(orderScore(top), 24 + 2);
    playTexts(board, {"A1-A2", "B1-B2"});
    EXPECT_EQ(orderScore(top), 24 + 5);
    playTexts(board, {"A2-B2"});
    EXPECT_EQ(orderScore(top), 24 + 1);
}

// Lines outside any board whose keys are the given ones, each with its 1-based position as
// its index, so that a sorted result reads "4th, 1st, ...".
std::vector<Line> linesWithKeys(const std::vector<std::int32_t>& keys) {
    std::vector<Line> lines(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // The 2 taken off here is added again by orderScore, so a wanted key of 0 needs a base of
        // -2.
        lines[k].base = keys[k] - 2; // an undrawn line without quads has category 2
        lines[k].index = std::int32_t(k + 1);
    }
    return lines;
}

// The reference quicksort's result, as the 1-based positions of the lines.
std::vector<std::int32_t> sortedPositions(std::vector<Line>& lines) {
    // Only these pointers are sorted. They point into the caller's vector, which must not be
    // resized meanwhile.
    std::vector<const Line*> array;
    for (const Line& line : lines)
        array.push_back(&line);
    reference::sortByOrder(array.data(), std::int32_t(array.size()));
    std::vector<std::int32_t> positions;
    for (const Line* line : array)
        positions.push_back(line->index);
    return positions;
}

// The search's own order of entries whose keys are categories (0 to 5), as 1-based positions.
std::vector<std::int32_t> moveOrderPositions(const std::vector<std::int32_t>& categories) {
    const std::int32_t count = std::int32_t(categories.size());
    std::vector<std::int32_t> entries(categories.size());
    MoveOrder::Summary summary;
    for (std::int32_t k = 0; k < count; ++k) {
        // The summary takes the 0-based slot, while the packed entry carries the 1-based position
        // that is read back at the end. Every entry has to be in the summary before the MoveOrder
        // is built from it.
        summary.add(k, categories[k]);
        entries[k] = MoveOrder::pack(categories[k], k + 1);
    }
    MoveOrder order(entries.data(), count, summary);
    std::vector<std::int32_t> positions;
    for (std::int32_t k = 0; k < count; ++k)
        positions.push_back(MoveOrder::index(order.next()));
    return positions;
}

// Keys are categories (0 to 5), so that the search's own order takes them as they stand.
struct TieCase {
    const char* name;
    std::vector<std::int32_t> keys;
    // The 1-based positions in the expected order; keys[p - 1] is the key of position p.
    std::vector<std::int32_t> order;
    friend void PrintTo(const TieCase& c, std::ostream* out) { *out << c.name; }
};

class TieOrderTest : public ::testing::TestWithParam<TieCase> {};

TEST_P(TieOrderTest, ReferenceQuickSort) {
    std::vector<Line> lines = linesWithKeys(GetParam().keys);
    EXPECT_EQ(sortedPositions(lines), GetParam().order);
}

TEST_P(TieOrderTest, MoveOrder) {
    EXPECT_EQ(moveOrderPositions(GetParam().keys), GetParam().order);
}

// In the first case key 0 is at position 4 and key 1 at position 1, so these lead; the two 3s at
// positions 2 and 3 come out as 3, 2. In the second the 2s at positions 3, 4 and 6 come out as 6,
// 3, 4, while the 3s stay 1, 2. A stable sort would fail both.
INSTANTIATE_TEST_SUITE_P(
    Examples, TieOrderTest,
    ::testing::Values(TieCase{"EqualKeysSwapPlaces", {1, 3, 3, 0}, {4, 1, 3, 2}},
                      TieCase{
                          "LaterLineOvertakesEqualOnes", {3, 3, 2, 2, 5, 2}, {6, 3, 4, 1, 2, 5}},
                      TieCase{"Mixed", {3, 1, 2, 1, 0}, {5, 2, 4, 3, 1}},
                      TieCase{"AllEqualKeepOrder", {2, 2, 2, 2, 2}, {1, 2, 3, 4, 5}},
                      TieCase{"SingleOfTheLastCategory", {5}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortByOrderTest, EmptyRangeIsFine) {
    std::vector<Line> lines;
    EXPECT_TRUE(sortedPositions(lines).empty());
    EXPECT_TRUE(moveOrderPositions({}).empty());
}

// Many ties among few keys is the common case and the one where the permutation matters.
TEST(SortByOrderTest, MoveOrderMatchesTheReferenceOnRandomKeys) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 2000; ++trial) {
        const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 200)(rng);
        // One to six distinct keys keep every key within the categories 0 to 5 that MoveOrder
        // takes; with one, all keys are equal.
        const std::int32_t distinct = std::uniform_int_distribution<std::int32_t>(1, 6)(rng);
        std::vector<std::int32_t> keys(count);
        for (std::int32_t& key : keys)
            key = std::uniform_int_distribution<std::int32_t>(0, distinct - 1)(rng);
        std::vector<Line> lines = linesWithKeys(keys);
        ASSERT_EQ(moveOrderPositions(keys), sortedPositions(lines)) << "trial " << trial;
    }
}

class OrderedMovesEverySizeTest : public ::testing::TestWithParam<std::int32_t> {};

// Random positions from the opening to the full board: the engine's order is the reference's,
// and the position is left exactly as it was.
TEST_P(OrderedMovesEverySizeTest, MatchesTheReferenceOnRandomPositions) {
    const std::int32_t n = GetParam();
    std::mt19937 rng{std::uint32_t(100 + n)};
    for (int game = 0; game < 4; ++game) {
        Board board(n);
        std::vector<std::int32_t> out(board.lineCount());
        // At least 1, since the distribution below needs an upper bound no smaller than its lower
        // one: a board of 24 lines gives steps of 1 or 2 moves, and one with fewer than 12 lines
        // steps of 1.
        const std::int32_t step = std::max(1, board.lineCount() / 12);
        while (true) {
            const BoardState before = stateOf(board);
            // Wipes the previous position's moves, which could otherwise pass for entries written
            // now.
            std::fill(out.begin(), out.end(), -1);
            orderedMoves(board, out.data(), board.freeCount());
            const std::vector<std::int32_t> expected = reference::orderedMoves(board);
            // Cut to the free lines for the comparison; it gets its full length back before the
            // next round.
            out.resize(std::size_t(board.freeCount()));
            ASSERT_EQ(out, expected) << "after " << board.historyCount() << " moves";
            ASSERT_EQ(stateOf(board), before);
            for (const Line& line : board.lines())
                ASSERT_EQ(orderScore(line), reference::orderScore(line));
            // Tested only after the checks, so that the full board with its empty move list is
            // compared too.
            if (board.freeCount() == 0)
                break;
            out.resize(std::size_t(board.lineCount()));
            playRandomMoves(board, std::uniform_int_distribution<std::int32_t>(1, step)(rng), rng);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OrderedMovesEverySizeTest, ::testing::ValuesIn(allSizes()),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

class OrderedMovesLimitTest : public ::testing::Test {
  protected:
    OrderedMovesLimitTest() {
        std::mt19937 rng(3);
        playRandomMoves(board, 9, rng);
        // One entry more than the board has lines, so that the place just after the last move
        // exists whatever the number of free lines.
        out.assign(std::size_t(board.lineCount() + 1), kUnwritten);
    }

    static constexpr std::int32_t kUnwritten = -7;
    Board board{4};
    std::vector<std::int32_t> out;
};

TEST_F(OrderedMovesLimitTest, LimitEqualToFreeCountIsEnough) {
    orderedMoves(board, out.data(), board.freeCount());
    EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.begin() + board.freeCount()),
              reference::orderedMoves(board));
    // The entry just past the last move must keep its marker: nothing is written beyond freeCount.
    EXPECT_EQ(out[std::size_t(board.freeCount())], kUnwritten);
}

TEST_F(OrderedMovesLimitTest, LimitOneShortRaisesAndWritesNothing) {
    const BoardState before = stateOf(board);
    try {
        // The limit has to be checked before the first write, as the loop below expects every
        // marker to be intact.
        orderedMoves(board, out.data(), board.freeCount() - 1);
        FAIL() << "no failure raised";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "Out of memory");
    }
    for (const std::int32_t entry : out)
        EXPECT_EQ(entry, kUnwritten);
    EXPECT_EQ(stateOf(board), before);
}

TEST_F(OrderedMovesLimitTest, NoFreeLineWritesNothing) {
    // The first free index is read anew each time, because playing a line takes it off the list.
    while (board.freeCount() > 0)
        board.play(board.freeIndices()[0]);
    EXPECT_NO_THROW(orderedMoves(board, out.data(), 0));
    // A large limit is only an upper bound: with no free line, nothing is written whatever its
    // value.
    EXPECT_NO_THROW(orderedMoves(board, out.data(), 65535));
    for (const std::int32_t entry : out)
        EXPECT_EQ(entry, kUnwritten);
}

} // namespace
} // namespace lattix::test
