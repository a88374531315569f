// A reference file read frame for frame beside the frame on show: its frame, the PSNR of the
// frame on show against it, and their difference picture.
#include "analysis/reference_frame.h"

#include <sys/stat.h>

#include <cstdint>

#include "base/file_input.h"
#include "decode/decode_frame.h"
#include "format/frame_geometry.h"
#include "format/frame_sequence.h"

namespace tintora {

// The layout and any new buffers are made in locals before the first member is written, so a throw
// from either leaves the earlier load in place.
bool ReferenceFrame::load(const std::string& fileName, std::int32_t width, std::int32_t height,
                          std::uint64_t frame, PixelOrder order, const ColourMatrix& matrix) {
    const FileDescriptor file(openRegularFile(fileName));
    if (file.get() < 0) {
        return false;
    }
    struct stat info {};
    // When fstat fails, the zeros put in for the file's identity and times say nothing about
    // whether it changed, so `known` also bars reuse of the stored layout.
    const bool known = ::fstat(file.get(), &info) == 0;
    const std::uint64_t fileLength = known ? static_cast<std::uint64_t>(info.st_size) : 0;
    const auto nanoseconds = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    const LayoutSource source = {fileName,
                                 known ? static_cast<std::uint64_t>(info.st_dev) : 0,
                                 known ? static_cast<std::uint64_t>(info.st_ino) : 0,
                                 fileLength,
                                 known ? nanoseconds(info.st_mtim) : 0,
                                 known ? nanoseconds(info.st_ctim) : 0,
                                 width,
                                 height,
                                 order};
    const FrameLayout layout =
        known && layout_ && source == layoutSource_
            ? *layout_
            : FrameLayout::of(file.get(), fileLength, {width, height}, order);
    const bool layoutMatches = layout.size() == FrameSize{width, height} && layout.order() == order;
    const std::size_t byteCount = frameBytes(pixelFormat(order), width, height);
    // Orders that need the same byte count at the same size share the buffers; a null bytes_ marks
    // the first load.
    if (width != width_ || height != height_ || !bytes_ || byteCount != byteCount_) {
        // New buffers are made whole before the old ones go, so a failure leaves them as they were.
        auto bytes = std::make_unique<std::uint8_t[]>(byteCount);
        auto rgb = std::make_unique<std::uint8_t[]>(frameBufferBytes(width, height));
        auto difference = std::make_unique<std::uint8_t[]>(frameBufferBytes(width, height));
        bytes_ = std::move(bytes);
        rgb_ = std::move(rgb);
        difference_ = std::move(difference);
        width_ = width;
        height_ = height;
        byteCount_ = byteCount;
    }
    fileLength_ = fileLength;
    frame_ = frame;
    fileName_ = fileName;
    order_ = order;
    // difference_ may still hold the picture of an earlier frame; clearing the flag makes
    // difference() give null until makeDifference() runs again. psnr_ keeps its old values until
    // compareWith().
    differenceMade_ = false;
    layout_ = layout;
    layoutSource_ = source;
    layoutMatches_ = layoutMatches;
    // Frames of another layout are not read: the buffers then hold a frame that reads as 255.
    DecodeFrameAt(file.get(), rgb_.get(), width, height, bytes_.get(),
                  layoutMatches ? layout.frameOffset(frame) : UINT64_MAX, order, matrix);
    // True says only that the file was opened: a layout of another size or order, or a frame past
    // the end, also gets here, so holdsFrame() has to be asked as well.
    return true;
}

// The first two tests cover the time before any load; a layout that does not match is not asked,
// since its frames are of another kind.
bool ReferenceFrame::holdsFrame() const {
    return bytes_ && layout_ && layoutMatches_ && layout_->holdsFrame(frame_);
}

bool ReferenceFrame::lengthMatches(std::uint64_t frameCount) const {
    return layout_ && layoutMatches_ && layout_->lengthMatches(frameCount);
}

// Widened before multiplying, as a 32-bit signed product would overflow from 46341 x 46341 on.
std::size_t ReferenceFrame::pixels() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
}

// Needs an earlier load, whose size and order say how both byte buffers are read.
void ReferenceFrame::compareWith(const std::uint8_t* frameBytes) {
    const PixelFormat& format = pixelFormat(order_);
    psnr_ = planePsnr(planeErrors(format, frameBytes, bytes_.get(), width_, height_),
                      sampleCounts(format, width_, height_), samplePeak(format));
}

// Three bytes for each pixel, so 1920 x 1080 takes 6220800; the flag is set only once the buffer
// is filled.
void ReferenceFrame::makeDifference(const std::uint8_t* frameRgb) {
    differencePicture(frameRgb, rgb_.get(), difference_.get(), pixels() * 3);
    differenceMade_ = true;
}

std::string psnrText(const PlanePsnr& psnr) {
    if (!psnr.chroma) {
        return "PSNR Y=" + formatPsnr(psnr.y);
    }
    return "PSNR Y=" + formatPsnr(psnr.y) + " Cb=" + formatPsnr(psnr.cb) +
           " Cr=" + formatPsnr(psnr.cr);
}

}  // namespace tintora
