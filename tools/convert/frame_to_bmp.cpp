// Converting a frame of a packed 4:2:2 file straight into BMP file bytes, a band of rows at a time.
#include "tools/convert/frame_to_bmp.h"

#include <sys/uio.h>

#include <algorithm>
#include <cstring>

#include "base/file_input.h"
#include "base/file_writing.h"
#include "colour/conversion.h"
#include "format/frame_geometry.h"
#include "format/frame_sequence.h"
#include "picture/bitmap.h"
#include "picture/bmp_file.h"
#include "picture/swap_kernels.h"

namespace tintora {

FrameToBmp::FrameToBmp(std::int32_t width, std::int32_t height, std::size_t bandBytes)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(bitmapStride(width_)) {
    // An even number of rows per band keeps every band but the last starting on a whole UYVY
    // group even when the width is odd: a group may straddle two rows.
    const std::size_t rows =
        std::max<std::size_t>(2, bandBytes / std::max<std::size_t>(stride_, 1));
    bandRows_ = static_cast<std::int32_t>(
        std::min<std::size_t>(rows & ~std::size_t{1}, static_cast<std::size_t>(height_)));
    if (width_ == 0 || bandRows_ == 0) {
        return;
    }
    const std::size_t bandPixels =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(bandRows_);
    uyvy_.reset(new std::uint8_t[groupBytes(bandPixels)]);
    rgb_.reset(new std::uint8_t[bandPixels * 3]);
    bgr_.reset(new std::uint8_t[stride_ * static_cast<std::size_t>(bandRows_)]);
    // The row padding is the same zero bytes for every band.
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    for (std::int32_t row = 0; row < bandRows_; ++row) {
        std::memset(bgr_.get() + stride_ * static_cast<std::size_t>(row) + rowBytes, 0,
                    stride_ - rowBytes);
    }
}

void FrameToBmp::readBand(int input, std::uint64_t frameStart, std::size_t firstPixel,
                          std::size_t pixels) {
    // firstPixel is even, so the band starts on a group.
    const std::size_t wanted = groupBytes(pixels);
    const std::uint64_t offset = frameStart + groupOffset(firstPixel);
    // A band whose offset overflows lies past the end of any file.
    if (offset < frameStart) {
        std::memset(uyvy_.get(), 0xFF, wanted);
        return;
    }
    readPaddedFrom(input, uyvy_.get(), wanted, offset);
}

int FrameToBmp::write(int input, int output, std::uint64_t frameNumber, PixelOrder order) {
    const auto header = bmpHeader(width_, height_);
    FileSizeSignalIgnored keepRunningPastSizeLimit;
    if (width_ == 0 || height_ == 0) {
        return writeAll(output, header.data(), header.size());
    }
    const auto width = static_cast<std::size_t>(width_);
    const SwapKernel swapRow = bestSwapKernel();
    const std::uint64_t frameStart = frameOffset(frameNumber, frameInputBytes(width_, height_));
    bool headerWritten = false;
    // Bands start every bandRows_ rows from the top; the file holds the bottom row first.
    for (std::int32_t top = (height_ - 1) / bandRows_ * bandRows_; top >= 0; top -= bandRows_) {
        const std::int32_t rows = std::min(bandRows_, height_ - top);
        const std::size_t pixels = width * static_cast<std::size_t>(rows);
        readBand(input, frameStart, width * static_cast<std::size_t>(top), pixels);
        convertPixels(uyvy_.get(), rgb_.get(), pixels, order);
        for (std::int32_t row = 0; row < rows; ++row) {
            swapRow(rgb_.get() + width * 3 * static_cast<std::size_t>(rows - 1 - row),
                    bgr_.get() + stride_ * static_cast<std::size_t>(row), width);
        }
        iovec pieces[2] = {{const_cast<std::uint8_t*>(header.data()), header.size()},
                           {bgr_.get(), stride_ * static_cast<std::size_t>(rows)}};
        const int failure =
            headerWritten ? writeAll(output, &pieces[1], 1) : writeAll(output, pieces, 2);
        if (failure != 0) {
            return failure;
        }
        headerWritten = true;
    }
    return 0;
}

}  // namespace tintora
