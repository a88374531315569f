// Writing the bytes of a 24-bit BMP file to a file descriptor: the header, then the rows from the
// bottom one up, in gathered writes whose memory does not grow with the picture.
#pragma once

#include <limits.h>
#include <sys/uio.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "base/file_writing.h"

namespace tintora {

class Bitmap;

// Bytes of the file and info header ahead of a BMP file's rows.
inline constexpr std::size_t kBmpHeaderBytes = 54;

// The file and info header of the bitmap's BMP file, and of any width x height bitmap's.
std::array<std::uint8_t, kBmpHeaderBytes> bmpHeader(const Bitmap& bitmap);
std::array<std::uint8_t, kBmpHeaderBytes> bmpHeader(std::int32_t width, std::int32_t height);

// One BMP file on its way to a descriptor, written at its position: the header first, then every
// row in BMP layout (B, G, R pixels, padded with zero bytes to bitmapStride(width)), the bottom row
// first. Rows come either from memory the caller holds, one piece of a gathered write each, or
// from a producer that fills their pixels into a buffer the caller lends. Every call returns 0, or
// the errno value of the write that failed; SIGXFSZ is ignored while the writer lives, so a
// file-size limit gives EFBIG.
class BmpWriter {
  public:
    // Gives row y (0 is the top row) in BMP layout, its stride bytes left unchanged until written.
    using RowAt = std::function<const std::uint8_t*(std::int32_t y)>;
    // Puts `pixels` pixels of row y, from pixel firstPixel on, as B, G, R bytes at out.
    using FillPixels = std::function<void(std::int32_t y, std::size_t firstPixel,
                                          std::size_t pixels, std::uint8_t* out)>;

    // Nothing is written until the first rows are.
    BmpWriter(int fd, std::int32_t width, std::int32_t height);

    // Writes the rows from the lowest one not yet written up to row topRow, each a piece pointing
    // at rowAt(y), in gathered writes of IOV_MAX pieces with the header in the first.
    int putRows(std::int32_t topRow, const RowAt& rowAt);

    // Writes the rows from the lowest one not yet written up to row topRow through `buffer`: fill
    // puts their pixels there, the writer the padding (and the header ahead of the first row), and
    // the buffer is written each time it is full and once more at the end, a row cut where it
    // fills. The buffer needs room for the header and for three bytes.
    int fillRows(std::int32_t topRow, std::span<std::uint8_t> buffer, const FillPixels& fill);

    // Writes the header if no rows have been written, as for a picture without pixel bytes.
    int finish();

  private:
    static constexpr std::size_t kPieces = IOV_MAX;

    // Puts the header first among the pieces if it has not gone out yet.
    void queueHeader();
    // Adds a piece to the next gathered write, writing the pieces when they are IOV_MAX.
    int queue(const std::uint8_t* bytes, std::size_t size);
    // Writes the pieces waiting, the header ahead of them if it has not gone out yet.
    int flush();
    // Writes the pieces waiting and these bytes after them.
    int send(const std::uint8_t* bytes, std::size_t size);

    int fd_;
    std::size_t stride_;
    std::size_t pixelsPerRow_;
    std::int32_t rowsLeft_;
    std::array<std::uint8_t, kBmpHeaderBytes> header_;
    bool headerWaiting_ = true;
    std::array<iovec, kPieces> pieces_;
    std::size_t count_ = 0;
    FileSizeSignalIgnored keepRunningPastSizeLimit_;
};

}  // namespace tintora
