// When each frame of playback is due, and the rate at which frames were shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "format/yuv4mpeg.h"

namespace tintora {

// A point in time on the player's clock, from any fixed origin.
using PlayTime = std::chrono::nanoseconds;
// The player's clock; the program's reads the steady clock, tests give their own.
using PlayClock = std::function<PlayTime()>;
PlayTime steadyNow();

// Frame i after the start is due at start + i / rate. A frame shown late because it was not ready
// when due restarts the schedule from the moment it is shown; one shown late for any other reason
// (the window was busy) leaves it as it was, so that the frames after it catch up. Without a rate
// every frame is due at once.
class PlaySchedule {
  public:
    // `firstDue` is when the first frame to show is due.
    PlaySchedule(std::optional<FrameRate> rate, PlayTime firstDue);

    // When the next frame is due.
    PlayTime due() const;
    // The next frame was shown at `now`; `waited` when it was not ready at its due time.
    void shown(PlayTime now, bool waited);
    // How late the frame last shown was, in frame intervals (0 without a rate, or when early).
    double lastLateness() const { return lastLateness_; }
    // Frames a second over the frames shown in the last second up to the last one shown: the
    // frames after the first of them over the time from it to the last. 0 until two are shown.
    double measuredRate() const;
    // The time between two frames; zero without a rate.
    PlayTime interval() const;

  private:
    std::optional<FrameRate> rate_;
    // The schedule's origin and the frames shown since it.
    PlayTime origin_;
    std::uint64_t count_ = 0;
    double lastLateness_ = 0;
    std::deque<PlayTime> recent_;
};

}  // namespace tintora
