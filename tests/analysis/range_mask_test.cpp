// Tests the out-of-range mask against hand-worked frames of each kind of format, and a large frame
// shared among threads against the pixels it was built with.
#include "analysis/range_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/sample_bytes.h"

namespace tintora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::operator+;
using test::v210Row;
using test::words;

// `bytes` with the given bytes changed.
Bytes with(Bytes bytes, std::initializer_list<std::pair<std::size_t, std::uint8_t>> changes) {
    for (const auto& [index, value] : changes)
        bytes.at(index) = value;
    return bytes;
}

// The mask as text: a digit for each pixel, rows separated by '/'.
std::string maskText(const RangeMask& mask) {
    std::string text;
    for (std::int32_t y = 0; y < mask.height(); ++y) {
        if (y > 0)
            text += '/';
        for (std::int32_t x = 0; x < mask.width(); ++x)
            text += mask.at(x, y) ? '1' : '0';
    }
    return text;
}

struct MaskCase {
    const char* name;
    PixelOrder order;
    std::int32_t width;
    std::int32_t height;
    Bytes bytes;
    const char* expected;  // as maskText gives it
};

[[maybe_unused]] void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeMaskCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RangeMaskCases, MarksThePixelsOutOfNominalRange) {
    const MaskCase& c = GetParam();
    const PixelFormat& format = pixelFormat(c.order);
    ASSERT_EQ(c.bytes.size(), frameBytes(format, c.width, c.height));
    RangeMask mask;
    mask.measure(format, c.bytes.data(), c.width, c.height);
    ASSERT_EQ(mask.width(), c.width);
    ASSERT_EQ(mask.height(), c.height);
    EXPECT_EQ(maskText(mask), c.expected);
    EXPECT_EQ(mask.any(), std::string(c.expected).find('1') != std::string::npos);
}

