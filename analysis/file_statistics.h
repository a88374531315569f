// The statistics of frames of an open frame file, read a band of rows at a time into buffers made
// once, so that each band is measured while it is in the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/frame_statistics.h"
#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

class FileStatistician {
  public:
    // For frames of width x height pixels (a valid frame size, see checkFrameSize) of the format,
    // under the colour matrix.
    FileStatistician(std::int32_t width, std::int32_t height, const PixelFormat& format,
                     const ColourMatrix& matrix = kFixedCoefficients);

    // The statistics of the frame whose bytes start at `offset` in the open file fd (UINT64_MAX:
    // past any file's end); bytes the file lacks read as 255. The bands are shared among up to
    // `threads` threads (0: one per core).
    FrameStatistics measureAt(int fd, std::uint64_t offset, unsigned threads = 0);

    // Bytes of a band, at most: a band stays within a core's second-level cache.
    static constexpr std::size_t kBandBytes = 256 * 1024;

  private:
    // Measures bands first .. last - 1.
    FrameStatistics measureBands(int fd, std::uint64_t offset, std::int32_t first,
                                 std::int32_t last, std::vector<std::uint8_t>& buffer) const;

    std::int32_t width_;
    std::int32_t height_;
    PixelFormat format_;
    FrameStatistician statistician_;
    std::int32_t bandRows_;
    std::vector<std::vector<std::uint8_t>> buffers_;
};

}  // namespace tintora
