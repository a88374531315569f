// Tests the frame comparison: squared errors and PSNRs of files against hand-computed values, the
// SIMD kernels against the scalar one, and the difference picture.
#include "analysis/frame_compare.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/file_compare.h"
#include "analysis/squared_error_kernels.h"
#include "base/file_input.h"
#include "support/guarded_buffer.h"
#include "support/test_files.h"

namespace tintora {

// Names a kernel in failure messages.
[[maybe_unused]] static void PrintTo(const SquaredErrorKernelInfo& kernel, std::ostream* os) {
    *os << kernel.name;
}

namespace {

using test::Bytes;

// ---- Squared errors and PSNRs of two files, worked by hand -------------------------------------

struct FilesCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    PixelOrder order;
    Bytes a;
    Bytes b;
    std::uint64_t frames;  // frames 1..frames are compared, their errors added up
    PlaneErrors errors;
    std::string y, cb, cr;  // the PSNRs of the mean MSE, as shown
};

void PrintTo(const FilesCase& c, std::ostream* os) {
    *os << c.name;
}

class FilesCases : public test::TempFolderTest<::testing::TestWithParam<FilesCase>> {};

// With a 2 x 1 frame, Y has 2 samples and Cb, Cr one each: PSNR = 10 log10(65025 / MSE).
// Zeros against 1, 2, 3, 4 give squared errors 1, 4, 9, 16 at byte positions 0 to 3.
const Bytes kZeros = {0, 0, 0, 0};
const Bytes kRising = {1, 2, 3, 4};
const Bytes kSixZeros = {0, 0, 0, 0, 0, 0};
const Bytes kSixRising = {1, 2, 3, 4, 5, 6};

// clang-format off
const FilesCase kFilesCases[] = {
    {"IdenticalFramesAreInfinite", 2, 1, PixelOrder::Uyvy, {9, 80, 200, 255}, {9, 80, 200, 255},
     1, {0, 0, 0}, "inf", "inf", "inf"},
    // Y MSE 1 / 2: 10 log10(130050) = 51.14.
    {"OneLumaSampleOffByOne", 2, 1, PixelOrder::Uyvy, {128, 100, 128, 50}, {128, 101, 128, 50},
     1, {1, 0, 0}, "51.14", "inf", "inf"},
    // 3 x 1: two groups, the second's Y1 belongs to no pixel and its difference of 100 does not
    // count; Y0 of the second group is 2 off: Y MSE 4 / 3, 10 log10(48768.75) = 46.88.
    {"OddPixelCountLeavesOutTheUnpairedLuma", 3, 1, PixelOrder::Uyvy,
     {128, 16, 128, 16, 128, 16, 128, 16}, {128, 16, 128, 16, 128, 18, 128, 116},
     1, {4, 0, 0}, "46.88", "inf", "inf"},
    // In YUY2 and YVYU the unpaired Y is byte 2 of the last group, not its last byte, which is a
    // chroma sample here 3 off: 9 over 2 samples, 10 log10(14450) = 41.60.
    {"OddPixelCountYuy2LeavesOutByteTwo", 3, 1, PixelOrder::Yuy2,
     {16, 128, 16, 128, 16, 128, 16, 128}, {16, 128, 16, 128, 18, 128, 116, 131},
     1, {4, 0, 9}, "46.88", "inf", "41.60"},
    {"OddPixelCountYvyuLeavesOutByteTwo", 3, 1, PixelOrder::Yvyu,
     {16, 128, 16, 128, 16, 128, 16, 128}, {16, 128, 16, 128, 18, 128, 116, 131},
     1, {4, 9, 0}, "46.88", "41.60", "inf"},
    // B lacks Cr and Y1, which read as 255: 127^2 = 16129 each. Y MSE 8064.5 gives 9.07, Cr MSE
    // 16129 gives 6.05.
    {"ShortFileReadsAs255", 2, 1, PixelOrder::Uyvy, {128, 128, 128, 128}, {128, 128},
     1, {16129, 0, 16129}, "9.07", "inf", "6.05"},
    // Frame 1 equal, frame 2 with Y 1 off: the mean MSE is 0.25 (54.15), where a mean of the
    // frames' PSNRs would be infinite.
    {"AverageIsThePsnrOfTheMeanMse", 2, 1, PixelOrder::Uyvy, {128, 128, 128, 128, 1, 2, 3, 4},
     {128, 128, 128, 128, 1, 3, 3, 4}, 2, {1, 0, 0}, "54.15", "inf", "inf"},
    // Every order places the planes at its own positions. Y of 20 / 2 gives 38.13, of 10 / 2
    // 41.14; chroma of 1, 4, 9, 16 give 48.13, 42.11, 38.59, 36.09.
    {"UyvyIsCbYCrY", 2, 1, PixelOrder::Uyvy, kZeros, kRising, 1, {20, 1, 9},
     "38.13", "48.13", "38.59"},
    {"Yuy2IsYCbYCr", 2, 1, PixelOrder::Yuy2, kZeros, kRising, 1, {10, 4, 16},
     "41.14", "42.11", "36.09"},
    {"YvyuIsYCrYCb", 2, 1, PixelOrder::Yvyu, kZeros, kRising, 1, {10, 16, 4},
     "41.14", "36.09", "42.11"},
    {"VyuyIsCrYCbY", 2, 1, PixelOrder::Vyuy, kZeros, kRising, 1, {20, 9, 1},
     "38.13", "38.59", "48.13"},
    // Planar 2 x 2: four Y samples then one Cb and one Cr (or pair). Zeros against 1 to 6: Y 30
    // over 4 gives 39.38; 25 over one sample 34.15, 36 32.57.
    {"I420PlanesInTurn", 2, 2, PixelOrder::I420, kSixZeros, kSixRising, 1, {30, 25, 36},
     "39.38", "34.15", "32.57"},
    {"Yv12CrPlaneFirst", 2, 2, PixelOrder::Yv12, kSixZeros, kSixRising, 1, {30, 36, 25},
     "39.38", "32.57", "34.15"},
    {"Nv12PairsCbFirst", 2, 2, PixelOrder::Nv12, kSixZeros, kSixRising, 1, {30, 25, 36},
     "39.38", "34.15", "32.57"},
    {"Nv21PairsCrFirst", 2, 2, PixelOrder::Nv21, kSixZeros, kSixRising, 1, {30, 36, 25},
     "39.38", "32.57", "34.15"},
    // 3 x 3 I420: 9 Y, then 2 x 2 Cb and Cr planes, each plane's last sample off by 3, 4 and 5:
    // 9 / 9 gives 48.13, 16 / 4 42.11, 25 / 4 40.17.
    {"I420OddSizeCountsEachPlanesSamples", 3, 3, PixelOrder::I420, Bytes(17, 0),
     {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5}, 1, {9, 16, 25},
     "48.13", "42.11", "40.17"},
    // 3 x 1 I422: 3 Y, 2 Cb, 2 Cr. 14 / 3 gives 41.44, 41 / 2 35.01, 85 / 2 31.85.
    {"I422PairsOfEveryRow", 3, 1, PixelOrder::I422, Bytes(7, 0), {1, 2, 3, 4, 5, 6, 7}, 1,
     {14, 41, 85}, "41.44", "35.01", "31.85"},
    // 1 x 2 I444: 2 of each. 5 / 2 gives 44.15, 25 / 2 37.16, 61 / 2 33.29.
    {"I444SampleForEveryPixel", 1, 2, PixelOrder::I444, kSixZeros, kSixRising, 1, {5, 25, 61},
     "44.15", "37.16", "33.29"},
    // Y800 holds no chroma: 14 over 3 Y samples gives 41.44.
    {"Y800LumaAlone", 3, 1, PixelOrder::Y800, {0, 0, 0}, {1, 2, 3}, 1, {14, 0, 0},
     "41.44", "inf", "inf"},
    // B's chroma pairs are missing and read as 255: 127^2 over one sample each.
    {"Nv12ShortFileReadsAs255", 2, 2, PixelOrder::Nv12, Bytes(6, 128), {128, 128, 128, 128},
     1, {0, 16129, 16129}, "inf", "6.05", "6.05"},
    // 10-bit samples, peak 1023: PSNR = 10 log10(1046529 / MSE). 2 x 2 I010 in words: Y0 3 (its
    // word's top six bits set, not part of the sample) and Cb 1: Y 9 / 4 gives 56.68, Cb 1 60.20.
    {"I010TenBitPeak", 2, 2, PixelOrder::I010, Bytes(12, 0),
     {0x03, 0xFC, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0, 0}, 1, {9, 1, 0}, "56.68", "60.20", "inf"},
    // 2 x 1 v210 in one 128-byte row: Cb0 2, Y0 1 and Y1 3 count; the top bits of word 0, the
    // fields Cb1 and Y2 of word 1, which no pixel has, and the row's padding do not. Y 10 / 2
    // gives 53.21, Cb 4 54.18.
    {"V210FieldsOfThePixelsAlone", 2, 1, PixelOrder::V210, Bytes(128, 0),
     [] {
         Bytes b(128, 0xFF);
         const Bytes words = {0x02, 0x04, 0x00, 0xC0, 0x03, 0xFC, 0xFF, 0x3F};
         std::copy(words.begin(), words.end(), b.begin());
         return b;
     }(),
     1, {10, 4, 0}, "53.21", "54.18", "inf"},
    // 3 x 1 Y210: two groups of four words, the second's Y1 (100) belongs to no pixel; its Y0 is
    // 2 and its Cr 3, each shifted up six bits (Cr's low bits set): Y 4 / 3 gives 58.95, Cr 9 / 2
    // 53.67.
    {"Y210OddPixelCountLeavesOutTheUnpairedLuma", 3, 1, PixelOrder::Y210, Bytes(16, 0),
     {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x19, 0xFF, 0x00}, 1, {4, 0, 9},
     "58.95", "inf", "53.67"},
};
// clang-format on

TEST_P(FilesCases, ErrorsAndPsnrs) {
    const FilesCase& c = GetParam();
    test::writeFile(dir_ / "a.yuv", c.a);
    test::writeFile(dir_ / "b.yuv", c.b);
    const FileDescriptor a(::open((dir_ / "a.yuv").c_str(), O_RDONLY));
    const FileDescriptor b(::open((dir_ / "b.yuv").c_str(), O_RDONLY));
    ASSERT_GE(a.get(), 0);
    ASSERT_GE(b.get(), 0);

    FileComparer comparer(c.width, c.height, c.order);
    PlaneErrors streamed;
    PlaneErrors whole;
    for (std::uint64_t frame = 1; frame <= c.frames; ++frame) {
        streamed += comparer.compare(a.get(), b.get(), frame);
        whole += comparer.compareWithDifference(a.get(), b.get(), frame);
    }
    EXPECT_EQ(streamed, c.errors);
    EXPECT_EQ(whole, c.errors);
    const PlanePsnr psnr =
        planePsnr(streamed, comparer.sampleCounts(), comparer.samplePeak(), c.frames);
    EXPECT_EQ(formatPsnr(psnr.y), c.y);
    EXPECT_EQ(formatPsnr(psnr.cb), c.cb);
    EXPECT_EQ(formatPsnr(psnr.cr), c.cr);
}

INSTANTIATE_TEST_SUITE_P(Compare, FilesCases, ::testing::ValuesIn(kFilesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame larger than one slice, with a difference in its first and in its last slice, read
// streamed and whole; and a frame past both files' ends, which reads as 255 in both.
using FileComparerTest = test::TempFolderTest<>;

TEST_F(FileComparerTest, SlicesAddUpAndFramesPastTheEndsAreEqual) {
    Bytes a(200000, 16);  // 1000 x 100 pixels: two slices
    Bytes b = a;
    b[5] = 18;       // Y0 of the second group: 4
    b[199998] = 26;  // Cr of the last group: 100
    test::writeFile(dir_ / "a.yuv", a);
    test::writeFile(dir_ / "b.yuv", b);
    const FileDescriptor fa(::open((dir_ / "a.yuv").c_str(), O_RDONLY));
    const FileDescriptor fb(::open((dir_ / "b.yuv").c_str(), O_RDONLY));
    FileComparer comparer(1000, 100, PixelOrder::Uyvy);
    const PlaneErrors expected{4, 0, 100};
    EXPECT_EQ(comparer.compare(fa.get(), fb.get(), 1), expected);
    EXPECT_EQ(comparer.compareWithDifference(fa.get(), fb.get(), 1), expected);
    EXPECT_EQ(comparer.compare(fa.get(), fb.get(), 3), PlaneErrors{});
    EXPECT_EQ(comparer.compare(fa.get(), fb.get(), UINT64_MAX), PlaneErrors{});
}

// A planar frame whose planes take more than one slice each, with an odd Y plane so that the
// chroma planes start off the 4-byte group: differences at the ends of every plane.
TEST_F(FileComparerTest, PlanesOfSeveralSlicesEachAddUp) {
    constexpr std::int32_t kWidth = 1001, kHeight = 301;  // Y 301301 bytes, Cb, Cr 501 x 151
    const std::size_t luma = 301301, chroma = 501 * 151;
    Bytes a(luma + 2 * chroma, 16);
    Bytes b = a;
    b[0] = 17;                      // the first Y: 1
    b[luma - 1] = 18;               // the last Y: 4
    b[luma] = 19;                   // the first Cb: 9
    b[luma + chroma - 1] = 20;      // the last Cb: 16
    b[luma + chroma] = 21;          // the first Cr: 25
    b[luma + 2 * chroma - 1] = 22;  // the last Cr: 36
    test::writeFile(dir_ / "a.yuv", a);
    test::writeFile(dir_ / "b.yuv", b);
    const FileDescriptor fa(::open((dir_ / "a.yuv").c_str(), O_RDONLY));
    const FileDescriptor fb(::open((dir_ / "b.yuv").c_str(), O_RDONLY));
    FileComparer comparer(kWidth, kHeight, PixelOrder::I420);
    const PlaneErrors expected{5, 25, 61};
    EXPECT_EQ(comparer.compare(fa.get(), fb.get(), 1), expected);
    EXPECT_EQ(comparer.compareWithDifference(fa.get(), fb.get(), 1), expected);
}

// The difference picture of two files under a standard matrix: 75 % yellow (191, 191, 0 under
// BT.709 limited range) against 75 % cyan (0, 191, 190) is 128 + 4 x (191 - 0), 128 and
// 128 + 4 x (0 - 190), clamped: 255, 128, 0. The squared errors stay those of the samples.
TEST_F(FileComparerTest, DifferenceUnderTheMatrix) {
    test::writeFile(dir_ / "yellow.yuv", {44, 168, 136, 168});
    test::writeFile(dir_ / "cyan.yuv", {147, 145, 44, 145});
    const FileDescriptor fa(::open((dir_ / "yellow.yuv").c_str(), O_RDONLY));
    const FileDescriptor fb(::open((dir_ / "cyan.yuv").c_str(), O_RDONLY));
    FileComparer comparer(2, 1, PixelOrder::Uyvy, colourMatrix(ColourMatrixId::Bt709Limited));
    // Y: 23 twice; Cb: 103; Cr: 92.
    EXPECT_EQ(comparer.compareWithDifference(fa.get(), fb.get(), 1),
              (PlaneErrors{2 * 23 * 23, 103 * 103, 92 * 92}));
    EXPECT_EQ(Bytes(comparer.difference(), comparer.difference() + 6),
              (Bytes{255, 128, 0, 255, 128, 0}));
}

// ---- The kernels ----------------------------------------------------------------------------

class Kernels : public ::testing::TestWithParam<SquaredErrorKernelInfo> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) {
            GTEST_SKIP() << "this CPU lacks " << GetParam().name;
        }
    }
};

