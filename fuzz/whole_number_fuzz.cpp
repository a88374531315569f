// Fuzzes the whole-number conversion against a plain model of its rules written out here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/whole_number.h"
#include "viewer/texts/window_texts.h"

namespace {

// Aborting is what makes libFuzzer keep the input as a crash, so a mismatch ends the run here and
// the callers need no path for carrying on after it.
void fail(const std::string& text, const char* what) {
    std::fprintf(stderr, "whole_number_fuzz: %s for text of %zu bytes\n", what, text.size());
    std::abort();
}

// Empty text does not match, so a prefix or sign with no digits after it, such as "$", "0x" or
// "-", is refused by the model.
bool allOf(const std::string& s, const char* digits) {
    return !s.empty() && s.find_first_not_of(digits) == std::string::npos;
}

// Text of zeros alone gives "0" and not an empty string, so the std::stoll and std::stoul calls
// below always have a digit to read.
std::string withoutLeadingZeros(const std::string& s) {
    const std::size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

// After leading spaces: "$", "x", "X", "0x" or "0X" and one to eight significant hex digits,
// read as a 32-bit pattern; or an optional sign and decimal digits within the signed 32-bit
// range. Nothing else, and nothing after the digits.
std::optional<std::int32_t> model(const std::string& text) {
    // Only spaces are skipped. A leading tab stays in the text and fails the digit check. Once
    // this search succeeds, rest holds at least one character and rest[0] is valid.
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    const std::string rest = text.substr(start);

    std::string hex;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        hex = rest.substr(1);
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hex = rest.substr(2);
    } else {
        // A sign belongs to decimal text only: "-$1" comes here and is refused at the "$".
        const bool negative = rest[0] == '-';
        const std::string digits = (rest[0] == '-' || rest[0] == '+') ? rest.substr(1) : rest;
        if (!allOf(digits, "0123456789"))
            return std::nullopt;
        const std::string significant = withoutLeadingZeros(digits);
        // Ten digits are enough for 2147483647 and far below the limit of long long, so std::stoll
        // cannot overflow. The range check then works in 64 bits, where "-2147483648" passes and
        // "2147483648" does not.
        if (significant.size() > 10)
            return std::nullopt;
        const long long magnitude = std::stoll(significant);
        const long long value = negative ? -magnitude : magnitude;
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    if (!allOf(hex, "0123456789abcdefABCDEF"))
        return std::nullopt;
    const std::string significant = withoutLeadingZeros(hex);
    // Eight hex digits fill 32 bits, so "$FFFFFFFF" becomes -1. Leading zeros are already gone, so
    // "$0000000001" is still 1.
    if (significant.size() > 8)
        return std::nullopt;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::stoul(significant, nullptr, 16)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = model(text);
    const std::optional<std::int32_t> actual = tintora::tryStrToInt(text);
    if (expected != actual)
        fail(text, "tryStrToInt differs from the model");
    try {
        const std::int32_t value = tintora::strToInt(text);
        if (!expected || value != *expected)
            fail(text, "strToInt gave a value it should not");
    } catch (const tintora::Error& e) {
        if (expected)
            fail(text, "strToInt refused a number");
        // The message must quote the whole input, leading spaces included.
        if (tintora::windowText(e) != "'" + text + "' は整数ではありません")
            fail(text, "wrong conversion error");
    }
    return 0;
}
