// Frame geometry: accepted sizes, frame bytes, frame counts and offsets.
#include "format/frame_geometry.h"

#include <climits>
#include <limits>
#include <string>

#include "base/error.h"
#include "format/pixel_format.h"

namespace tintora {

// The limit is 715827882 pixels, so 26754 x 26754 (715776516) passes and 26755 x 26755 (715830025)
// does not.
bool frameSizeAccepted(std::int32_t width, std::int32_t height) {
    // width * height always fits 64 bits, but three times it may not: divide the limit instead.
    return width >= 1 && height >= 1 && std::int64_t{width} * height <= std::int64_t{INT32_MAX} / 3;
}

bool frameSizeAccepted64(std::uint64_t width, std::uint64_t height) {
    // Both range tests must come before the casts: a width of 4294967297 would narrow to 1 and
    // pass for a real size.
    return width <= INT32_MAX && height <= INT32_MAX &&
           frameSizeAccepted(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
}

void checkFrameSize(std::int32_t width, std::int32_t height) {
    if (!frameSizeAccepted(width, height)) {
        throw Error(ErrorKind::FrameSizeRefused, {std::to_string(width), std::to_string(height)});
    }
}

std::size_t frameBufferBytes(std::int32_t width, std::int32_t height) {
    // A negative side cast to size_t would become a huge count, so it gives 0 bytes here.
    if (width < 1 || height < 1)
        return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

std::uint64_t frameCount(std::uint64_t fileLength, std::uint64_t frameBytes) {
    if (frameBytes == 0 || fileLength == 0)
        return 1;
    // Adding frameBytes - 1 before dividing could wrap; the remainder test cannot. 10 bytes in
    // frames of 4 give 2 + 1 = 3.
    return fileLength / frameBytes + (fileLength % frameBytes != 0 ? 1 : 0);
}

std::uint64_t frameOffset(std::uint64_t frameNumber, std::uint64_t frameBytes) {
    // Frame 0 is taken as frame 1, which also keeps the subtraction below from wrapping.
    if (frameNumber <= 1)
        return 0;
    const std::uint64_t before = frameNumber - 1;
    // Tested before multiplying, as a wrapped product could land on a real frame's offset.
    if (frameBytes != 0 && before > std::numeric_limits<std::uint64_t>::max() / frameBytes)
        return std::numeric_limits<std::uint64_t>::max();
    return before * frameBytes;
}

}  // namespace tintora
