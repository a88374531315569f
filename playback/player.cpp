// The reading ahead of playback: slots handed to worker threads in frame order, each read and
// converted with a reader of its own, and taken back by the window in the same order.
#include "playback/player.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "base/error.h"
#include "base/file_input.h"
#include "decode/background_reader.h"
#include "format/frame_geometry.h"

namespace tintora {

namespace {

// Thrown out of a decode that playback no longer wants.
struct Cancelled {};

// Hands each slice on to the frame's own sink, and ends the decode once playback stops.
class CancellableSink : public DecodeSink {
  public:
    // The inner sink may be null: its slices are then dropped, but the decode can still be
    // cancelled.
    CancellableSink(DecodeSink* inner, const std::atomic<bool>& stopping)
        : inner_(inner), stopping_(stopping) {}
    void start(std::int32_t width, std::int32_t height) override {
        if (inner_ != nullptr) {
            inner_->start(width, height);
        }
    }
    void slice(std::size_t first, const std::uint8_t* rgb, std::size_t count) override {
        // Checked once a slice, so stopping waits for at most the slice in hand. Relaxed order is
        // enough because the flag publishes no other data. The exception passes up through the
        // decoder to work().
        if (stopping_.load(std::memory_order_relaxed)) {
            throw Cancelled{};
        }
        if (inner_ != nullptr) {
            inner_->slice(first, rgb, count);
        }
    }

