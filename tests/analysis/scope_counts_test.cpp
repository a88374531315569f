// Tests the scopes' counts against hand-worked frames in 8-bit, 10-bit and luma-only formats, the
// waveforms' column groups, and the vectorscope's colour-bar targets under each matrix.
#include "analysis/scope_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/sample_bytes.h"

namespace tintora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::words;

// The nonzero bins of a count array, bin -> count.
std::map<std::size_t, std::uint32_t> nonzero(const std::vector<std::uint32_t>& counts) {
    std::map<std::size_t, std::uint32_t> bins;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != 0) {
            bins[i] = counts[i];
        }
    }
    return bins;
}

// A 4 x 2 UYVY frame: row 0 Y 16 100 200 235 with (Cb, Cr) (90, 240) then (16, 146); row 1 Y
// 16 16 255 0 with (128, 128) twice. Its "conversion on show" is made up by hand, as the
// counts take whatever R, G, B they are given.
const Bytes kUyvy = {90, 16, 240, 100, 16, 200, 146, 235, 128, 16, 128, 16, 128, 255, 128, 0};
const Bytes kRgb = {255, 0, 0, 255, 0, 0, 10,  20,  30,  10, 20, 31,
                    0,   0, 0, 0,   0, 0, 255, 255, 255, 1,  2,  3};

TEST(ScopeCounts, CountsAnEightBitFrameInEveryPart) {
    const FrameAnalyser analyser(pixelFormat(PixelOrder::Uyvy), kFixedCoefficients, kAllScopeCounts,
                                 2);
    const FrameAnalysis analysis = analyser.analyse(kUyvy.data(), kRgb.data(), 4, 2);
    const ScopeCounts& counts = analysis.scopes;
    EXPECT_EQ(counts.depth, 8);
    EXPECT_EQ(counts.columns, 2);
    ASSERT_EQ(counts.lumaHistogram.size(), 256u);
    EXPECT_EQ(nonzero(counts.lumaHistogram),
              (std::map<std::size_t, std::uint32_t>{
                  {0, 1}, {16, 3}, {100, 1}, {200, 1}, {235, 1}, {255, 1}}));
    EXPECT_EQ(nonzero(counts.rgbHistogram[0]),
              (std::map<std::size_t, std::uint32_t>{{0, 2}, {1, 1}, {10, 2}, {255, 3}}));
    EXPECT_EQ(nonzero(counts.rgbHistogram[2]),
              (std::map<std::size_t, std::uint32_t>{{0, 4}, {3, 1}, {30, 1}, {31, 1}, {255, 1}}));
    // Columns 0 and 1 make group 0, columns 2 and 3 group 1.
    EXPECT_EQ(
        nonzero(counts.lumaWaveform),
        (std::map<std::size_t, std::uint32_t>{
            {16, 3}, {100, 1}, {256 + 200, 1}, {256 + 235, 1}, {256 + 255, 1}, {256 + 0, 1}}));
    EXPECT_EQ(nonzero(counts.rgbWaveform[1]),
              (std::map<std::size_t, std::uint32_t>{
                  {0, 4}, {256 + 20, 2}, {256 + 255, 1}, {256 + 2, 1}}));
    // Each pixel counts at its pair's (Cb, Cr).
    EXPECT_EQ(nonzero(counts.vectorscope),
              (std::map<std::size_t, std::uint32_t>{
                  {240 * 256 + 90, 2}, {146 * 256 + 16, 2}, {128 * 256 + 128, 4}}));
    EXPECT_EQ(analysis.statistics.pixels, 8u);
    EXPECT_EQ(analysis.statistics.y.maximum, 255);
}

TEST(ScopeCounts, BinsTenBitSamplesByFoursOnTheScopesOnly) {
    // A 2 x 2 I010 frame: Y 64 940 / 1023 3, one chroma pair (Cb 1023, Cr 512).
    const Bytes frame = [] {
        Bytes bytes = words({64, 940, 1023, 3});
        const Bytes chroma = words({1023, 512});
        bytes.insert(bytes.end(), chroma.begin(), chroma.end());
        return bytes;
    }();
    const Bytes rgb(12, 7);
    const FrameAnalyser analyser(pixelFormat(PixelOrder::I010), kFixedCoefficients, kAllScopeCounts,
                                 512);
    const ScopeCounts counts = analyser.analyse(frame.data(), rgb.data(), 2, 2).scopes;
    EXPECT_EQ(counts.depth, 10);
    EXPECT_EQ(counts.columns, 2);
    ASSERT_EQ(counts.lumaHistogram.size(), 1024u);
    EXPECT_EQ(nonzero(counts.lumaHistogram),
              (std::map<std::size_t, std::uint32_t>{{3, 1}, {64, 1}, {940, 1}, {1023, 1}}));
    EXPECT_EQ(nonzero(counts.lumaWaveform), (std::map<std::size_t, std::uint32_t>{
                                                {16, 1}, {255, 1}, {256 + 235, 1}, {256 + 0, 1}}));
    EXPECT_EQ(nonzero(counts.vectorscope),
              (std::map<std::size_t, std::uint32_t>{{128 * 256 + 255, 4}}));
    EXPECT_EQ(nonzero(counts.rgbHistogram[0]), (std::map<std::size_t, std::uint32_t>{{7, 4}}));
}

