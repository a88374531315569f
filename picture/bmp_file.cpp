// Writing a bitmap as a 24-bit BMP file, and the save command's logic.
#include "picture/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "base/error.h"
#include "picture/bitmap.h"
#include "picture/bmp_writer.h"
#include "picture/swap_kernels.h"

namespace tintora {

namespace {

// Rows go to the file in batches of this many bytes, so what a save allocates does not grow with
// the frame.
constexpr std::size_t kBatchBytes = 256 * 1024;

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
    BmpWriter writer(fd, width, height);
    const SwapKernel swapPixels = bestSwapKernel();
    const auto pixelsPerRow = static_cast<std::size_t>(std::max(width, 0));
    return writer.fillRows(
        0, {batch, kBatchBytes},
        [&](std::int32_t y, std::size_t firstPixel, std::size_t pixels, std::uint8_t* out) {
            swapPixels(frameBuffer + (pixelsPerRow * static_cast<std::size_t>(y) + firstPixel) * 3,
                       out, pixels);
        });
}

}  // namespace

int writeBmp(const Bitmap& bitmap, int fd) {
    BmpWriter writer(fd, bitmap.width(), bitmap.height());
    return writer.putRows(0, [&bitmap](std::int32_t y) { return bitmap.row(y); });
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
