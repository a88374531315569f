// Comparing frames of two open frame files, read into buffers made once for the frame size.
#include "analysis/file_compare.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "analysis/squared_error_kernels.h"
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

PlaneErrors FileComparer::compare(int fdA, int fdB, std::uint64_t frame) {
    if (!sliceA_) {
        sliceA_.reset(new std::uint8_t[kSliceBytes]);
        sliceB_.reset(new std::uint8_t[kSliceBytes]);
    }
    const std::uint64_t start = frameOffset(frame, frameBytes_);
    const SquaredErrorKernel kernel = bestSquaredErrorKernel();
    PositionSums sums{};
    PlaneErrors errors;
    for (std::size_t done = 0; done < frameBytes_; done += kSliceBytes) {
        const std::size_t bytes = std::min(kSliceBytes, frameBytes_ - done);
        readAt(fdA, sliceA_.get(), bytes, start, done);
        readAt(fdB, sliceB_.get(), bytes, start, done);
        if (done + bytes < frameBytes_) {
            kernel(sliceA_.get(), sliceB_.get(), bytes / 4, sums);
        } else {
            // The last slice holds the last group, whose second Y may belong to no pixel.
            errors =
                planeErrors(sliceA_.get(), sliceB_.get(), pixelCount_ - 2 * (done / 4), order_);
        }
    }
    errors += planeErrorsOfPositions(sums, order_);
    return errors;
}

PlaneErrors FileComparer::compareWithDifference(int fdA, int fdB, std::uint64_t frame) {
    const std::size_t rgbBytes = frameBufferBytes(width_, height_);
    if (!frameA_) {
        frameA_.reset(new std::uint8_t[frameBytes_]);
        frameB_.reset(new std::uint8_t[frameBytes_]);
        rgbA_.reset(new std::uint8_t[rgbBytes]);
        difference_.reset(new std::uint8_t[rgbBytes]);
    }
    const std::uint64_t start = frameOffset(frame, frameBytes_);
    readAt(fdA, frameA_.get(), frameBytes_, start);
    readAt(fdB, frameB_.get(), frameBytes_, start);
    // B's picture is made in the difference buffer, which then takes the difference in place.
    const PixelFormat& format = pixelFormat(order_);
    convertFramePixels(format, frameA_.get(), width_, height_, 0, pixelCount_, rgbA_.get(),
                       *matrix_);
    convertFramePixels(format, frameB_.get(), width_, height_, 0, pixelCount_, difference_.get(),
                       *matrix_);
    differencePicture(rgbA_.get(), difference_.get(), difference_.get(), rgbBytes);
    return planeErrors(frameA_.get(), frameB_.get(), pixelCount_, order_);
}

}  // namespace tintora
