// The playback schedule, on times given by hand: frames due at the rate, a frame that was not
// ready restarting the schedule, a busy window catching up, and the rate measured over a second.
#include <gtest/gtest.h>

#include "playback/play_schedule.h"

namespace tintora {
namespace {

using std::chrono::milliseconds;

constexpr PlayTime kStart = std::chrono::seconds(100);

TEST(PlayScheduleTest, FramesFollowTheRate) {
    // 30000/1001: 33366666.67 ns apart, rounded from the origin, not added up.
    PlaySchedule schedule(FrameRate{30000, 1001}, kStart);
    EXPECT_EQ(schedule.due(), kStart);
    for (int i = 0; i < 3; ++i) {
        schedule.shown(schedule.due(), false);
    }
    EXPECT_EQ(schedule.due(), kStart + PlayTime(100100000));
    EXPECT_EQ(schedule.lastLateness(), 0.0);
}

TEST(PlayScheduleTest, AFrameNotReadyRestartsTheSchedule) {
    PlaySchedule schedule(FrameRate{25, 1}, kStart);
    schedule.shown(kStart, false);
    // Due at 40 ms, ready and shown at 70 ms: 0.75 intervals late; the next is due 40 ms later.
    schedule.shown(kStart + milliseconds(70), true);
    EXPECT_DOUBLE_EQ(schedule.lastLateness(), 0.75);
    EXPECT_EQ(schedule.due(), kStart + milliseconds(110));
}

TEST(PlayScheduleTest, ABusyWindowCatchesUp) {
    PlaySchedule schedule(FrameRate{25, 1}, kStart);
    schedule.shown(kStart, false);
    // Ready in time but shown late: the frames after it keep their places.
    schedule.shown(kStart + milliseconds(70), false);
    EXPECT_EQ(schedule.due(), kStart + milliseconds(80));
    // A frame shown early counts as on time.
    schedule.shown(kStart + milliseconds(75), true);
    EXPECT_EQ(schedule.lastLateness(), 0.0);
    EXPECT_EQ(schedule.due(), kStart + milliseconds(120));
}

TEST(PlayScheduleTest, FastestIsAlwaysDue) {
    PlaySchedule schedule(std::nullopt, kStart);
    schedule.shown(kStart + milliseconds(5), true);
    EXPECT_EQ(schedule.due(), kStart + milliseconds(5));
    EXPECT_EQ(schedule.lastLateness(), 0.0);
    EXPECT_EQ(schedule.interval(), PlayTime::zero());
}

TEST(PlayScheduleTest, MeasuresTheLastSecond) {
    PlaySchedule schedule(FrameRate{50, 1}, kStart);
    EXPECT_EQ(schedule.measuredRate(), 0.0);
    schedule.shown(kStart, false);
    EXPECT_EQ(schedule.measuredRate(), 0.0);
    // Ten frames 100 ms apart, then twenty 20 ms apart.
    for (int i = 1; i < 10; ++i) {
        schedule.shown(kStart + milliseconds(100 * i), true);
    }
    EXPECT_DOUBLE_EQ(schedule.measuredRate(), 10.0);
    for (int i = 1; i <= 20; ++i) {
        schedule.shown(kStart + milliseconds(900 + 20 * i), true);
    }
    // Shown at 300 .. 900 ms every 100 ms (7), then 920 .. 1300 every 20 ms (20): 26 intervals in
    // one second.
    EXPECT_DOUBLE_EQ(schedule.measuredRate(), 26.0);
}

}  // namespace
}  // namespace tintora
