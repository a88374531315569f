// A thread kept for running one task at a time beside its owner's own work.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tintora {

// Runs tasks one at a time on a thread started with the first and kept for the next, so handing
// a task over costs no thread start. Tasks must not throw.
class TaskThread {
  public:
    TaskThread() = default;
    // Waits for the task under way, then ends the thread.
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Starts `task` on the thread once the previous task has ended. Where no thread can be had,
    // runs the task here before returning.
    void run(std::function<void()> task);
    // Returns once the last task started has ended.
    void wait();

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> task_;
    bool pending_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace tintora
