// Tests of the frame state: loading files, renewing the buffer, refused sizes and allocation
// failure.
#include "decode/frame_state.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "colour/reference_conversion.h"
#include "format/frame_geometry.h"
#include "support/sanitizers.h"
#include "viewer/texts/window_texts.h"

namespace tintora {
namespace {

std::vector<std::uint8_t> pattern(std::size_t size, int seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 73 + seed);
    return bytes;
}

class FrameStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/tintora-state-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Loads a 2 x 1 frame successfully, as the window does before the case under test.
    void loadFirstFrame() {
        first_ = pattern(4, 1);
        state_.CurrentFile = writeFile("first.yuv", first_);
        ASSERT_EQ(state_.LoadFrame("2", "1"), 0);
        state_.FrameLoaded = true;
        ASSERT_NE(state_.FrameBuffer, nullptr);
    }

    std::vector<std::uint8_t> bufferContents() const {
        return {state_.FrameBuffer,
                state_.FrameBuffer +
                    static_cast<std::size_t>(state_.FrameWidth) * state_.FrameHeight * 3};
    }

    std::string dir_;
    std::vector<std::uint8_t> first_;
    FrameState state_;
};

struct RenewalCase {
    const char* name;
    bool loadedBefore;   // a 2 x 1 frame was loaded and shown before
    bool failedSince;    // a failed load has since released the buffer and cleared the flag
    bool notShownSince;  // the flag was cleared with the buffer still held
    const char* widthText;
    const char* heightText;
    bool reuses;
    std::int32_t width, height;
};

class Renewal : public FrameStateTest, public ::testing::WithParamInterface<RenewalCase> {};