  private:
    DecodeSink* inner_;
    const std::atomic<bool>& stopping_;
};

}  // namespace

// Two slots are kept even when one frame exceeds half of kQueueBytes, so that one can be read
// while another is shown. A frame size of 0 takes the upper bound instead of dividing by it.
std::size_t Player::queueFrames(std::size_t frameBytes) {
    const std::size_t fitting = frameBytes == 0 ? 8 : kQueueBytes / frameBytes;
    return std::clamp<std::size_t>(fitting, 2, 8);
}

// Positions count from 0 at the frame `first`: 10 items from index 3 without loop give limit_ 7,
// positions 0 to 6. A start past the end gives 0. The threads start last, once the slots have
// their sinks, because work() uses them at once.
Player::Player(PlayList list, std::uint64_t first, PlayOptions options, std::size_t frameBytes,
               SinkFactory makeSink, std::function<void()> onReady)
    : list_(std::move(list)),
      first_(first),
      options_(options),
      onReady_(std::move(onReady)),
      limit_(options.loop ? std::numeric_limits<std::uint64_t>::max()
                          : list_.count() - std::min(first, list_.count())),
      slots_(queueFrames(frameBytes)) {
    for (Slot& slot : slots_) {
        if (makeSink) {
            slot.played.picture = makeSink();
        }
    }
    const std::size_t threads = std::max<std::size_t>(options_.threads, 1);
    for (std::size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

Player::~Player() {
    {
        // Set under the mutex so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        const std::lock_guard lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

// The caller holds mutex_. Free slots are skipped because they still carry the position they last
// held.
Player::Slot* Player::slotAt(std::uint64_t position) {
    for (Slot& slot : slots_) {
        if (slot.state != SlotState::Free && slot.played.position == position) {
            return &slot;
        }
    }
    return nullptr;
}

const Player::Slot* Player::slotAt(std::uint64_t position) const {
    return const_cast<Player*>(this)->slotAt(position);
}

// Null means ended, still being read, or failed; ended() and failure() tell these apart. Until
// done() is called, repeated calls give the same frame, and its slot is not reused since workers
// take only free ones.
PlayedFrame* Player::next() {
    const std::lock_guard lock(mutex_);
    // Frames read ahead past an end that came nearer since are never shown.
    if (nextToShow_ >= limit_) {
        return nullptr;
    }
    Slot* slot = slotAt(nextToShow_);
    if (slot == nullptr || (slot->state != SlotState::Ready && slot->state != SlotState::Shown)) {
        return nullptr;
    }
    slot->state = SlotState::Shown;
    return &slot->played;
}

void Player::done() {
    {
        const std::lock_guard lock(mutex_);
        Slot* slot = slotAt(nextToShow_);
        // Without a frame handed out by next() this does nothing, so a stray call cannot skip a
        // position.
        if (slot == nullptr || slot->state != SlotState::Shown) {
            return;
        }
        slot->state = SlotState::Free;
        ++nextToShow_;
    }
    wake_.notify_all();
}

void Player::setLoop(bool loop) {
    {
        const std::lock_guard lock(mutex_);
        const std::uint64_t count = list_.count();
        // Without loop, the last position is that of the list's last item at or after the frame
        // to show next.
        limit_ = loop ? std::numeric_limits<std::uint64_t>::max()
                      : nextToShow_ + count - (first_ + nextToShow_) % count;
        // A failure stays the end, even when loop is switched on afterwards.
        if (failedAt_) {
            limit_ = std::min(limit_, *failedAt_ + 1);
        }
    }
    // The limit may have risen, giving idle workers something to read.
    wake_.notify_all();
}

bool Player::ended() const {
    const std::lock_guard lock(mutex_);
    return nextToShow_ >= limit_;
}

// Reported only once the failed position is the next to show, so the good frames before it are
// played first. done() never passes a failed slot, so ended() stays false there.
std::optional<PlayFailure> Player::failure() const {
    const std::lock_guard lock(mutex_);
    const Slot* slot = slotAt(nextToShow_);
    if (slot == nullptr || slot->state != SlotState::Failed) {
        return std::nullopt;
    }
    return slot->failure;
}

// The mutex is held except during the read and the callback. While a slot is Reading it belongs to
// this worker, which may fill it without the lock.
void Player::work() {
    BackgroundReader reader;
    std::unique_lock lock(mutex_);
    while (true) {
        Slot* slot = nullptr;
        wake_.wait(lock, [&] {
            if (stopping_.load()) {
                return true;
            }
            if (nextToRead_ >= limit_) {
                return false;
            }
            const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) {
                return s.state == SlotState::Free;
            });
            slot = free == slots_.end() ? nullptr : &*free;
            return slot != nullptr;
        });
        if (stopping_.load()) {
            return;
        }
        // Claimed under the lock, so no two workers read the same position; they may still finish
        // out of order.
        const std::uint64_t position = nextToRead_++;
        slot->state = SlotState::Reading;
        slot->played.position = position;
        lock.unlock();
        std::optional<PlayFailure> failure;
        try {
            failure = read(*slot, position, reader);
        } catch (const Cancelled&) {
            // The lock is not held here, and the slot may stay Reading because playback is ending.
            return;
        } catch (const std::bad_alloc&) {
            failure = PlayFailure::OutOfMemory;
        } catch (const Error& e) {
            failure = e.kind() == ErrorKind::Yuv4mpegHeaderUnreadable
                          ? PlayFailure::HeaderUnreadable
                          : PlayFailure::Unopenable;
        }
        lock.lock();
        if (failure) {
            slot->state = SlotState::Failed;
            slot->failure = *failure;
            // Nothing after a frame that cannot be read is shown.
            failedAt_ = std::min(failedAt_.value_or(position), position);
            limit_ = std::min(limit_, position + 1);
        } else {
            slot->state = SlotState::Ready;
        }
        if (stopping_.load()) {
            return;
        }
        // Released before the callback, which can then call next() or done() without deadlock. It
        // runs on this worker's thread.
        lock.unlock();
        if (onReady_) {
            onReady_();
        }
        lock.lock();
    }
}

std::optional<PlayFailure> Player::read(Slot& slot, std::uint64_t position,
                                        BackgroundReader& reader) {
    // Positions wrap round the list: with 10 items and first_ 3, position 8 is item 1.
    const PlayItem item = list_.item((first_ + position) % list_.count());
    const FileDescriptor file(openRegularFile(item.file));
    if (file.get() < 0) {
        return PlayFailure::Unopenable;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return PlayFailure::Unopenable;
    }
    const auto length = static_cast<std::uint64_t>(info.st_size);
    std::optional<FrameLayout> layout = list_.layout();
    std::uint64_t fileLength = length;
    if (layout) {
        // The frame's bytes that the file held when playback started must all still be there.
        const std::uint64_t offset = layout->frameOffset(item.frameNumber);
        // Compared by subtraction so that the sum cannot overflow. For a file of 1000 bytes at the
        // start, a 300-byte frame at 900 needs only the bytes up to 1000, so a last frame that was
        // already cut short still plays.
        const std::uint64_t end =
            offset > list_.fileLength() || list_.fileLength() - offset < layout->frameBytes()
                ? list_.fileLength()
                : offset + layout->frameBytes();
        if (length < end) {
            return PlayFailure::Unopenable;
        }
        // A file that has grown since is still treated as having its length at the start.
        fileLength = list_.fileLength();
    } else {
        layout = FrameLayout::of(file.get(), length, options_.size, options_.order);
    }
    PlayedFrame& played = slot.played;
    played.frame.hold(layout->size(), static_cast<std::size_t>(layout->frameBytes()));
    CancellableSink sink(played.picture.get(), stopping_);
    DecodeFrameInSlicesAt(file.get(), played.frame.rgb, layout->size().width, layout->size().height,
                          played.frame.input, layout->frameOffset(item.frameNumber),
                          layout->order(), sink, &reader, *options_.matrix);
    // Set after the decode, so a read that throws leaves the previous frame's details here; the
    // slot is then Failed and next() does not hand it out.
    played.frame.file = item.file;
    played.frame.frameNumber = item.frameNumber;
    played.frame.layout = layout;
    played.frame.fileLength = fileLength;
    return std::nullopt;
}

}  // namespace tintora
