// Tests a frame's statistics and range checks against hand-worked frames, the exact R 103 gamut
// bounds at their edges, the two-decimal texts, and the kernels and threads against the portable
// pass.
#include "analysis/frame_statistics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/file_statistics.h"
#include "analysis/statistics_kernels.h"
#include "support/guarded_buffer.h"
#include "support/sample_bytes.h"
#include "support/test_files.h"

namespace tintora {

[[maybe_unused]] static void PrintTo(const GroupStatisticsKernelInfo& kernel, std::ostream* os) {
    *os << kernel.name;
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using test::operator+;
using test::v210Row;
using test::words;

// ---- Frames worked by hand ---------------------------------------------------------------------

struct FrameCase {
    const char* name;
    PixelFormat format;
    std::int32_t width;
    std::int32_t height;
    Bytes bytes;
    ColourMatrixId matrix;
    SampleSpread y, cb, cr;  // minimum, maximum, sum, count
    std::uint64_t outOfRange;
    std::uint64_t outsideR103;
    std::string outPercent, r103Percent, yMean, cbMean, crMean;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameCases : public ::testing::TestWithParam<FrameCase> {};

// The coded R, G, B of BT.601 limited range, worked from 16 + 219 R' with exact fractions (8-bit
// u = Cb - 128, v = Cr - 128):
//   R = Y + 1.37071 v, G = Y - 0.33646 u - 0.69820 v, B = Y + 1.73245 u (rounded here only).
// UYVY groups are Cb Y0 Cr Y1.
const FrameCase kFrameCases[] = {
    // (100, 120, 136): R 110.97, G 97.11, B 86.14; (120, 120, 136): R 130.97, G 117.11, B 106.14.
    {"AllLegal",
     pixelFormat(PixelOrder::Uyvy),
     4,
     1,
     {128, 16, 128, 235, 120, 100, 136, 120},
     ColourMatrixId::Fixed,
     {16, 235, 471, 4},
     {120, 128, 248, 2},
     {128, 136, 264, 2},
     0,
     0,
     "0.00",
     "0.00",
     "117.75",
     "124.00",
     "132.00"},
    // Y 15 is below 16 but within 5..246; neutral chroma keeps R = G = B = Y.
    {"IllegalYNominalOnly",
     pixelFormat(PixelOrder::Uyvy),
     4,
     1,
     {128, 15, 128, 100, 128, 100, 128, 100},
     ColourMatrixId::Fixed,
     {15, 100, 315, 4},
     {128, 128, 256, 2},
     {128, 128, 256, 2},
     1,
     0,
     "25.00",
     "0.00",
     "78.75",
     "128.00",
     "128.00"},
    // Y 250 is outside both ranges.
    {"IllegalYOutsideR103",
     pixelFormat(PixelOrder::Uyvy),
     4,
     1,
     {128, 100, 128, 250, 128, 100, 128, 100},
     ColourMatrixId::Fixed,
     {100, 250, 550, 4},
     {128, 128, 256, 2},
     {128, 128, 256, 2},
     1,
     1,
     "25.00",
     "25.00",
     "137.50",
     "128.00",
     "128.00"},
    // Cb 15 puts both pixels of its group out of nominal range; (204, 15, 128) codes to R 204,
    // G 242.02, B 8.23, within R 103.
    {"IllegalChromaSample",
     pixelFormat(PixelOrder::Uyvy),
     4,
     1,
     {15, 204, 128, 204, 128, 100, 128, 100},
     ColourMatrixId::Fixed,
     {100, 204, 608, 4},
     {15, 128, 143, 2},
     {128, 128, 256, 2},
     2,
     0,
     "50.00",
     "0.00",
     "152.00",
     "71.50",
     "128.00"},
    // One I420 Cb sample covers a 2 x 2 block: Cb 250 puts its four pixels out of nominal range,
    // and (100, 250, 128) codes to B 311.36, outside R 103.
    {"IllegalChromaCoversBlock",
     pixelFormat(PixelOrder::I420),
     4,
     2,
     {100, 100, 100, 100, 100, 100, 100, 100, 250, 128, 128, 128},
     ColourMatrixId::Fixed,
     {100, 100, 800, 8},
     {128, 250, 378, 2},
     {128, 128, 256, 2},
     4,
     4,
     "50.00",
     "50.00",
     "100.00",
     "189.00",
     "128.00"},
    // Y, Cb and Cr all legal, yet (35, 128, 240) codes to G -43.20 and (235, 128, 240) to
    // R 388.52.
    {"GamutErrorLegalSamples",
     pixelFormat(PixelOrder::Uyvy),
     4,
     1,
     {128, 35, 240, 235, 128, 100, 128, 100},
     ColourMatrixId::Fixed,
     {35, 235, 470, 4},
     {128, 128, 256, 2},
     {128, 240, 368, 2},
     0,
     2,
     "0.00",
     "50.00",
     "117.50",
     "128.00",
     "184.00"},
    // (100, 128, 225) codes to R 232.96 under BT.601 but to R 249.35 under BT.709 (R = Y +
    // 1.53969 v), and under BT.601 full range to R 218.68 (16 + 219 (Y + 1.402 v) / 255).
    {"MatrixBt601",
     pixelFormat(PixelOrder::I444),
     1,
     1,
     {100, 128, 225},
     ColourMatrixId::Bt601Limited,
     {100, 100, 100, 1},
     {128, 128, 128, 1},
     {225, 225, 225, 1},
     0,
     0,
     "0.00",
     "0.00",
     "100.00",
     "128.00",
     "225.00"},
    {"MatrixBt709",
     pixelFormat(PixelOrder::I444),
     1,
     1,
     {100, 128, 225},
     ColourMatrixId::Bt709Limited,
     {100, 100, 100, 1},
     {128, 128, 128, 1},
     {225, 225, 225, 1},
     0,
     1,
     "0.00",
     "100.00",
     "100.00",
     "128.00",
     "225.00"},
    {"MatrixBt601Full",
     pixelFormat(PixelOrder::I444),
     1,
     1,
     {100, 128, 225},
     ColourMatrixId::Bt601Full,
     {100, 100, 100, 1},
     {128, 128, 128, 1},
     {225, 225, 225, 1},
     0,
     0,
     "0.00",
     "0.00",
     "100.00",
     "128.00",
     "225.00"},
    // Y800 has no chroma: only Y's ranges count.
    {"Y800",
     pixelFormat(PixelOrder::Y800),
     3,
     1,
     {4, 16, 247},
     ColourMatrixId::Fixed,
     {4, 247, 267, 3},
     {},
     {},
     2,
     2,
     "66.67",
     "66.67",
     "89.00",
     "0.00",
     "0.00"},
    // 10-bit limits, x 4: Y 64..940 (R 103 20..984), chroma 64..960. Pixels:
    //   Y 64, 940 in; 63, 941, 20, 984 nominal only; 19, 985 both;
    //   (800, 64, 512) in: G 950.73, B 23.86; (800, 63, 512) nominal only: B 22.13;
    //   (350, 512, 960) in: R 964.08, G 37.21; (350, 512, 961) nominal only: R 965.45, G 36.51.
    {"TenBitLimitsI410",
     pixelFormat(PixelOrder::I410),
     12,
     1,
     words({64, 940, 63, 941, 20, 984, 19, 985, 800, 800, 350, 350}) +
         words({512, 512, 512, 512, 512, 512, 512, 512, 64, 63, 512, 512}) +
         words({512, 512, 512, 512, 512, 512, 512, 512, 512, 512, 960, 961}),
     ColourMatrixId::Fixed,
     {19, 985, 6316, 12},
     {63, 512, 5247, 12},
     {512, 961, 7041, 12},
     8,
     2,
     "66.67",
     "16.67",
     "526.33",
     "437.25",
     "586.75"},
    // v210's fields: (64, 512, 512) and (940, 512, 512) in; (19, 63, 512) outside both, as is
    // (512, 63, 512) (B 512 - 1.73245 x 449 < 20) and (985, 512, 960); (600, 512, 960) codes to
    // R 600 + 1.37071 x 448 = 1214.08, outside R 103 only.
    {"TenBitFieldsV210",
     pixelFormat(PixelOrder::V210),
     6,
     1,
     v210Row({64, 940, 19, 512, 985, 600}, {512, 63, 512}, {512, 512, 960}),
     ColourMatrixId::Fixed,
     {19, 985, 3120, 6},
     {63, 512, 1087, 3},
     {512, 960, 1984, 3},
     3,
     4,
     "50.00",
     "66.67",
     "520.00",
     "362.33",
     "661.33"},
    // Y210: YUY2 of high-aligned 16-bit words. Y 63 is out of nominal range only.
    {"TenBitHighAlignedY210",
     pixelFormat(PixelOrder::Y210),
     2,
     1,
     words({63, 512, 940, 512}, 6),
     ColourMatrixId::Fixed,
     {63, 940, 1003, 2},
     {512, 512, 512, 1},
     {512, 512, 512, 1},
     1,
     0,
     "50.00",
     "0.00",
     "501.50",
     "512.00",
     "512.00"},
    // P010: one Cb Cr pair covers the 2 x 2 frame; Cb 961 puts every pixel out of nominal range,
    // and (64, 961, 512) codes to G 64 - 0.33646 x 449 = -87.07, outside R 103.
    {"TenBitSemiPlanarP010",
     pixelFormat(PixelOrder::P010),
     2,
     2,
     words({64, 64, 64, 64}, 6) + words({961, 512}, 6),
     ColourMatrixId::Fixed,
     {64, 64, 256, 4},
     {961, 961, 961, 1},
     {512, 512, 512, 1},
     4,
     4,
     "100.00",
     "100.00",
     "64.00",
     "961.00",
     "512.00"},
};

TEST_P(FrameCases, CountsSpreadsAndPercentages) {
    const FrameCase& c = GetParam();
    ASSERT_EQ(c.bytes.size(), frameBytes(c.format, c.width, c.height));
    const FrameStatistician statistician(c.format, colourMatrix(c.matrix));
    for (const bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "fastest");
        const FrameStatistics s =
            portable ? statistician.measurePortable(c.bytes.data(), c.width, c.height)
                     : statistician.measure(c.bytes.data(), c.width, c.height);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.cb, c.cb);
        EXPECT_EQ(s.cr, c.cr);
        EXPECT_EQ(s.chroma, holdsChroma(c.format));
        EXPECT_EQ(s.pixels, static_cast<std::uint64_t>(c.width) * c.height);
        EXPECT_EQ(s.outOfRange, c.outOfRange);
        EXPECT_EQ(s.outsideR103, c.outsideR103);
        EXPECT_EQ(percentText(s.outOfRange, s.pixels), c.outPercent);
        EXPECT_EQ(percentText(s.outsideR103, s.pixels), c.r103Percent);
        EXPECT_EQ(meanText(s.y), c.yMean);
        EXPECT_EQ(meanText(s.cb), c.cbMean);
        EXPECT_EQ(meanText(s.cr), c.crMean);
    }
}

INSTANTIATE_TEST_SUITE_P(HandWorked, FrameCases, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The gamut bounds at their edges -----------------------------------------------------------

struct GamutCase {
    const char* name;
    ColourMatrixId matrix;
    int depth;
    int y, cb, cr;
    bool within;
};

void PrintTo(const GamutCase& c, std::ostream* os) {
    *os << c.name;
}

class GamutCases : public ::testing::TestWithParam<GamutCase> {};

// A value on a limit is within; a value past it by any amount, however small, is outside.
const GamutCase kGamutCases[] = {
    {"YFive", ColourMatrixId::Fixed, 8, 5, 128, 128, true},
    {"YFour", ColourMatrixId::Fixed, 8, 4, 128, 128, false},
    {"Y246", ColourMatrixId::Fixed, 8, 246, 128, 128, true},
    {"Y247", ColourMatrixId::Fixed, 8, 247, 128, 128, false},
    // B = 123 + 1.7324 x 71 = 246.0037; one Y lower 245.0037.
    {"BlueJustAbove246", ColourMatrixId::Fixed, 8, 123, 199, 128, false},
    {"BlueBelow246", ColourMatrixId::Fixed, 8, 122, 199, 128, true},
    // B = 128 - 1.7324 x 71 = 4.9963; one Y higher 5.9963.
    {"BlueJustBelow5", ColourMatrixId::Bt601Limited, 8, 128, 57, 128, false},
    {"BlueAbove5", ColourMatrixId::Bt601Limited, 8, 129, 57, 128, true},
    // No Y puts (Cb 16, Cr 240) in gamut: R needs Y <= 92, B needs Y >= 199.
    {"NoYFits", ColourMatrixId::Fixed, 8, 100, 16, 240, false},
    {"TenBitY20", ColourMatrixId::Fixed, 10, 20, 512, 512, true},
    {"TenBitY19", ColourMatrixId::Fixed, 10, 19, 512, 512, false},
    {"TenBitY984", ColourMatrixId::Fixed, 10, 984, 512, 512, true},
    {"TenBitY985", ColourMatrixId::Fixed, 10, 985, 512, 512, false},
    // BT.2020 full range: (200, 30, 220) codes to R 16 + 219 (200 + 1.4746 x 92) / 255 = 304.3.
    {"Bt2020Full", ColourMatrixId::Bt2020Full, 8, 200, 30, 220, false},
    // Full range codes Y 246 to 16 + 219 x 246 / 255 = 227.27, within; Y 247 is outside as Y.
    {"Bt2020FullY246", ColourMatrixId::Bt2020Full, 8, 246, 128, 128, true},
    {"Bt2020FullY247", ColourMatrixId::Bt2020Full, 8, 247, 128, 128, false},
};

TEST_P(GamutCases, WithinTolerance) {
    const GamutCase& c = GetParam();
    const GamutLimits limits(colourMatrix(c.matrix), c.depth);
    EXPECT_EQ(limits.within(c.y, c.cb, c.cr), c.within);
}

INSTANTIATE_TEST_SUITE_P(Edges, GamutCases, ::testing::ValuesIn(kGamutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Two decimals ------------------------------------------------------------------------------

TEST(HundredthsText, RoundsHalfUp) {
    EXPECT_EQ(hundredthsText(1, 8), "0.13");  // 0.125
    EXPECT_EQ(hundredthsText(2, 3), "0.67");
    EXPECT_EQ(hundredthsText(1, 3), "0.33");
    EXPECT_EQ(hundredthsText(5616, 10), "561.60");
    EXPECT_EQ(hundredthsText(0, 0), "0.00");
    EXPECT_EQ(percentText(1, 20000), "0.01");  // 0.005 %
    EXPECT_EQ(percentText(1, 20001), "0.00");
    EXPECT_EQ(percentText(7, 7), "100.00");
}

TEST(R103Tolerance, AcceptsUpToOnePerCent) {
    FrameStatistics s;
    s.pixels = 200;
    s.outsideR103 = 2;
    EXPECT_TRUE(s.withinR103());
    s.outsideR103 = 3;
    EXPECT_FALSE(s.withinR103());
}

// ---- Kernels and threads against the portable pass ---------------------------------------------

class KernelCases : public ::testing::TestWithParam<GroupStatisticsKernelInfo> {};

TEST_P(KernelCases, MatchScalarOnRandomGroups) {
    const GroupStatisticsKernelInfo& kernel = GetParam();
    if (!kernel.supported) {
        GTEST_SKIP() << kernel.name << " is not supported by this CPU";
    }
    const GamutLimits limits(kFixedCoefficients, 8);
    std::mt19937 random(7);
    for (const PixelOrder order :
         {PixelOrder::Uyvy, PixelOrder::Yuy2, PixelOrder::Yvyu, PixelOrder::Vyuy}) {
        // Sample values weighted towards the limits, so that every range test meets both sides.
        for (const std::size_t groups : {0u, 1u, 7u, 8u, 9u, 1000u}) {
            // The groups end at an inaccessible page: a read past them faults.
            const test::GuardedBlock block(groups * 4 / 4096 + 1);
            ASSERT_TRUE(block.ok());
            std::uint8_t* bytes = block.endingAtGuard(groups * 4);
            for (std::size_t i = 0; i < groups * 4; ++i) {
                bytes[i] = static_cast<std::uint8_t>(random() % 2 == 0
                                                         ? random() % 256
                                                         : (random() % 2 == 0 ? 16 : 235) +
                                                               static_cast<int>(random() % 11) - 5);
            }
            GroupTotals expected;
            GroupTotals actual;
            addGroupStatisticsScalar(bytes, groups, groupLayout(order), limits.table(), expected);
            kernel.run(bytes, groups, groupLayout(order), limits.table(), actual);
            const GroupLayout layout = groupLayout(order);
            const auto y0 = static_cast<std::size_t>(layout.y0);
            const auto y1 = static_cast<std::size_t>(layout.y1);
            EXPECT_EQ(actual.minimum, expected.minimum) << groups;
            EXPECT_EQ(actual.maximum, expected.maximum) << groups;
            EXPECT_EQ(actual.sum[y0] + actual.sum[y1], expected.sum[y0] + expected.sum[y1]);
            EXPECT_EQ(actual.sum[static_cast<std::size_t>(layout.cb)],
                      expected.sum[static_cast<std::size_t>(layout.cb)]);
            EXPECT_EQ(actual.sum[static_cast<std::size_t>(layout.cr)],
                      expected.sum[static_cast<std::size_t>(layout.cr)]);
            EXPECT_EQ(actual.groups, expected.groups);
            EXPECT_EQ(actual.outOfRange, expected.outOfRange) << groups;
            EXPECT_EQ(actual.outsideR103, expected.outsideR103) << groups;
        }
    }
}

// Every Y with every Cb and Cr pair, as 128 groups of Y 0..255 for each pair: the counts match
// the exact bounds pair by pair, under a limited-range and a full-range matrix.
TEST_P(KernelCases, EverySampleTriple) {
    const GroupStatisticsKernelInfo& kernel = GetParam();
    if (!kernel.supported) {
        GTEST_SKIP() << kernel.name << " is not supported by this CPU";
    }
    for (const ColourMatrixId matrix : {ColourMatrixId::Fixed, ColourMatrixId::Bt2020Full}) {
        const GamutLimits limits(colourMatrix(matrix), 8);
        Bytes groups(4 * 128);
        int mismatches = 0;
        for (int cb = 0; cb < 256; ++cb) {
            for (int cr = 0; cr < 256; ++cr) {
                for (std::size_t k = 0; k < 128; ++k) {
                    groups[4 * k] = static_cast<std::uint8_t>(cb);
                    groups[4 * k + 1] = static_cast<std::uint8_t>(2 * k);
                    groups[4 * k + 2] = static_cast<std::uint8_t>(cr);
                    groups[4 * k + 3] = static_cast<std::uint8_t>(2 * k + 1);
                }
                GroupTotals totals;
                kernel.run(groups.data(), 128, groupLayout(PixelOrder::Uyvy), limits.table(),
                           totals);
                std::uint64_t outside = 0;
                for (int y = 0; y < 256; ++y) {
                    outside += limits.within(y, cb, cr) ? 0 : 1;
                }
                // Y 0..15 and 236..255 are out of nominal range: 36 of the 256.
                const bool chromaOut = cb < 16 || cb > 240 || cr < 16 || cr > 240;
                if (totals.outsideR103 != outside ||
                    totals.outOfRange != (chromaOut ? 256u : 36u)) {
                    ADD_FAILURE() << "Cb " << cb << " Cr " << cr << ": R 103 " << totals.outsideR103
                                  << " for " << outside << ", nominal " << totals.outOfRange;
                    if (++mismatches == 5) {
                        return;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, KernelCases,
                         ::testing::ValuesIn(groupStatisticsKernels().begin(),
                                             groupStatisticsKernels().end()),
                         [](const auto& info) { return std::string(info.param.name); });

class ChromaRangeCases : public ::testing::TestWithParam<ChromaRangeKernelInfo> {};

// Every 10-bit Cb and Cr pair under a limited-range and a full-range matrix: the Y range a kernel
// gives is the Y the exact test lets through, its ends within and one past them outside; where it
// is empty, no Y tried is within.
TEST_P(ChromaRangeCases, EveryTenBitPair) {
    const ChromaRangeKernelInfo& kernel = GetParam();
    if (!kernel.supported) {
        GTEST_SKIP() << kernel.name << " is not supported by this CPU";
    }
    for (const ColourMatrixId matrix : {ColourMatrixId::Fixed, ColourMatrixId::Bt2020Full}) {
        const GamutLimits limits(colourMatrix(matrix), 10);
        std::vector<std::uint16_t> cb(1024);
        std::vector<std::uint16_t> cr(1024);
        std::vector<std::int16_t> low(1024);
        std::vector<std::int16_t> high(1024);
        int mismatches = 0;
        for (int blue = 0; blue < 1024; ++blue) {
            // One kernel call for each Cb: Cr 0..1023, a count that is not a whole number of
            // vectors when cut short by one.
            std::fill(cb.begin(), cb.end(), static_cast<std::uint16_t>(blue));
            for (std::size_t k = 0; k < 1024; ++k) {
                cr[k] = static_cast<std::uint16_t>(k);
            }
            const std::size_t count = blue % 2 == 0 ? 1024 : 1023;
            kernel.run(cb.data(), cr.data(), count, limits.ranges(), low.data(), high.data());
            for (std::size_t k = 0; k < count; ++k) {
                const int red = static_cast<int>(k);
                bool right = true;
                if (low[k] <= high[k]) {
                    right = limits.within(low[k], blue, red) && limits.within(high[k], blue, red) &&
                            !limits.within(low[k] - 1, blue, red) &&
                            !limits.within(high[k] + 1, blue, red);
                } else {
                    for (int y = 0; y < 1024 && right; y += 8) {
                        right = !limits.within(y, blue, red);
                    }
                }
                if (!right) {
                    ADD_FAILURE() << "Cb " << blue << " Cr " << red << ": " << low[k] << ".."
                                  << high[k];
                    if (++mismatches == 5) {
                        return;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, ChromaRangeCases,
                         ::testing::ValuesIn(chromaRangeKernels().begin(),
                                             chromaRangeKernels().end()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every format at odd and even sizes, in parts on several threads, gives the portable pass's
// numbers: the parts meet on whole groups and chroma rows.
TEST(FrameStatistician, ThreadsAndKernelsMatchPortablePass) {
    std::mt19937 random(11);
    for (const PixelOrder order : kPixelOrders) {
        const PixelFormat& format = pixelFormat(order);
        for (const auto& [width, height] :
             {std::pair{1031, 1027}, std::pair{1024, 1024}, std::pair{1, 1}, std::pair{3, 5}}) {
            Bytes bytes(frameBytes(format, width, height));
            for (std::uint8_t& b : bytes) {
                b = static_cast<std::uint8_t>(random() % 256);
            }
            const FrameStatistician statistician(format,
                                                 colourMatrix(ColourMatrixId::Bt709Limited));
            const FrameStatistics expected =
                statistician.measurePortable(bytes.data(), width, height);
            for (const unsigned threads : {1u, 3u}) {
                EXPECT_EQ(statistician.measure(bytes.data(), width, height, threads), expected)
                    << pixelOrderName(order) << ' ' << width << 'x' << height << ", " << threads
                    << " threads";
            }
        }
    }
}

// ---- Frames of a file, a band of rows at a time -------------------------------------------------

class FileStatisticianTest : public test::TempFolderTest<> {};

// A file's frames measured band by band, on one thread or several, give the whole frames'
// numbers; the second frame is cut short, its missing bytes reading as 255, and a third frame
// lies wholly past the end.
TEST_F(FileStatisticianTest, BandsMatchTheWholeFrame) {
    std::mt19937 random(5);
    for (const PixelOrder order : {PixelOrder::Uyvy, PixelOrder::I420, PixelOrder::Nv21,
                                   PixelOrder::I444, PixelOrder::Y800}) {
        const PixelFormat& format = pixelFormat(order);
        // Over 2 MB of frame: at least eight bands, shared among threads.
        const std::int32_t width = 1031;
        const std::int32_t height = 1365;
        const std::size_t bytes = frameBytes(format, width, height);
        Bytes file(2 * bytes - 1000);
        for (std::uint8_t& b : file) {
            b = static_cast<std::uint8_t>(random() % 2 == 0 ? random() % 256 : 128);
        }
        const auto path = dir_ / "frames.yuv";
        test::writeFile(path, file);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const FrameStatistician whole(format, colourMatrix(ColourMatrixId::Bt2020Limited));
        FileStatistician bands(width, height, format, colourMatrix(ColourMatrixId::Bt2020Limited));
        Bytes frame(bytes, 255);
        for (std::uint64_t n = 0; n < 3; ++n) {
            std::fill(frame.begin(), frame.end(), 255);
            for (std::size_t i = 0; i < bytes && n * bytes + i < file.size(); ++i) {
                frame[i] = file[n * bytes + i];
            }
            const FrameStatistics expected = whole.measurePortable(frame.data(), width, height);
            for (const unsigned threads : {1u, 2u}) {
                EXPECT_EQ(bands.measureAt(fd, n * bytes, threads), expected)
                    << pixelOrderName(order) << " frame " << n + 1 << ", " << threads << " threads";
            }
        }
        EXPECT_EQ(bands.measureAt(fd, UINT64_MAX, 1),
                  whole.measurePortable(Bytes(bytes, 255).data(), width, height));
        ::close(fd);
    }
}

}  // namespace
}  // namespace tintora
