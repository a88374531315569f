// Converting a frame of a packed 4:2:2 file straight into BMP file bytes, a band of rows at a time.
#include "tools/convert/frame_to_bmp.h"

#include <algorithm>
#include <cstring>

#include "base/file_input.h"
#include "colour/conversion.h"
#include "format/frame_geometry.h"
#include "format/frame_sequence.h"
#include "picture/bitmap.h"
#include "picture/bmp_writer.h"
#include "picture/swap_kernels.h"

namespace tintora {

FrameToBmp::FrameToBmp(std::int32_t width, std::int32_t height, std::size_t bandBytes)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(bitmapStride(width_)) {
    // An even number of rows per band keeps every band but the last starting on a whole packed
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
    rgb_.reset(new std::uint8_t[bandPixels * 3]);
    bgr_.reset(new std::uint8_t[bgrBytes()]);
}

std::size_t FrameToBmp::bgrBytes() const {
    // Room for the header too, which goes out with the first band written.
    return kBmpHeaderBytes + stride_ * static_cast<std::size_t>(bandRows_);
}

void FrameToBmp::readBand(int input, const PixelFormat& format, std::uint64_t frameStart,
                          std::size_t firstPixel, std::size_t pixels) {
    // The formats read here hold their frame in one plane, first pixels first, so the band's
    // bytes follow those of the pixels above it; firstPixel is even, so it starts on a group.
    const auto rows = static_cast<std::int32_t>(pixels / static_cast<std::size_t>(width_));
    const std::size_t wanted = leadingBytes(format, width_, rows, pixels);
    const std::uint64_t offset = frameStart + leadingBytes(format, width_, height_, firstPixel);
    // A band whose offset overflows lies past the end of any file.
    if (offset < frameStart) {
        std::memset(raw_.get(), 0xFF, wanted);
        return;
    }
    readPaddedFrom(input, raw_.get(), wanted, offset);
}

int FrameToBmp::write(int input, int output, std::uint64_t frameNumber, PixelOrder order,
                      const ColourMatrix& matrix) {
    BmpWriter bmp(output, width_, height_);
    if (width_ == 0 || height_ == 0) {
        return bmp.finish();
    }
    const auto width = static_cast<std::size_t>(width_);
    const PixelFormat& format = pixelFormat(order);
    // The raw block holds one band of this format, made again only for a larger one.
    const std::size_t bandInput = frameBytes(format, width_, bandRows_);
    if (bandInput > rawBytes_) {
        raw_.reset(new std::uint8_t[bandInput]);
        rawBytes_ = bandInput;
    }
    const SwapKernel swapRow = bestSwapKernel();
    const std::uint64_t frameStart = frameOffset(frameNumber, frameBytes(format, width_, height_));
    std::int32_t top = 0;
    // The band's R, G, B rows turned into the B, G, R pixels the writer asks for.
    const BmpWriter::FillPixels swapBand = [&](std::int32_t y, std::size_t firstPixel,
                                               std::size_t pixels, std::uint8_t* out) {
        swapRow(rgb_.get() + (width * static_cast<std::size_t>(y - top) + firstPixel) * 3, out,
                pixels);
    };
    // Bands start every bandRows_ rows from the top; the file holds the bottom row first.
    for (top = (height_ - 1) / bandRows_ * bandRows_; top >= 0; top -= bandRows_) {
        const std::int32_t rows = std::min(bandRows_, height_ - top);
        const std::size_t pixels = width * static_cast<std::size_t>(rows);
        readBand(input, format, frameStart, width * static_cast<std::size_t>(top), pixels);
        convertFramePixels(format, raw_.get(), width_, rows, 0, pixels, rgb_.get(), matrix);
        if (const int failure = bmp.fillRows(top, {bgr_.get(), bgrBytes()}, swapBand);
            failure != 0) {
            return failure;
        }
    }
    return 0;
}

}  // namespace tintora
