// Tests of the whole-number conversion of size texts.
#include "base/whole_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "base/error.h"
#include "viewer/texts/window_texts.h"

namespace tintora {
namespace {

// Pins down the grammar of the whole-number conversion through one table of texts that drives both
// of its entry points. Each row goes to tryStrToInt, which reports a refusal as an empty optional,
// and to strToInt, which reports it by throwing Error. A row's expected value decides which
// outcome strToInt must show, so the two functions cannot drift apart on a listed text. A separate
// test covers a text with a NUL byte inside, which the table's C strings cannot carry.
struct TextCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> value;  // none: the text does not convert
};

class WholeNumberTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(WholeNumberTexts, ConvertOrFailWithMessage) {
    const TextCase& c = GetParam();
    // Compares optional with optional, so a refused row passes only if the result is empty; a
    // fallback such as 0 would fail here.
    EXPECT_EQ(tryStrToInt(c.text), c.value);
    if (c.value) {
        EXPECT_EQ(strToInt(c.text), *c.value);
    } else {
        // The message is checked as well as the type, hence the explicit catch. FAIL ends the test
        // when nothing is thrown, and an exception of another type escapes to the test framework,
        // which reports it as a failure.
        try {
            strToInt(c.text);
            FAIL() << "no error for '" << c.text << "'";
        } catch (const Error& e) {
            EXPECT_EQ(windowText(e), "'" + std::string(c.text) + "' は整数ではありません");
        }
    }
}

// Default-initialised, so it holds no value.
constexpr std::optional<std::int32_t> kRefused;

// Hex texts are read as 32-bit patterns: $80000000 has only bit 31 set and gives INT32_MIN, while
// decimal 2147483648 is refused. Row names become part of the test names, so they must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumberTexts,
    ::testing::Values(
        TextCase{"Decimal", "720", 720}, TextCase{"Zero", "0", 0},
        TextCase{"LeadingZeros", "007", 7}, TextCase{"PlusSign", "+486", 486},
        TextCase{"MinusSign", "-12", -12}, TextCase{"MinusZero", "-0", 0},
        TextCase{"LeadingSpaces", "  12", 12}, TextCase{"LeadingSpaceBeforeSign", " -3", -3},
        TextCase{"Int32Max", "2147483647", INT32_MAX},
        TextCase{"Int32Min", "-2147483648", INT32_MIN}, TextCase{"DollarHex", "$1F", 31},
        TextCase{"SmallX", "xff", 255}, TextCase{"CapitalX", "XAb", 171},
        TextCase{"ZeroSmallX", "0x10", 16}, TextCase{"ZeroCapitalX", "0X10", 16},
        TextCase{"SpacesBeforeHex", "  $10", 16},
        TextCase{"EightHexDigits", "$7FFFFFFF", INT32_MAX},
        TextCase{"LeadingZerosDoNotCount", "0x0000000FF", 255},
        TextCase{"ManyLeadingZeros", "$0000000012345678", 0x12345678},
        TextCase{"HexFromBit31IsNegative", "$80000000", INT32_MIN},
        TextCase{"AllOnesIsMinusOne", "$FFFFFFFF", -1}, TextCase{"Empty", "", kRefused},
        TextCase{"OnlySpaces", "   ", kRefused}, TextCase{"TrailingSpace", "12 ", kRefused},
        TextCase{"TrailingLetter", "12a", kRefused}, TextCase{"InnerSpace", "1 2", kRefused},
        TextCase{"OnlySign", "-", kRefused}, TextCase{"TwoSigns", "+-1", kRefused},
        TextCase{"SignBeforeHex", "-$1", kRefused}, TextCase{"SignBeforeZeroX", "+0x1", kRefused},
        TextCase{"AboveInt32Max", "2147483648", kRefused},
        TextCase{"BelowInt32Min", "-2147483649", kRefused},
        TextCase{"NineHexDigits", "0x123456789", kRefused},
        // Zeros after the first significant digit count too: these are nine digits, not one or
        // eight.
        TextCase{"NineHexDigitsMostlyZeros", "$100000000", kRefused},
        TextCase{"NineHexDigitsEndingInZero", "0x123456780", kRefused},
        TextCase{"PrefixOnly", "$", kRefused}, TextCase{"ZeroXOnly", "0x", kRefused},
        TextCase{"BadHexDigit", "$1G", kRefused}, TextCase{"DecimalPoint", "1.0", kRefused},
        TextCase{"LeadingTab", "\t12", kRefused}, TextCase{"Word", "abc", kRefused}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A NUL byte inside the text stays in the error's text, so the user sees what was refused.
TEST(WholeNumberError, KeepsTheWholeTextPastANulByte) {
    // The literal is split because "\034" would be read as a single octal escape. The length 5
    // counts '1', '2', NUL, '3' and '4'; without it the string would end at the NUL.
    const std::string text(
        "12\0"
        "34",
        5);
    try {
        strToInt(text);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(windowText(e), "'" + text + "' は整数ではありません");
        // Seen as a plain std::exception, the error must still give the same text, so a handler
        // that catches only the base type shows the full message.
        EXPECT_EQ(windowText(static_cast<const std::exception&>(e)), windowText(e));
    }
}

}  // namespace
}  // namespace tintora
