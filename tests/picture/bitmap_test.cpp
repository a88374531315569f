// Tests of the 24-bit bitmap built from an R, G, B frame buffer.
#include "picture/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace tintora {
namespace {

// Builds bitmaps with MakeBitmap and checks their size, stride and bytes. Each StrideCase pairs a
// width with the stride expected for it, and the parameterised test compares a patterned frame
// with the bitmap row by row. A separate test covers the 0 by 0 size.
struct StrideCase {
    const char* name;
    std::int32_t width;
    std::size_t stride;
};

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const StrideCase& c, std::ostream* os) {
    *os << c.name;
}

class BitmapStride : public ::testing::TestWithParam<StrideCase> {};

// Every row holds the buffer's row swapped to B, G, R, followed by zero padding.
TEST_P(BitmapStride, RowsAreSwappedAndPaddedWithZeros) {
    const auto& c = GetParam();
    const std::int32_t height = 3;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(c.width) * height * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // Neighbouring bytes differ, so a missed swap shows: the first pixel is 1, 8, 15 and must
        // come back as 15, 8, 1.
        frame[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    const auto bitmap = MakeBitmap(frame.data(), c.width, height);
    ASSERT_EQ(bitmap->width(), c.width);
    ASSERT_EQ(bitmap->height(), height);
    // A mismatch ends the test here, before the loops below index rows by these sizes.
    ASSERT_EQ(bitmap->stride(), c.stride);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap->row(y);
        for (std::int32_t x = 0; x < c.width; ++x) {
            // Bitmap row y is compared with frame row y, so no vertical flip is expected.
            const std::uint8_t* rgb = &frame[(static_cast<std::size_t>(y) * c.width + x) * 3];
            EXPECT_EQ(row[x * 3 + 0], rgb[2]) << "B at " << x << "," << y;
            EXPECT_EQ(row[x * 3 + 1], rgb[1]) << "G at " << x << "," << y;
            EXPECT_EQ(row[x * 3 + 2], rgb[0]) << "R at " << x << "," << y;
        }
        for (std::size_t i = static_cast<std::size_t>(c.width) * 3; i < c.stride; ++i) {
            EXPECT_EQ(row[i], 0) << "padding byte " << i << " of row " << y;
        }
    }
}

// The stride is width * 3 rounded up to a multiple of 4: width 5 gives 15, then 16. Widths 1 to 4
// cover 1, 2, 3 and 0 padding bytes.
INSTANTIATE_TEST_SUITE_P(Widths, BitmapStride,
                         ::testing::Values(StrideCase{"One", 1, 4}, StrideCase{"Two", 2, 8},
                                           StrideCase{"Three", 3, 12}, StrideCase{"Four", 4, 12},
                                           StrideCase{"Five", 5, 16},
                                           StrideCase{"Full720", 720, 2160}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bitmap, EmptySizesHoldNoRows) {
    const auto bitmap = MakeBitmap(nullptr, 0, 0);
    EXPECT_EQ(bitmap->stride(), 0u);
    EXPECT_EQ(bitmap->height(), 0);
}

}  // namespace
}  // namespace tintora
