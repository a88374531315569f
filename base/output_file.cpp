// An output file written under a temporary name in its folder and renamed into place when done.
#include "base/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

#include "base/paths.h"

namespace tintora {

namespace {

// The temporary files being written, one slot for each output written at the same time, for the
// signal handler. A slot is free, claimed while its name is copied, or ready; the handler removes
// the ready ones. Slots come in blocks chained one after another: a block is added when every slot
// is taken, so any number of outputs written at once has one, and blocks are never freed, so the
// handler can walk the chain at any moment. Lock-free atomics keep this safe from a signal handler.
constexpr int kSlotsPerBlock = 64;
enum : int { kSlotFree, kSlotClaimed, kSlotReady };
struct SlotBlock {
    std::atomic<int> states[kSlotsPerBlock]{};
    char names[kSlotsPerBlock][PATH_MAX]{};
    std::atomic<SlotBlock*> next{nullptr};
};
SlotBlock firstSlotBlock;
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<SlotBlock*>::is_always_lock_free);

// Gives the state of the slot now holding name, or null when the name is too long to hold. Throws
// std::bad_alloc when a new block is needed and cannot be had.
std::atomic<int>* registerTempName(const std::string& name) {
    if (name.size() >= PATH_MAX) {
        return nullptr;
    }
    for (SlotBlock* block = &firstSlotBlock;;) {
        for (int slot = 0; slot < kSlotsPerBlock; ++slot) {
            int expected = kSlotFree;
            if (block->states[slot].compare_exchange_strong(expected, kSlotClaimed)) {
                std::memcpy(block->names[slot], name.c_str(), name.size() + 1);
                block->states[slot].store(kSlotReady);
                return &block->states[slot];
            }
        }
        SlotBlock* next = block->next.load();
        if (next == nullptr) {
            // Every slot is taken: chain a new block, unless another thread has just done so.
            auto added = std::make_unique<SlotBlock>();
            if (block->next.compare_exchange_strong(next, added.get())) {
                next = added.release();
            }
        }
        block = next;
    }
}

void unregisterTempName(std::atomic<int>*& slot) {
    if (slot != nullptr) {
        slot->store(kSlotFree);
        slot = nullptr;
    }
}

void removeTempAndDie(int signalNumber) {
    for (SlotBlock* block = &firstSlotBlock; block != nullptr; block = block->next.load()) {
        for (int slot = 0; slot < kSlotsPerBlock; ++slot) {
            if (block->states[slot].load() == kSlotReady) {
                ::unlink(block->names[slot]);
            }
        }
    }
    // The handler was reset on entry, so this ends the process as the signal would have.
    std::raise(signalNumber);
}

}  // namespace

AtomicOutput::AtomicOutput(std::string finalName) : finalName_(std::move(finalName)) {}

AtomicOutput::~AtomicOutput() {
    discard();
}

std::string AtomicOutput::open() {
    const std::string folder = ExtractDir(finalName_);
    const std::string name = ExtractFileName(finalName_);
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
            try {
                slot_ = registerTempName(tempName_);
            } catch (...) {
                // A file the interrupt clean-up could not find is not kept.
                discard();
                throw;
            }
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
