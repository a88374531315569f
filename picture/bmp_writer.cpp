// Writing the bytes of a 24-bit BMP file to a file descriptor: the header, then the rows from the
// bottom one up, in gathered writes whose memory does not grow with the picture.
#include "picture/bmp_writer.h"

#include <algorithm>
#include <utility>

#include "picture/bitmap.h"

namespace tintora {

namespace {

constexpr auto kHeaderBytes = static_cast<std::uint32_t>(kBmpHeaderBytes);
constexpr std::uint32_t kInfoHeaderBytes = 40;

void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

}  // namespace

std::array<std::uint8_t, kBmpHeaderBytes> bmpHeader(const Bitmap& bitmap) {
    return bmpHeader(bitmap.width(), bitmap.height());
}

std::array<std::uint8_t, kBmpHeaderBytes> bmpHeader(std::int32_t width, std::int32_t height) {
    const auto imageBytes =
        static_cast<std::uint32_t>(bitmapStride(width) * static_cast<std::size_t>(height));
    std::array<std::uint8_t, kBmpHeaderBytes> header{};
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], kHeaderBytes + imageBytes);
    put32(&header[10], kHeaderBytes);
    put32(&header[14], kInfoHeaderBytes);
    put32(&header[18], static_cast<std::uint32_t>(width));
    put32(&header[22], static_cast<std::uint32_t>(height));
    put16(&header[26], 1);
    put16(&header[28], 24);
    put32(&header[34], imageBytes);
    // Compression, resolutions and colour counts stay 0.
    return header;
}

BmpWriter::BmpWriter(int fd, std::int32_t width, std::int32_t height)
    : fd_(fd),
      stride_(bitmapStride(width)),
      pixelsPerRow_(static_cast<std::size_t>(std::max(width, 0))),
      rowsLeft_(std::max(height, 0)),
      header_(bmpHeader(width, height)) {}

void BmpWriter::queueHeader() {
    if (headerWaiting_) {
        pieces_[count_++] = {header_.data(), header_.size()};
        headerWaiting_ = false;
    }
}

int BmpWriter::queue(const std::uint8_t* bytes, std::size_t size) {
    queueHeader();
    pieces_[count_++] = {const_cast<std::uint8_t*>(bytes), size};
    return count_ == kPieces ? flush() : 0;
}

int BmpWriter::flush() {
    queueHeader();
    const std::size_t count = std::exchange(count_, 0);
    return count == 0 ? 0 : writeAll(fd_, pieces_.data(), count);
}

int BmpWriter::send(const std::uint8_t* bytes, std::size_t size) {
    const int failure = queue(bytes, size);
    return failure != 0 ? failure : flush();
}

int BmpWriter::putRows(std::int32_t topRow, const RowAt& rowAt) {
    while (rowsLeft_ > topRow) {
        if (const int failure = queue(rowAt(--rowsLeft_), stride_); failure != 0) {
            return failure;
        }
    }
    return flush();
}

int BmpWriter::fillRows(std::int32_t topRow, std::span<std::uint8_t> buffer,
                        const FillPixels& fill) {
    std::uint8_t* const batch = buffer.data();
    const std::size_t size = buffer.size();
    std::size_t used = 0;
    // The header goes out in the buffer's first write, so that every write is one piece.
    if (headerWaiting_) {
        std::copy(header_.begin(), header_.end(), batch);
        used = header_.size();
        headerWaiting_ = false;
    }
    // Writes the buffer when fewer than `bytes` bytes of it are free.
    const auto makeRoom = [&](std::size_t bytes) {
        if (size - used >= bytes) {
            return 0;
        }
        return send(batch, std::exchange(used, 0));
    };
    const std::size_t padding = stride_ - pixelsPerRow_ * 3;
    // The rows from the bottom one up, each cut into pieces where the buffer fills.
    while (rowsLeft_ > topRow) {
        const std::int32_t y = --rowsLeft_;
        for (std::size_t firstPixel = 0, pixels = 0; firstPixel < pixelsPerRow_;
             firstPixel += pixels) {
            if (const int failure = makeRoom(3); failure != 0) {
                return failure;
            }
            pixels = std::min(pixelsPerRow_ - firstPixel, (size - used) / 3);
            fill(y, firstPixel, pixels, batch + used);
            used += pixels * 3;
        }
        if (const int failure = makeRoom(padding); failure != 0) {
            return failure;
        }
        std::fill_n(batch + used, padding, std::uint8_t{0});
        used += padding;
    }
    return send(batch, used);
}

int BmpWriter::finish() {
    return flush();
}

}  // namespace tintora
