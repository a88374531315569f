// Reading frame files: opening without blocking and reading a block whole, padded with 255.
#include "base/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace tintora {

namespace {

// Fills buffer by read() at the current position, or by pread() from offset when one is given,
// then sets the rest to 255.
std::size_t fill(int fd, std::uint8_t* buffer, std::size_t size, std::optional<off_t> offset) {
    std::size_t got = 0;
    while (got < size) {
        // pread() leaves the file position alone, so its offset must advance by got: from offset
        // 1000 with 300 bytes already read, the next call starts at 1300.
        const ssize_t n =
            offset ? ::pread(fd, buffer + got, size - got, *offset + static_cast<off_t>(got))
                   : ::read(fd, buffer + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // End of file and a real error both end here, so callers see either one only as a
            // short count.
            break;
        }
    }
    std::memset(buffer + got, 0xFF, size - got);
    return got;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

int openForReading(const std::string& path) {
    int fd;
    do {
        // O_NONBLOCK lets a FIFO without a writer open at once; openFrameFile() then turns it away
        // by its type.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openRegularFile(const std::string& path) {
    if (path.empty())
        return -1;
    struct stat info {};
    std::string reason;
    return openFrameFile(path, info, reason);
}

int openFrameFile(const std::string& path, struct stat& info, std::string& reason) {
    const int fd = openForReading(path);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    // The open descriptor is checked, not the path, so the file examined is the one later read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        // Copied before close(), which may change errno.
        reason = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

std::size_t readPadded(int fd, std::uint8_t* buffer, std::size_t size) {
    return fill(fd, buffer, size, std::nullopt);
}

std::size_t readPaddedAt(int fd, std::uint8_t* buffer, std::size_t size, off_t offset) {
    return fill(fd, buffer, size, offset);
}

bool blockAddressable(std::uint64_t offset, std::size_t size) {
    // Subtracting on the right avoids a wrapping sum: offset 2^64-1 plus size 2 would give 1 and
    // pass. The size itself must not exceed the off_t maximum.
    return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - size;
}

std::size_t readPaddedFrom(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
    if (!blockAddressable(offset, size)) {
        std::memset(buffer, 0xFF, size);
        return 0;
    }
    return fill(fd, buffer, size, static_cast<off_t>(offset));
}

}  // namespace tintora
