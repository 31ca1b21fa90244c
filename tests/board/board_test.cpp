/*
 * Checks a board from its numbering up to whole positions: fixed tables and general formulas for
 * lines and quads, then moves, undo, refusals and copying. Where a move must be taken back
 * exactly, or a refused one must change nothing, stateOf() records the position first and is
 * compared again afterwards; holdsInvariants() checks the bookkeeping between moves. Players are 0
 * and 1 in current() and score(), but owners are stored as player + 1, with 0 for nobody.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/failure.h"
#include "tests/board/board_checks.h"
#include "tests/support/line_cases.h"

namespace lattix::test {
namespace {

// The line numbering of a 3 × 3 board: each line's dots (by its move text) and its
// neighbour quads by slot, −1 for an empty slot.
struct LineRow {
    std::int32_t index;
    const char* text;
    std::int32_t slot0;
    std::int32_t slot1;
};

// Lines are numbered row by row: the n − 1 horizontal lines of a dot row, then the n vertical
// lines below it, 2n − 1 in all. On three dots B2-C2 is therefore 1·5 + 1 = 6, and B2-B3 is 1·5 +
// 2 + 1 = 8.
TEST(BoardGeometryTest, LinesOfThreeByThree) {
    const std::vector<LineRow> rows = {
        {0, "A1-B1", 0, -1}, {1, "B1-C1", 1, -1}, {2, "A1-A2", 0, -1},  {3, "B1-B2", 0, 1},
        {4, "C1-C2", 1, -1}, {5, "A2-B2", 0, 2},  {6, "B2-C2", 1, 3},   {7, "A2-A3", 2, -1},
        {8, "B2-B3", 2, 3},  {9, "C2-C3", 3, -1}, {10, "A3-B3", 2, -1}, {11, "B3-C3", 3, -1},
    };
    const Board board(3);
    ASSERT_EQ(board.lineCount(), 12);
    ASSERT_EQ(board.quadCount(), 4);
    // Turns a neighbour pointer into its position in quads(), which works only because the
    // pointers lead into the board's own contiguous array; null becomes −1 to match the table's
    // empty slot.
    const auto quadIndex = [&](const Quad* quad) {
        return quad ? std::int32_t(quad - board.quads().data()) : -1;
    };
    for (const LineRow& row : rows) {
        SCOPED_TRACE(row.index);
        const Line& line = board.lines()[row.index];
        EXPECT_EQ(line.index, row.index);
        EXPECT_EQ(board.lineToText(row.index), row.text);
        EXPECT_EQ(quadIndex(line.neighbours[0]), row.slot0);
        EXPECT_EQ(quadIndex(line.neighbours[1]), row.slot1);
        EXPECT_EQ(line.shareCount, row.slot1 == -1 ? 1 : 2);
    }
}

struct QuadRow {
    std::int32_t quad, column, row, top, left, right, bottom;
};

TEST(BoardGeometryTest, QuadsOfThreeByThree) {
    const std::vector<QuadRow> rows = {
        {0, 0, 0, 0, 2, 3, 5},
        {1, 1, 0, 1, 3, 4, 6},
        {2, 0, 1, 5, 7, 8, 10},
        {3, 1, 1, 6, 8, 9, 11},
    };
    const Board board(3);
    for (const QuadRow& row : rows) {
        SCOPED_TRACE(row.quad);
        // quadAt() reports the column and row through these variables; −1 is no valid coordinate,
        // so a value left unwritten fails the comparison.
        std::int32_t column = -1;
        std::int32_t r = -1;
        const Quad& quad = board.quadAt(row.quad, column, r);
        EXPECT_EQ(&quad, &board.quads()[row.quad]);
        EXPECT_EQ(column, row.column);
        EXPECT_EQ(r, row.row);
        EXPECT_EQ(quad.sides[Quad::Top]->index, row.top);
        EXPECT_EQ(quad.sides[Quad::Left]->index, row.left);
        EXPECT_EQ(quad.sides[Quad::Right]->index, row.right);
        EXPECT_EQ(quad.sides[Quad::Bottom]->index, row.bottom);
    }
}

TEST(BoardGeometryTest, TwoByTwoHasOneQuadWithLinesZeroToThree) {
    const Board board(2);
    EXPECT_EQ(board.lineCount(), 4);
    EXPECT_EQ(board.quadCount(), 1);
    const Quad& quad = board.quads()[0];
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(quad.sides[side]->index, side);
}

// 2·26·25 = 1300 lines and 25·25 = 625 quads. The last line is 25·51 + 24 = 1299: row 26, starting
// in column Y.
TEST(BoardGeometryTest, TwentySixByTwentySixCounts) {
    const Board board(26);
    EXPECT_EQ(board.lineCount(), 1300);
    EXPECT_EQ(board.quadCount(), 625);
    EXPECT_EQ(board.lineToText(1299), "Y26-Z26");
}

TEST(BoardGeometryTest, QuadAtFiveOnFourByFour) {
    const Board board(4);
    std::int32_t column = -1;
    std::int32_t row = -1;
    const Quad& quad = board.quadAt(5, column, row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(&quad, &board.quads()[5]);
}

std::string dot(std::int32_t column, std::int32_t row) {
    // Takes coordinates counted from 0 but writes rows from 1: dot(2, 0) is "C1". The letter holds
    // for columns 0 to 25 only.
    return std::string(1, char('A' + column)) + std::to_string(row + 1);
}

class EverySizeTest : public ::testing::TestWithParam<std::int32_t> {};

// Each quad's sides join its own corners, each line lists its quads in index order, and
// exactly the 4(n − 1) border lines have a single neighbour.
TEST_P(EverySizeTest, QuadsAndLinesAreLinkedByTheGeometry) {
    const std::int32_t n = GetParam();
    const Board board(n);
    ASSERT_EQ(board.lineCount(), 2 * n * n - 2 * n);
    ASSERT_EQ(board.quadCount(), (n - 1) * (n - 1));
    for (std::int32_t q = 0; q < board.quadCount(); ++q) {
        std::int32_t c = -1;
        std::int32_t r = -1;
        const Quad& quad = board.quadAt(q, c, r);
        SCOPED_TRACE(dot(c, r));
        EXPECT_EQ(board.lineToText(quad.sides[Quad::Top]->index), dot(c, r) + "-" + dot(c + 1, r));
        EXPECT_EQ(board.lineToText(quad.sides[Quad::Left]->index), dot(c, r) + "-" + dot(c, r + 1));
        EXPECT_EQ(board.lineToText(quad.sides[Quad::Right]->index),
                  dot(c + 1, r) + "-" + dot(c + 1, r + 1));
        EXPECT_EQ(board.lineToText(quad.sides[Quad::Bottom]->index),
                  dot(c, r + 1) + "-" + dot(c + 1, r + 1));
        // The link is checked back from line to quad; which slot holds the quad depends on whether
        // the line has another quad above it or to its left.
        for (const Line* side : quad.sides)
            EXPECT_TRUE(side->neighbours[0] == &quad || side->neighbours[1] == &quad);
    }
    std::int32_t borderLines = 0;
    for (const Line& line : board.lines()) {
        ASSERT_GE(line.shareCount, 1);
        ASSERT_LE(line.shareCount, 2);
        // A single neighbour sits in slot 0 whichever side of the line it lies on, so slot 1 is
        // the null one on the border.
        ASSERT_NE(line.neighbours[0], nullptr);
        if (line.shareCount == 1) {
            ++borderLines;
            EXPECT_EQ(line.neighbours[1], nullptr);
        } else {
            EXPECT_LT(line.neighbours[0], line.neighbours[1]);
        }
    }
    // There are n − 1 lines along each of the four edges; for n = 2 that is all 4 lines of the
    // board.
    EXPECT_EQ(borderLines, 4 * (n - 1));
}

TEST_P(EverySizeTest, FreshBoard) {
    const Board board(GetParam());
    EXPECT_EQ(board.lastMove(), -1);
    EXPECT_EQ(board.chainCount(), 0);
    EXPECT_EQ(board.freeCount(), board.lineCount());
    EXPECT_EQ(board.historyCount(), 0);
    EXPECT_EQ(board.current(), 0);
    EXPECT_EQ(board.score(0), 0);
    EXPECT_EQ(board.score(1), 0);
    for (const Line& line : board.lines()) {
        EXPECT_EQ(line.base, board.lineCount());
        EXPECT_EQ(line.owner, 0);
        // Before the first move the free list holds every line at the position of its own index,
        // and each line records that same position.
        EXPECT_EQ(board.freeIndices()[line.index], line.index);
        EXPECT_EQ(line.freeSlot, line.index);
    }
    for (const Quad& quad : board.quads())
        EXPECT_EQ(quad.owner, 0);
    EXPECT_TRUE(holdsInvariants(board));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EverySizeTest, ::testing::ValuesIn(allSizes()),
                         [](const auto& info) {
                             return std::string("N") + std::to_string(info.param);
                         });

TEST(BoardPlayTest, LineThatClosesNothingPassesTheMove) {
    Board board(3);
    board.play(0);
    EXPECT_EQ(board.current(), 1);
    EXPECT_EQ(board.lines()[0].owner, 1);
    board.play(11);
    EXPECT_EQ(board.current(), 0);
    EXPECT_EQ(board.lines()[11].owner, 2);
    EXPECT_EQ(board.lastMove(), 11);
    EXPECT_EQ(board.historyCount(), 2);
    EXPECT_EQ(board.freeCount(), 10);
}

// The count goes 0, 1, 0, 0 after one to four sides: this lone quad adds to chainCount() only
// while exactly two of its sides are drawn.
TEST(BoardPlayTest, ChainsOnTwoByTwo) {
    Board board(2);
    board.play(0); // top
    EXPECT_EQ(board.chainCount(), 0);
    board.play(1); // left
    EXPECT_EQ(board.chainCount(), 1);
    board.play(2); // right
    EXPECT_EQ(board.chainCount(), 0);
    board.play(3); // bottom
    EXPECT_EQ(board.chainCount(), 0);
    EXPECT_TRUE(holdsInvariants(board));
}

TEST(BoardPlayTest, FourthSideWinsTheQuadAndKeepsTheMove) {
    Board board(2);
    board.play(0);
    board.play(1);
    board.play(2);
    // Three moves that close nothing pass the turn 0, 1, 0, 1, so player 1 draws the closing side
    // and is stored as owner 2.
    ASSERT_EQ(board.current(), 1);
    board.play(3);
    EXPECT_EQ(board.quads()[0].owner, 2);
    EXPECT_EQ(board.score(1), 1);
    EXPECT_EQ(board.score(0), 0);
    EXPECT_EQ(board.current(), 1);
    EXPECT_EQ(board.freeCount(), 0);
}

TEST(BoardPlayTest, LineThatClosesTwoQuadsAddsTwo) {
    Board board(3);
    // Every side of the top two quads but their shared line B1-B2; nothing closes.
    playTexts(board, {"A1-B1", "A1-A2", "A2-B2", "B1-C1", "C1-C2", "B2-C2"});
    ASSERT_EQ(board.score(0) + board.score(1), 0);
    const std::int32_t mover = board.current();
    board.play(board.lineFromText("B1-B2"));
    EXPECT_EQ(board.score(mover), 2);
    EXPECT_EQ(board.current(), mover);
    EXPECT_EQ(board.quads()[0].owner, mover + 1);
    EXPECT_EQ(board.quads()[1].owner, mover + 1);
    EXPECT_TRUE(holdsInvariants(board));
}

// The shared line B1-B2 of the top two quads of 3 × 3 dots, drawn after some of each quad's
// other sides: its change to the chains counter, the quads it wins and who moves next; taking
// it back restores the position exactly, the quads' owners included.
class SharedLineTest : public ::testing::TestWithParam<SharedLineCase> {};

TEST_P(SharedLineTest, ChainsWonQuadsAndUndo) {
    const SharedLineCase& c = GetParam();
    Board board(3);
    // None of these six lines closes a quad, as both top quads still lack B1-B2. Who is on the
    // move therefore depends only on how many are drawn: 3 on the left and 1 on the right make
    // four moves, so player 0 draws B1-B2, wins the left quad as owner 1 and moves again.
    const char* const leftOthers[3] = {"A1-B1", "A1-A2", "A2-B2"};
    const char* const rightOthers[3] = {"B1-C1", "C1-C2", "B2-C2"};
    for (int k = 0; k < c.leftOthers; ++k)
        board.play(board.lineFromText(leftOthers[k]));
    for (int k = 0; k < c.rightOthers; ++k)
        board.play(board.lineFromText(rightOthers[k]));
    const BoardState before = stateOf(board);
    const std::int32_t mover = board.current();
    // The preparing moves may have raised the counter already, so only its difference shows what
    // B1-B2 did.
    const std::int32_t chains = board.chainCount();
    const std::int32_t score = board.score(mover);

    board.play(board.lineFromText("B1-B2"));
    EXPECT_EQ(board.chainCount() - chains, c.chainsChange);
    EXPECT_EQ(board.score(mover) - score, c.won);
    EXPECT_EQ(board.current(), c.won > 0 ? mover : 1 - mover);
    // A quad is won exactly when its three other sides were drawn before; otherwise its owner
    // stays 0, even if the same line wins the quad beside it.
    EXPECT_EQ(board.quads()[0].owner, c.leftOthers == 3 ? mover + 1 : 0);
    EXPECT_EQ(board.quads()[1].owner, c.rightOthers == 3 ? mover + 1 : 0);
    EXPECT_TRUE(holdsInvariants(board));

    board.undo();
    EXPECT_EQ(stateOf(board), before);
}

INSTANTIATE_TEST_SUITE_P(TopTwoQuads, SharedLineTest, ::testing::ValuesIn(kSharedLineCases),
                         caseName<SharedLineCase>);

// The border line A1-B1 of 2 × 2 dots, drawn after some of the quad's other sides: the quad
// that is not there counts as an empty one.
class BorderLineTest : public ::testing::TestWithParam<BorderLineCase> {};

TEST_P(BorderLineTest, ChainsWonQuadAndUndo) {
    const BorderLineCase& c = GetParam();
    Board board(2);
    // Left, right and bottom, none of which can close the quad while its top is open. The score
    // before A1-B1 is thus 0, and c.won is compared with the total. With all three drawn, player 1
    // is on the move and the quad gets owner 2.
    const char* const others[3] = {"A1-A2", "B1-B2", "A2-B2"};
    for (int k = 0; k < c.others; ++k)
        board.play(board.lineFromText(others[k]));
    const BoardState before = stateOf(board);
    const std::int32_t mover = board.current();
    const std::int32_t chains = board.chainCount();

    board.play(board.lineFromText("A1-B1"));
    EXPECT_EQ(board.chainCount() - chains, c.chainsChange);
    EXPECT_EQ(board.score(mover), c.won);
    EXPECT_EQ(board.quads()[0].owner, c.won > 0 ? mover + 1 : 0);
    EXPECT_TRUE(holdsInvariants(board));

    board.undo();
    EXPECT_EQ(stateOf(board), before);
}

INSTANTIATE_TEST_SUITE_P(OneQuad, BorderLineTest, ::testing::ValuesIn(kBorderLineCases),
                         caseName<BorderLineCase>);

TEST(BoardUndoTest, PlayPlayUndoUndoRestoresTheFreshBoard) {
    Board board(4);
    const BoardState fresh = stateOf(board);
    board.play(5);
    board.play(17);
    board.undo();
    board.undo();
    EXPECT_EQ(stateOf(board), fresh);
}

TEST(BoardUndoTest, UndoOfACaptureTakesTheQuadBackAndGivesTheMoveBack) {
    Board board(3);
    playTexts(board, {"A1-B1", "A1-A2", "A2-B2", "B1-C1", "C1-C2", "B2-C2"});
    const BoardState before = stateOf(board);
    const std::int32_t mover = board.current();
    board.play(board.lineFromText("B1-B2"));
    board.undo();
    EXPECT_EQ(board.score(mover), 0);
    // The capture kept the turn with the mover, so undo() must leave it there; changing the player
    // on every undo would fail here.
    EXPECT_EQ(board.current(), mover);
    EXPECT_EQ(stateOf(board), before);
}

TEST(BoardUndoTest, UndoOfAPlainMoveGivesTheMoveBack) {
    Board board(3);
    board.play(4);
    board.play(7);
    ASSERT_EQ(board.current(), 0);
    board.undo();
    EXPECT_EQ(board.current(), 1);
    EXPECT_EQ(board.lastMove(), 4);
}

// A refused operation leaves every part of the position as it was.
template <class Operation>
void expectRefused(Board& board, Operation operation, const char* message) {
    const BoardState before = stateOf(board);
    try {
        operation();
        // ADD_FAILURE() does not leave the function, unlike FAIL(), so the position is still
        // compared after an operation that was wrongly accepted.
        ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), message);
    }
    EXPECT_EQ(stateOf(board), before);
}

TEST(BoardFailureTest, PlayOutsideTheBoardOrOfADrawnLineIsRefused) {
    Board board(4);
    board.play(3);
    board.play(9);
    for (const std::int32_t line : {3, 9, 24, -1, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(line);
        expectRefused(
            board, [&] { board.play(line); }, "Invalid move");
    }
}

TEST(BoardFailureTest, UndoOfAnEmptyHistoryIsRefused) {
    Board board(3);
    expectRefused(
        board, [&] { board.undo(); }, "Undo Limit Exceeded");
    board.play(2);
    board.undo();
    expectRefused(
        board, [&] { board.undo(); }, "Undo Limit Exceeded");
}

TEST(BoardFailureTest, PlayOnAFullBoardIsRefused) {
    Board board(2);
    playTexts(board, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"});
    // Every index is in range here, so the refusal comes from the lines being drawn already.
    for (std::int32_t line = 0; line < 4; ++line)
        expectRefused(
            board, [&] { board.play(line); }, "Invalid move");
}

TEST(BoardCopyTest, CopyTakesLineAndQuadOwnersOnly) {
    Board source(3);
    // B1-B2 wins both top quads for player 0, who then also draws A3-B3: scores 2 to 0, player 1
    // on the move. The source thus differs from a fresh board in turn and scores, which shows
    // whether copyFrom() carries them over.
    playTexts(source, {"A1-B1", "A1-A2", "A2-B2", "B1-C1", "C1-C2", "B2-C2", "B1-B2", "A3-B3"});
    ASSERT_GT(source.score(0) + source.score(1), 0);

    Board view(3);
    const BoardState fresh = stateOf(view);
    view.copyFrom(source);
    const BoardState copied = stateOf(view);
    const BoardState original = stateOf(source);
    EXPECT_EQ(copied.lineOwners, original.lineOwners);
    EXPECT_EQ(copied.quadOwners, original.quadOwners);
    EXPECT_EQ(copied.lineBases, original.lineBases);
    // The view's free set keeps its full count although some lines now have owners, so in a copied
    // picture an owner does not mean that the line has left the set.
    EXPECT_EQ(view.freeCount(), view.lineCount());
    EXPECT_EQ(copied.history, fresh.history);
    EXPECT_EQ(copied.scores, fresh.scores);
    EXPECT_EQ(copied.current, fresh.current);
    EXPECT_EQ(copied.chains, fresh.chains);
    EXPECT_EQ(copied.freeLines, fresh.freeLines);
    // Owners without the moves that drew them: the consistency check tells a picture from a
    // position.
    EXPECT_STREQ(view.inconsistency(), "a line's owner is not the player who drew it");
    EXPECT_FALSE(view.checkConsistent());
    EXPECT_TRUE(source.checkConsistent());
}

TEST(BoardCopyTest, CopyReplacesEveryOwnerOfAnEarlierPicture) {
    Board first(3);
    playTexts(first, {"A1-B1", "A1-A2", "B1-B2", "A2-B2"});
    Board second(3);
    playTexts(second, {"C2-C3", "B3-C3"});

    Board view(3);
    view.copyFrom(first);
    ASSERT_NE(view.quads()[0].owner, 0);
    // The second picture has two lines and no won quad, so this copy must write zeros as well:
    // quad 0 and the four lines around it, all owned in the first picture, go back to 0.
    view.copyFrom(second);
    EXPECT_EQ(stateOf(view).lineOwners, stateOf(second).lineOwners);
    EXPECT_EQ(stateOf(view).quadOwners, stateOf(second).quadOwners);
}

} // namespace
} // namespace lattix::test
