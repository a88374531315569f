// A reading thread that keeps ahead of the caller, publishing how much of the block is in.
#include "decode/background_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "base/file_input.h"

namespace tintora {

BackgroundReader::BackgroundReader(std::size_t chunkBytes)
    : chunkBytes_(std::max<std::size_t>(chunkBytes, 1)) {}

void BackgroundReader::start(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
    thread_.wait();
    fd_ = fd;
    buffer_ = buffer;
    size_ = size;
    offset_ = offset;
    done_.store(0, std::memory_order_relaxed);
    // Only `this` is taken along, so handing the task over allocates nothing.
    thread_.run([this] { readBlock(); });
}

void BackgroundReader::waitFor(std::size_t bytes) {
    std::size_t done = done_.load(std::memory_order_acquire);
    while (done < bytes) {
        done_.wait(done, std::memory_order_acquire);
        done = done_.load(std::memory_order_acquire);
    }
}

void BackgroundReader::finish() {
    thread_.wait();
}

void BackgroundReader::readBlock() {
    const int fd = fd_;
    std::uint8_t* const buffer = buffer_;
    const std::size_t size = size_;
    const std::uint64_t offset = offset_;
    // The first chunk is small, so the caller has bytes to work on soon; the later ones grow to
    // the full chunk, so the reads cost few system calls.
    std::size_t chunk = std::min<std::size_t>(chunkBytes_, 64 * 1024);
    // An offset beyond what the system can address lies past the end of any file; once a read
    // comes up short, so does everything after it.
    bool ended = !blockAddressable(offset, size);
    for (std::size_t at = 0; at < size;) {
        const std::size_t bytes = std::min(chunk, size - at);
        if (ended) {
            std::memset(buffer + at, 0xFF, bytes);
        } else {
            ended = readPaddedAt(fd, buffer + at, bytes, static_cast<off_t>(offset + at)) < bytes;
        }
        at += bytes;
        done_.store(at, std::memory_order_release);
        done_.notify_all();
        chunk = std::min(chunk * 2, chunkBytes_);
    }
}

}  // namespace tintora
