// Writing a bitmap as a 24-bit BMP file, and the save command's logic.
#include "picture/bmp_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "base/error.h"
#include "base/file_writing.h"
#include "picture/bitmap.h"
#include "picture/swap_kernels.h"

namespace tintora {

namespace {

constexpr std::uint32_t kHeaderBytes = 54;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// Rows go to the file in batches of this many bytes (or row pieces), so what a save allocates
// does not grow with the frame.
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kBatchPieces = IOV_MAX;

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

namespace {

// Closes the descriptor on every way out; close() reports what a delayed write error left.
class OpenTarget {
  public:
    explicit OpenTarget(int fd) : fd_(fd) {}
    OpenTarget(OpenTarget&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ~OpenTarget() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenTarget(const OpenTarget&) = delete;
    OpenTarget& operator=(const OpenTarget&) = delete;
    int get() const { return fd_; }
    // Delayed write errors (NFS, quotas) show up at close; on Linux EINTR there still closes.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result != 0 && errno != EINTR ? errno : 0;
    }

  private:
    int fd_;
};

// Opens the save target without ever waiting (a FIFO nobody reads, a device) and takes only a
// regular file, emptied, or a new one; anything else gets the creation error.
OpenTarget openTarget(const std::string& fileName) {
    const Error cannotCreate(ErrorKind::CannotCreateFile, {fileName});
    OpenTarget target(
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (target.get() < 0) {
        throw cannotCreate;
    }
    struct stat info {};
    if (::fstat(target.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::ftruncate(target.get(), 0) != 0) {
        throw cannotCreate;
    }
    return target;
}

void finishTarget(OpenTarget& target, int failure) {
    const int closeFailure = target.close();
    if (failure != 0 || closeFailure != 0) {
        throw Error(ErrorKind::WriteFailed);
    }
}

// The frame's BMP bytes, bottom row first, through one batch buffer of kBatchBytes.
int writeFrameBatches(const std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                      int fd, std::uint8_t* batch) {
    FileSizeSignalIgnored keepRunningPastSizeLimit;
    const auto header = bmpHeader(width, height);
    std::copy(header.begin(), header.end(), batch);
    std::size_t used = header.size();
    const SwapKernel swapPixels = bestSwapKernel();
    const auto pixelsPerRow = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t padding = bitmapStride(width) - pixelsPerRow * 3;
    // The rows from the bottom one up, each cut into pieces where a batch fills.
    for (std::int32_t y = height - 1; y >= 0; --y) {
        const std::uint8_t* source = frameBuffer + pixelsPerRow * 3 * static_cast<std::size_t>(y);
        std::size_t left = pixelsPerRow;
        for (;;) {
            if (left == 0) {
                if (kBatchBytes - used < padding) {
                    if (const int failure = writeAll(fd, batch, used); failure != 0) {
                        return failure;
                    }
                    used = 0;
                }
                std::fill_n(batch + used, padding, std::uint8_t{0});
                used += padding;
                break;
            }
            if (kBatchBytes - used < 3) {
                if (const int failure = writeAll(fd, batch, used); failure != 0) {
                    return failure;
                }
                used = 0;
            }
            const std::size_t pixels = std::min(left, (kBatchBytes - used) / 3);
            swapPixels(source, batch + used, pixels);
            source += pixels * 3;
            used += pixels * 3;
            left -= pixels;
        }
    }
    return writeAll(fd, batch, used);
}

}  // namespace

int writeBmp(const Bitmap& bitmap, int fd) {
    const auto header = bmpHeader(bitmap);
    FileSizeSignalIgnored keepRunningPastSizeLimit;
    // Gathered writes of the header, then the rows from the bottom one up, a batch at a time.
    iovec pieces[kBatchPieces];
    std::size_t count = 0;
    pieces[count++] = {const_cast<std::uint8_t*>(header.data()), header.size()};
    for (std::int32_t y = bitmap.height() - 1; y >= 0; --y) {
        pieces[count++] = {const_cast<std::uint8_t*>(bitmap.row(y)), bitmap.stride()};
        if (count == kBatchPieces || y == 0) {
            if (const int failure = writeAll(fd, pieces, count); failure != 0) {
                return failure;
            }
            count = 0;
        }
    }
    return count == 0 ? 0 : writeAll(fd, pieces, count);
}

void saveBitmapAsBmp(const Bitmap& bitmap, const std::string& fileName) {
    OpenTarget target = openTarget(fileName);
    finishTarget(target, writeBmp(bitmap, target.get()));
}

void saveFrameAsBmp(const std::uint8_t* frameBuffer, std::int32_t width, std::int32_t height,
                    const std::string& fileName) {
    // The batch buffer comes first, so that nothing is left to fail between emptying the target
    // and writing it.
    const auto batch = std::make_unique_for_overwrite<std::uint8_t[]>(kBatchBytes);
    OpenTarget target = openTarget(fileName);
    finishTarget(target, writeFrameBatches(frameBuffer, width, height, target.get(), batch.get()));
}

}  // namespace tintora
