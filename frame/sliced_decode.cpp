// Reads and converts a frame one cache-sized slice at a time, handing each slice on.
#include "frame/sliced_decode.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "frame/file_input.h"
#include "frame/frame_format.h"
#include "frame/frame_sequence.h"

namespace tintora {

static_assert(kDecodeSlicePixels % 2 == 0, "a slice holds whole groups");

void DecodeFrameInSlices(int fd, std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                         std::uint8_t* input, std::uint64_t frameNumber, PixelOrder order,
                         DecodeSink& sink) {
    sink.start(width, height);
    const std::size_t wanted = frameInputBytes(width, height);
    if (wanted == 0) {
        return;
    }
    const std::uint64_t offset = frameOffset(frameNumber, wanted);
    // An offset beyond what the system can address lies past the end of any file; once a read
    // comes up short, so does everything after it.
    bool ended = offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - wanted;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t first = 0; first < pixels; first += kDecodeSlicePixels) {
        const std::size_t count = std::min(kDecodeSlicePixels, pixels - first);
        const std::size_t at = first * 2;
        const std::size_t bytes = std::min((count + 1) / 2 * 4, wanted - at);
        if (ended) {
            std::memset(input + at, 0xFF, bytes);
        } else {
            ended = readPaddedAt(fd, input + at, bytes, static_cast<off_t>(offset + at)) < bytes;
        }
        std::uint8_t* rgb = frameBuffer + first * 3;
        convertPixels(input + at, rgb, count, order);
        sink.slice(first, rgb, count);
    }
}

}  // namespace tintora
