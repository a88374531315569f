// The whole-number conversion used for the size fields and the settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tintora {

// After optional leading spaces: decimal digits with an optional sign, within the signed 32-bit
// range; or, unsigned, "$", "x", "X", "0x" or "0X" followed by at most eight significant hex
// digits taken as a 32-bit pattern. Nothing may follow. Anything else gives no value.
std::optional<std::int32_t> tryStrToInt(const std::string& text);

// As tryStrToInt, but throws Error(NotAWholeNumber) with the text when it does not convert.
std::int32_t strToInt(const std::string& text);

}  // namespace tintora
