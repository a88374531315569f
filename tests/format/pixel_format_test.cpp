// Tests of the pixel-format rows: frame bytes, the bytes that hold a frame's first pixels and
// where a pixel's samples lie, for the packed orders and for planar layouts written as rows.
#include "format/pixel_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(
    Rows, FrameBytesTest,
    ::testing::Values(
        // Packed: two pixels a 4-byte group, groups running on over rows.
        BytesCase{"UyvyOddSize", pixelFormat(PixelOrder::Uyvy), 3, 3, 20, 8},
        BytesCase{"VyuyOneByOne", pixelFormat(PixelOrder::Vyuy), 1, 1, 4, 4},
        BytesCase{"Yuy2Sd", pixelFormat(PixelOrder::Yuy2), 720, 486, 699840, 1444},
        // W x H + 2 x ceil(W/2) x ceil(H/2); the chroma planes follow the luma
        // plane, so the first row needs the whole frame.
        BytesCase{"I420EvenSize", kPlanar420, 4, 2, 12, 12},
        BytesCase{"I420OddSize", kPlanar420, 5, 3, 15 + 2 * 3 * 2, 27},
        BytesCase{"Nv21OddSize", kSemiPlanar420, 5, 3, 15 + 3 * 2 * 2, 27},
        // The rows of the table: W x H + 2 cw ch for I420, YV12, NV12 and
        // NV21, W x H + 2 cw H for I422, 3 W H for I444, W H for Y800, with
        // cw = ceil(W/2), ch = ceil(H/2). Y800's first rows need no more than
        // their own bytes.
        BytesCase{"I420", pixelFormat(PixelOrder::I420), 5, 3, 27, 27},
        BytesCase{"Yv12", pixelFormat(PixelOrder::Yv12), 5, 3, 27, 27},
        BytesCase{"Nv12", pixelFormat(PixelOrder::Nv12), 5, 3, 27, 27},
        BytesCase{"Nv21", pixelFormat(PixelOrder::Nv21), 5, 3, 27, 27},
        BytesCase{"I420Sd", pixelFormat(PixelOrder::I420), 720, 486, 524880, 524880},
        BytesCase{"Nv12OneByOne", pixelFormat(PixelOrder::Nv12), 1, 1, 3, 3},
        BytesCase{"I422", pixelFormat(PixelOrder::I422), 5, 3, 33, 33},
        BytesCase{"I444", pixelFormat(PixelOrder::I444), 5, 3, 45, 45},
        BytesCase{"Y800", pixelFormat(PixelOrder::Y800), 5, 3, 15, 10},
        BytesCase{"Y800OneByOne", pixelFormat(PixelOrder::Y800), 1, 1, 1, 1},
        // 10-bit: v210 rows of ceil(W/48) x 128 bytes; Y210 ceil(W H/2) x 8 bytes, its groups
        // running on; P010 and I010 2 (W H + 2 cw ch), I210 2 (W H + 2 cw H), I410 6 W H.
        BytesCase{"V210", pixelFormat(PixelOrder::V210), 5, 3, 384, 256},
        BytesCase{"V210FortyEightWide", pixelFormat(PixelOrder::V210), 48, 2, 256, 256},
        BytesCase{"V210FortyNineWide", pixelFormat(PixelOrder::V210), 49, 2, 512, 512},
        BytesCase{"V210Hd", pixelFormat(PixelOrder::V210), 1920, 1080, 5529600, 10240},
        BytesCase{"V210Hd720", pixelFormat(PixelOrder::V210), 1280, 720, 2488320, 6912},
        BytesCase{"Y210", pixelFormat(PixelOrder::Y210), 5, 3, 64, 24},
        BytesCase{"P010", pixelFormat(PixelOrder::P010), 5, 3, 54, 54},
        BytesCase{"P010Uhd", pixelFormat(PixelOrder::P010), 3840, 2160, 24883200, 24883200},
        BytesCase{"I010", pixelFormat(PixelOrder::I010), 5, 3, 54, 54},
        BytesCase{"I210", pixelFormat(PixelOrder::I210), 5, 3, 66, 66},
        BytesCase{"I410", pixelFormat(PixelOrder::I410), 5, 3, 90, 90}),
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

struct OffsetsCase {
    std::string name;
    PixelOrder order;
    std::int32_t x, y;  // in a 5 x 3 frame
    SampleOffsets at;
};

class RowOffsetsTest : public ::testing::TestWithParam<OffsetsCase> {};

TEST_P(RowOffsetsTest, PlaceEachSample) {
    const OffsetsCase& c = GetParam();
    const SampleOffsets at = sampleOffsets(pixelFormat(c.order), 5, 3, c.x, c.y);
    EXPECT_EQ(at.y, c.at.y);
    EXPECT_EQ(at.yField, c.at.yField);
    if (holdsChroma(pixelFormat(c.order))) {
        EXPECT_EQ(at.cb, c.at.cb);
        EXPECT_EQ(at.cr, c.at.cr);
        EXPECT_EQ(at.cbField, c.at.cbField);
        EXPECT_EQ(at.crField, c.at.crField);
    }
}

