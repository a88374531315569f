// Converting frames of the planar and semi-planar 8-bit formats, row by row, through the packed
// kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// The family converter of ConvertFamily::PlanarRows, with the contract of convertFramePixels.
void convertPlanarRows(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                       std::int32_t height, std::size_t first, std::size_t count, std::uint8_t* rgb,
                       const ColourMatrix& matrix);

}  // namespace tintora
