// Where the frames of an open frame file lie: a raw file's at the typed size and chosen format, a
// YUV4MPEG2 file's (known by its first bytes) as its header and FRAME lines say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/frame_sequence.h"
#include "format/pixel_format.h"
#include "format/yuv4mpeg.h"

namespace tintora {

// Whether the file at path opens and starts as a YUV4MPEG2 file does.
bool isYuv4mpegFile(const std::string& path);

class FrameLayout {
  public:
    // A headerless file of fileLength bytes holding frames of `size` (a size checkFrameSize
    // accepts) in `order`, one after another from its first byte.
    static FrameLayout raw(std::uint64_t fileLength, FrameSize size, PixelOrder order);
    // A YUV4MPEG2 file of fileLength bytes open as fd, read by its header. Throws
    // Error(Yuv4mpegHeaderUnreadable) for a header that cannot be read or names a format no row of
    // kPixelFormats holds yet.
    static FrameLayout yuv4mpeg(int fd, std::uint64_t fileLength);
    // The YUV4MPEG2 layout when fd's first bytes are those of one, the raw layout otherwise.
    static FrameLayout of(int fd, std::uint64_t fileLength, FrameSize size, PixelOrder order);

    // Whether the file is a YUV4MPEG2 file, its size and format from its header.
    bool fromHeader() const { return frames_.has_value(); }
    FrameSize size() const { return size_; }
    PixelOrder order() const { return order_; }
    // Bytes of one frame's samples, and the frames the file holds (at least 1: a last frame cut
    // short counts, and a file without any shows one that reads as 255 throughout).
    std::uint64_t frameBytes() const { return frameBytes_; }
    std::uint64_t frameCount() const;
    // Byte offset of frame frameNumber's samples (from 1); UINT64_MAX for a frame that lies past
    // the end of any file. Bytes from there that the file lacks read as 255.
    std::uint64_t frameOffset(std::uint64_t frameNumber) const;
    // Whether the file holds at least the first byte of frame frameNumber.
    bool holdsFrame(std::uint64_t frameNumber) const;
    // Whether the file holds every byte of frame frameNumber.
    bool holdsWholeFrame(std::uint64_t frameNumber) const;
    // Whether the file holds exactly frameCount whole frames and nothing after them.
    bool lengthMatches(std::uint64_t frameCount) const;

  private:
    FrameLayout(std::uint64_t fileLength, FrameSize size, PixelOrder order);

    std::uint64_t fileLength_;
    FrameSize size_;
    PixelOrder order_;
    std::uint64_t frameBytes_;
    std::optional<Yuv4mpegFrames> frames_;
};

}  // namespace tintora
