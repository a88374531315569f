// Comparing frames of two open frame files, read into buffers made once for the frame size.
#include "analysis/file_compare.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/file_input.h"
#include "colour/conversion.h"
#include "format/frame_geometry.h"
#include "format/frame_sequence.h"

namespace tintora {

namespace {

// Reads size bytes from start + skip, as readPaddedAt; where that lies beyond what a file offset
// can express, no file holds the bytes, so they all read as 255.
void readAt(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t start,
            std::uint64_t skip = 0) {
    // A sum past 64 bits lies past the end of any file as well.
    const std::uint64_t from = skip > std::numeric_limits<std::uint64_t>::max() - start
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : start + skip;
    readPaddedFrom(fd, buffer, size, from);
}

}  // namespace

FileComparer::FileComparer(std::int32_t width, std::int32_t height, PixelOrder order,
                           const ColourMatrix& matrix)
    : width_(width),
      height_(height),
      order_(order),
      matrix_(&matrix),
      pixelCount_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
      frameBytes_(frameBytes(pixelFormat(order), width, height)) {}

SampleCounts FileComparer::sampleCounts() const {
    return tintora::sampleCounts(pixelFormat(order_), width_, height_);
}

int FileComparer::samplePeak() const {
    return tintora::samplePeak(pixelFormat(order_));
}

PlaneErrors FileComparer::compare(int fdA, int fdB, std::uint64_t frame) {
    const std::uint64_t start = frameOffset(frame, frameBytes_);
    return compareAt(fdA, start, fdB, start);
}

PlaneErrors FileComparer::compareAt(int fdA, std::uint64_t offsetA, int fdB,
                                    std::uint64_t offsetB) {
    if (!sliceA_) {
        sliceA_.reset(new std::uint8_t[kSliceBytes]);
        sliceB_.reset(new std::uint8_t[kSliceBytes]);
    }
    const PixelFormat& format = pixelFormat(order_);
    FrameErrorSums sums(format, width_, height_);
    for (int plane = 0; plane < planeCount(format); ++plane) {
        const PlaneSpan span = planeSpan(format, width_, height_, plane);
        for (std::size_t done = 0; done < span.bytes(); done += kSliceBytes) {
            const std::size_t bytes = std::min(kSliceBytes, span.bytes() - done);
            readAt(fdA, sliceA_.get(), bytes, offsetA, span.start + done);
            readAt(fdB, sliceB_.get(), bytes, offsetB, span.start + done);
            sums.add(plane, done, sliceA_.get(), sliceB_.get(), bytes);
        }
    }
    return sums.errors();
}

PlaneErrors FileComparer::compareWithDifference(int fdA, int fdB, std::uint64_t frame) {
    const std::uint64_t start = frameOffset(frame, frameBytes_);
    return compareWithDifferenceAt(fdA, start, fdB, start);
}

PlaneErrors FileComparer::compareWithDifferenceAt(int fdA, std::uint64_t offsetA, int fdB,
                                                  std::uint64_t offsetB) {
    const std::size_t rgbBytes = frameBufferBytes(width_, height_);
    if (!frameA_) {
        frameA_.reset(new std::uint8_t[frameBytes_]);
        frameB_.reset(new std::uint8_t[frameBytes_]);
        rgbA_.reset(new std::uint8_t[rgbBytes]);
        difference_.reset(new std::uint8_t[rgbBytes]);
    }
    readAt(fdA, frameA_.get(), frameBytes_, offsetA);
    readAt(fdB, frameB_.get(), frameBytes_, offsetB);
    // B's picture is made in the difference buffer, which then takes the difference in place.
    const PixelFormat& format = pixelFormat(order_);
    convertFramePixels(format, frameA_.get(), width_, height_, 0, pixelCount_, rgbA_.get(),
                       *matrix_);
    convertFramePixels(format, frameB_.get(), width_, height_, 0, pixelCount_, difference_.get(),
                       *matrix_);
    differencePicture(rgbA_.get(), difference_.get(), difference_.get(), rgbBytes);
    return planeErrors(format, frameA_.get(), frameB_.get(), width_, height_);
}

}  // namespace tintora
