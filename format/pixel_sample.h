// The Y, Cb and Cr samples a raw frame holds for one pixel.
#pragma once

#include <cstdint>

#include "format/pixel_format.h"

namespace tintora {

struct PixelSample {
    int y;
    int cb;
    int cr;
    // False for a format without chroma samples, whose Cb and Cr are the values the conversion
    // takes.
    bool storedChroma = true;
    friend bool operator==(const PixelSample&, const PixelSample&) = default;
};

// The samples of pixel (x, y) of a width x height frame of the given format whose raw bytes
// start at `frameBytes`: its own Y and the Cb and Cr of the samples that cover it, at the samples'
// own depth. The pixel must
// lie in the frame, and the bytes hold the whole frame (bytes a file lacked read as 255).
PixelSample pixelSample(const PixelFormat& format, const std::uint8_t* frameBytes,
                        std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y);

// The same for the packed orders, whose groups run on from row to row, so that with an odd width
// a group may hold the last pixel of one row and the first of the next.
PixelSample pixelSample(const std::uint8_t* frameBytes, std::int32_t width, std::int32_t x,
                        std::int32_t y, PixelOrder order);

}  // namespace tintora
