// The task thread: a task handed over under a lock, and its end signalled back the same way.
#include "base/task_thread.h"

#include <system_error>
#include <utility>

namespace tintora {

TaskThread::~TaskThread() {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The thread finishes a pending task before it sees quit_.
    thread_.join();
}

void TaskThread::run(std::function<void()> task) {
    wait();
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            // No thread to be had: the work is done all the same, here.
            task();
            return;
        }
    }
    {
        const std::lock_guard lock(mutex_);
        task_ = std::move(task);
        pending_ = true;
    }
    wake_.notify_all();
}

void TaskThread::wait() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !pending_; });
}

void TaskThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || quit_; });
        if (!pending_) {
            return;
        }
        lock.unlock();
        task_();
        lock.lock();
        task_ = nullptr;
        pending_ = false;
        wake_.notify_all();
    }
}

}  // namespace tintora
