// An output file written under a temporary name in its folder and renamed into place when done.
#include "base/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "base/paths.h"

namespace tintora {

namespace {

// The temporary files being written, one slot for each output written at the same time, for the
// signal handler. A slot is free, claimed while its name is copied, opening while its file is
// being made, or ready; the handler removes the files of opening and ready ones. Slots come in
// blocks chained one after another: a block is added when every slot is taken, so any number of
// outputs written at once has one, and blocks are never freed, so the handler can walk the chain at
// any moment. Lock-free atomics keep this safe from a signal handler.
constexpr int kSlotsPerBlock = 64;
enum : int { kSlotFree, kSlotClaimed, kSlotOpening, kSlotReady };
struct SlotBlock {
    std::atomic<int> states[kSlotsPerBlock]{};
    std::atomic<pid_t> owners[kSlotsPerBlock]{};  // the thread making an opening slot's file
    char names[kSlotsPerBlock][PATH_MAX]{};
    std::atomic<SlotBlock*> next{nullptr};
};
SlotBlock firstSlotBlock;
// Set by the signal handler before it removes the files: other threads go on running until the
// process ends, so from then on none starts a file, and one whose file was made while the handler
// looked removes it itself.
std::atomic<bool> dying{false};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);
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
                block->owners[slot].store(::gettid());
                block->states[slot].store(kSlotOpening);
                if (dying.load()) {
                    // The handler is removing the files and may have passed this slot: make no
                    // file, and wait for the end it is bringing.
                    block->states[slot].store(kSlotFree);
                    for (;;) {
                        ::pause();
                    }
                }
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
    dying.store(true);
    const pid_t self = ::gettid();
    for (SlotBlock* block = &firstSlotBlock; block != nullptr; block = block->next.load()) {
        for (int slot = 0; slot < kSlotsPerBlock; ++slot) {
            std::atomic<int>& state = block->states[slot];
            // Another thread's file being made is waited for (an open call, bounded here to a
            // second), so that it is not made after it was looked for; this thread's own cannot be
            // made any more once the handler runs.
            if (state.load() == kSlotOpening && block->owners[slot].load() != self) {
                const timespec pause{0, 100'000};
                for (int wait = 0; wait < 10'000 && state.load() == kSlotOpening; ++wait) {
                    ::nanosleep(&pause, nullptr);
                }
            }
            const int now = state.load();
            if (now == kSlotOpening || now == kSlotReady) {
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
        // Each name is registered for the interrupt clean-up before the file is made, so a signal
        // at any moment finds every file made; it may only find a name not yet made, which is
        // harmless to unlink.
        std::string temp = folder + "." + name + "." + unique + "-" + std::to_string(attempt);
        std::atomic<int>* slot = registerTempName(temp);
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno == ENAMETOOLONG) {
            unregisterTempName(slot);
            temp = folder + ".tintora-convert." + unique + "-" + std::to_string(attempt);
            slot = registerTempName(temp);
            fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (fd_ >= 0) {
            if (dying.load()) {
                // The handler is removing the files: remove this one too and wait for the end it
                // is bringing.
                ::unlink(temp.c_str());
                unregisterTempName(slot);
                for (;;) {
                    ::pause();
                }
            }
            if (slot != nullptr) {
                slot->store(kSlotReady);
            }
            tempName_ = std::move(temp);
            slot_ = slot;
            return {};
        }
        const int failure = errno;
        unregisterTempName(slot);
        if (failure != EEXIST && failure != EINTR) {
            return std::strerror(failure);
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
        // Unlinked before it leaves the clean-up's table, so no signal finds it gone from there
        // while it still exists.
        ::unlink(tempName_.c_str());
        unregisterTempName(slot_);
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
