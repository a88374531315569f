// Reading frame files: a descriptor closed on scope exit, opening without blocking, and reading a
// block whole with the bytes a file lacks set to 255.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tintora {

// Closes a file descriptor when it goes out of scope, on every path out of a read.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Opens a file for reading, retrying after interruptions and never waiting on a FIFO or device.
// Gives -1 with errno set when it cannot.
int openForReading(const std::string& path);

// Opens a regular file (or a link to one) for reading. Anything else cannot hold a frame: a
// folder, or a FIFO or device that might block or never end, gives -1 without waiting.
int openRegularFile(const std::string& path);

// As openRegularFile, also giving the file's status in `info`, or, when it gives -1, the reason to
// show after the file's name in `reason`: the system's error text, or "not a regular file".
int openFrameFile(const std::string& path, struct stat& info, std::string& reason);

// Reads size bytes from the file's current position into buffer, continuing after short reads
// and interruptions, and stopping at the end of the file or on an error. The bytes not read are
// set to 255. Returns the number of bytes read.
std::size_t readPadded(int fd, std::uint8_t* buffer, std::size_t size);

// As readPadded, but from the given offset, leaving the file position alone.
std::size_t readPaddedAt(int fd, std::uint8_t* buffer, std::size_t size, off_t offset);

// Whether a block of size bytes from offset lies within what a file offset can express. A block
// beyond it lies past the end of any file, so all of it reads as 255.
bool blockAddressable(std::uint64_t offset, std::size_t size);

// As readPaddedAt, from an offset of any size: a block that no file offset reaches is set to 255
// without reading, and gives 0.
std::size_t readPaddedFrom(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t offset);

}  // namespace tintora
