// One pixel's Y, Cb and Cr found among a frame's groups in each byte order: even and odd columns,
// a group running on into the next row, and the 255s of a file that ended early.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/pixel_sample.h"
#include "support/child_process.h"
#include "support/test_files.h"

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

// The stored values of 10-bit samples, at their own depth, from the words of a 2 x 1 frame: bits
// beside the sample ignored, v210's fields found within their words.
struct WideCase {
    std::string name;
    PixelOrder order;
    std::vector<std::uint8_t> bytes;
    PixelSample first, second;
};

class WideSampleTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideSampleTest, ReadsTenBitValues) {
    const WideCase& c = GetParam();
    const PixelFormat& format = pixelFormat(c.order);
    ASSERT_EQ(c.bytes.size(), frameBytes(format, 2, 1));
    EXPECT_EQ(pixelSample(format, c.bytes.data(), 2, 1, 0, 0), c.first);
    EXPECT_EQ(pixelSample(format, c.bytes.data(), 2, 1, 1, 0), c.second);
}

std::vector<std::uint8_t> v210Row() {
    // Word 0: Cb0 100, Y0 200, Cr0 300, its top bits set; word 1: Y1 1023, Cb1 7, Y2 9; the rest
    // padding.
    std::vector<std::uint8_t> row(128, 0x5A);
    const std::uint32_t words[2] = {100u | 200u << 10 | 300u << 20 | 0xC0000000u,
                                    1023u | 7u << 10 | 9u << 20};
    for (int w = 0; w < 2; ++w) {
        for (int b = 0; b < 4; ++b)
            row[static_cast<std::size_t>(4 * w + b)] =
                static_cast<std::uint8_t>(words[w] >> (8 * b));
    }
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    TenBit, WideSampleTest,
    ::testing::Values(
        // Y 0xFFFF and 0x0405, Cb 0x8200, Cr 0x0000: the low ten bits 1023, 5, 512 and 0.
        WideCase{"I010HighBitsIgnored",
                 PixelOrder::I010,
                 {0xFF, 0xFF, 0x05, 0x04, 0x00, 0x82, 0x00, 0x00},
                 {1023, 512, 0},
                 {5, 512, 0}},
        // Words 1023 << 6 | 63, 1 << 6, then the pair Cb 0 << 6 | 63, Cr 700 << 6.
        WideCase{"P010LowBitsIgnored",
                 PixelOrder::P010,
                 {0xFF, 0xFF, 0x40, 0x00, 0x3F, 0x00, 0x00, 0xAF},
                 {1023, 0, 700},
                 {1, 0, 700}},
        // Y0 64, Cb 960, Y1 940, Cr 1, each shifted up six bits.
        WideCase{"Y210",
                 PixelOrder::Y210,
                 {0x00, 0x10, 0x00, 0xF0, 0x00, 0xEB, 0x40, 0x00},
                 {64, 960, 1},
                 {940, 960, 1}},
        WideCase{"V210Fields", PixelOrder::V210, v210Row(), {200, 100, 300}, {1023, 100, 300}}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return info.param.name; });

// ffmpeg repacks a planar 10-bit frame of its test source into v210 and P010 without changing a
// sample: every pixel must read the same samples from both files. (The ffmpeg of this system reads
// Y210 but does not write it; the hand-made frames cover Y210.)
struct RepackCase {
    std::string name;
    PixelOrder packed;
    PixelOrder planar;
    std::vector<std::string> packedOutput;  // ffmpeg's output options for the packed file
    const char* planarName;                 // ffmpeg's name of the planar format
};

class FfmpegRepackTest : public test::TempFolderTest<::testing::TestWithParam<RepackCase>> {};

TEST_P(FfmpegRepackTest, ReadsTheSamplesOfThePlanarFrame) {
    const RepackCase& c = GetParam();
    const auto ffmpeg = test::programOnPath("ffmpeg");
    if (!ffmpeg)
        GTEST_SKIP() << "ffmpeg is not installed";
    // 50 wide: v210 rows of 256 bytes, two thirds padding in the second 128.
    constexpr int kWidth = 50;
    constexpr int kHeight = 4;
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const test::Outcome planar = test::runProgram(
        ffmpeg->c_str(),
        {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=" + size, "-frames:v", "1",
         "-pix_fmt", c.planarName, "-f", "rawvideo", "planar.raw"},
        dir_);
    ASSERT_EQ(planar.status, 0) << planar.err;
    std::vector<std::string> repack = {"-nostdin",   "-v", "error", "-f", "rawvideo",  "-pix_fmt",
                                       c.planarName, "-s", size,    "-i", "planar.raw"};
    repack.insert(repack.end(), c.packedOutput.begin(), c.packedOutput.end());
    repack.insert(repack.end(), {"-f", "rawvideo", "packed.raw"});
    const test::Outcome packed = test::runProgram(ffmpeg->c_str(), repack, dir_);
    ASSERT_EQ(packed.status, 0) << packed.err;

    const test::Bytes planarBytes = test::readFile(dir_ / "planar.raw");
    const test::Bytes packedBytes = test::readFile(dir_ / "packed.raw");
    ASSERT_EQ(planarBytes.size(), frameBytes(pixelFormat(c.planar), kWidth, kHeight));
    ASSERT_EQ(packedBytes.size(), frameBytes(pixelFormat(c.packed), kWidth, kHeight));
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const PixelSample want =
                pixelSample(pixelFormat(c.planar), planarBytes.data(), kWidth, kHeight, x, y);
            const PixelSample got =
                pixelSample(pixelFormat(c.packed), packedBytes.data(), kWidth, kHeight, x, y);
            if (got != want && ++differing <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got.y << " " << got.cb
                              << " " << got.cr << " for " << want.y << " " << want.cb << " "
                              << want.cr;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    TenBit, FfmpegRepackTest,
    ::testing::Values(
        RepackCase{"v210", PixelOrder::V210, PixelOrder::I210, {"-c:v", "v210"}, "yuv422p10le"},
        RepackCase{
            "p010", PixelOrder::P010, PixelOrder::I010, {"-pix_fmt", "p010le"}, "yuv420p10le"}),
    [](const ::testing::TestParamInfo<RepackCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tintora
