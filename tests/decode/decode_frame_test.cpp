// Tests of decoding frames from files: missing bytes, later frames, byte orders and short reads.
#include "decode/decode_frame.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "colour/reference_conversion.h"
#include "format/frame_geometry.h"
#include "format/pixel_format.h"

namespace tintora {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// A temporary folder for one test, removed with everything in it afterwards.
class DecodeFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tintora-decode-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes bytes to a new file and opens it for reading.
    int openFileWith(const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir_ + "/frame.yuv";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return ::open(path.c_str(), O_RDONLY);
    }

    // Decodes with exactly-sized heap buffers and returns the RGB bytes.
    static std::vector<std::uint8_t> decode(int fd, int width, int height) {
        std::vector<std::uint8_t> input(frameBytes(pixelFormat(PixelOrder::Uyvy), width, height));
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
        DecodeFrame(fd, rgb.data(), width, height, input.data());
        return rgb;
    }

    static std::vector<std::uint8_t> expectedFrame(std::vector<std::uint8_t> groups,
                                                   std::size_t pixels) {
        return testing::referenceFrame(std::move(groups), pixels);
    }

    static std::vector<std::uint8_t> pattern(std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 73 + 5);
        return bytes;
    }

    std::string dir_;
};

TEST_F(DecodeFrameTest, EmptyFileGivesWholeFrameOfAllBytes255Colour) {
    const int fd = openFileWith({});
    ASSERT_GE(fd, 0);
    const std::vector<std::uint8_t> rgb = decode(fd, 4, 3);
    ::close(fd);
    for (std::size_t p = 0; p < 12; ++p) {
        EXPECT_EQ((Rgb{rgb[p * 3], rgb[p * 3 + 1], rgb[p * 3 + 2]}), (Rgb{255, 120, 255}))
            << "pixel " << p;
    }
}

// Files ending after each byte of the last group: the missing bytes read as 255.
TEST_F(DecodeFrameTest, FileEndingInsideGroupFillsMissingBytesWith255) {
    const std::vector<std::uint8_t> full = {54, 145, 34, 145, 82, 49, 202, 100};
    for (std::size_t length = 4; length <= 8; ++length) {
        const std::vector<std::uint8_t> bytes(full.begin(), full.begin() + length);
        const int fd = openFileWith(bytes);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(decode(fd, 4, 1), expectedFrame(bytes, 4)) << length << " bytes";
        ::close(fd);
    }
    // Only Y1 missing: Cb 82, Y0 49, Cr 202 from the file; Y1 = 255 gives (255, 218, 173).
    const int fd = openFileWith({82, 49, 202});
    ASSERT_GE(fd, 0);
    EXPECT_EQ(decode(fd, 2, 1), (std::vector<std::uint8_t>{152, 12, 0, 255, 218, 173}));
    ::close(fd);
}

TEST_F(DecodeFrameTest, LongerFileIsReadOnlyUpToTheFrameEnd) {
    const std::vector<std::uint8_t> bytes = pattern(6 * 4 * 2 + 100);
    const int fd = openFileWith(bytes);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(decode(fd, 6, 4), expectedFrame({bytes.begin(), bytes.begin() + 48}, 24));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 48);
    ::close(fd);
}

// 3 x 3 pixels need five groups (20 bytes) and fill 27 bytes; the file's 18 bytes end in the
// last group, whose second pixel is dropped.
TEST_F(DecodeFrameTest, OddPixelCountFillsExactBuffer) {
    const std::vector<std::uint8_t> bytes = pattern(18);
    const int fd = openFileWith(bytes);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(decode(fd, 3, 3), expectedFrame(bytes, 9));
    ::close(fd);
}

