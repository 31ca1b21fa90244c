#include <string>

#include <gtest/gtest.h>

#include "tests/board/hand_built.h"
#include "tools/reference/reference_engine.h"

// The reference engine's rules for one line: what drawing or erasing it does to its quads'
// owners and to the chains counter, on lines and quads built by hand.
namespace lattix::test {
namespace {

using ReferenceDomino = BasicDomino<reference::Line, reference::Quad>;
using ReferenceLoneQuad = BasicLoneQuad<reference::Line, reference::Quad>;

// The shared line of a domino, drawn, with some of each quad's other sides drawn too.
struct SharedLineCase {
    const char* name;
    int leftOthers;
    int rightOthers;
    int chainDelta;
    int closedCount;
    friend void PrintTo(const SharedLineCase& c, std::ostream* out) { *out << c.name; }
};

class ReferenceSharedLineTest : public ::testing::TestWithParam<SharedLineCase> {};

TEST_P(ReferenceSharedLineTest, ChainDeltaClosedCountAndSettledOwners) {
    const SharedLineCase& c = GetParam();
    ReferenceDomino domino;
    domino.drawOthers(c.leftOthers, c.rightOthers, 2);
    domino.shared.owner = 1;

    EXPECT_EQ(domino.shared.chainDelta(), c.chainDelta);
    EXPECT_EQ(domino.shared.closedCount(), c.closedCount);

    // Every closed neighbour was closed by this line, so it takes the line's owner.
    EXPECT_EQ(domino.shared.settleOwners(), c.closedCount);
    EXPECT_EQ(domino.left.owner, c.leftOthers == 3 ? 1 : 0);
    EXPECT_EQ(domino.right.owner, c.rightOthers == 3 ? 1 : 0);
}

// Side counts below include the shared line itself.
INSTANTIATE_TEST_SUITE_P(
    Domino, ReferenceSharedLineTest,
    ::testing::Values(
        SharedLineCase{"Sides1And1", 0, 0, 0, 0}, SharedLineCase{"Sides1And2", 0, 1, 1, 0},
        SharedLineCase{"Sides2And1", 1, 0, 1, 0}, SharedLineCase{"Sides2And2", 1, 1, 2, 0},
        SharedLineCase{"Sides1And3", 0, 2, -1, 0}, SharedLineCase{"Sides2And3", 1, 2, 0, 0},
        SharedLineCase{"Sides3And2", 2, 1, 0, 0}, SharedLineCase{"Sides3And3", 2, 2, -2, 0},
        SharedLineCase{"Sides1And4", 0, 3, 0, 1}, SharedLineCase{"Sides4And1", 3, 0, 0, 1},
        SharedLineCase{"Sides2And4", 1, 3, 1, 1}, SharedLineCase{"Sides3And4", 2, 3, -1, 1},
        SharedLineCase{"Sides4And4", 3, 3, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct BorderLineCase {
    const char* name;
    int others;
    int chainDelta;
    int closedCount;
    friend void PrintTo(const BorderLineCase& c, std::ostream* out) { *out << c.name; }
};

class ReferenceBorderLineTest : public ::testing::TestWithParam<BorderLineCase> {};

TEST_P(ReferenceBorderLineTest, EmptySlotCountsAsAnOpenEmptyQuad) {
    const BorderLineCase& c = GetParam();
    ReferenceLoneQuad lone;
    lone.drawOthers(c.others, 2);
    reference::Line& border = lone.sides[0];
    border.owner = 1;

    EXPECT_EQ(border.shareCount, 1);
    EXPECT_EQ(border.neighbours[1], nullptr);
    EXPECT_EQ(border.chainDelta(), c.chainDelta);
    EXPECT_EQ(border.closedCount(), c.closedCount);
    EXPECT_EQ(border.settleOwners(), c.closedCount);
    EXPECT_EQ(lone.quad.owner, c.closedCount ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(LoneQuad, ReferenceBorderLineTest,
                         ::testing::Values(BorderLineCase{"Sides1", 0, 0, 0},
                                           BorderLineCase{"Sides2", 1, 1, 0},
                                           BorderLineCase{"Sides3", 2, -1, 0},
                                           BorderLineCase{"Sides4", 3, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReferenceLineTest, SettleOwnersOnAnErasedLineClearsBothNeighbours) {
    ReferenceDomino domino;
    domino.drawOthers(3, 1);
    domino.left.owner = 2;  // was won
    domino.right.owner = 1; // was not, and is cleared all the same
    EXPECT_EQ(domino.shared.settleOwners(), 0);
    EXPECT_EQ(domino.left.owner, 0);
    EXPECT_EQ(domino.right.owner, 0);
}

TEST(ReferenceLineTest, DrawnLineLeavesOpenNeighboursOwnersAlone) {
    ReferenceDomino domino;
    domino.drawOthers(3, 2);
    domino.shared.owner = 2;
    EXPECT_EQ(domino.shared.settleOwners(), 1);
    EXPECT_EQ(domino.left.owner, 2);
    EXPECT_EQ(domino.right.owner, 0);
}

} // namespace
} // namespace lattix::test
