// Reading a block of a file on a thread of its own, chunk by chunk, while the caller works on the
// chunks already in.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/task_thread.h"

namespace tintora {

// One reading thread, started on the first block and kept for the next ones, so that a large
// frame's file is read while the frame's first part is already being converted. Reads one block
// at a time; the caller waits for the bytes it needs next and then for the end of the block.
class BackgroundReader {
  public:
    // Largest read the thread makes at once: big enough that the system calls cost little beside
    // the copying, small enough that the caller need not wait long for the first bytes.
    static constexpr std::size_t kDefaultChunkBytes = std::size_t{1} << 20;

    explicit BackgroundReader(std::size_t chunkBytes = kDefaultChunkBytes);
    // Waits for a block still being read, then ends the thread.
    ~BackgroundReader() = default;
    BackgroundReader(const BackgroundReader&) = delete;
    BackgroundReader& operator=(const BackgroundReader&) = delete;

    // Starts reading `size` bytes of `fd` from `offset` into `buffer` as readPaddedAt() reads
    // them: once a read comes up short, the rest of the block is 255. An offset no read can reach
    // gives all 255. Where no thread can be had, reads the whole block before returning. The file
    // and the buffer must stay until finish() has returned.
    void start(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t offset);
    // Returns once the first `bytes` bytes of the block are in the buffer.
    void waitFor(std::size_t bytes);
    // Returns once the whole block is in the buffer and the thread is done with the file.
    void finish();

  private:
    void readBlock();

    const std::size_t chunkBytes_;
    // The block being read, set by start() before the thread is given it.
    int fd_ = -1;
    std::uint8_t* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t offset_ = 0;
    // Bytes of the block in the buffer so far; the block's size once it is read whole.
    std::atomic<std::size_t> done_{0};
    // Last, so that it is the first to go: its end waits for a block still being read.
    TaskThread thread_;
};

}  // namespace tintora
