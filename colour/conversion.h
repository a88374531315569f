// The exact conversion of raw YUV pixels to 8-bit RGB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// Limits a value to 0..255.
constexpr int ClampByte(int value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Chroma contributions floor(f) for one (Cb, Cr) pair: R = ClampByte(Y + red), and so on.
// They are exactly the floors of the conversion's real-valued terms with the constants taken as
// their double values, so that truncating Y + f equals clamping Y + floor(f).
struct ChromaTerms {
    int red;
    int green;
    int blue;
};
ChromaTerms chromaTerms(int cb, int cr);

// Converts pixelCount pixels from UYVY groups (Cb Y0 Cr Y1) into packed R, G, B triples.
// Reads (pixelCount + 1) / 2 groups; writes exactly pixelCount * 3 bytes (an odd count drops the
// last group's second pixel). Uses the fastest kernel this CPU runs.
void convertPixels(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount);

// As above, with each group's bytes in the given order.
void convertPixels(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                   PixelOrder order);

// As above, under the given colour matrix: the fixed coefficients run the kernels above, each
// standard matrix the fastest of its own.
void convertPixels(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                   PixelOrder order, const ColourMatrix& matrix);

// Converts pixels first .. first + count - 1 (counted row by row from the top left) of a
// width x height frame of the given format whose raw bytes start at `frame` into count R, G, B
// triples under the colour matrix, with the kernel family the format names. `first` is even; the
// frame's bytes hold every sample of those pixels (leadingBytes). Uses the fastest kernel this CPU
// runs.
void convertFramePixels(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                        std::int32_t height, std::size_t first, std::size_t count,
                        std::uint8_t* rgb, const ColourMatrix& matrix = kFixedCoefficients);

// The portable reference kernels with the same contracts.
void convertPixelsScalar(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount);
void convertPixelsScalar(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                         PixelOrder order);

}  // namespace tintora
