// Writing whole buffers to a file descriptor, with short writes, EINTR and file-size limits
// handled.
#pragma once

#include <sys/uio.h>

#include <csignal>
#include <cstddef>

namespace tintora {

// Writes every byte of the count buffers in order, resuming after short writes and EINTR.
// Returns 0, or the errno value of the write that failed (ENOSPC when the system accepts nothing).
// The iovec array is used as scratch and left changed.
int writeAll(int fd, iovec* buffers, std::size_t count);
int writeAll(int fd, const void* data, std::size_t size);

// While alive, SIGXFSZ is ignored, so a write past RLIMIT_FSIZE fails with EFBIG instead of
// killing the process; the previous disposition comes back on destruction.
class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct sigaction previous_ {};
    bool restore_ = false;
};

}  // namespace tintora
