// Decoding one frame of a raw YUV file into an RGB frame buffer.
#pragma once

#include <cstdint>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// Decodes one width x height frame from an open file descriptor, reading from its current
// position. Bytes the file lacks count as 255; bytes past the frame are not read. `input` is a
// scratch buffer of at least one UYVY frame's bytes (frameBytes), reused between loads.
void DecodeFrame(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                 std::uint8_t* input);

// Decodes frame frameNumber (from 1) of a file of frames of the given format into `input`, which
// holds at least frameBytes(format, width, height) bytes, and converts it under the colour matrix.
// Reads only that frame's bytes, from its offset, leaving the file position alone; bytes past the
// end of the file count as 255.
void DecodeFrame(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                 std::uint8_t* input, std::uint64_t frameNumber, PixelOrder order,
                 const ColourMatrix& matrix = kFixedCoefficients);

// As above, for the frame whose bytes start at `offset` (UINT64_MAX, or any offset past the file's
// end, reads as all 255).
void DecodeFrameAt(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                   std::uint8_t* input, std::uint64_t offset, PixelOrder order,
                   const ColourMatrix& matrix = kFixedCoefficients);

}  // namespace tintora
