// One pixel's Y, Cb and Cr found among a frame's groups in each byte order: even and odd columns,
// a group running on into the next row, and the 255s of a file that ended early.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/pixel_sample.h"

namespace tintora {
namespace {

struct SampleCase {
    std::string name;
    PixelOrder order;
    std::vector<std::uint8_t> bytes;    // a 3 x 2 frame: three groups
    std::vector<PixelSample> expected;  // (0,0) (1,0) (2,0) (0,1) (1,1) (2,1)
};

class PixelSampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(PixelSampleTest, ReadsEachPixelsBytes) {
    const SampleCase& c = GetParam();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(pixelSample(c.bytes.data(), 3, x, y, c.order),
                      c.expected[static_cast<std::size_t>(y * 3 + x)])
                << "pixel " << x << ", " << y;
        }
    }
}

// The same three pairs in each order: (Y 1, 2; Cb 3; Cr 4), (Y 5, 6; Cb 7; Cr 8) and a last one
// whose file ended after its first two bytes, the rest read as 255.
const std::vector<PixelSample> kUyvyExpected = {{1, 3, 4}, {2, 3, 4},    {5, 7, 8},
                                                {6, 7, 8}, {10, 9, 255}, {255, 9, 255}};

INSTANTIATE_TEST_SUITE_P(
    Orders, PixelSampleTest,
    ::testing::Values(
        SampleCase{
            "uyvy", PixelOrder::Uyvy, {3, 1, 4, 2, 7, 5, 8, 6, 9, 10, 255, 255}, kUyvyExpected},
        SampleCase{
            "yuy2", PixelOrder::Yuy2, {1, 3, 2, 4, 5, 7, 6, 8, 10, 9, 255, 255}, kUyvyExpected},
        // Here the file's two last bytes are Y0 and Cr, and Cb is missing.
        SampleCase{"yvyu",
                   PixelOrder::Yvyu,
                   {1, 4, 2, 3, 5, 8, 6, 7, 10, 9, 255, 255},
                   {{1, 3, 4}, {2, 3, 4}, {5, 7, 8}, {6, 7, 8}, {10, 255, 9}, {255, 255, 9}}},
        // Cr and Y0, Cb missing.
        SampleCase{"vyuy",
                   PixelOrder::Vyuy,
                   {4, 1, 3, 2, 8, 5, 7, 6, 9, 10, 255, 255},
                   {{1, 3, 4}, {2, 3, 4}, {5, 7, 8}, {6, 7, 8}, {10, 255, 9}, {255, 255, 9}}}),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tintora
