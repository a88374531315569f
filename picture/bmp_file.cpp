// Writing a bitmap as a 24-bit BMP file, and the save command's logic.
#include "picture/bmp_file.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "frame/error.h"
#include "picture/bitmap.h"
#include "picture/file_writing.h"

namespace tintora {

namespace {

constexpr std::uint32_t kHeaderBytes = 54;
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

std::array<std::uint8_t, 54> bmpHeader(const Bitmap& bitmap) {
    return bmpHeader(bitmap.width(), bitmap.height());
}

std::array<std::uint8_t, 54> bmpHeader(std::int32_t width, std::int32_t height) {
    const auto imageBytes =
        static_cast<std::uint32_t>(bitmapStride(width) * static_cast<std::size_t>(height));
    std::array<std::uint8_t, 54> header{};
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

int writeBmp(const Bitmap& bitmap, int fd) {
    const auto header = bmpHeader(bitmap);
    // One gathered write: the header, then the rows from the bottom one up.
    std::vector<iovec> pieces;
    pieces.reserve(static_cast<std::size_t>(bitmap.height()) + 1);
    pieces.push_back({const_cast<std::uint8_t*>(header.data()), header.size()});
    for (std::int32_t y = bitmap.height() - 1; y >= 0; --y) {
        pieces.push_back({const_cast<std::uint8_t*>(bitmap.row(y)), bitmap.stride()});
    }
    FileSizeSignalIgnored keepRunningPastSizeLimit;
    return writeAll(fd, pieces.data(), pieces.size());
}

void saveBitmapAsBmp(const Bitmap& bitmap, const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw Error("ファイル " + fileName + " を作成できません");
    }
    int failure = writeBmp(bitmap, fd);
    // Delayed write errors (NFS, quotas) show up at close; on Linux EINTR there still closes.
    if (::close(fd) != 0 && errno != EINTR && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        throw Error("ストリームへの書き込みエラー");
    }
}

void saveFrameAsBmp(const std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                    const std::string& fileName) {
    const auto bitmap = MakeBitmap(frameBuffer, width, height);
    saveBitmapAsBmp(*bitmap, fileName);
}

}  // namespace tintora
