// The box-mean reduction and the nearest-neighbour magnification against hand-worked pictures:
// rounding, partial blocks at the right and bottom edges, full sums, and regions that start
// inside a block; neither writes past its region.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/zoom_kernels.h"

namespace tintora {
namespace {

using Words = std::vector<std::uint32_t>;

constexpr std::uint32_t kUntouched = 0x12345678;

// A picture of width x height pixels from three channel grids, row by row.
Words pack(const std::vector<int>& red, const std::vector<int>& green,
           const std::vector<int>& blue) {
    Words pixels(red.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(red[i]) << 16 |
                    static_cast<std::uint32_t>(green[i]) << 8 | static_cast<std::uint32_t>(blue[i]);
    }
    return pixels;
}

struct ReduceCase {
    std::string name;
    int width;
    int height;
    int factor;
    Words picture;
    int outWidth;
    int outHeight;
    Words expected;
};

class ReduceBoxMeanTest : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(ReduceBoxMeanTest, GivesRoundedBlockMeans) {
    const ReduceCase& c = GetParam();
    ASSERT_EQ(reducedLength(c.width, c.factor), c.outWidth);
    ASSERT_EQ(reducedLength(c.height, c.factor), c.outHeight);
    // One spare pixel a row, which must stay as it was.
    const std::size_t outStride = static_cast<std::size_t>(c.outWidth) + 1;
    Words out(outStride * static_cast<std::size_t>(c.outHeight), kUntouched);
    reduceBoxMean(c.picture.data(), static_cast<std::size_t>(c.width), c.width, c.height, c.factor,
                  out.data(), outStride);
    for (int y = 0; y < c.outHeight; ++y) {
        for (int x = 0; x < c.outWidth; ++x) {
            EXPECT_EQ(out[static_cast<std::size_t>(y) * outStride + static_cast<std::size_t>(x)],
                      c.expected[static_cast<std::size_t>(y * c.outWidth + x)])
                << "at " << x << ", " << y;
        }
        EXPECT_EQ(out[static_cast<std::size_t>(y) * outStride + outStride - 1], kUntouched);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ReduceBoxMeanTest,
    ::testing::Values(
        // Halves round up (7.5, 0.5, 9.5), quarters do not; a right column one pixel wide, a
        // bottom row one pixel high and a one-pixel corner; green at full value everywhere.
        ReduceCase{"halves_with_partial_edges", 5, 3, 2,
                   pack({1, 2, 3, 4, 9, 2, 2, 3, 3, 10, 7, 8, 0, 1, 255}, std::vector<int>(15, 255),
                        {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}),
                   3, 2, pack({2, 3, 10, 8, 1, 255}, std::vector<int>(6, 255), {0, 0, 1, 0, 0, 0})},
        // Counts of 9 and 3, which no shift divides.
        ReduceCase{"thirds", 4, 3, 3,
                   pack({0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0}, {9, 9, 9, 1, 9, 9, 9, 1, 9, 9, 5, 0},
                        {200, 200, 200, 255, 200, 200, 200, 255, 200, 200, 200, 255}),
                   2, 1, pack({0, 1}, {9, 1}, {200, 255})},
        // Whole 16 x 16 blocks of 255 beside edge blocks of 16 and 1 pixels; the top byte of the
        // input plays no part.
        ReduceCase{"sixteenths_of_white", 17, 17, 16, Words(17 * 17, 0x00FFFFFFu), 2, 2,
                   Words(4, 0xFFFFFFFFu)},
        // A picture smaller than one block.
        ReduceCase{"one_partial_block", 2, 1, 8, pack({10, 21}, {0, 255}, {3, 4}), 1, 1,
                   pack({16}, {128}, {4})}),
    [](const ::testing::TestParamInfo<ReduceCase>& info) { return info.param.name; });

struct MagnifyCase {
    std::string name;
    int factor;
    int left;
    int top;
    int width;
    int height;
    Words expected;
};

// A 3 x 2 picture a b c / d e f.
constexpr std::uint32_t a = 0xFF000001, b = 0xFF000002, c = 0xFF000003, d = 0xFF000004,
                        e = 0xFF000005, f = 0xFF000006;
const Words kPicture = {a, b, c, d, e, f};

class MagnifyNearestTest : public ::testing::TestWithParam<MagnifyCase> {};

TEST_P(MagnifyNearestTest, RepeatsEachPixel) {
    const MagnifyCase& m = GetParam();
    const std::size_t outStride = static_cast<std::size_t>(m.width) + 2;
    Words out(outStride * static_cast<std::size_t>(m.height), kUntouched);
    magnifyNearest(kPicture.data(), 3, m.factor, m.left, m.top, m.width, m.height, out.data(),
                   outStride);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            EXPECT_EQ(out[static_cast<std::size_t>(y) * outStride + static_cast<std::size_t>(x)],
                      m.expected[static_cast<std::size_t>(y * m.width + x)])
                << "at " << x << ", " << y;
        }
        EXPECT_EQ(out[static_cast<std::size_t>(y) * outStride + outStride - 2], kUntouched);
        EXPECT_EQ(out[static_cast<std::size_t>(y) * outStride + outStride - 1], kUntouched);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regions, MagnifyNearestTest,
    ::testing::Values(MagnifyCase{"whole_picture_twice", 2, 0, 0, 6, 4,
                                  Words{a, a, b, b, c, c, a, a, b, b, c, c,  //
                                        d, d, e, e, f, f, d, d, e, e, f, f}},
                      // Starts inside the first block across and down, ends inside the last.
                      MagnifyCase{"inner_region_three_times", 3, 2, 1, 5, 4,
                                  Words{a, b, b, b, c, a, b, b, b, c,  //
                                        d, e, e, e, f, d, e, e, e, f}},
                      MagnifyCase{"two_rows_down_at_thirty_two", 32, 31, 33, 2, 1, Words{d, e}},
                      MagnifyCase{"actual_size", 1, 1, 1, 2, 1, Words{e, f}},
                      MagnifyCase{"actual_size_whole", 1, 0, 0, 3, 2, Words{a, b, c, d, e, f}},
                      // Twice, from the second half of a block to the first half of another.
                      MagnifyCase{"twice_from_odd_to_odd", 2, 1, 1, 4, 2,
                                  Words{a, b, b, c, d, e, e, f}},
                      MagnifyCase{"twice_from_odd_to_even", 2, 1, 0, 5, 1, Words{a, b, b, c, c}}),
    [](const ::testing::TestParamInfo<MagnifyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tintora
