// Comparing frames of two open frame files, read into buffers made once for the frame size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analysis/frame_compare.h"
#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

class FileComparer {
  public:
    // Buffers are made for frames of width x height pixels (a valid frame size, see
    // checkFrameSize) of the format `order` names; difference pictures are made of their
    // conversions under the colour matrix.
    FileComparer(std::int32_t width, std::int32_t height, PixelOrder order,
                 const ColourMatrix& matrix = kFixedCoefficients);

    // The squared errors of the stored samples of frame `frame` (from 1) of the two files, read
    // plane by plane from its offset a slice at a time, so that only two slices are ever held.
    // Bytes a file lacks read as 255.
    PlaneErrors compare(int fdA, int fdB, std::uint64_t frame);
    // As compare(), for the frames whose bytes start at offsetA in A and offsetB in B
    // (UINT64_MAX: past any file's end).
    PlaneErrors compareAt(int fdA, std::uint64_t offsetA, int fdB, std::uint64_t offsetB);

    // As compare(), reading both frames whole, and also making their difference picture: an RGB
    // frame buffer (top row first, no padding) of the two frames' exact conversions, kept in
    // difference() until the next call.
    PlaneErrors compareWithDifference(int fdA, int fdB, std::uint64_t frame);
    PlaneErrors compareWithDifferenceAt(int fdA, std::uint64_t offsetA, int fdB,
                                        std::uint64_t offsetB);
    const std::uint8_t* difference() const { return difference_.get(); }

    std::size_t pixelCount() const { return pixelCount_; }
    // The samples of each plane a frame holds, for planePsnr.
    SampleCounts sampleCounts() const;
    // The largest sample value of the format, for planePsnr.
    int samplePeak() const;

    static constexpr std::size_t kSliceBytes = 128 * 1024;  // a multiple of the 4-byte group

  private:
    std::int32_t width_;
    std::int32_t height_;
    PixelOrder order_;
    const ColourMatrix* matrix_;
    std::size_t pixelCount_;
    std::size_t frameBytes_;
    std::unique_ptr<std::uint8_t[]> sliceA_;
    std::unique_ptr<std::uint8_t[]> sliceB_;
    std::unique_ptr<std::uint8_t[]> frameA_;
    std::unique_ptr<std::uint8_t[]> frameB_;
    std::unique_ptr<std::uint8_t[]> rgbA_;
    std::unique_ptr<std::uint8_t[]> difference_;
};

}  // namespace tintora
