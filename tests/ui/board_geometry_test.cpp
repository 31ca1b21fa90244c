#include "ui/board_geometry.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/geometry.h"
#include "ui/board_view.h"

namespace lattix {
namespace {

TEST(BoardGeometry, FourDotsInTheStartingWindow) {
    const BoardGeometry geometry = boardGeometry(4, 240, 320);
    EXPECT_EQ(geometry.quadsPerSide, 3);
    EXPECT_EQ(geometry.cellWidth, 40);
    EXPECT_EQ(geometry.cellHeight, 73);
    EXPECT_EQ(dotAt(geometry, 0, 0), (Point{110, 50}));
    EXPECT_EQ(dotAt(geometry, 3, 3), (Point{230, 269}));
    EXPECT_EQ(columnLabelAt(geometry, 2), (Point{185, 25}));
    EXPECT_EQ(rowLabelAt(geometry, 3), (Point{95, 263}));
    EXPECT_EQ(statusAt(240, 320), (Point{120, 160}));
    EXPECT_EQ(statusAt(241, 321), (Point{120, 160}));
}

TEST(BoardGeometry, TextBoxIsTenPixelsPerCharacterAndThirtyHigh) {
    EXPECT_EQ(textBoxAt(95, 44, 2), (TextBox{95, 44, 20, 30}));
    EXPECT_EQ(textBoxAt(120, 160, 22), (TextBox{120, 160, 220, 30}));
}

TEST(BoardGeometry, TooSmallClientGivesEmptyOrNegativeCells) {
    const BoardGeometry geometry = boardGeometry(26, 100, 90);
    EXPECT_EQ(geometry.cellWidth, 0);
    EXPECT_EQ(geometry.cellHeight, 0);
    EXPECT_EQ(boardGeometry(4, 0, 0).cellWidth, -40);
}

TEST(BoardGeometry, LineSegmentsRunFromTheirFirstDot) {
    const BoardGeometry geometry = boardGeometry(4, 240, 320);
    EXPECT_EQ(lineSegment(geometry, 4, 0), (Segment{{110, 50}, {150, 50}}));    // A1-B1
    EXPECT_EQ(lineSegment(geometry, 4, 3), (Segment{{110, 50}, {110, 123}}));   // A1-A2
    EXPECT_EQ(lineSegment(geometry, 4, 23), (Segment{{190, 269}, {230, 269}})); // C4-D4
    EXPECT_EQ(lineSegment(geometry, 4, 20), (Segment{{230, 196}, {230, 269}})); // D3-D4
}

// The grid spans x 110 to 230 and y 50 to 269, with quarters of 10 × 18 around it.
TEST(BoardGeometry, TheBoardIsTheGridAndAQuarterCellAroundIt) {
    const BoardGeometry geometry = boardGeometry(4, 240, 320);
    EXPECT_TRUE(overBoard(geometry, 100, 32));
    EXPECT_TRUE(overBoard(geometry, 240, 287));
    EXPECT_TRUE(overBoard(geometry, 170, 160));
    EXPECT_FALSE(overBoard(geometry, 99, 160));
    EXPECT_FALSE(overBoard(geometry, 170, 31));
    EXPECT_FALSE(overBoard(geometry, 241, 160));
    EXPECT_FALSE(overBoard(geometry, 170, 288));
}

struct PickCase {
    const char* name;
    std::int32_t size;
    std::int32_t clientWidth;
    std::int32_t clientHeight;
    std::int32_t x;
    std::int32_t y;
    PickedSide expected;
    const char* moveText;
};

class Pick : public testing::TestWithParam<PickCase> {};

TEST_P(Pick, PicksTheSideAndItsMoveText) {
    const PickCase& c = GetParam();
    EXPECT_EQ(pick(c.size, c.clientWidth, c.clientHeight, c.x, c.y), c.expected);
    const Board view(c.size, 2);
    EXPECT_EQ(pickMoveText(view, c.clientWidth, c.clientHeight, c.x, c.y), c.moveText);
}

// Client 240 × 320 with 4 × 4 dots: cells of 40 × 73 pixels, quarters of 10 × 18.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pick,
    testing::Values(
        PickCase{"TopOfFirstQuad", 4, 240, 320, 135, 60, {0, Quad::Top}, "A1-B1"},
        PickCase{"LeftOfFirstQuad", 4, 240, 320, 112, 100, {0, Quad::Left}, "A1-A2"},
        PickCase{"BottomOfFirstQuad", 4, 240, 320, 145, 115, {0, Quad::Bottom}, "A2-B2"},
        PickCase{"RightOfFirstQuad", 4, 240, 320, 145, 60, {0, Quad::Right}, "B1-B2"},
        PickCase{"FarCornerClampedIntoLastQuad", 4, 240, 320, 239, 319, {8, Quad::Bottom}, "C4-D4"},
        PickCase{"ClientOriginCountsAsFirstCell", 4, 240, 320, 0, 0, {0, Quad::Left}, "A1-A2"},
        PickCase{"LeftOfGridPicksFirstColumn", 4, 240, 320, 50, 200, {6, Quad::Left}, "A3-A4"},
        PickCase{"LabelAreaAboveGridPicksFirstRow", 4, 240, 320, 130, 10, {0, Quad::Top}, "A1-B1"},
        PickCase{"RightOfGridIsAQuarterInside", 4, 240, 320, 235, 60, {2, Quad::Right}, "D1-D2"},
        PickCase{"BelowGridIsAQuarterInside", 4, 240, 320, 130, 300, {6, Quad::Bottom}, "A4-B4"},
        // 73 = 4 × 18 + 1: the cell's last pixel row belongs to the bottom quarter.
        PickCase{"LeftoverRowCountsWithTheBottomQuarter",
                 4,
                 240,
                 320,
                 130,
                 122,
                 {0, Quad::Bottom},
                 "A2-B2"},
        PickCase{"LastFullQuarterRowIsBottom", 4, 240, 320, 130, 104, {0, Quad::Bottom}, "A2-B2"},
        // 243 wide: cells of 41 with quarters of 10; the 41st pixel column is the right quarter's.
        PickCase{"LeftoverColumnCountsWithTheRightQuarter",
                 4,
                 243,
                 320,
                 150,
                 60,
                 {0, Quad::Right},
                 "B1-B2"},
        // 5 × 5 dots: cells of 30 × 55, quarters of 7 × 13. Two pixels above the middle of C2-D2
        // and one pixel left of C2-C3 are in the leftover pixels of the cell before the line.
        PickCase{"JustAboveAHorizontalLine", 5, 240, 320, 185, 103, {2, Quad::Bottom}, "C2-D2"},
        PickCase{"JustLeftOfAVerticalLine", 5, 240, 320, 169, 132, {5, Quad::Right}, "C2-C3"},
        PickCase{
            "SameTapNarrowerIsTheNextLeftSide", 4, 240, 320, 150, 60, {1, Quad::Left}, "B1-B2"},
        PickCase{"TwoDotsRightSide", 2, 240, 320, 230, 200, {0, Quad::Right}, "B1-B2"},
        PickCase{"TwoDotsBottomSide", 2, 240, 320, 170, 269, {0, Quad::Bottom}, "A2-B2"},
        // 26 dots in 220 × 200: the smallest cells, 4 × 4, with quarters of one pixel.
        PickCase{"SmallestCellsRightSide", 26, 220, 200, 113, 52, {0, Quad::Right}, "B1-B2"},
        PickCase{
            "SmallestCellsBottomRight", 26, 220, 200, 219, 199, {624, Quad::Bottom}, "Y26-Z26"},
        // Below the smallest cells: 1 × 2 pixels, and cells of no size at all.
        PickCase{
            "TinyCellsPickNearTheCorner", 26, 150, 150, 200, 200, {624, Quad::Left}, "Y25-Y26"},
        PickCase{"EmptyCellsPickTheFirstQuad", 26, 100, 90, 5, 5, {0, Quad::Left}, "A1-A2"},
        PickCase{"NoClientAreaPicksTheFirstQuad", 4, 0, 0, 239, 319, {8, Quad::Left}, "C3-C4"}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// The quarters of a cell along one axis: the pixel offsets from start to end (exclusive)
// of the middle two, and the quarter's size.
struct Quarters {
    std::int32_t middleStart;
    std::int32_t middleEnd;
    std::int32_t size;
};

Quarters quartersOf(std::int32_t cell) {
    const std::int32_t quarter = cell / 4;
    return {quarter, 3 * quarter, quarter};
}

// Every point closer to a line than a quarter cell, in the middle two quarters of its length,
// on either side of it, picks that line: for every board in the starting window and in a
// larger and a squarer one.
TEST(Pick, APointBesideALinePicksThatLine) {
    const std::int32_t clients[][2] = {{240, 320}, {243, 321}, {517, 389}};
    for (const auto& client : clients) {
        for (std::int32_t size = 2; size <= 26; ++size) {
            const BoardGeometry g = boardGeometry(size, client[0], client[1]);
            const Quarters across = quartersOf(g.cellWidth);
            const Quarters down = quartersOf(g.cellHeight);
            for (std::int32_t line = 0; line < geometry::lineCount(size); ++line) {
                const geometry::LineEnds ends = geometry::lineEnds(size, line);
                const Point start = dotAt(g, ends.first.column, ends.first.row);
                const bool horizontal = ends.horizontal();
                const Quarters along = horizontal ? across : down;
                const std::int32_t reach = horizontal ? down.size : across.size;
                for (std::int32_t a = along.middleStart; a < along.middleEnd; ++a) {
                    for (std::int32_t d = -reach + 1; d < reach; ++d) {
                        const std::int32_t x = horizontal ? start.x + a : start.x + d;
                        const std::int32_t y = horizontal ? start.y + d : start.y + a;
                        ASSERT_EQ(pickLine(size, client[0], client[1], x, y), line)
                            << size << " dots in " << client[0] << " x " << client[1] << " at " << x
                            << "," << y;
                    }
                }
            }
        }
    }
}

// Every point of every board in client areas from none up to wide gives a quad of the board.
TEST(Pick, NeverLeavesTheBoardForAnySizeOrClient) {
    const std::int32_t clients[][2] = {{0, 0},     {60, 40},   {121, 101}, {130, 110},
                                       {200, 180}, {220, 200}, {240, 320}, {1000, 700}};
    for (std::int32_t size = 2; size <= 26; ++size) {
        const std::int32_t quadCount = (size - 1) * (size - 1);
        for (const auto& client : clients) {
            for (std::int32_t x = -5; x < client[0] + 5; x += 3) {
                for (std::int32_t y = -5; y < client[1] + 5; y += 3) {
                    const PickedSide picked = pick(size, client[0], client[1], x, y);
                    ASSERT_GE(picked.quad, 0) << size << " " << x << "," << y;
                    ASSERT_LT(picked.quad, quadCount) << size << " " << x << "," << y;
                }
            }
        }
    }
}

} // namespace
} // namespace lattix