// Three frames of 2 x 1 pixels, the last one holding only two bytes: each frame is read from its
// own offset, in the given byte order, without moving the file position. Grey chroma (128) gives
// R = G = B = Y; the missing bytes read as 255, so frame 3 of UYVY has Cr 255 and Y1 255, giving
// (50 + 178.05, 50 - 90.67, 50 - 0.15) and (255 + 178.05, 255 - 90.67, 255 - 0.15) truncated
// and limited.
TEST_F(DecodeFrameTest, ReadsTheNumberedFrameInItsOrder) {
    struct Case {
        const char* name;
        PixelOrder order;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"UYVY", PixelOrder::Uyvy, {128, 10, 128, 20, 128, 30, 128, 40, 128, 50}},
        {"YUY2", PixelOrder::Yuy2, {10, 128, 20, 128, 30, 128, 40, 128, 50, 128}},
        {"YVYU", PixelOrder::Yvyu, {10, 128, 20, 128, 30, 128, 40, 128, 50, 255}},
        {"VYUY", PixelOrder::Vyuy, {128, 10, 128, 20, 255, 30, 255, 40, 128, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = openFileWith(c.bytes);
        ASSERT_GE(fd, 0);
        std::vector<std::uint8_t> input(4), rgb(6);
        const auto frame = [&](std::uint64_t number) {
            DecodeFrame(fd, rgb.data(), 2, 1, input.data(), number, c.order);
            return rgb;
        };
        EXPECT_EQ(frame(1), (std::vector<std::uint8_t>{10, 10, 10, 20, 20, 20}));
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
        if (c.order == PixelOrder::Vyuy) {
            // Frame 2 holds Cr 255, Cb 255: red 178.05, green -43.70 - 90.67, blue 225.02 - 0.15.
            EXPECT_EQ(frame(2), (std::vector<std::uint8_t>{208, 0, 254, 218, 0, 255}));
        } else {
            EXPECT_EQ(frame(2), (std::vector<std::uint8_t>{30, 30, 30, 40, 40, 40}));
        }
        if (c.order == PixelOrder::Uyvy || c.order == PixelOrder::Vyuy) {
            // UYVY: Cb 128, Y0 50, Cr 255, Y1 255. VYUY: Cr 128, Y0 50, Cb 255, Y1 255, so blue
            // 50 + 225.02 and green 50 - 43.70.
            const std::vector<std::uint8_t> want =
                c.order == PixelOrder::Uyvy ? std::vector<std::uint8_t>{228, 0, 49, 255, 164, 254}
                                            : std::vector<std::uint8_t>{50, 6, 255, 255, 211, 255};
            EXPECT_EQ(frame(3), want);
        } else {
            // YUY2: Y0 50, Cb 128, Y1 255, Cr 255. YVYU: Y0 50, Cr 255, Y1 255, Cb 255.
            const std::vector<std::uint8_t> want =
                c.order == PixelOrder::Yuy2 ? std::vector<std::uint8_t>{228, 0, 49, 255, 164, 254}
                                            : std::vector<std::uint8_t>{228, 0, 255, 255, 120, 255};
            EXPECT_EQ(frame(3), want);
        }
        // Past the last frame every byte is 255.
        EXPECT_EQ(frame(4), (std::vector<std::uint8_t>{255, 120, 255, 255, 120, 255}));
        EXPECT_EQ(frame(UINT64_MAX), (std::vector<std::uint8_t>{255, 120, 255, 255, 120, 255}));
        ::close(fd);
    }
}

// A source that hands out a few bytes per read: every piece is gathered into the frame.
TEST_F(DecodeFrameTest, ShortReadsAreGathered) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    const std::vector<std::uint8_t> bytes = pattern(40);
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        const std::size_t n = std::min<std::size_t>(7, bytes.size() - at);
        ASSERT_EQ(::write(ends[1], bytes.data() + at, n), static_cast<ssize_t>(n));
    }
    ::close(ends[1]);
    EXPECT_EQ(decode(ends[0], 5, 4), expectedFrame(bytes, 20));
    ::close(ends[0]);
}

}  // namespace
}  // namespace tintora