// Random bytes of every length up to a few vector widths, placed against inaccessible pages, so
// that the sums equal the scalar kernel's and nothing past the groups is read.
TEST_P(Kernels, MatchTheScalarKernelOnEveryShortLength) {
    std::mt19937 random(12);
    test::GuardedBlock blockA(1);
    test::GuardedBlock blockB(1);
    ASSERT_TRUE(blockA.ok() && blockB.ok());
    for (std::size_t groups = 0; groups <= 70; ++groups) {
        const Bytes a = test::randomBytes(4 * groups, random);
        const Bytes b = test::randomBytes(4 * groups, random);
        std::uint8_t* ga = blockA.endingAtGuard(a.size());
        std::uint8_t* gb = blockB.endingAtGuard(b.size());
        std::copy(a.begin(), a.end(), ga);
        std::copy(b.begin(), b.end(), gb);
        PositionSums expected{1, 2, 3, 4};  // the kernels add to what the sums hold
        addSquaredErrorsScalar(a.data(), b.data(), groups, expected);
        PositionSums sums{1, 2, 3, 4};
        GetParam().run(ga, gb, groups, sums);
        EXPECT_EQ(sums, expected) << groups << " groups";
    }
}

// 0 against 255 everywhere, over more steps than the kernels' 32-bit lanes may take without being
// moved into the 64-bit totals: each position sums groups x 65025.
TEST_P(Kernels, LargestDifferencesOverManyGroupsStayExact) {
    const std::size_t groups = 600001;
    const Bytes a(4 * groups, 0);
    const Bytes b(4 * groups, 255);
    PositionSums sums{};
    GetParam().run(a.data(), b.data(), groups, sums);
    const std::uint64_t each = std::uint64_t{600001} * 65025;
    EXPECT_EQ(sums, (PositionSums{each, each, each, each}));
    PositionSums reversed{};
    GetParam().run(b.data(), a.data(), groups, reversed);
    EXPECT_EQ(reversed, sums);
}

INSTANTIATE_TEST_SUITE_P(Compare, Kernels,
                         ::testing::ValuesIn(squaredErrorKernels().begin(),
                                             squaredErrorKernels().end()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The difference picture -------------------------------------------------------------------

TEST(DifferencePicture, ClampsFourTimesTheDifferenceAround128) {
    const Bytes a = {0, 128, 255, 10, 0, 7, 200, 31, 0};
    const Bytes b = {0, 96, 0, 12, 40, 6, 168, 0, 32};
    // 128 + 4 (a - b): 128, 256, 1148, 120, -32, 132, 256, 252, 0.
    const Bytes expected = {128, 255, 255, 120, 0, 132, 255, 252, 0};
    Bytes out(a.size());
    differencePicture(a.data(), b.data(), out.data(), a.size());
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace tintora