TEST(ScopeCounts, GathersOnlyTheAskedForPartsAndNoVectorscopeWithoutChroma) {
    const Bytes frame = {16, 235, 50, 60};  // a 2 x 2 Y800 frame
    const Bytes rgb(12, 0);
    const FrameAnalyser analyser(pixelFormat(PixelOrder::Y800), kFixedCoefficients,
                                 kWaveformCounts | kVectorscopeCounts, 512);
    const ScopeCounts counts = analyser.analyse(frame.data(), rgb.data(), 2, 2).scopes;
    EXPECT_TRUE(counts.lumaHistogram.empty());
    EXPECT_TRUE(counts.rgbHistogram[0].empty());
    EXPECT_TRUE(counts.rgbWaveform[0].empty());
    EXPECT_TRUE(counts.vectorscope.empty());
    EXPECT_EQ(nonzero(counts.lumaWaveform), (std::map<std::size_t, std::uint32_t>{
                                                {16, 1}, {50, 1}, {256 + 235, 1}, {256 + 60, 1}}));
}

// Random bytes; with `flat` most of them repeat the one before, as in a picture of flat areas,
// so that runs of equal values meet in the same bins.
Bytes randomBytes(std::size_t count, std::mt19937& random, bool flat) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = flat && i >= 8 && random() % 8 != 0 ? bytes[i - 8]
                                                       : static_cast<std::uint8_t>(random());
    }
    return bytes;
}

class FastPass : public testing::TestWithParam<PixelOrder> {};

// The fast pass gives the portable pass's counts for every part mask at odd and even sizes,
// scopes narrower than the frame grouping its columns unevenly, and on two threads a frame large
// enough to be shared, whose parts meet within pixel pairs of rows that run on.
TEST_P(FastPass, MatchesThePortablePass) {
    const PixelFormat& format = pixelFormat(GetParam());
    std::mt19937 random(static_cast<std::uint32_t>(GetParam()) + 1);
    struct Size {
        std::int32_t width;
        std::int32_t height;
        int scopeWidth;
    };
    for (const Size size : {Size{1, 1, 512}, Size{3, 3, 2}, Size{2, 5, 512}, Size{37, 6, 5},
                            Size{48, 3, 7}, Size{64, 4, 512}, Size{1000, 9, 7}}) {
        for (const bool flat : {false, true}) {
            const Bytes frame =
                randomBytes(frameBytes(format, size.width, size.height), random, flat);
            const Bytes rgb =
                randomBytes(static_cast<std::size_t>(size.width) * size.height * 3, random, flat);
            for (unsigned parts = 0; parts <= kAllScopeCounts; ++parts) {
                const FrameAnalyser analyser(format, kFixedCoefficients, parts, size.scopeWidth);
                const ScopeCounts expected =
                    analyser.analysePortable(frame.data(), rgb.data(), size.width, size.height)
                        .scopes;
                EXPECT_EQ(
                    analyser.analyse(frame.data(), rgb.data(), size.width, size.height, 1).scopes,
                    expected)
                    << size.width << 'x' << size.height << " in " << size.scopeWidth << ", parts "
                    << parts << (flat ? ", flat" : "");
            }
        }
    }
    // 2^20 pixels and more make two parts; an odd width puts a pixel pair of rows that run on
    // across the parts' columns.
    for (const auto& [width, height] : {std::pair{1031, 1023}}) {
        const Bytes frame = randomBytes(frameBytes(format, width, height), random, false);
        const Bytes rgb = randomBytes(static_cast<std::size_t>(width) * height * 3, random, false);
        const FrameAnalyser analyser(format, colourMatrix(ColourMatrixId::Bt709Limited),
                                     kAllScopeCounts, 512);
        const FrameAnalysis expected =
            analyser.analysePortable(frame.data(), rgb.data(), width, height);
        for (const unsigned threads : {1u, 2u}) {
            const FrameAnalysis fast =
                analyser.analyse(frame.data(), rgb.data(), width, height, threads);
            EXPECT_EQ(fast.scopes, expected.scopes) << width << 'x' << height << ", " << threads;
            EXPECT_EQ(fast.statistics, expected.statistics)
                << width << 'x' << height << ", " << threads;
        }
    }
}

