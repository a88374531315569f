// The whole-number conversion used for the size fields and the settings file.
#include "base/whole_number.h"

#include "base/error.h"

namespace tintora {

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits up to the end of the text: at least one, at most eight that are
// significant (leading zeros do not count), read as a 32-bit pattern.
std::optional<std::int32_t> parseHex(const std::string& text, std::size_t pos) {
    if (pos >= text.size())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hexDigitValue(text[pos]);
        if (digit < 0)
            return std::nullopt;
        if (significant > 0 || digit != 0) {
            if (++significant > 8)
                return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

// Decimal digits up to the end of the text: at least one, within the signed 32-bit range.
std::optional<std::int32_t> parseDecimal(const std::string& text, std::size_t pos, bool negative) {
    if (pos >= text.size())
        return std::nullopt;
    // The magnitude may reach 2^31 for a negative value only.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> tryStrToInt(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos >= text.size())
        return std::nullopt;

    const char first = text[pos];
    if (first == '$' || first == 'x' || first == 'X')
        return parseHex(text, pos + 1);
    if (first == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        return parseHex(text, pos + 2);
    }
    if (first == '+' || first == '-')
        return parseDecimal(text, pos + 1, first == '-');
    return parseDecimal(text, pos, false);
}

std::int32_t strToInt(const std::string& text) {
    if (const auto value = tryStrToInt(text))
        return *value;
    throw Error(ErrorKind::NotAWholeNumber, {text});
}

}  // namespace tintora
