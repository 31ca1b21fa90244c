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
    // 'a' is counted from 'A' like any other character.
    EXPECT_EQ(board.lineFromText("a1-b1"), 32);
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

// Only the first dot and whether the two numbers are equal decide the line; the numbers are
// read as "%i" reads them.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineFromTextTest,
    ::testing::Values(
        TextCase{"SecondLetterIgnored", 4, 1, "B1-A1"}, TextCase{"UpwardVertical", 4, 10, "A2-A1"},
        TextCase{"DiagonalIsVertical", 4, 3, "A1-B2"}, TextCase{"LetterBeyondBoard", 4, 4, "E1-F1"},
        TextCase{"RowZero", 4, -7, "A0-B0"}, TextCase{"NegativeRow", 4, -11, "A-1-A1"},
        TextCase{"BlankBeforeNumber", 4, 0, "A 1-B 1"}, TextCase{"PlusSign", 4, 0, "A+1-B+1"},
        TextCase{"Octal", 4, 49, "A010-B8"}, TextCase{"Hexadecimal", 4, 105, "A0x10-B16"},
        TextCase{"HexadecimalUpperX", 4, 7, "A0X2-B2"},
        TextCase{"LeadingZeroEqualsDecimal", 4, 0, "A01-B1"},
        TextCase{"TrailingTextIgnored", 4, 0, "A1-B1 and more"},
        TextCase{"ThirdDotIgnored", 4, 0, "A1-B1-C1"}, TextCase{"Empty", 4, -1, ""},
        TextCase{"LetterOnly", 4, -1, "A"}, TextCase{"OneDot", 4, -1, "A1"},
        TextCase{"NoSecondDot", 4, -1, "A1-"}, TextCase{"NoSecondNumber", 4, -1, "A1-B"},
        TextCase{"NoFirstNumber", 4, -1, "AB-C1"}, TextCase{"SignWithoutDigits", 4, -1, "A-B1"},
        TextCase{"NoDash", 4, -1, "A1B1"}, TextCase{"BlankBeforeDash", 4, -1, "A1 -B1"},
        TextCase{"BlankTakenAsSecondLetter", 4, -1, "A1- B1"},
        TextCase{"BlankTakenAsFirstLetter", 4, -1, " A1-B1"},
        TextCase{"DoubleDash", 4, -1, "A1--B1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HugeCase {
    const char* name;
    std::int32_t size;
    const char* text;
    friend void PrintTo(const HugeCase& c, std::ostream* out) { *out << c.name; }
};

class HugeNumberTest : public ::testing::TestWithParam<HugeCase> {};

// Numbers too large for 32 bits, or an index that would not fit, must not overflow; whatever
// comes out, play() refuses it.
TEST_P(HugeNumberTest, IndexIsRefusedByPlay) {
    const HugeCase& c = GetParam();
    Board board(c.size);
    const std::int32_t line = board.lineFromText(c.text);
    EXPECT_TRUE(line < 0 || line >= board.lineCount()) << line;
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
                                           HugeCase{"IndexFitsButOutside", 2, "A700000000-B1"},
                                           HugeCase{"LowerCaseOnSmallBoard", 4, "a1-b1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotationTest, FittingHugeIndexIsTheArithmeticResult) {
    // (700000000 − 1)·3 + 1: the rows differ, so it counts as a vertical line.
    EXPECT_EQ(Board(2).lineFromText("A700000000-B1"), 2'099'999'998);
}

} // namespace
} // namespace lattix::test
