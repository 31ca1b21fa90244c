#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/failure.h"
#include "tests/board/board_checks.h"

namespace lattix::test {
namespace {

class NotationEverySizeTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(NotationEverySizeTest, EveryLineRoundTrips) {
    const Board board(GetParam());
    for (std::int32_t line = 0; line < board.lineCount(); ++line) {
        const std::string text = board.lineToText(line);
        EXPECT_LE(text.size(), 7u) << text;
        EXPECT_EQ(board.lineFromText(text), line) << text;
    }
}

TEST_P(NotationEverySizeTest, FirstLinesAndLowerCase) {
    const std::int32_t n = GetParam();
    const Board board(n);
    EXPECT_EQ(board.lineToText(0), "A1-B1");
    EXPECT_EQ(board.lineToText(n - 1), "A1-A2");
    EXPECT_EQ(board.lineFromText("A1-B1"), 0);
    EXPECT_EQ(board.lineFromText("A1-A2"), n - 1);
    // The notation writes capitals: a lower-case letter names no column.
    EXPECT_EQ(board.lineFromText("a1-b1"), -1);
}

TEST_P(NotationEverySizeTest, EveryLineReadsInEitherOrder) {
    const Board board(GetParam());
    for (std::int32_t line = 0; line < board.lineCount(); ++line) {
        const std::string text = board.lineToText(line);
        const std::size_t dash = text.find('-');
        const std::string reversed = text.substr(dash + 1) + '-' + text.substr(0, dash);
        EXPECT_EQ(board.lineFromText(reversed), line) << reversed;
    }
}

TEST_P(NotationEverySizeTest, DotsJustPastTheEdgesNameNoLine) {
    const std::int32_t n = GetParam();
    const Board board(n);
    const std::string lastColumn(1, char('A' + n - 1));
    const std::string pastColumn(1, char('A' + n));
    const std::string lastRow = std::to_string(n);
    const std::string pastRow = std::to_string(n + 1);
    for (const std::string& text :
         {lastColumn + "1-" + pastColumn + "1", pastColumn + "1-" + pastColumn + "2",
          "A" + lastRow + "-A" + pastRow, "A" + pastRow + "-B" + pastRow, std::string("A0-B0"),
          std::string("A0-A1")})
        EXPECT_EQ(board.lineFromText(text), -1) << text;
}

INSTANTIATE_TEST_SUITE_P(Sizes, NotationEverySizeTest, ::testing::ValuesIn(allSizes()),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

struct TextCase {
    const char* name;
    std::int32_t size;
    std::int32_t line;
    const char* text;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class LineToTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LineToTextTest, Writes) {
    const TextCase& c = GetParam();
    EXPECT_EQ(Board(c.size).lineToText(c.line), c.text);
}

INSTANTIATE_TEST_SUITE_P(Examples, LineToTextTest,
                         ::testing::Values(TextCase{"N4Vertical", 4, 10, "A2-A3"},
                                           TextCase{"N4Last", 4, 23, "C4-D4"},
                                           TextCase{"N26Last", 26, 1299, "Y26-Z26"},
                                           TextCase{"N26RightBorder", 26, 50, "Z1-Z2"},
                                           TextCase{"N26TwoDigitRows", 26, 1274, "Z25-Z26"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LineFromTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LineFromTextTest, Reads) {
    const TextCase& c = GetParam();
    EXPECT_EQ(Board(c.size).lineFromText(c.text), c.line) << '"' << c.text << '"';
}

// Two neighbouring dots in either order name their line; every other text names none.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineFromTextTest,
    ::testing::Values(
        TextCase{"N3First", 3, 0, "A1-B1"}, TextCase{"N3Vertical", 3, 9, "C2-C3"},
        TextCase{"N3RightToLeft", 3, 0, "B1-A1"}, TextCase{"N3PastTheEdge", 3, -1, "C3-D3"},
        TextCase{"N3Empty", 3, -1, ""}, TextCase{"RightToLeft", 4, 0, "B1-A1"},
        TextCase{"UpwardVertical", 4, 3, "A2-A1"}, TextCase{"LeftToRight", 4, 1, "B1-C1"},
        TextCase{"C3B3OnFive", 5, 19, "C3-B3"}, TextCase{"B3C3OnFive", 5, 19, "B3-C3"},
        TextCase{"TwoDigitRows", 26, 1274, "Z26-Z25"},
        TextCase{"ColumnPastTheEdge", 5, -1, "F1-F2"}, TextCase{"RowPastTheEdge", 5, -1, "A5-A6"},
        TextCase{"LetterBeyondBoard", 5, -1, "E1-F1"}, TextCase{"Diagonal", 4, -1, "A1-B2"},
        TextCase{"TwoApart", 4, -1, "A1-C1"}, TextCase{"SameDot", 4, -1, "A1-A1"},
        TextCase{"RowZero", 4, -1, "A0-B0"}, TextCase{"NegativeRow", 4, -1, "A-1-A1"},
        TextCase{"BlankBeforeNumber", 4, -1, "A 1-B 1"}, TextCase{"PlusSign", 4, -1, "A+1-B+1"},
        TextCase{"LeadingZero", 4, -1, "A01-B1"}, TextCase{"Hexadecimal", 4, -1, "A0x1-B1"},
        TextCase{"TrailingText", 4, -1, "A1-B1 and more"}, TextCase{"ThirdDot", 4, -1, "A1-B1-C1"},
        TextCase{"Empty", 4, -1, ""}, TextCase{"LetterOnly", 4, -1, "A"},
        TextCase{"OneDot", 4, -1, "A1"}, TextCase{"NoSecondDot", 4, -1, "A1-"},
        TextCase{"NoSecondNumber", 4, -1, "A1-B"}, TextCase{"NoFirstNumber", 4, -1, "AB-C1"},
        TextCase{"SignWithoutDigits", 4, -1, "A-B1"}, TextCase{"NoDash", 4, -1, "A1B1"},
        TextCase{"BlankBeforeDash", 4, -1, "A1 -B1"}, TextCase{"BlankAfterDash", 4, -1, "A1- B1"},
        TextCase{"BlanksAround", 4, 0, " A1-B1\t "}, TextCase{"DoubleDash", 4, -1, "A1--B1"},
        TextCase{"LowerCase", 26, -1, "a1-b1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HugeCase {
    const char* name;
    std::int32_t size;
    const char* text;
    friend void PrintTo(const HugeCase& c, std::ostream* out) { *out << c.name; }
};

class HugeNumberTest : public ::testing::TestWithParam<HugeCase> {};

// Numbers of any length name no line, and play() refuses the −1 that they give.
TEST_P(HugeNumberTest, IndexIsRefusedByPlay) {
    const HugeCase& c = GetParam();
    Board board(c.size);
    const std::int32_t line = board.lineFromText(c.text);
    EXPECT_EQ(line, -1);
    const BoardState before = stateOf(board);
    EXPECT_THROW(board.play(line), Failure);
    EXPECT_EQ(stateOf(board), before);
}

INSTANTIATE_TEST_SUITE_P(Texts, HugeNumberTest,
                         ::testing::Values(HugeCase{"FirstNumberTooLong", 4, "A99999999999-B1"},
                                           HugeCase{"SecondNumberTooLong", 4, "A1-B99999999999"},
                                           HugeCase{"SmallestNumber", 4, "A-2147483648-A1"},
                                           HugeCase{"BelowSmallestNumber", 4, "A-2147483649-A1"},
                                           HugeCase{"AboveLargestNumber", 4, "A2147483648-B1"},
                                           HugeCase{"LargestNumbers", 26,
                                                    "A2147483647-B2147483647"},
                                           HugeCase{"HexadecimalTooLarge", 4, "A0x80000000-B1"},
                                           HugeCase{"RowsFarApart", 2, "A700000000-B1"},
                                           HugeCase{"ThreeDigitRows", 26, "A100-A101"},
                                           HugeCase{"LowerCaseOnSmallBoard", 4, "a1-b1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lattix::test
