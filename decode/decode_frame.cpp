// Decoding one frame: reading its bytes, with 255 for those the file lacks, and converting them.
#include "decode/decode_frame.h"

#include <cstddef>

#include "base/file_input.h"
#include "colour/conversion.h"
#include "format/frame_geometry.h"
#include "format/pixel_format.h"

namespace tintora {

void DecodeFrame(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                 std::uint8_t* input) {
    const std::size_t wanted = frameBytes(pixelFormat(PixelOrder::Uyvy), width, height);
    if (wanted == 0)
        return;
    // Read the whole frame at once where the system allows; bytes the file lacks read as 255.
    readPadded(fd, input, wanted);
    convertPixels(input, frameBuffer,
                  static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void DecodeFrame(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                 std::uint8_t* input, std::uint64_t frameNumber, PixelOrder order,
                 const ColourMatrix& matrix) {
    DecodeFrameAt(fd, frameBuffer, width, height, input,
                  frameOffset(frameNumber, frameBytes(pixelFormat(order), width, height)), order,
                  matrix);
}

void DecodeFrameAt(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                   std::uint8_t* input, std::uint64_t offset, PixelOrder order,
                   const ColourMatrix& matrix) {
    const PixelFormat& format = pixelFormat(order);
    const std::size_t wanted = frameBytes(format, width, height);
    if (wanted == 0)
        return;
    readPaddedFrom(fd, input, wanted, offset);
    convertFramePixels(format, input, width, height, 0,
                       static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       frameBuffer, matrix);
}

}  // namespace tintora
