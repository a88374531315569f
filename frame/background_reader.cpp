// A reading thread that keeps ahead of the caller, publishing how much of the block is in.
#include "frame/background_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include "frame/file_input.h"

namespace tintora {

BackgroundReader::BackgroundReader(std::size_t chunkBytes)
    : chunkBytes_(std::max<std::size_t>(chunkBytes, 1)) {}

BackgroundReader::~BackgroundReader() {
    if (thread_.joinable()) {
        finish();
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
}

void BackgroundReader::start(int fd, std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
    finish();
    {
        const std::lock_guard lock(mutex_);
        fd_ = fd;
        buffer_ = buffer;
        size_ = size;
        offset_ = offset;
        done_.store(0, std::memory_order_relaxed);
        pending_ = true;
    }
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: read here, so the caller never waits for one.
            readBlock();
            return;
        }
    }
    wake_.notify_all();
}

void BackgroundReader::waitFor(std::size_t bytes) {
    std::size_t done = done_.load(std::memory_order_acquire);
    while (done < bytes) {
        done_.wait(done, std::memory_order_acquire);
        done = done_.load(std::memory_order_acquire);
    }
}

void BackgroundReader::finish() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !pending_; });
}

void BackgroundReader::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || quit_; });
        if (quit_ && !pending_) {
            return;
        }
        lock.unlock();
        readBlock();
        lock.lock();
    }
}

void BackgroundReader::readBlock() {
    // The first chunk is small, so the caller has bytes to work on soon; the later ones grow to
    // the full chunk, so the reads cost few system calls.
    std::size_t chunk = std::min<std::size_t>(chunkBytes_, 64 * 1024);
    bool ended = offset_ > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - size_;
    for (std::size_t at = 0; at < size_;) {
        const std::size_t bytes = std::min(chunk, size_ - at);
        if (ended) {
            std::memset(buffer_ + at, 0xFF, bytes);
        } else {
            ended =
                readPaddedAt(fd_, buffer_ + at, bytes, static_cast<off_t>(offset_ + at)) < bytes;
        }
        at += bytes;
        done_.store(at, std::memory_order_release);
        done_.notify_all();
        chunk = std::min(chunk * 2, chunkBytes_);
    }
    {
        const std::lock_guard lock(mutex_);
        pending_ = false;
    }
    wake_.notify_all();
}

}  // namespace tintora
