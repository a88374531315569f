// The Y, Cb and Cr bytes a raw frame holds for one pixel.
#pragma once

#include <cstdint>

#include "format/pixel_order.h"

namespace tintora {

struct PixelSample {
    int y;
    int cb;
    int cr;
    friend bool operator==(const PixelSample&, const PixelSample&) = default;
};

// The bytes for pixel (x, y) of a width-pixel-wide frame whose raw bytes, groups in `order`, start
// at `frameBytes`: its group's Cb and Cr and its own Y. Groups run on from row to row, so with an
// odd width a group may hold the last pixel of one row and the first of the next. The pixel must
// lie in the frame, and the bytes hold every group of it (bytes a file lacked read as 255).
PixelSample pixelSample(const std::uint8_t* frameBytes, std::int32_t width, std::int32_t x,
                        std::int32_t y, PixelOrder order);

}  // namespace tintora
