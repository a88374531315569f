// The frame state of the viewer: current file, frame size, RGB buffer, and loading a file into it.
#include "frame/frame_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "frame/error.h"
#include "frame/frame_format.h"
#include "frame/whole_number.h"

namespace tintora {

namespace {

void defaultAllocationFailure() {
    std::fputs("NULL\n", stderr);
    std::exit(1);
}

AllocationFailureHandler& allocationFailureHandler() {
    static AllocationFailureHandler handler = defaultAllocationFailure;
    return handler;
}

[[noreturn]] void allocationFailed() {
    if (const auto& handler = allocationFailureHandler())
        handler();
    // A handler must not return; if one does, end the program as the default would.
    defaultAllocationFailure();
    std::abort();
}

// Closes a file descriptor when it goes out of scope, on every path out of a load.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Opens a regular file (or a link to one) for reading. Anything else cannot hold a frame: a
// folder, or a FIFO or device that might block or never end, gives -1 without waiting.
int openRegularFile(const std::string& path) {
    if (path.empty())
        return -1;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void checkFrameSize(std::int32_t width, std::int32_t height) {
    // width * height always fits 64 bits, but three times it may not: divide the limit instead.
    const bool fits =
        width >= 1 && height >= 1 && std::int64_t{width} * height <= std::int64_t{INT32_MAX} / 3;
    if (!fits) {
        throw Error("フレームサイズ " + std::to_string(width) + "×" + std::to_string(height) +
                    " は扱えません");
    }
}

void setAllocationFailureHandler(AllocationFailureHandler handler) {
    allocationFailureHandler() = handler ? std::move(handler) : defaultAllocationFailure;
}

FrameState::~FrameState() {
    FreeFrameBuffer();
}

void FrameState::AllocFrameBuffer() {
    // A size no buffer can be made for is refused before anything is allocated.
    checkFrameSize(FrameWidth, FrameHeight);
    FrameBuffer =
        static_cast<std::uint8_t*>(std::malloc(frameBufferBytes(FrameWidth, FrameHeight)));
    if (FrameBuffer == nullptr)
        allocationFailed();
    // The file's bytes are read into a block kept with the frame buffer, so that loads of the
    // same size allocate nothing.
    inputBuffer_ =
        static_cast<std::uint8_t*>(std::malloc(frameInputBytes(FrameWidth, FrameHeight)));
    if (inputBuffer_ == nullptr)
        allocationFailed();
}

void FrameState::FreeFrameBuffer() {
    std::free(FrameBuffer);
    FrameBuffer = nullptr;
    std::free(inputBuffer_);
    inputBuffer_ = nullptr;
}

int FrameState::LoadFrame(const std::string& widthText, const std::string& heightText) {
    const FileDescriptor file(openRegularFile(CurrentFile));
    if (file.get() < 0)
        return -1;

    // Both texts are converted, and a new size checked, before anything is released, so that a
    // failure leaves the frame state exactly as it was.
    const std::int32_t width = strToInt(widthText);
    const std::int32_t height = strToInt(heightText);
    const bool renew = !FrameLoaded || FrameBuffer == nullptr || inputBuffer_ == nullptr ||
                       width != FrameWidth || height != FrameHeight;
    if (renew) {
        checkFrameSize(width, height);
        FreeFrameBuffer();
        FrameWidth = width;
        FrameHeight = height;
        AllocFrameBuffer();
    }
    DecodeFrame(file.get(), FrameBuffer, FrameWidth, FrameHeight, inputBuffer_);
    return 0;
}

}  // namespace tintora
