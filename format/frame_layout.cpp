// Where the frames of an open frame file lie, raw or behind a YUV4MPEG2 header.
#include "format/frame_layout.h"

#include <limits>

#include "base/error.h"
#include "base/file_input.h"
#include "format/frame_geometry.h"

namespace tintora {

bool isYuv4mpegFile(const std::string& path) {
    const FileDescriptor file(openForReading(path));
    // The descriptor is tested first, so a path that does not open answers false without a read.
    return file.get() >= 0 && startsAsYuv4mpeg(file.get());
}

FrameLayout::FrameLayout(std::uint64_t fileLength, FrameSize size, PixelOrder order)
    : fileLength_(fileLength),
      size_(size),
      order_(order),
      frameBytes_(tintora::frameBytes(pixelFormat(order), size.width, size.height)) {}

FrameLayout FrameLayout::raw(std::uint64_t fileLength, FrameSize size, PixelOrder order) {
    return FrameLayout(fileLength, size, order);
}

FrameLayout FrameLayout::yuv4mpeg(int fd, std::uint64_t fileLength) {
    const Yuv4mpegHeader header = readYuv4mpegHeader(fd);
    // The 10-bit formats a header may name have no row yet: such a file cannot be shown.
    const std::optional<PixelOrder> order = pixelOrderFromName(header.formatName);
    if (!order) {
        throw Error(ErrorKind::Yuv4mpegHeaderUnreadable);
    }
    FrameLayout layout(fileLength, {header.width, header.height}, *order);
    // Filling frames_ is what makes this a header layout: fromHeader and the queries below branch
    // on it. It needs frameBytes_, which the constructor has just worked out from the header's
    // size and format.
    layout.frames_.emplace(fd, fileLength, header.bytes, layout.frameBytes_);
    return layout;
}

FrameLayout FrameLayout::of(int fd, std::uint64_t fileLength, FrameSize size, PixelOrder order) {
    // For a YUV4MPEG2 file the given size and order are ignored.
    return startsAsYuv4mpeg(fd) ? yuv4mpeg(fd, fileLength) : raw(fileLength, size, order);
}

std::uint64_t FrameLayout::frameCount() const {
    // The qualified name reaches the free function, which the member of the same name hides.
    return frames_ ? frames_->frameCount() : tintora::frameCount(fileLength_, frameBytes_);
}

std::uint64_t FrameLayout::frameOffset(std::uint64_t frameNumber) const {
    return frames_ ? frames_->frameOffset(frameNumber)
                   : tintora::frameOffset(frameNumber, frameBytes_);
}

bool FrameLayout::holdsFrame(std::uint64_t frameNumber) const {
    if (frames_) {
        // Asks framesHeld, not frameCount, which reports 1 even for a file without frames.
        return frameNumber >= 1 && frameNumber <= frames_->framesHeld();
    }
    // An offset of UINT64_MAX is never below the length, so a frame too far to address is not
    // held.
    return tintora::frameOffset(frameNumber, frameBytes_) < fileLength_;
}

bool FrameLayout::holdsWholeFrame(std::uint64_t frameNumber) const {
    if (frames_) {
        // Only the last frame held can be cut short, so those before it need no look at
        // missingBytes.
        return frameNumber >= 1 &&
               (frameNumber < frames_->framesHeld() ||
                (frameNumber == frames_->framesHeld() && frames_->missingBytes() == 0));
    }
    const std::uint64_t offset = tintora::frameOffset(frameNumber, frameBytes_);
    // Subtracting avoids the wrap that offset + frameBytes_ could give, and the first test keeps
    // the subtraction from going below zero. With 10 bytes and frames of 4, frame 2 has 6 bytes
    // from its offset and is whole; frame 3 has 2 and is not.
    return offset <= fileLength_ && fileLength_ - offset >= frameBytes_;
}

bool FrameLayout::lengthMatches(std::uint64_t frameCount) const {
    if (frames_) {
        return frames_->framesHeld() == frameCount && frames_->missingBytes() == 0 &&
               frames_->endOffset() == fileLength_;
    }
    // fitsWholeFrames is false for a frameBytes_ of 0, so it must stay ahead of the division. An
    // empty file matches a count of 0, not the 1 that frameCount reports.
    return fitsWholeFrames(fileLength_, frameBytes_) && fileLength_ / frameBytes_ == frameCount;
}

}  // namespace tintora