TEST_P(Renewal, RenewsOrReusesBuffer) {
    const RenewalCase& c = GetParam();
    state_.FrameWidth = 720;  // as the size fields give them when the window is created
    state_.FrameHeight = 486;
    if (c.loadedBefore)
        loadFirstFrame();
    if (c.failedSince) {
        state_.FreeFrameBuffer();
        state_.FrameLoaded = false;
    }
    if (c.notShownSince)
        state_.FrameLoaded = false;
    const std::uint8_t* before = state_.FrameBuffer;

    const std::vector<std::uint8_t> second = pattern(8, 2);
    state_.CurrentFile = writeFile("second.yuv", second);
    ASSERT_EQ(state_.LoadFrame(c.widthText, c.heightText), 0);

    EXPECT_EQ(state_.FrameWidth, c.width);
    EXPECT_EQ(state_.FrameHeight, c.height);
    ASSERT_NE(state_.FrameBuffer, nullptr);
    if (c.reuses) {
        EXPECT_EQ(state_.FrameBuffer, before);
    } else if (before == nullptr) {
        SUCCEED();  // a buffer was made where there was none
    } else {
#ifdef TINTORA_TEST_ASAN
        // The address sanitizer never hands a just-released block out again.
        EXPECT_NE(state_.FrameBuffer, before);
#endif
    }
    EXPECT_EQ(bufferContents(),
              testing::referenceFrame(second, static_cast<std::size_t>(c.width) * c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Loads, Renewal,
    ::testing::Values(
        RenewalCase{"FirstLoadWhateverFieldsSay", false, false, false, "720", "486", false, 720,
                    486},
        RenewalCase{"FirstLoadOtherSize", false, false, false, "2", "2", false, 2, 2},
        RenewalCase{"SameSizeReuses", true, false, false, "2", "1", true, 2, 1},
        RenewalCase{"SameValuesOtherTextsReuse", true, false, false, " 2", "$1", true, 2, 1},
        RenewalCase{"AfterFailedLoadRenews", true, true, false, "2", "1", false, 2, 1},
        RenewalCase{"NotLoadedRenews", true, false, true, "2", "1", false, 2, 1},
        RenewalCase{"WidthDiffers", true, false, false, "4", "1", false, 4, 1},
        RenewalCase{"OnlyHeightDiffers", true, false, false, "2", "2", false, 2, 2},
        RenewalCase{"OddSize", true, false, false, "3", "1", false, 3, 1}),
    [](const ::testing::TestParamInfo<RenewalCase>& info) { return std::string(info.param.name); });

TEST_F(FrameStateTest, LinkToRegularFileLoads) {
    const std::vector<std::uint8_t> bytes = pattern(4, 9);
    const std::string target = writeFile("target.dt", bytes);
    const std::string link = dir_ + "/link.dt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    state_.CurrentFile = link;
    ASSERT_EQ(state_.LoadFrame("2", "1"), 0);
    EXPECT_EQ(bufferContents(), testing::referenceFrame(bytes, 2));
}

// Files that cannot be opened as a frame: -1 at once, the size texts (not numbers here) are not
// converted, and the frame state is left exactly as it was.
TEST_F(FrameStateTest, UnopenableFilesChangeNothing) {
    loadFirstFrame();
    const std::uint8_t* buffer = state_.FrameBuffer;
    const std::vector<std::uint8_t> contents = bufferContents();
    const std::string fifo = dir_ + "/pipe.yuv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ + "/folder.yuv");

    const struct {
        const char* what;
        std::string path;
    } cases[] = {{"empty name", ""},
                 {"missing file", dir_ + "/missing.yuv"},
                 {"folder", dir_ + "/folder.yuv"},
                 {"FIFO without writer", fifo},
                 {"character device", "/dev/zero"}};
    for (const auto& c : cases) {
        state_.CurrentFile = c.path;
        int result = 0;
        EXPECT_NO_THROW(result = state_.LoadFrame("abc", "")) << c.what;
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(state_.FrameWidth, 2) << c.what;
        EXPECT_EQ(state_.FrameHeight, 1) << c.what;
        EXPECT_EQ(state_.FrameBuffer, buffer) << c.what;
        EXPECT_EQ(bufferContents(), contents) << c.what;
        EXPECT_TRUE(state_.FrameLoaded) << c.what;
    }
}

struct RefusedCase {
    const char* name;
    const char* widthText;
    const char* heightText;
    const char* message;
};

class RefusedLoad : public FrameStateTest, public ::testing::WithParamInterface<RefusedCase> {};

// A size text that does not convert, or a size no buffer can be made for, throws before anything
// is released: the shown frame stays whole.
TEST_P(RefusedLoad, ThrowsAndKeepsFrame) {
    const RefusedCase& c = GetParam();
    loadFirstFrame();
    const std::uint8_t* buffer = state_.FrameBuffer;
    state_.CurrentFile = writeFile("second.yuv", pattern(64, 3));
    try {
        state_.LoadFrame(c.widthText, c.heightText);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(windowText(e), c.message);
    }
    EXPECT_EQ(state_.FrameWidth, 2);
    EXPECT_EQ(state_.FrameHeight, 1);
    EXPECT_EQ(state_.FrameBuffer, buffer);
    EXPECT_EQ(bufferContents(), testing::referenceFrame(first_, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RefusedLoad,
    ::testing::Values(
        RefusedCase{"ZeroWidth", "0", "1", "フレームサイズ 0×1 は扱えません"},
        RefusedCase{"ZeroHeight", "2", "0", "フレームサイズ 2×0 は扱えません"},
        RefusedCase{"NegativeWidth", "-4", "1", "フレームサイズ -4×1 は扱えません"},
        RefusedCase{"NegativeHexHeight", "2", "$FFFFFFFF", "フレームサイズ 2×-1 は扱えません"},
        RefusedCase{"ByteCountOverflows", "32768", "32768",
                    "フレームサイズ 32768×32768 は扱えません"},
        RefusedCase{"WidthNotNumber", "abc", "1", "'abc' は整数ではありません"},
        RefusedCase{"HeightNotNumberWithNewWidth", "4", "x", "'x' は整数ではありません"},
        RefusedCase{"HeightNotNumberSameWidth", "2", " 1 ", "' 1 ' は整数ではありません"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(FrameStateTest, RefusedFirstLoadMakesNoBuffer) {
    state_.FrameWidth = 720;
    state_.FrameHeight = 486;
    state_.CurrentFile = writeFile("frame.yuv", pattern(8, 4));
    EXPECT_THROW(state_.LoadFrame("0", "486"), Error);
    EXPECT_EQ(state_.FrameBuffer, nullptr);
    EXPECT_EQ(state_.FrameWidth, 720);
    EXPECT_EQ(state_.FrameHeight, 486);
}

TEST(CheckFrameSize, AcceptsUpToInt32ByteCount) {
    // 715827882 * 3 = 2147483646 fits; one pixel more gives 2147483649, which does not.
    const struct {
        std::int32_t width, height;
        bool accepted;
    } cases[] = {{1, 1, true},          {720, 486, true},      {715827882, 1, true},
                 {1, 715827882, true},  {715827883, 1, false}, {26755, 26755, false},
                 {0, 0, false},         {-1, -1, false},       {INT32_MAX, INT32_MAX, false},
                 {INT32_MIN, -1, false}};
    for (const auto& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(checkFrameSize(c.width, c.height)) << c.width << "x" << c.height;
        } else {
            try {
                checkFrameSize(c.width, c.height);
                ADD_FAILURE() << "accepted " << c.width << "x" << c.height;
            } catch (const Error& e) {
                EXPECT_EQ(windowText(e), "フレームサイズ " + std::to_string(c.width) + "×" +
                                             std::to_string(c.height) + " は扱えません");
            }
        }
    }
}

// Under the address sanitizer the address-space limit cannot be used: its shadow memory alone
// exceeds it.
class AllocationFailure : public FrameStateTest {
  protected:
    void SetUp() override {
#ifdef TINTORA_TEST_ASAN
        GTEST_SKIP() << "an address-space limit does not work under the address sanitizer";
#endif
        FrameStateTest::SetUp();
        state_.CurrentFile = writeFile("frame.yuv", pattern(16, 5));
    }

    // Loads a size that is accepted (660,000,000 bytes) but cannot be allocated under a
    // 512 MiB address-space limit.
    void loadTooLarge() {
        const rlimit limit{512ul << 20, 512ul << 20};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(2);
        state_.LoadFrame("20000", "11000");
        std::_Exit(0);  // not reached when the allocation fails
    }
};

TEST_F(AllocationFailure, PrintsNullAndExitsWithStatus1) {
    EXPECT_EXIT(loadTooLarge(), ::testing::ExitedWithCode(1), "^NULL\n$");
}

TEST_F(AllocationFailure, CallsInstalledHandler) {
    EXPECT_EXIT(
        {
            setAllocationFailureHandler([] {
                std::fputs("handler called", stderr);
                std::_Exit(3);
            });
            loadTooLarge();
        },
        ::testing::ExitedWithCode(3), "handler called");
}

// A numbered frame in an order loads from its own offset, and the load records the file's length
// and its frame count at that size; the two-argument form keeps to frame 1 as UYVY.
TEST_F(FrameStateTest, LoadsTheNumberedFrameAndCountsFrames) {
    // Three 2 x 1 frames of grey chroma and a two-byte partial fourth: 14 bytes.
    state_.CurrentFile =
        writeFile("seq.yuv", {128, 10, 128, 20, 128, 30, 128, 40, 50, 128, 60, 128, 128, 70});
    ASSERT_EQ(state_.LoadFrame("2", "1", 3, PixelOrder::Yuy2), 0);
    EXPECT_EQ(bufferContents(), (std::vector<std::uint8_t>{50, 50, 50, 60, 60, 60}));
    EXPECT_EQ(state_.FileLength, 14u);
    EXPECT_EQ(state_.FrameCount, 4u);
    ASSERT_EQ(state_.LoadFrame("2", "1"), 0);
    EXPECT_EQ(bufferContents(), (std::vector<std::uint8_t>{10, 10, 10, 20, 20, 20}));
    ASSERT_EQ(state_.LoadFrame("1", "1"), 0);
    EXPECT_EQ(state_.FrameCount, 4u);  // 14 bytes of 4-byte groups
}

// A frame decoded elsewhere goes on show with its file, size, format and layout, the buffers
// that were on show going back with it; the YUV4MPEG2 file loaded before it is read by its own
// header when it is loaded again, not by the taken frame's.
TEST_F(FrameStateTest, TakesAFrameDecodedElsewhere) {
    const std::string header = "YUV4MPEG2 W2 H2 C420\nFRAME\n";
    std::vector<std::uint8_t> own(header.begin(), header.end());
    own.insert(own.end(), {10, 10, 10, 10, 128, 128});
    state_.CurrentFile = writeFile("own.y4m", own);
    ASSERT_EQ(state_.LoadFrame("1", "1"), 0);
    state_.FrameLoaded = true;
    ASSERT_EQ(state_.FrameWidth, 2);
    const std::uint8_t* shownBuffer = state_.FrameBuffer;

    // A 4 x 2 I420 frame of Y 40 of another YUV4MPEG2 file, as a worker would leave it.
    const std::string otherHeader = "YUV4MPEG2 W4 H2 C420\nFRAME\n";
    std::vector<std::uint8_t> other(otherHeader.begin(), otherHeader.end());
    const std::vector<std::uint8_t> raw = {40, 40, 40, 40, 40, 40, 40, 40, 128, 128, 128, 128};
    other.insert(other.end(), raw.begin(), raw.end());
    const std::string otherPath = writeFile("other.y4m", other);
    DecodedFrame frame;
    frame.hold({4, 2}, raw.size());
    const std::uint8_t* takenBuffer = frame.rgb;
    std::copy(raw.begin(), raw.end(), frame.input);
    std::fill(frame.rgb, frame.rgb + 24, 40);
    frame.file = otherPath;
    frame.frameNumber = 1;
    const int fd = ::open(otherPath.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    frame.layout = FrameLayout::yuv4mpeg(fd, other.size());
    ::close(fd);
    frame.fileLength = other.size();
    state_.takeFrame(frame);

    EXPECT_EQ(state_.CurrentFile, otherPath);
    EXPECT_EQ(state_.FrameWidth, 4);
    EXPECT_EQ(state_.FrameHeight, 2);
    EXPECT_EQ(state_.FrameCount, 1u);
    EXPECT_EQ(state_.FileLength, other.size());
    EXPECT_EQ(state_.frameOrder(), PixelOrder::I420);
    EXPECT_TRUE(state_.frameFromHeader());
    EXPECT_EQ(state_.FrameBuffer, takenBuffer);
    EXPECT_EQ(std::vector<std::uint8_t>(state_.frameBytes(), state_.frameBytes() + raw.size()),
              raw);
    EXPECT_EQ(bufferContents(), std::vector<std::uint8_t>(24, 40));
    EXPECT_TRUE(state_.FrameLoaded);
    // The buffers on show before, with the bytes they hold at least.
    EXPECT_EQ(frame.rgb, shownBuffer);
    EXPECT_GE(frame.rgbBytes, 12u);

    state_.CurrentFile = dir_ + "/own.y4m";
    ASSERT_EQ(state_.LoadFrame("4", "1"), 0);
    EXPECT_EQ(state_.FrameWidth, 2);
    EXPECT_EQ(state_.FrameHeight, 2);
    EXPECT_EQ(bufferContents(), std::vector<std::uint8_t>(12, 10));
}

}  // namespace
}  // namespace tintora
