// Writing whole buffers to a file descriptor, with short writes, EINTR and file-size limits
// handled.
#include "base/file_writing.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tintora {

// Sends bytes through one loop that trims the iovec array after each writev(), so the next call
// resumes exactly where the last one stopped. The plain-pointer form wraps its data in a one-entry
// array and uses the same loop.
int writeAll(int fd, iovec* buffers, std::size_t count) {
    for (;;) {
        // A batch of only empty buffers would make writev() return 0, which is taken below as
        // ENOSPC.
        while (count > 0 && buffers->iov_len == 0) {
            ++buffers;
            --count;
        }
        if (count == 0) {
            return 0;
        }
        const int batch = static_cast<int>(std::min<std::size_t>(count, IOV_MAX));
        ssize_t written = ::writev(fd, buffers, batch);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        auto left = static_cast<std::size_t>(written);
        while (left > 0) {
            // With buffers of 4 and 6 bytes and 7 written, the first is dropped and the second
            // keeps its last 3.
            if (left >= buffers->iov_len) {
                left -= buffers->iov_len;
                ++buffers;
                --count;
            } else {
                buffers->iov_base = static_cast<char*>(buffers->iov_base) + left;
                buffers->iov_len -= left;
                left = 0;
            }
        }
    }
}

int writeAll(int fd, const void* data, std::size_t size) {
    iovec buffer{const_cast<void*>(data), size};
    return writeAll(fd, &buffer, 1);
}

FileSizeSignalIgnored::FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // When this call fails, previous_ was not filled in, so the destructor must not install it.
    restore_ = ::sigaction(SIGXFSZ, &ignore, &previous_) == 0;
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
    if (restore_) {
        ::sigaction(SIGXFSZ, &previous_, nullptr);
    }
}

}  // namespace tintora
