// An output file written under a temporary name in its folder and renamed into place when done.
#include "picture/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace tintora {

namespace {

// The temporary files being written, one slot for each output written at the same time, for the
// signal handler. A slot is free, claimed while its name is copied, or ready; the handler removes
// the ready ones. Lock-free atomics keep this safe from a signal handler.
constexpr int kTempSlots = 64;
enum : int { kSlotFree, kSlotClaimed, kSlotReady };
char interruptedTempNames[kTempSlots][PATH_MAX];
std::atomic<int> tempSlotStates[kTempSlots];
static_assert(std::atomic<int>::is_always_lock_free);

// Gives the slot now holding name, or -1 when none is free or the name is too long to hold.
int registerTempName(const std::string& name) {
    if (name.size() >= PATH_MAX) {
        return -1;
    }
    for (int slot = 0; slot < kTempSlots; ++slot) {
        int expected = kSlotFree;
        if (tempSlotStates[slot].compare_exchange_strong(expected, kSlotClaimed)) {
            std::memcpy(interruptedTempNames[slot], name.c_str(), name.size() + 1);
            tempSlotStates[slot].store(kSlotReady);
            return slot;
        }
    }
    return -1;
}

void unregisterTempName(int& slot) {
    if (slot >= 0) {
        tempSlotStates[slot].store(kSlotFree);
        slot = -1;
    }
}

void removeTempAndDie(int signalNumber) {
    for (int slot = 0; slot < kTempSlots; ++slot) {
        if (tempSlotStates[slot].load() == kSlotReady) {
            ::unlink(interruptedTempNames[slot]);
        }
    }
    // The handler was reset on entry, so this ends the process as the signal would have.
    std::raise(signalNumber);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AtomicOutput::AtomicOutput(std::string finalName) : finalName_(std::move(finalName)) {}

AtomicOutput::~AtomicOutput() {
    discard();
}

std::string AtomicOutput::open() {
    const std::string folder = folderOf(finalName_);
    const std::string name = nameOf(finalName_);
    const std::string unique = std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A hidden name beside the output; a shorter one if the output's name is near the limit.
        std::string temp = folder + "." + name + "." + unique + "-" + std::to_string(attempt);
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno == ENAMETOOLONG) {
            temp = folder + ".tintora-convert." + unique + "-" + std::to_string(attempt);
            fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (fd_ >= 0) {
            tempName_ = std::move(temp);
            slot_ = registerTempName(tempName_);
            return {};
        }
        if (errno != EEXIST && errno != EINTR) {
            return std::strerror(errno);
        }
    }
    return std::strerror(EEXIST);
}

std::string AtomicOutput::commit() {
    int failure = 0;
    if (::close(fd_) != 0 && errno != EINTR) {
        failure = errno;
    }
    fd_ = -1;
    if (failure == 0 && ::rename(tempName_.c_str(), finalName_.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        discard();
        return std::strerror(failure);
    }
    unregisterTempName(slot_);
    tempName_.clear();
    return {};
}

void AtomicOutput::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        unregisterTempName(slot_);
        ::unlink(tempName_.c_str());
        tempName_.clear();
    }
}

void installInterruptCleanup() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the caller had ignored (nohup, a background job) stays ignored.
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = removeTempAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace tintora
