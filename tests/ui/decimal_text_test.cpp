#include "ui/decimal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lattix {
namespace {

struct DecimalCase {
    const char* name;
    const char* text;
    std::int32_t value;
};

class ParseDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimal, ReadsLikeTheStandardConversion) {
    EXPECT_EQ(parseDecimal(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDecimal,
    testing::Values(
        DecimalCase{"Plain", "25", 25}, DecimalCase{"LeadingBlanks", " \t\n\v\f\r42", 42},
        DecimalCase{"StopsAtOtherCharacter", "5000ms", 5000},
        DecimalCase{"StopsAtInnerBlank", "1 2", 1},
        DecimalCase{"LeadingZerosAreDecimal", "0010", 10}, DecimalCase{"Minus", "-7", -7},
        DecimalCase{"Plus", "+8", 8}, DecimalCase{"Letters", "abc", 0}, DecimalCase{"Empty", "", 0},
        DecimalCase{"SignOnly", "-", 0}, DecimalCase{"BlankAfterSign", "- 5", 0},
        DecimalCase{"TwoSigns", "+-3", 0}, DecimalCase{"HexIsNotRead", "0x1F", 0},
        DecimalCase{"Largest", "2147483647", 2147483647},
        DecimalCase{"PastLargestClamps", "2147483648", 2147483647},
        DecimalCase{"FarPastLargestClamps", "99999999999999999999999", 2147483647},
        DecimalCase{"Smallest", "-2147483648", -2147483647 - 1},
        DecimalCase{"PastSmallestClamps", "-2147483649", -2147483647 - 1},
        DecimalCase{"FarPastSmallestClamps", "-99999999999999999999999", -2147483647 - 1}),
    [](const testing::TestParamInfo<DecimalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace lattix
