/*
 * Checks stepLine, which takes a board size, a line's index and an arrow direction and gives the
 * index of the neighbouring line. The single steps are written as move texts and turned into
 * indices and back by a Board. A second test works on bare indices and walks over each size from 2
 * to 26.
 */
#include "ui/line_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"

namespace lattix {
namespace {

// One step from a line to the line expected; where the two are the same, the step is stopped by
// the board's edge.
struct StepCase {
    const char* name;
    std::int32_t size;
    const char* from;
    Step step;
    const char* to;
};

class LineStep : public testing::TestWithParam<StepCase> {};

TEST_P(LineStep, GoesToTheNeighbouringLine) {
    const StepCase& c = GetParam();
    const Board board(c.size, 2);
    const std::int32_t line = stepLine(c.size, board.lineFromText(c.from), c.step);
    EXPECT_EQ(board.lineToText(line), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineStep,
    testing::Values(
        StepCase{"RightAlongHorizontals", 4, "A1-B1", Step::Right, "B1-C1"},
        StepCase{"LeftAlongVerticals", 4, "C2-C3", Step::Left, "B2-B3"},
        StepCase{"DownFromAHorizontalToItsLeftEnd", 4, "B2-C2", Step::Down, "B2-B3"},
        StepCase{"DownFromAVerticalToTheHorizontalFromItsFoot", 4, "B2-B3", Step::Down, "B3-C3"},
        StepCase{"UpFromAHorizontal", 4, "B3-C3", Step::Up, "B2-B3"},
        StepCase{"UpFromAVertical", 4, "B2-B3", Step::Up, "B2-C2"},
        StepCase{"UpFromTheRightEdgeGoesToTheLastHorizontal", 4, "D1-D2", Step::Up, "C1-D1"},
        StepCase{"DownFromTheRightEdge", 4, "D2-D3", Step::Down, "C3-D3"},
        StepCase{"StaysAtTheLeftEdge", 4, "A2-A3", Step::Left, "A2-A3"},
        StepCase{"StaysAtTheRightEdge", 4, "C4-D4", Step::Right, "C4-D4"},
        StepCase{"StaysAtTheTop", 4, "B1-C1", Step::Up, "B1-C1"},
        StepCase{"StaysAtTheBottom", 4, "A4-B4", Step::Down, "A4-B4"},
        StepCase{"TwoDotsRightToTheRightSide", 2, "A1-A2", Step::Right, "B1-B2"},
        StepCase{"TwoDotsDownToTheBottom", 2, "B1-B2", Step::Down, "A2-B2"}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// From every line the arrows reach every other: right and down, then left and up, walk each
// board's lines all the way round.
TEST(LineStep, ArrowsReachEveryLineOfEverySize) {
    for (std::int32_t size = 2; size <= 26; ++size) {
        // The number of lines, 2 × size × (size − 1): 4 for 2 dots, 24 for 4 and 1300 for 26.
        const std::int32_t lines = 2 * size * size - 2 * size;
        std::vector<bool> seen(std::size_t(lines), false);
        std::int32_t line = 0;
        // A band is a row of horizontals or of verticals. There are 2 × size − 1 of them, 7 for 4
        // dots, and Down leads from one to the next.
        for (std::int32_t band = 0; band <= 2 * (size - 1); ++band) {
            std::int32_t rowStart = line;
            while (true) {
                ASSERT_GE(line, 0);
                ASSERT_LT(line, lines);
                seen[std::size_t(line)] = true;
                const std::int32_t next = stepLine(size, line, Step::Right);
                // Getting the same line back means the right edge is reached.
                if (next == line)
                    break;
                line = next;
            }
            // Left must undo the steps to the right exactly, since the loop ends only at the line
            // where the band began.
            while (line != rowStart)
                line = stepLine(size, line, Step::Left);
            // From the last band Down stays where it is, which does no harm as the loop is over
            // then.
            line = stepLine(size, line, Step::Down);
        }
        for (std::int32_t i = 0; i < lines; ++i)
            EXPECT_TRUE(seen[std::size_t(i)]) << size << " dots, line " << i;
    }
}

} // namespace
} // namespace lattix
