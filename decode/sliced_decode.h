// Decoding a frame in cache-sized slices, handing each converted slice on while it is in cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

class BackgroundReader;

// Receives a frame's pixels slice by slice as they are decoded.
class DecodeSink {
  public:
    virtual ~DecodeSink() = default;
    // Called once, before the first slice, with the frame's size.
    virtual void start(std::int32_t width, std::int32_t height) = 0;
    // Pixels first .. first + count - 1 of the frame, counted row by row from the top left, as
    // count R, G, B triples.
    virtual void slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) = 0;
};

// Pixels per slice: the slice's raw bytes, RGB and 32-bit copy stay within a core's cache.
inline constexpr std::size_t kDecodeSlicePixels = 32768;
// Bytes of the file read at once: a system call costs little beside a copy of this size, and a
// small frame is read whole by one call.
inline constexpr std::size_t kDecodeReadBytes = std::size_t{1} << 20;

// Decodes frame frameNumber (from 1) of a file of width x height frames of the format `order`
// names under the colour matrix, as DecodeFrame does, leaving frameBuffer and `input` exactly as it
// leaves them; reads and converts one slice at a time and gives each converted slice to `sink` as
// soon as it is converted. A frame of more than one read's bytes is read by `reader`, when one is
// given, while its first slices are converted; otherwise the file is read here, a read's bytes at a
// time.
void DecodeFrameInSlices(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                         std::uint8_t* input, std::uint64_t frameNumber, PixelOrder order,
                         DecodeSink& sink, BackgroundReader* reader = nullptr,
                         const ColourMatrix& matrix = kFixedCoefficients);

// As above, for the frame whose bytes start at `offset` (UINT64_MAX, or any offset past the file's
// end, reads as all 255).
void DecodeFrameInSlicesAt(int fd, std::uint8_t* frameBuffer, std::int32_t width,
                           std::int32_t height, std::uint8_t* input, std::uint64_t offset,
                           PixelOrder order, DecodeSink& sink, BackgroundReader* reader = nullptr,
                           const ColourMatrix& matrix = kFixedCoefficients);

}  // namespace tintora
