// Tests of the pixel-format rows: frame bytes, the bytes that hold a frame's first pixels and
// where a pixel's samples lie, for the packed orders and for planar layouts written as rows.
#include "format/pixel_format.h"

#include <gtest/gtest.h>

#include <string>

namespace tintora {
namespace {

// Planar and semi-planar 4:2:0 rows built here: the descriptor must place them without any code
// of their own.
constexpr PixelFormat kPlanar420 = {PixelOrder::Uyvy,
                                    "I420",
                                    {"", ""},
                                    ConvertFamily::PackedGroups,
                                    {0, 0, 1},
                                    {1, 0, 1},
                                    {2, 0, 1},
                                    1,
                                    1,
                                    false};
constexpr PixelFormat kSemiPlanar420 = {PixelOrder::Uyvy,
                                        "NV21",
                                        {"", ""},
                                        ConvertFamily::PackedGroups,
                                        {0, 0, 1},
                                        {1, 1, 2},
                                        {1, 0, 2},
                                        1,
                                        1,
                                        false};

struct BytesCase {
    std::string name;
    PixelFormat format;
    std::int32_t width, height;
    std::size_t frame;    // frameBytes
    std::size_t leading;  // leadingBytes of the first width + 1 pixels
};

class FrameBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(FrameBytesTest, CountsEveryPlane) {
    const BytesCase& c = GetParam();
    EXPECT_EQ(frameBytes(c.format, c.width, c.height), c.frame);
    EXPECT_EQ(leadingBytes(c.format, c.width, c.height, static_cast<std::size_t>(c.width) + 1),
              c.leading);
}

INSTANTIATE_TEST_SUITE_P(Rows, FrameBytesTest,
                         ::testing::Values(
                             // Packed: two pixels a 4-byte group, groups running on over rows.
                             BytesCase{"UyvyOddSize", pixelFormat(PixelOrder::Uyvy), 3, 3, 20, 8},
                             BytesCase{"VyuyOneByOne", pixelFormat(PixelOrder::Vyuy), 1, 1, 4, 4},
                             BytesCase{"Yuy2Sd", pixelFormat(PixelOrder::Yuy2), 720, 486, 699840,
                                       1444},
                             // W x H + 2 x ceil(W/2) x ceil(H/2); the chroma planes follow the luma
                             // plane, so the first row needs the whole frame.
                             BytesCase{"I420EvenSize", kPlanar420, 4, 2, 12, 12},
                             BytesCase{"I420OddSize", kPlanar420, 5, 3, 15 + 2 * 3 * 2, 27},
                             BytesCase{"Nv21OddSize", kSemiPlanar420, 5, 3, 15 + 3 * 2 * 2, 27}),
                         [](const auto& info) { return info.param.name; });

TEST(FrameBytes, NoneBelowOneByOne) {
    EXPECT_EQ(frameBytes(pixelFormat(PixelOrder::Uyvy), 0, 5), 0u);
    EXPECT_EQ(frameBytes(kPlanar420, 5, 0), 0u);
}

TEST(SampleOffsets, PlanarRowsHaveTheirOwnChroma) {
    // A 5 x 3 I420 frame: Y at 0..14, Cb plane 3 x 2 at 15, Cr plane at 21.
    const SampleOffsets last = sampleOffsets(kPlanar420, 5, 3, 4, 2);
    EXPECT_EQ(last.y, 14u);
    EXPECT_EQ(last.cb, 15u + 1 * 3 + 2);
    EXPECT_EQ(last.cr, 21u + 1 * 3 + 2);
    // NV21 holds Cr Cb pairs after the luma plane.
    const SampleOffsets pair = sampleOffsets(kSemiPlanar420, 5, 3, 3, 1);
    EXPECT_EQ(pair.y, 8u);
    EXPECT_EQ(pair.cr, 15u + 2);
    EXPECT_EQ(pair.cb, 15u + 3);
}

TEST(SampleOffsets, PackedGroupsRunOnOverRows) {
    // A 3-pixel-wide UYVY frame: pixel (0, 1) is the second pixel of the second group.
    const SampleOffsets at = sampleOffsets(pixelFormat(PixelOrder::Uyvy), 3, 2, 0, 1);
    EXPECT_EQ(at.cb, 4u);
    EXPECT_EQ(at.y, 7u);
    EXPECT_EQ(at.cr, 6u);
}

}  // namespace
}  // namespace tintora
