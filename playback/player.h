// Playback's reading ahead: worker threads read and convert the frames to come into a bounded
// queue, in order, while the window shows the ones before them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "colour/colour_matrix.h"
#include "decode/frame_state.h"
#include "decode/sliced_decode.h"
#include "format/frame_sequence.h"
#include "format/pixel_format.h"
#include "playback/play_list.h"

namespace tintora {

// What stops playback at a frame that cannot be read.
enum class PlayFailure {
    Unopenable,        // the file is gone, cannot be opened, or has lost the frame's bytes
    HeaderUnreadable,  // a YUV4MPEG2 file's header cannot be read
    OutOfMemory,       // the frame's buffers cannot be had
};

struct PlayOptions {
    // The size and format of headerless files.
    FrameSize size{0, 0};
    PixelOrder order = PixelOrder::Uyvy;
    const ColourMatrix* matrix = &kFixedCoefficients;
    // At the end of the list, go on from its start.
    bool loop = false;
    // Worker threads, each reading and converting a frame of its own.
    std::size_t threads = 2;
};

// A frame of the queue, read and converted.
struct PlayedFrame {
    // Frames from the start of playback, loops counted.
    std::uint64_t position = 0;
    DecodedFrame frame;
    // The sink the frame's slices went to besides `frame` (the window's copy for the screen).
    std::unique_ptr<DecodeSink> picture;
};

class Player {
  public:
    // Makes a sink for a frame of the queue; called once for each, on the caller's thread.
    using SinkFactory = std::function<std::unique_ptr<DecodeSink>()>;

    // The frames the queue holds when each takes `frameBytes` bytes: as many as fit in 256 MiB,
    // at most 8 and at least 2.
    static std::size_t queueFrames(std::size_t frameBytes);
    static constexpr std::size_t kQueueBytes = std::size_t{256} << 20;

    // Starts reading `list` from the item at `first` (from 0). `frameBytes` is what one frame of
    // the queue takes, for its length; `onReady` is called on a worker thread whenever the next
    // frame may have become ready or failed.
    Player(PlayList list, std::uint64_t first, PlayOptions options, std::size_t frameBytes,
           SinkFactory makeSink, std::function<void()> onReady);
    // Stops the workers, each within a slice of the frame it is converting.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The next frame in order once it is ready, else null. It stays the caller's until done().
    PlayedFrame* next();
    // The frame next() gave has been shown; its buffers (the ones swapped in, if any) go back to
    // the workers.
    void done();
    // Turns going on from the list's start at its end on or off while playing: off, playback
    // ends with the list's last item from the next frame on.
    void setLoop(bool loop);
    // Without loop: every frame of the list has been handed out.
    bool ended() const;
    // Why the next frame could not be read; none while it can be.
    std::optional<PlayFailure> failure() const;
    std::size_t capacity() const { return slots_.size(); }

  private:
    enum class SlotState { Free, Reading, Ready, Failed, Shown };
    struct Slot {
        SlotState state = SlotState::Free;
        PlayedFrame played;
        PlayFailure failure = PlayFailure::Unopenable;
    };

    void work();
    // Reads and converts the item at `position` into `slot`; the failure when it cannot be read.
    std::optional<PlayFailure> read(Slot& slot, std::uint64_t position, BackgroundReader& reader);
    Slot* slotAt(std::uint64_t position);
    const Slot* slotAt(std::uint64_t position) const;

    const PlayList list_;
    const std::uint64_t first_;
    const PlayOptions options_;
    const std::function<void()> onReady_;
    // Positions handed out reach this (none with loop); a frame that cannot be read is the last.
    std::uint64_t limit_;
    std::optional<std::uint64_t> failedAt_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Slot> slots_;
    std::uint64_t nextToRead_ = 0;
    std::uint64_t nextToShow_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

}  // namespace tintora
