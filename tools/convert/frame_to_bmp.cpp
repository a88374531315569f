// Converting a frame of a raw YUV file straight into BMP file bytes, a band of rows at a time.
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
    // group even when the width is odd (a group may straddle two rows), and on a row of 4:2:0
    // chroma of its own.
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
                          std::int32_t top, std::int32_t rows) {
    const RowBand band = rowBand(format, width_, height_, top, rows);
    std::uint8_t* at = raw_.get();
    for (int p = 0; p < band.count; ++p) {
        const ByteRun& run = band.runs[static_cast<std::size_t>(p)];
        const std::uint64_t offset = frameStart + run.offset;
        // A run whose offset overflows lies past the end of any file.
        if (offset < frameStart) {
            std::memset(at, 0xFF, run.bytes);
        } else {
            readPaddedFrom(input, at, run.bytes, offset);
        }
        at += run.bytes;
    }
}

int FrameToBmp::write(int input, int output, std::uint64_t frameNumber, PixelOrder order,
                      const ColourMatrix& matrix) {
    return writeAt(input, output,
                   frameOffset(frameNumber, frameBytes(pixelFormat(order), width_, height_)), order,
                   matrix);
}

int FrameToBmp::writeAt(int input, int output, std::uint64_t frameStart, PixelOrder order,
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
        readBand(input, format, frameStart, top, rows);
        convertFramePixels(format, raw_.get(), width_, rows, 0, pixels, rgb_.get(), matrix);
        if (const int failure = bmp.fillRows(top, {bgr_.get(), bgrBytes()}, swapBand);
            failure != 0) {
            return failure;
        }
    }
    return 0;
}

}  // namespace tintora
