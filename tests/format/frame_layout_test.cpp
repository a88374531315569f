// Tests of a frame file's layout: where the frames of a raw file and of a YUV4MPEG2 file lie, how
// many there are, and which of them the file holds whole, for one table of files.
#include "format/frame_layout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/file_input.h"
#include "support/test_files.h"

namespace tintora {
namespace {

struct LayoutCase {
    std::string name;
    std::string bytes;  // the file
    FrameSize typed;    // the size and format asked for
    PixelOrder chosen;
    bool fromHeader;  // expected from here on
    FrameSize size;
    PixelOrder order;
    std::uint64_t frameBytes;
    std::uint64_t frameCount;
    std::vector<std::uint64_t> offsets;  // of frames 1, 2, ...
    std::uint64_t lastHeld;              // the last frame of which the file holds a byte
    bool lastWhole;                      // whether it holds all of that one
    bool lengthMatches;                  // whether frameCount whole frames fill the file
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameLayoutTest : public test::TempFolderTest<::testing::TestWithParam<LayoutCase>> {};

TEST_P(FrameLayoutTest, PlacesEachFrame) {
    const LayoutCase& c = GetParam();
    test::writeFile(dir_ / "clip", test::Bytes(c.bytes.begin(), c.bytes.end()));
    const FileDescriptor fd(::open((dir_ / "clip").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.get(), 0);
    const FrameLayout layout = FrameLayout::of(fd.get(), c.bytes.size(), c.typed, c.chosen);
    EXPECT_EQ(layout.fromHeader(), c.fromHeader);
    EXPECT_EQ(layout.size(), c.size);
    EXPECT_EQ(layout.order(), c.order);
    EXPECT_EQ(layout.frameBytes(), c.frameBytes);
    EXPECT_EQ(layout.frameCount(), c.frameCount);
    for (std::size_t k = 0; k < c.offsets.size(); ++k)
        EXPECT_EQ(layout.frameOffset(k + 1), c.offsets[k]) << "frame " << k + 1;
    if (c.lastHeld > 0) {
        EXPECT_TRUE(layout.holdsFrame(c.lastHeld));
        EXPECT_EQ(layout.holdsWholeFrame(c.lastHeld), c.lastWhole);
    }
    EXPECT_FALSE(layout.holdsFrame(c.lastHeld + 1));
    EXPECT_EQ(layout.lengthMatches(c.frameCount), c.lengthMatches);
}

// A 2 x 2 I420 frame is 4 + 1 + 1 bytes, an I010 one twice that; a 2 x 1 UYVY frame 4 bytes.
const std::string kHeader420 = "YUV4MPEG2 W2 H2 C420jpeg\n";  // 25 bytes
const std::string kFrame420 = "yyyyuv";

INSTANTIATE_TEST_SUITE_P(
    Files, FrameLayoutTest,
    ::testing::Values(
        LayoutCase{"RawWholeFrames",
                   std::string(12, 'a'),
                   {2, 1},
                   PixelOrder::Uyvy,
                   false,
                   {2, 1},
                   PixelOrder::Uyvy,
                   4,
                   3,
                   {0, 4, 8},
                   3,
                   true,
                   true},
        LayoutCase{"RawLastFrameCutShort",
                   std::string(10, 'a'),
                   {2, 1},
                   PixelOrder::Uyvy,
                   false,
                   {2, 1},
                   PixelOrder::Uyvy,
                   4,
                   3,
                   {0, 4, 8},
                   3,
                   false,
                   false},
        LayoutCase{"RawEmptyFileShowsOneFrame",
                   "",
                   {2, 1},
                   PixelOrder::Uyvy,
                   false,
                   {2, 1},
                   PixelOrder::Uyvy,
                   4,
                   1,
                   {0},
                   0,
                   false,
                   false},
        LayoutCase{"RawTenBit",
                   std::string(24, 'a'),
                   {2, 2},
                   PixelOrder::I010,
                   false,
                   {2, 2},
                   PixelOrder::I010,
                   12,
                   2,
                   {0, 12},
                   2,
                   true,
                   true},
        // Each frame behind its own FRAME line, a line with parameters as long as it is.
        LayoutCase{"Y4mFrameLines",
                   kHeader420 + "FRAME\n" + kFrame420 + "FRAME Ib\n" + kFrame420,
                   {7, 5},
                   PixelOrder::Uyvy,
                   true,
                   {2, 2},
                   PixelOrder::I420,
                   6,
                   2,
                   {25 + 6, 25 + 6 + 6 + 9},
                   2,
                   true,
                   true},
        LayoutCase{"Y4mLastFrameCutShort",
                   kHeader420 + "FRAME\n" + kFrame420 + "FRAME\n" + "yyy",
                   {7, 5},
                   PixelOrder::Uyvy,
                   true,
                   {2, 2},
                   PixelOrder::I420,
                   6,
                   2,
                   {25 + 6, 25 + 6 + 6 + 6},
                   2,
                   false,
                   false},
        LayoutCase{"Y4mTenBitHeader",
                   "YUV4MPEG2 W2 H2 C420p10\n" + std::string("FRAME\n") + std::string(12, 'a'),
                   {7, 5},
                   PixelOrder::Uyvy,
                   true,
                   {2, 2},
                   PixelOrder::I010,
                   12,
                   1,
                   {24 + 6},
                   1,
                   true,
                   true}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tintora
