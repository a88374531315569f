// Zoomed pictures from a picture of 32-bit 0xFFRRGGBB pixels: the box-mean reduction and the
// nearest-neighbour magnification of a region.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tintora {

// Pixels of a reduced picture along one side: ceil(length / factor).
constexpr std::int32_t reducedLength(std::int32_t length, int factor) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(length) + factor - 1) / factor);
}

// Writes the picture reduced by `factor` (at least 1): each pixel of `out` is, per channel, the
// rounded mean floor((sum + count / 2) / count) of its factor x factor block of picture pixels;
// the blocks at the right and bottom edges hold only the pixels that exist. `out` holds
// reducedLength(width) x reducedLength(height) pixels, each written as 0xFFRRGGBB; the top byte of
// the input is ignored. Strides count pixels.
void reduceBoxMean(const std::uint32_t* picture, std::size_t stride, std::int32_t width,
                   std::int32_t height, int factor, std::uint32_t* out, std::size_t outStride);

// Writes the width x height region at (left, top) of the picture magnified `factor` times, each
// picture pixel a factor x factor block of its exact value. The region must lie inside the
// magnified picture. Strides count pixels.
void magnifyNearest(const std::uint32_t* picture, std::size_t stride, int factor, std::int64_t left,
                    std::int64_t top, std::int32_t width, std::int32_t height, std::uint32_t* out,
                    std::size_t outStride);

}  // namespace tintora
