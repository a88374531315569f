// Converting frames of the 10-bit formats, row by row, through the 10-bit kernel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// The family converter of ConvertFamily::WideSamples, with the contract of convertFramePixels.
void convertWideSamples(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                        std::int32_t height, std::size_t first, std::size_t count,
                        std::uint8_t* rgb, const ColourMatrix& matrix);

}  // namespace tintora
