// Frame geometry: the sizes a frame may have, the bytes a frame takes in a file and in its RGB
// buffer, how many frames a file holds and where each starts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tintora {

// Whether width and height are at least 1 and width * height * 3 fits a signed 32-bit number.
bool frameSizeAccepted(std::int32_t width, std::int32_t height);
// The same for sizes read as 64-bit numbers: false for any beyond the 32-bit range.
bool frameSizeAccepted64(std::uint64_t width, std::uint64_t height);
// Throws Error(FrameSizeRefused) with width and height unless frameSizeAccepted(width, height).
void checkFrameSize(std::int32_t width, std::int32_t height);

// Bytes of one frame's RGB buffer (frameBytes gives a frame's bytes in a file, in any format).
std::size_t frameBufferBytes(std::int32_t width, std::int32_t height);

// Frames a file of fileLength bytes holds: max(1, ceil(fileLength / frameBytes)). A last frame
// the file only partly holds counts; its missing bytes read as 255. frameBytes 0 gives 1.
std::uint64_t frameCount(std::uint64_t fileLength, std::uint64_t frameBytes);

// Byte offset of frame frameNumber (from 1): (frameNumber - 1) * frameBytes, or UINT64_MAX when
// that does not fit 64 bits (such a frame lies past the end of any file).
std::uint64_t frameOffset(std::uint64_t frameNumber, std::uint64_t frameBytes);

}  // namespace tintora
