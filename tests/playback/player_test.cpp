// Reading ahead for playback: the frames of a file and the files of a folder in order, the end
// with and without loop, files cut short, gone or unreadable, the queue's length, and stopping
// while the workers are busy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "decode/frame_state.h"
#include "playback/player.h"
#include "support/test_files.h"

namespace tintora {
namespace {

using test::Bytes;

// A 2 x 1 UYVY frame: 4 bytes, each frame's own.
Bytes frameBytes(std::uint8_t k) {
    // For k = 1 the bytes are 16 to 19 and for k = 3 they are 48 to 51, so no two frames share a
    // byte, and a wrong frame or a shifted read shows in the comparison. The products are computed
    // as int and need the casts back, since braces refuse a narrowing conversion. Up to k = 15
    // nothing wraps.
    return {static_cast<std::uint8_t>(16 * k), static_cast<std::uint8_t>(16 * k + 1),
            static_cast<std::uint8_t>(16 * k + 2), static_cast<std::uint8_t>(16 * k + 3)};
}

// Counts the pixels handed to the frame's own sink.
class CountingSink : public DecodeSink {
  public:
    // Resets the count, so a sink used for a second frame counts that frame alone. The casts come
    // before the multiplication, which keeps the product out of 32-bit arithmetic.
    void start(std::int32_t width, std::int32_t height) override {
        pixels = 0;
        size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    // Adds up counts only. Where a slice lies and what it holds are not looked at, so take() can
    // tell a picture of the wrong length but not a wrong colour.
    void slice(std::size_t, const std::uint8_t*, std::size_t count) override { pixels += count; }
    std::size_t pixels = 0;
    std::size_t size = 0;
};

// What a frame of the queue held when it was taken.
struct Taken {
    std::string file;
    std::uint64_t frameNumber;
    Bytes input;
    // Compares the members in order, which lets EXPECT_EQ compare whole vectors of taken frames,
    // bytes included.
    bool operator==(const Taken&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Taken.
// The bytes are not printed: two frames that differ in input alone look the same in the message.
void PrintTo(const Taken& taken, std::ostream* out) {
    *out << taken.file << " frame " << taken.frameNumber;
}

class PlayerTest : public test::TempFolderTest<> {
  protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = (dir_ / name).string();
        test::writeFile(path, bytes);
        return path;
    }

    // `first` counts from zero while frame numbers count from one: starting at 1 in a file of
    // three frames gives frame 2 first.
    std::unique_ptr<Player> start(PlayList list, std::uint64_t first, bool loop) {
        PlayOptions options;
        options.size = {2, 1};
        options.loop = loop;
        // The callback uses the fixture's mutex and condition variable, so the player must go
        // before the fixture does. The tests ensure this by holding it in a local variable.
        return std::make_unique<Player>(
            std::move(list), first, options, 12, [] { return std::make_unique<CountingSink>(); },
            [this] {
                {
                    // take() checks the player and begins its wait under this same mutex, so a
                    // signal cannot slip in between the two and be missed. The lock is released
                    // before notify_all(), so the woken thread need not wait for it again. As
                    // take() holds the mutex while it calls next() and done(), this callback must
                    // not run on that thread inside them.
                    const std::lock_guard lock(mutex_);
                    ++signals_;
                }
                ready_.notify_all();
            });
    }

    // Waits (boundedly) until the next frame is ready, failed or there is none; takes it when
    // ready.
    std::optional<Taken> take(Player& player) {
        std::unique_lock lock(mutex_);
        // A thousand waits of at most 10 ms bound the whole to about ten seconds. A wake-up
        // without a frame merely uses up one round.
        for (int i = 0; i < 1000; ++i) {
            if (PlayedFrame* played = player.next()) {
                // The cast holds because the factory in start() makes nothing but CountingSink.
                const auto& sink = static_cast<const CountingSink&>(*played->picture);
                // A frame may be handed out only when its picture is complete: for 2 x 1, both
                // pixels must have arrived.
                EXPECT_EQ(sink.pixels, sink.size);
                // The input is copied out before done(), and `played` is not touched afterwards.
                // Four bytes are read whatever the file held, so a short frame must arrive already
                // filled up.
                Taken taken{played->frame.file, played->frame.frameNumber,
                            Bytes(played->frame.input, played->frame.input + 4)};
                player.done();
                return taken;
            }
            // Asked only after next() gave nothing, so frames that were ready before the end or
            // the failure are still taken. Both give an empty result; the caller tells them apart
            // through ended() and failure().
            if (player.ended() || player.failure()) {
                return std::nullopt;
            }
            ready_.wait_for(lock, std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no frame came";
        return std::nullopt;
    }

    // `most` is what stops a looping player. Tests that run to the end pass more than they expect,
    // so that a surplus frame would show and the last take() meets the end itself.
    std::vector<Taken> takeAll(Player& player, std::size_t most) {
        std::vector<Taken> all;
        while (all.size() < most) {
            std::optional<Taken> taken = take(player);
            if (!taken) {
                break;
            }
            all.push_back(*taken);
        }
        return all;
    }

    PlayList threeFrameFile() {
        Bytes bytes;
        for (std::uint8_t k = 1; k <= 3; ++k) {
            const Bytes frame = frameBytes(k);
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        file_ = write("clip.yuv", bytes);
        // Both lengths are the file's 12 bytes, which at 4 bytes a frame make three frames.
        return PlayList::framesOf(file_, FrameLayout::raw(12, {2, 1}, PixelOrder::Uyvy), 12);
    }

    PlayList threeFiles() {
        for (std::uint8_t k = 1; k <= 3; ++k) {
            // Names the files a.yuv, b.yuv and c.yuv. The paths are appended to files_, so the
            // indices 0 to 2 used by the tests hold for one call per test.
            files_.push_back(
                write(std::string(1, static_cast<char>('a' + k - 1)) + ".yuv", frameBytes(k)));
        }
        return PlayList::files(files_);
    }

    std::string file_;
    std::vector<std::string> files_;
    std::mutex mutex_;
    std::condition_variable ready_;
    int signals_ = 0;
};

TEST_F(PlayerTest, FramesOfAFileToTheEnd) {
    const auto player = start(threeFrameFile(), 1, false);
    EXPECT_EQ(takeAll(*player, 5),
              (std::vector<Taken>{{file_, 2, frameBytes(2)}, {file_, 3, frameBytes(3)}}));
    EXPECT_TRUE(player->ended());
    EXPECT_FALSE(player->failure());
}

TEST_F(PlayerTest, FramesOfAFileLooping) {
    const auto player = start(threeFrameFile(), 1, true);
    EXPECT_EQ(takeAll(*player, 5), (std::vector<Taken>{{file_, 2, frameBytes(2)},
                                                       {file_, 3, frameBytes(3)},
                                                       {file_, 1, frameBytes(1)},
                                                       {file_, 2, frameBytes(2)},
                                                       {file_, 3, frameBytes(3)}}));
    // The limit of five stopped the taking, not the list: after frame 3 it went round to frame 1.
    EXPECT_FALSE(player->ended());
}

TEST_F(PlayerTest, LoopTurnedOffEndsWithTheListsLastItem) {
    const auto player = start(threeFrameFile(), 0, true);
    EXPECT_EQ(takeAll(*player, 4), (std::vector<Taken>{{file_, 1, frameBytes(1)},
                                                       {file_, 2, frameBytes(2)},
                                                       {file_, 3, frameBytes(3)},
                                                       {file_, 1, frameBytes(1)}}));
    // Four frames are taken, the last being frame 1 of the second round. Reading ahead may already
    // have passed the end of that round, yet only frames 2 and 3 may still come out.
    player->setLoop(false);
    EXPECT_EQ(takeAll(*player, 5),
              (std::vector<Taken>{{file_, 2, frameBytes(2)}, {file_, 3, frameBytes(3)}}));
    EXPECT_TRUE(player->ended());
    // On again before the end: it goes round once more.
    const auto again = start(threeFrameFile(), 1, false);
    EXPECT_EQ(takeAll(*again, 1), (std::vector<Taken>{{file_, 2, frameBytes(2)}}));
    // Frame 3 is still to be taken here, even if it has been read already, so the loop must carry
    // on from it to frame 1.
    again->setLoop(true);
    EXPECT_EQ(takeAll(*again, 3), (std::vector<Taken>{{file_, 3, frameBytes(3)},
                                                      {file_, 1, frameBytes(1)},
                                                      {file_, 2, frameBytes(2)}}));
    EXPECT_FALSE(again->ended());
}

TEST_F(PlayerTest, FilesOfAFolderToTheEnd) {
    const auto player = start(threeFiles(), 0, false);
    // Each file holds a single frame, so the frame number stays 1 and the path and bytes tell the
    // items apart.
    EXPECT_EQ(takeAll(*player, 5), (std::vector<Taken>{{files_[0], 1, frameBytes(1)},
                                                       {files_[1], 1, frameBytes(2)},
                                                       {files_[2], 1, frameBytes(3)}}));
    EXPECT_TRUE(player->ended());
}

TEST_F(PlayerTest, FilesOfAFolderLooping) {
    const auto player = start(threeFiles(), 2, true);
    EXPECT_EQ(takeAll(*player, 4), (std::vector<Taken>{{files_[2], 1, frameBytes(3)},
                                                       {files_[0], 1, frameBytes(1)},
                                                       {files_[1], 1, frameBytes(2)},
                                                       {files_[2], 1, frameBytes(3)}}));
}

TEST_F(PlayerTest, AFileCutShortStopsAtTheLostFrame) {
    // The list is built from the full 12 bytes and the file cut before the player starts, so the
    // workers meet only the short file. Looping is on to show that the failure stops playback
    // instead of going round to frame 1.
    PlayList list = threeFrameFile();
    // Cut after the first frame and two bytes of the second, since its frames were found.
    ASSERT_EQ(::truncate(file_.c_str(), 6), 0);
    const auto player = start(std::move(list), 0, true);
    EXPECT_EQ(takeAll(*player, 5), (std::vector<Taken>{{file_, 1, frameBytes(1)}}));
    EXPECT_EQ(player->failure(), PlayFailure::Unopenable);
    EXPECT_FALSE(player->next());
}

TEST_F(PlayerTest, ALastFrameShortFromTheStartStillPlays) {
    // Here the list knows of the 6 bytes from the start, so the second frame is short but not
    // lost: 5 and 6 are followed by 255 up to the frame's four bytes.
    const Bytes bytes = {1, 2, 3, 4, 5, 6};
    file_ = write("short.yuv", bytes);
    const auto player = start(
        PlayList::framesOf(file_, FrameLayout::raw(6, {2, 1}, PixelOrder::Uyvy), 6), 0, false);
    EXPECT_EQ(takeAll(*player, 5),
              (std::vector<Taken>{{file_, 1, {1, 2, 3, 4}}, {file_, 2, {5, 6, 255, 255}}}));
    EXPECT_FALSE(player->failure());
}

struct FolderFailureCase {
    std::string name;
    bool removeFile;  // otherwise the file's bytes are replaced by `bytes`
    std::string bytes;
    PlayFailure failure;
};

// PlayerTest already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class PlayerFolderFailureTest : public PlayerTest,
                                public ::testing::WithParamInterface<FolderFailureCase> {};

TEST_P(PlayerFolderFailureTest, StopsAtTheFile) {
    const FolderFailureCase& c = GetParam();
    PlayList list = threeFiles();
    // The middle file is spoilt after the list was made and before playback starts. The first must
    // still play, and the intact third must not be reached by skipping the second.
    if (c.removeFile) {
        std::filesystem::remove(files_[1]);
    } else {
        test::writeFile(files_[1], Bytes(c.bytes.begin(), c.bytes.end()));
    }
    const auto player = start(std::move(list), 0, false);
    EXPECT_EQ(takeAll(*player, 5), (std::vector<Taken>{{files_[0], 1, frameBytes(1)}}));
    EXPECT_EQ(player->failure(), c.failure);
    // Stopping at a failure does not count as reaching the end.
    EXPECT_FALSE(player->ended());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerFolderFailureTest,
    ::testing::Values(FolderFailureCase{"Removed", true, "", PlayFailure::Unopenable},
                      FolderFailureCase{"UnreadableHeader", false, "YUV4MPEG2 W2\n",
                                        PlayFailure::HeaderUnreadable}),
    [](const auto& info) { return info.param.name; });

TEST(PlayerQueueTest, HoldsUpTo256MiBOrEightFrames) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // A frame of 3,149,280 bytes would fit 85 times into 256 MiB, so the cap of eight decides.
    EXPECT_EQ(Player::queueFrames(720 * 486 * 9), 8u);
    EXPECT_EQ(Player::queueFrames(32 * kMiB), 8u);
    // Eight frames of 32 MiB fill the limit exactly; one byte more per frame leaves room for
    // seven.
    EXPECT_EQ(Player::queueFrames(32 * kMiB + 1), 7u);
    // 3840 x 2160 UYVY with its RGB and 32-bit copies: 9 bytes a pixel.
    EXPECT_EQ(Player::queueFrames(3840 * 2160 * 9), 3u);
    // Only one such frame fits into 256 MiB, yet two are expected: the limit gives way to a
    // minimum of two frames.
    EXPECT_EQ(Player::queueFrames(200 * kMiB), 2u);
}

TEST_F(PlayerTest, StopsWhileTheWorkersRead) {
    // Large frames, looping without end: the workers are always reading when the player goes.
    const Bytes big(3840 * 2160 * 2, 0x80);
    file_ = write("big.yuv", big);
    PlayOptions options;
    options.loop = true;
    for (int round = 0; round < 3; ++round) {
        // The player is destroyed at the end of each round, and no frame is ever taken. There is
        // nothing to compare: the test passes when each destructor returns without a hang or a
        // crash.
        Player player(
            PlayList::framesOf(file_, FrameLayout::raw(big.size(), {3840, 2160}, PixelOrder::Uyvy),
                               big.size()),
            0, options, 3840 * 2160 * 9, nullptr, nullptr);
        // Round 0 stops the player right after its start, rounds 1 and 2 after 5 and 10 ms, so the
        // stop meets the workers at different stages.
        if (round > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
        }
    }
}

}  // namespace
}  // namespace tintora
