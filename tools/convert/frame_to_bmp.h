// Converting a frame of a raw YUV file straight into BMP file bytes, a band of rows at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "colour/colour_matrix.h"
#include "format/pixel_format.h"

namespace tintora {

// Holds buffers for one band of rows, made once for the frame size and reused for every file.
// The bytes written are those of saveBitmapAsBmp for the frame DecodeFrame reads, but no
// whole-frame buffer is ever made: the bottom band is read, converted and written first. Each band
// is read on its own, the rows of each of its format's planes (a planar frame's chroma rows lie
// apart from its Y rows), so a read error leaves only the rest of that band reading as 255.
class FrameToBmp {
  public:
    // bandBytes: about how many bytes of B, G, R rows one band holds (at least two rows).
    FrameToBmp(std::int32_t width, std::int32_t height, std::size_t bandBytes = kBandBytes);

    // Reads frame frameNumber (from 1) of the regular file `input`, of the format `order` names
    // (bytes the file lacks read as 255, bytes past the frame are ignored), converts it under the
    // colour matrix and writes the BMP file to `output` at its position. Returns 0, or the errno
    // value of the write that failed. SIGXFSZ is ignored meanwhile, so a file-size limit gives
    // EFBIG.
    int write(int input, int output, std::uint64_t frameNumber = 1,
              PixelOrder order = PixelOrder::Uyvy, const ColourMatrix& matrix = kFixedCoefficients);
    // As write, for the frame whose bytes start at frameStart (UINT64_MAX: past any file's end).
    int writeAt(int input, int output, std::uint64_t frameStart, PixelOrder order,
                const ColourMatrix& matrix = kFixedCoefficients);

    static constexpr std::size_t kBandBytes = 64 * 1024;

  private:
    // Reads the bytes of each plane that hold rows top .. top + rows - 1 into raw_, one plane
    // after another: a band is read as a frame of its own rows.
    void readBand(int input, const PixelFormat& format, std::uint64_t frameStart, std::int32_t top,
                  std::int32_t rows);
    std::size_t bgrBytes() const;

    std::int32_t width_;
    std::int32_t height_;
    std::size_t stride_;
    std::int32_t bandRows_;
    std::unique_ptr<std::uint8_t[]> raw_;
    std::size_t rawBytes_ = 0;
    std::unique_ptr<std::uint8_t[]> rgb_;
    std::unique_ptr<std::uint8_t[]> bgr_;
};

}  // namespace tintora