// clang-format off
const MaskCase kMaskCases[] = {
    // Packed 4:2:2, UYVY groups Cb Y0 Cr Y1: a chroma sample covers the group's two pixels.
    {"UYVY_all_legal_at_the_limits", PixelOrder::Uyvy, 4, 1,
     {16, 16, 240, 235, 240, 235, 16, 16}, "0000"},
    {"UYVY_Y_15", PixelOrder::Uyvy, 4, 1, {128, 128, 128, 15, 128, 128, 128, 128}, "0100"},
    {"UYVY_Y_236", PixelOrder::Uyvy, 4, 1, {128, 128, 128, 128, 128, 236, 128, 128}, "0010"},
    {"UYVY_Cb_15_covers_two_pixels", PixelOrder::Uyvy, 4, 1,
     {15, 128, 128, 128, 128, 128, 128, 128}, "1100"},
    {"UYVY_Cr_241_covers_two_pixels", PixelOrder::Uyvy, 4, 1,
     {128, 128, 128, 128, 128, 128, 241, 128}, "0011"},
    // Three pixels a row: the middle group holds pixel (2, 0) and pixel (0, 1).
    {"UYVY_odd_width_group_runs_on", PixelOrder::Uyvy, 3, 2,
     {128, 128, 128, 128, 0, 128, 128, 128, 128, 128, 128, 128}, "001/100"},
    {"YUY2_Y_255", PixelOrder::Yuy2, 2, 1, {255, 128, 128, 128}, "10"},
    {"YVYU_Cb_250", PixelOrder::Yvyu, 2, 1, {128, 128, 128, 250}, "11"},
    {"VYUY_Cr_0", PixelOrder::Vyuy, 2, 1, {0, 128, 128, 128}, "11"},
    // Planar 4:2:0: a chroma sample covers 2 x 2 pixels, and only the pixel that exists at the
    // edges of an odd size.
    {"I420_Cb_15_covers_2x2", PixelOrder::I420, 4, 4,
     Bytes(16, 128) + Bytes{128, 15, 128, 128} + Bytes(4, 128), "0011/0011/0000/0000"},
    {"I420_odd_size_corner", PixelOrder::I420, 3, 3,
     Bytes(9, 128) + Bytes(4, 128) + Bytes{128, 128, 128, 241}, "000/000/001"},
    {"I420_Y_alone", PixelOrder::I420, 2, 2, Bytes{128, 128, 128, 236, 128, 128}, "00/01"},
    {"YV12_Cb_plane_last", PixelOrder::Yv12, 2, 2, Bytes(4, 128) + Bytes{128, 241}, "11/11"},
    {"NV12_Cr_of_second_pair", PixelOrder::Nv12, 4, 2,
     Bytes(8, 128) + Bytes{128, 128, 128, 241}, "0011/0011"},
    {"NV21_Cr_first_in_pair", PixelOrder::Nv21, 4, 2,
     Bytes(8, 128) + Bytes{15, 128, 128, 128}, "1100/1100"},
    {"I422_chroma_of_second_row", PixelOrder::I422, 4, 2,
     Bytes(8, 128) + Bytes{128, 128, 0, 128} + Bytes(4, 128), "0000/1100"},
    {"I444_chroma_per_pixel", PixelOrder::I444, 2, 2,
     Bytes(4, 128) + Bytes{128, 128, 128, 241} + Bytes(4, 128), "00/01"},
    // No chroma: Y alone decides.
    {"Y800_limits", PixelOrder::Y800, 4, 1, {15, 16, 235, 236}, "1001"},
    {"Y800_all_legal", PixelOrder::Y800, 2, 2, {16, 235, 128, 16}, "00/00"},
    // 10 bits: 64..940 for Y, 64..960 for Cb and Cr.
    {"I010_Y_limits", PixelOrder::I010, 4, 2,
     words({64, 940, 63, 941, 512, 512, 512, 512}) + words({512, 512}) + words({512, 512}),
     "0011/0000"},
    {"I010_chroma_limits", PixelOrder::I010, 6, 2,
     words(std::vector<int>(12, 512)) + words({63, 960, 512}) + words({512, 64, 961}),
     "110011/110011"},
    // Bits above the tenth are not part of the sample.
    {"I210_high_bits_ignored", PixelOrder::I210, 2, 1,
     words({0xFC00 | 940, 941}) + words({0xFC00 | 512}) + words({512}), "01"},
    {"I410_Cb_963", PixelOrder::I410, 2, 1, words({512, 512}) + words({512, 963}) + words({512, 512}),
     "01"},
    // High-aligned words: value = word >> 6, whatever the low six bits hold.
    {"P010_high_aligned", PixelOrder::P010, 2, 2,
     words({940, 941, 64, 63}, 6) + words({512, 512}, 6), "01/01"},
    {"P010_low_bits_ignored", PixelOrder::P010, 2, 2,
     words({(940 << 6) | 0x3F, 512 << 6, 512 << 6, 512 << 6}) + words({512, 960}, 6), "00/00"},
    {"Y210_Y1_1023", PixelOrder::Y210, 2, 1, words({64, 960, 1023, 512}, 6), "01"},
    {"Y210_Cr_61", PixelOrder::Y210, 2, 1, words({512, 512, 512, 61}, 6), "11"},
    // v210: six pixels to four words, each row padded to 128 bytes.
    {"v210_fields", PixelOrder::V210, 6, 2,
     v210Row({64, 512, 512, 941, 512, 512}, {512, 512, 63}, {960, 512, 512}) +
         v210Row({0, 512, 512, 512, 512, 512}, {512, 512, 512}, {512, 512, 512}),
     "000111/100000"},
    // Rows of sixteen pixels and more, marked sixteen at a time, with the rest one by one.
    {"UYVY_16", PixelOrder::Uyvy, 16, 1,
     with(Bytes(32, 128), {{0, 15}, {3 * 4 + 2, 241}, {5 * 4 + 1, 0}}), "1100001100100000"},
    {"YUY2_18", PixelOrder::Yuy2, 18, 1,
     with(Bytes(36, 128), {{2 * 4 + 2, 236}, {7 * 4 + 3, 0}, {8 * 4 + 1, 255}}),
     "000001000000001111"},
    {"YVYU_16", PixelOrder::Yvyu, 16, 1, with(Bytes(32, 128), {{0, 15}, {7 * 4 + 1, 15}}),
     "1000000000000011"},
    {"VYUY_16", PixelOrder::Vyuy, 16, 1, with(Bytes(32, 128), {{5 * 4 + 2, 250}, {1 * 4 + 3, 236}}),
     "0001000000110000"},
    {"I420_18", PixelOrder::I420, 18, 2,
     with(Bytes(36 + 9 + 9, 128), {{36 + 3, 241}, {36 + 9 + 8, 0}, {18 + 12, 236}}),
     "000000110000000011/000000110000100011"},
    {"NV21_18", PixelOrder::Nv21, 18, 2,
     with(Bytes(36 + 18, 128), {{36 + 5, 250}, {36 + 10, 0}, {36 + 17, 250}}),
     "000011000011000011/000011000011000011"},
    {"I444_17", PixelOrder::I444, 17, 1,
     with(Bytes(17 * 3, 128), {{17 + 3, 241}, {34 + 15, 15}, {16, 0}}), "00010000000000011"},
    {"Y800_17", PixelOrder::Y800, 17, 1,
     with(Bytes(17, 128), {{0, 15}, {8, 235}, {9, 236}, {16, 255}}), "10000000010000001"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Frames, RangeMaskCases, ::testing::ValuesIn(kMaskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& info) {
                             return std::string(info.param.name);
                         });

// A frame large enough to be shared among threads, with pixels out of range along a diagonal, in
// one whole row and in one chroma pair; the mask is the same on one thread and on four, and a
// later smaller frame in the same mask is marked afresh.
struct LargeCase {
    const char* name;
    PixelOrder order;
    std::int32_t width;
    std::int32_t height;
};

[[maybe_unused]] void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeMaskLarge : public ::testing::TestWithParam<LargeCase> {};

TEST_P(RangeMaskLarge, SharedAmongThreadsMarksTheSamePixels) {
    const LargeCase& c = GetParam();
    const PixelFormat& format = pixelFormat(c.order);
    const auto w = static_cast<std::size_t>(c.width);
    const auto h = static_cast<std::size_t>(c.height);
    Bytes frame(frameBytes(format, c.width, c.height), 128);
    std::vector<std::uint8_t> expected(w * h, 0);
    // Y = 0 on the diagonal and across row h / 2.
    const auto setY = [&](std::size_t x, std::size_t y) {
        if (c.order == PixelOrder::Uyvy) {
            const std::size_t pixel = y * w + x;  // groups run on from row to row
            frame[pixel / 2 * 4 + 1 + pixel % 2 * 2] = 0;
        } else {
            frame[y * w + x] = 0;
        }
        expected[y * w + x] = 1;
    };
    for (std::size_t i = 0; i < std::min(w, h); ++i)
        setY(i, i);
    for (std::size_t x = 0; x < w; ++x)
        setY(x, h / 2);
    // Cb = 250 in the last chroma sample: the last group's pixels, or the last 2 x 2 block.
    if (c.order == PixelOrder::Uyvy) {
        const std::size_t pixels = w * h;
        frame[(pixels - 1) / 2 * 4] = 250;
        expected[pixels - 1] = 1;
        if (pixels % 2 == 0)
            expected[pixels - 2] = 1;
    } else {
        const std::size_t chromaWidth = (w + 1) / 2;
        const std::size_t chromaHeight = (h + 1) / 2;
        frame[w * h + chromaWidth * chromaHeight - 1] = 250;
        for (std::size_t y = (chromaHeight - 1) * 2; y < h; ++y)
            for (std::size_t x = (chromaWidth - 1) * 2; x < w; ++x)
                expected[y * w + x] = 1;
    }
    for (const unsigned threads : {1u, 4u}) {
        RangeMask mask;
        mask.measure(format, frame.data(), c.width, c.height, threads);
        ASSERT_EQ(mask.width(), c.width);
        ASSERT_EQ(mask.height(), c.height);
        EXPECT_TRUE(mask.any());
        std::size_t wrong = 0;
        for (std::size_t y = 0; y < h; ++y) {
            for (std::size_t x = 0; x < w; ++x) {
                wrong += mask.row(static_cast<std::int32_t>(y))[x] != expected[y * w + x];
            }
        }
        EXPECT_EQ(wrong, 0u) << threads << " threads";

        // A small all-legal frame after it leaves nothing of the large one behind.
        const Bytes small(frameBytes(format, 2, 2), 128);
        mask.measure(format, small.data(), 2, 2, threads);
        EXPECT_EQ(maskText(mask), "00/00");
        EXPECT_FALSE(mask.any());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RangeMaskLarge,
    ::testing::Values(LargeCase{"UYVY_1921x1081", PixelOrder::Uyvy, 1921, 1081},
                      LargeCase{"I420_1921x1081", PixelOrder::I420, 1921, 1081}),
    [](const ::testing::TestParamInfo<LargeCase>& info) { return std::string(info.param.name); });

TEST(RangeMask, EmptyFrameAndClear) {
    RangeMask mask;
    const Bytes frame(4, 0);
    mask.measure(pixelFormat(PixelOrder::Y800), frame.data(), 2, 2);
    EXPECT_TRUE(mask.any());
    mask.clear();
    EXPECT_EQ(mask.width(), 0);
    EXPECT_EQ(mask.height(), 0);
    EXPECT_FALSE(mask.any());
    mask.measure(pixelFormat(PixelOrder::Y800), frame.data(), 0, 2);
    EXPECT_EQ(mask.width(), 0);
    EXPECT_FALSE(mask.any());
}

}  // namespace
}  // namespace tintora
