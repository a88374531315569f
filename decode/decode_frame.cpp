// Decoding one frame: reading its bytes, with 255 for those the file lacks, and converting them.
#include "decode/decode_frame.h"

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <limits>

#include "base/file_input.h"
#include "colour/conversion.h"
#include "format/frame_geometry.h"

namespace tintora {

void DecodeFrame(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                 std::uint8_t* input) {
    const std::size_t wanted = frameInputBytes(width, height);
    if (wanted == 0)
        return;
    // Read the whole frame at once where the system allows; bytes the file lacks read as 255.
    readPadded(fd, input, wanted);
    convertPixels(input, frameBuffer,
                  static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void DecodeFrame(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                 std::uint8_t* input, std::uint64_t frameNumber, PixelOrder order) {
    const std::size_t wanted = frameInputBytes(width, height);
    if (wanted == 0)
        return;
    const std::uint64_t offset = frameOffset(frameNumber, wanted);
    // An offset beyond what the system can address lies past the end of any file.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - wanted)
        std::memset(input, 0xFF, wanted);
    else
        readPaddedAt(fd, input, wanted, static_cast<off_t>(offset));
    convertPixels(input, frameBuffer,
                  static_cast<std::size_t>(width) * static_cast<std::size_t>(height), order);
}

}  // namespace tintora
