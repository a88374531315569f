// Writing an R, G, B frame buffer as a 24-bit PNG through libpng.
#pragma once

#include <cstdint>
#include <string>

namespace tintora {

// Writes width x height R, G, B pixels (top row first, no row padding) as an 8-bit-per-channel
// RGB PNG to fd at its position. Returns the empty text, or the reason the write failed.
std::string writePng(const std::uint8_t* rgb, std::int32_t width, std::int32_t height, int fd);

}  // namespace tintora
