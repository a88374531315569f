// An output file written under a temporary name in its folder and renamed into place when done.
#pragma once

#include <atomic>
#include <string>

namespace tintora {

// Until commit() succeeds nothing exists under the final name (an older file there stays as it
// was); the temporary file is removed on every failure, on destruction, and on SIGINT, SIGTERM
// or SIGHUP once installInterruptCleanup() has run.
class AtomicOutput {
  public:
    explicit AtomicOutput(std::string finalName);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    // Creates the temporary file beside the final name. Returns the empty text, or the reason;
    // throws std::bad_alloc, with no file left, when the interrupt clean-up cannot take its name.
    std::string open();
    int fd() const { return fd_; }
    // Closes the temporary file and renames it over the final name. Returns the empty text, or
    // the reason (the temporary file is then gone).
    std::string commit();

  private:
    void discard();

    std::string finalName_;
    std::string tempName_;
    int fd_ = -1;
    std::atomic<int>* slot_ = nullptr;  // where the interrupt cleanup finds the temporary name
};

// Makes an interrupted run remove the temporary file it is writing before it ends.
void installInterruptCleanup();

}  // namespace tintora
