// The playback schedule: due times from the rate, restarted by frames that were not ready, and
// the rate measured over the last second.
#include "playback/play_schedule.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace {

constexpr PlayTime kMeasuredSpan = std::chrono::seconds(1);

}  // namespace

PlayTime steadyNow() {
    return std::chrono::duration_cast<PlayTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

PlaySchedule::PlaySchedule(std::optional<FrameRate> rate, PlayTime firstDue)
    : rate_(rate), origin_(firstDue) {}

PlayTime PlaySchedule::interval() const {
    if (!rate_) {
        return PlayTime::zero();
    }
    return PlayTime(static_cast<std::int64_t>(std::llround(
        1e9 * static_cast<double>(rate_->denominator) / static_cast<double>(rate_->numerator))));
}

PlayTime PlaySchedule::due() const {
    if (!rate_) {
        return origin_;
    }
    // Counted from the origin in whole nanoseconds, so that no error adds up from frame to frame.
    const double nanoseconds = static_cast<double>(count_) * 1e9 *
                               static_cast<double>(rate_->denominator) /
                               static_cast<double>(rate_->numerator);
    return origin_ + PlayTime(static_cast<std::int64_t>(std::llround(nanoseconds)));
}

void PlaySchedule::shown(PlayTime now, bool waited) {
    if (rate_) {
        const PlayTime due = this->due();
        lastLateness_ = now > due ? static_cast<double>((now - due).count()) /
                                        static_cast<double>(interval().count())
                                  : 0.0;
        if (waited && now > due) {
            origin_ = now;
            count_ = 0;
        }
        ++count_;
    } else {
        origin_ = now;
    }
    recent_.push_back(now);
    while (now - recent_.front() > kMeasuredSpan) {
        recent_.pop_front();
    }
}

double PlaySchedule::measuredRate() const {
    if (recent_.size() < 2 || recent_.back() <= recent_.front()) {
        return 0.0;
    }
    return static_cast<double>(recent_.size() - 1) * 1e9 /
           static_cast<double>((recent_.back() - recent_.front()).count());
}

}  // namespace tintora