// Counting into the analysis of an earlier frame of another size, format and parts gives what a
// new analysis gives: every bin counted from 0 and the parts not asked for empty.
TEST(FrameAnalyser, CountsAfreshIntoAnEarlierAnalysis) {
    std::mt19937 random(3);
    const PixelFormat& earlier = pixelFormat(PixelOrder::I010);
    const Bytes earlierFrame = randomBytes(frameBytes(earlier, 40, 6), random, false);
    const Bytes earlierRgb = randomBytes(40 * 6 * 3, random, false);
    FrameAnalysis reused;
    FrameAnalyser(earlier, kFixedCoefficients, kAllScopeCounts, 512)
        .analyseInto(earlierFrame.data(), earlierRgb.data(), 40, 6, reused, 1);
    const PixelFormat& format = pixelFormat(PixelOrder::Uyvy);
    const Bytes frame = randomBytes(frameBytes(format, 30, 5), random, false);
    const Bytes rgb = randomBytes(30 * 5 * 3, random, false);
    const FrameAnalyser analyser(format, kFixedCoefficients, kWaveformCounts | kHistogramCounts, 7);
    analyser.analyseInto(frame.data(), rgb.data(), 30, 5, reused, 1);
    const FrameAnalysis fresh = analyser.analysePortable(frame.data(), rgb.data(), 30, 5);
    EXPECT_EQ(reused.scopes, fresh.scopes);
    EXPECT_EQ(reused.statistics, fresh.statistics);
    EXPECT_TRUE(reused.scopes.vectorscope.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FastPass, testing::ValuesIn(kPixelOrders),
                         [](const auto& info) { return std::string(pixelOrderName(info.param)); });

struct ColumnCase {
    std::string name;
    std::int32_t width;
    int scopeWidth;
    int columns;
};

class WaveformColumns : public testing::TestWithParam<ColumnCase> {};

TEST_P(WaveformColumns, GroupsColumnsOnlyWhenTheFrameIsWider) {
    EXPECT_EQ(waveformColumns(GetParam().width, GetParam().scopeWidth), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(Widths, WaveformColumns,
                         testing::Values(ColumnCase{"narrower", 100, 512, 100},
                                         ColumnCase{"as_wide", 512, 512, 512},
                                         ColumnCase{"wider", 3840, 512, 512},
                                         ColumnCase{"empty", 0, 512, 1}),
                         [](const auto& info) { return info.param.name; });

struct TargetCase {
    std::string name;
    ColourMatrixId matrix;
    double level;
    BarColour bar;
    double cb;
    double cr;
};

class BarTargets : public testing::TestWithParam<TargetCase> {};

TEST_P(BarTargets, FallWhereTheMatrixPutsTheBars) {
    const TargetCase& c = GetParam();
    const ChromaPoint point =
        colourBarTargets(colourMatrix(c.matrix), c.level)[static_cast<std::size_t>(c.bar)];
    EXPECT_NEAR(point.cb, c.cb, 1e-3);
    EXPECT_NEAR(point.cr, c.cr, 1e-3);
}

// Worked by hand from Cb = 128 + C (B' - Y') / (2 (1 - Kb)), Cr = 128 + C (R' - Y') / (2 (1 - Kr)).
INSTANTIATE_TEST_SUITE_P(Matrices, BarTargets,
                         testing::Values(TargetCase{"fixed_as_bt601_red", ColourMatrixId::Fixed,
                                                    1.0, BarColour::Red, 90.203, 240},
                                         TargetCase{"bt601_red", ColourMatrixId::Bt601Limited, 1.0,
                                                    BarColour::Red, 90.203, 240},
                                         TargetCase{"bt601_yellow", ColourMatrixId::Bt601Limited,
                                                    1.0, BarColour::Yellow, 16, 146.214},
                                         TargetCase{"bt601_yellow_75", ColourMatrixId::Bt601Limited,
                                                    0.75, BarColour::Yellow, 44, 141.660},
                                         TargetCase{"bt709_cyan_75", ColourMatrixId::Bt709Limited,
                                                    0.75, BarColour::Cyan, 147.248, 44},
                                         TargetCase{"bt709_full_blue", ColourMatrixId::Bt709Full,
                                                    1.0, BarColour::Blue, 255.5, 116.309},
                                         TargetCase{"bt2020_green", ColourMatrixId::Bt2020Limited,
                                                    1.0, BarColour::Green, 47.277, 25.008}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tintora