// A 5 x 3 frame: Y at 0..14; the chroma of 4:2:0 in 3 x 2 planes (15, 21) or 6-byte rows of
// pairs at 15; of 4:2:2 in 3 x 3 planes (15, 24); of 4:4:4 in 5 x 3 planes (15, 30). With 10-bit
// words every offset doubles; v210's rows take 128 bytes, pixel (3, 1)'s Y3 being field 7 of its
// row (word 2, bits 10..19), Cb1 field 4 (word 1, bits 10..19) and Cr1 field 6 (word 2, bits 0..9);
// Y210's pixel (0, 1) is pixel 5 of the run, the second Y of group 2 (bytes 16..23: Y Cb Y Cr).
INSTANTIATE_TEST_SUITE_P(
    Rows, RowOffsetsTest,
    ::testing::Values(OffsetsCase{"I420", PixelOrder::I420, 3, 2, {13, 15 + 3 + 1, 21 + 3 + 1}},
                      OffsetsCase{"Yv12CrFirst", PixelOrder::Yv12, 3, 2, {13, 21 + 4, 15 + 4}},
                      OffsetsCase{"Nv12", PixelOrder::Nv12, 4, 1, {9, 15 + 4, 15 + 5}},
                      OffsetsCase{"Nv21", PixelOrder::Nv21, 4, 2, {14, 15 + 6 + 5, 15 + 6 + 4}},
                      OffsetsCase{"I422", PixelOrder::I422, 3, 2, {13, 15 + 6 + 1, 24 + 6 + 1}},
                      OffsetsCase{"I444", PixelOrder::I444, 3, 2, {13, 15 + 13, 30 + 13}},
                      OffsetsCase{"Y800", PixelOrder::Y800, 4, 2, {14, 0, 0}},
                      OffsetsCase{"V210", PixelOrder::V210, 3, 1, {136, 132, 136, 10, 10, 0}},
                      OffsetsCase{"Y210", PixelOrder::Y210, 0, 1, {20, 18, 22}},
                      OffsetsCase{"P010", PixelOrder::P010, 3, 2, {26, 30 + 12 + 4, 30 + 12 + 6}},
                      OffsetsCase{"I010", PixelOrder::I010, 4, 2, {28, 30 + 6 + 4, 42 + 6 + 4}},
                      OffsetsCase{"I410", PixelOrder::I410, 3, 2, {26, 30 + 26, 60 + 26}}),
    [](const auto& info) { return info.param.name; });

struct BandCase {
    std::string name;
    PixelOrder order;
    std::int32_t width, height, firstRow, rows;
    std::vector<ByteRun> runs;
};

class RowBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(RowBandTest, ReadsEachPlanesRows) {
    const BandCase& c = GetParam();
    const RowBand band = rowBand(pixelFormat(c.order), c.width, c.height, c.firstRow, c.rows);
    ASSERT_EQ(static_cast<std::size_t>(band.count), c.runs.size());
    for (std::size_t p = 0; p < c.runs.size(); ++p) {
        EXPECT_EQ(band.runs[p].offset, c.runs[p].offset) << "plane " << p;
        EXPECT_EQ(band.runs[p].bytes, c.runs[p].bytes) << "plane " << p;
    }
}

// Rows 2..4 of a 5 x 5 frame (Y plane 25 bytes): I420's chroma planes are 3 x 3 (9 bytes each),
// rows 1..2 of them; NV21's pair rows are 6 bytes; a UYVY band starts at pixel 10, byte 20, and
// its 15 pixels take 8 groups.
INSTANTIATE_TEST_SUITE_P(
    Bands, RowBandTest,
    ::testing::Values(BandCase{"I420", PixelOrder::I420, 5, 5, 2, 3, {{10, 15}, {28, 6}, {37, 6}}},
                      BandCase{"Nv21", PixelOrder::Nv21, 5, 5, 2, 3, {{10, 15}, {31, 12}}},
                      BandCase{"I422", PixelOrder::I422, 5, 5, 2, 3, {{10, 15}, {31, 9}, {46, 9}}},
                      BandCase{"Y800", PixelOrder::Y800, 5, 5, 2, 3, {{10, 15}}},
                      BandCase{"UyvyRunsOn", PixelOrder::Uyvy, 5, 5, 2, 3, {{20, 32}}},
                      BandCase{"FirstRows", PixelOrder::Nv12, 4, 4, 0, 2, {{0, 8}, {16, 4}}}),
    [](const auto& info) { return info.param.name; });

TEST(SampleCounts, CountEachComponentsStoredSamples) {
    const auto counts = [](PixelOrder order) {
        const SampleCounts c = sampleCounts(pixelFormat(order), 5, 3);
        return std::vector<std::size_t>{c.y, c.cb, c.cr};
    };
    using Counts = std::vector<std::size_t>;
    EXPECT_EQ(counts(PixelOrder::Uyvy), (Counts{15, 8, 8}));  // groups run on over rows
    EXPECT_EQ(counts(PixelOrder::I420), (Counts{15, 6, 6}));
    EXPECT_EQ(counts(PixelOrder::Nv21), (Counts{15, 6, 6}));
    EXPECT_EQ(counts(PixelOrder::I422), (Counts{15, 9, 9}));
    EXPECT_EQ(counts(PixelOrder::I444), (Counts{15, 15, 15}));
    EXPECT_EQ(counts(PixelOrder::Y800), (Counts{15, 0, 0}));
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
