// Every B, G, R to 32-bit kernel this CPU runs, against hand-worked values and a plain loop: odd
// and even widths, any input alignment, rows that end at an unmapped page; and filling a 32-bit
// image from a bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "picture/bitmap.h"
#include "picture/expand_kernels.h"
#include "support/guarded_buffer.h"

namespace tintora {

// Names the kernel in failure messages instead of dumping its bytes.
void PrintTo(const ExpandKernelInfo& kernel, std::ostream* os) {
    *os << kernel.name;
}

namespace {

using test::allUntouched;
using test::GuardedBlock;
using test::randomBytes;

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

// The expected row: 0xFF, then R, G and B, from the top byte down.
Words expandedByHand(const std::uint8_t* bgr, std::size_t pixels) {
    Words out(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        out[i] = 0xFF000000u | std::uint32_t{bgr[i * 3 + 2]} << 16 |
                 std::uint32_t{bgr[i * 3 + 1]} << 8 | std::uint32_t{bgr[i * 3]};
    }
    return out;
}

class ExpandKernels : public ::testing::TestWithParam<ExpandKernelInfo> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) {
            GTEST_SKIP() << GetParam().name << " does not run on this CPU";
        }
    }
};

// Seventeen pixels: a block and a tail for the narrowest SIMD kernel (the wider ones' blocks are
// checked against the plain loop below); the bytes in memory are those a 32-bit image of
// B, G, R, X pixels holds on this machine.
TEST_P(ExpandKernels, GivesHandWorkedPixels) {
    Bytes bgr(17 * 3);
    for (std::size_t i = 0; i < bgr.size(); ++i) {
        bgr[i] = static_cast<std::uint8_t>(i * 5);  // pixel p: B = 15p, G = 15p + 5, R = 15p + 10
    }
    bgr[0] = 0xFF;           // pixel 0: B = 255, G = 5, R = 10
    bgr[16 * 3 + 2] = 0x00;  // pixel 16: B = 240, G = 245, R = 0
    Words out(17, 0);
    GetParam().run(bgr.data(), out.data(), 17);

    EXPECT_EQ(out[0], 0xFF0A05FFu);
    EXPECT_EQ(out[1], 0xFF19140Fu);
    EXPECT_EQ(out[15], 0xFFEBE6E1u);
    EXPECT_EQ(out[16], 0xFF00F5F0u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data());
    EXPECT_EQ(Bytes(bytes + 4, bytes + 8), (Bytes{0x0F, 0x14, 0x19, 0xFF}));
}

// Runs `kernel` on widths 0..300 from every byte offset and to every 32-bit offset within a
// 64-byte line, against `byHand`, and checks that the values around the output row stay as they
// were.
template <typename Kernel, typename ByHand>
void checkEveryWidthAndAlignment(Kernel kernel, ByHand byHand, unsigned seed) {
    std::mt19937 random(seed);
    constexpr std::size_t kMargin = 16;
    constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;
    for (std::size_t pixels = 0; pixels <= 300; ++pixels) {
        const std::size_t sourceOffset = random() % 64;
        const std::size_t outputOffset = random() % 16;
        const Bytes source = randomBytes(sourceOffset + pixels * 3, random);
        Words output(kMargin + outputOffset + pixels + kMargin, kUntouched);
        std::uint32_t* row = output.data() + kMargin + outputOffset;
        kernel(source.data() + sourceOffset, row, pixels);

        EXPECT_EQ(Words(row, row + pixels), byHand(source.data() + sourceOffset, pixels))
            << pixels << " pixels, offsets " << sourceOffset << " and " << outputOffset;
        EXPECT_TRUE(allUntouched(output.data(), row, kUntouched)) << pixels << " pixels";
        EXPECT_TRUE(allUntouched(row + pixels, output.data() + output.size(), kUntouched))
            << pixels << " pixels";
    }
}

// Widths 0..300 from every byte offset and to every 32-bit offset within a 64-byte line; the
// values around the output row stay as they were.
TEST_P(ExpandKernels, MatchesPlainLoopAtEveryWidthAndAlignment) {
    checkEveryWidthAndAlignment(GetParam().run, expandedByHand, 11);
}

TEST_P(ExpandKernels, StaysWithinRowsEndingAtAnUnmappedPage) {
    GuardedBlock sourcePage(1);
    GuardedBlock outputPage(1);
    ASSERT_TRUE(sourcePage.ok() && outputPage.ok());
    for (std::size_t pixels :
         {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 200u, 300u}) {
        std::uint8_t* source = sourcePage.endingAtGuard(pixels * 3);
        for (std::size_t i = 0; i < pixels * 3; ++i) {
            source[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        const Words expected = expandedByHand(source, pixels);
        // The source at the guard with the output well inside, then the other way round.
        Words inside(pixels);
        GetParam().run(source, inside.data(), pixels);
        EXPECT_EQ(inside, expected) << pixels << " pixels";

        Bytes sourceInside(source, source + pixels * 3);
        auto* output = reinterpret_cast<std::uint32_t*>(outputPage.endingAtGuard(pixels * 4));
        GetParam().run(sourceInside.data(), output, pixels);
        EXPECT_EQ(Words(output, output + pixels), expected) << pixels << " pixels";
    }
}

std::vector<ExpandKernelInfo> allKernels() {
    return {expandKernels().begin(), expandKernels().end()};
}

INSTANTIATE_TEST_SUITE_P(Kernels, ExpandKernels, ::testing::ValuesIn(allKernels()),
                         [](const ::testing::TestParamInfo<ExpandKernelInfo>& info) {
                             return std::string(info.param.name);
                         });

// The R, G, B kernels: the same hand-worked pixels read the other way round, and every width and
// alignment against a plain loop, with rows ending at an unmapped page.
class ExpandRgbKernels : public ExpandKernels {};

Words rgbExpandedByHand(const std::uint8_t* rgb, std::size_t pixels) {
    Words out(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        out[i] = 0xFF000000u | std::uint32_t{rgb[i * 3]} << 16 |
                 std::uint32_t{rgb[i * 3 + 1]} << 8 | std::uint32_t{rgb[i * 3 + 2]};
    }
    return out;
}

TEST_P(ExpandRgbKernels, GivesHandWorkedPixels) {
    Bytes rgb(17 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = static_cast<std::uint8_t>(i * 5);  // pixel p: R = 15p, G = 15p + 5, B = 15p + 10
    }
    rgb[0] = 0xFF;           // pixel 0: R = 255, G = 5, B = 10
    rgb[16 * 3 + 2] = 0x00;  // pixel 16: R = 240, G = 245, B = 0
    Words out(17, 0);
    GetParam().run(rgb.data(), out.data(), 17);

    EXPECT_EQ(out[0], 0xFFFF050Au);
    EXPECT_EQ(out[1], 0xFF0F1419u);
    EXPECT_EQ(out[15], 0xFFE1E6EBu);
    EXPECT_EQ(out[16], 0xFFF0F500u);
}

TEST_P(ExpandRgbKernels, MatchesPlainLoopAtEveryWidthAlignmentAndPageEnd) {
    checkEveryWidthAndAlignment(GetParam().run, rgbExpandedByHand, 12);
    GuardedBlock sourcePage(1);
    ASSERT_TRUE(sourcePage.ok());
    for (std::size_t pixels : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 200u}) {
        std::uint8_t* source = sourcePage.endingAtGuard(pixels * 3);
        for (std::size_t i = 0; i < pixels * 3; ++i) {
            source[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        Words out(pixels);
        GetParam().run(source, out.data(), pixels);
        EXPECT_EQ(out, rgbExpandedByHand(source, pixels)) << pixels << " pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ExpandRgbKernels,
                         ::testing::ValuesIn(std::vector<ExpandKernelInfo>(
                             expandRgbKernels().begin(), expandRgbKernels().end())),
                         [](const ::testing::TestParamInfo<ExpandKernelInfo>& info) {
                             return std::string(info.param.name);
                         });

// A 3 x 2 bitmap, whose rows carry three bytes of padding, into an image of 5-pixel rows: each
// row's first three values filled, the rest of the image left alone.
TEST(ExpandBitmap, FillsEachRowAndLeavesTheRestOfTheImage) {
    Bitmap bitmap(3, 2);
    const std::uint8_t rows[2][9] = {{0x10, 0x20, 0x30, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF},
                                     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}};
    for (int y = 0; y < 2; ++y) {
        std::copy(rows[y], rows[y] + 9, bitmap.row(y));
    }
    constexpr std::uint32_t kUntouched = 0x12345678u;
    Words image(5 * 3, kUntouched);
    expandBitmap(bitmap, reinterpret_cast<std::uint8_t*>(image.data()), 5 * 4);

    const Words expected = {0xFF302010u, 0xFF000000u, 0xFFFFFFFFu, kUntouched, kUntouched,
                            0xFF030201u, 0xFF060504u, 0xFF090807u, kUntouched, kUntouched,
                            kUntouched,  kUntouched,  kUntouched,  kUntouched, kUntouched};
    EXPECT_EQ(image, expected);
}

// Sizes where the bitmap's padding differs from row to row of the image, and empty bitmaps,
// which write nothing.
TEST(ExpandBitmap, MatchesPlainLoopForEachRow) {
    std::mt19937 random(5);
    constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;
    const std::pair<int, int> sizes[] = {{0, 3}, {4, 0}, {1, 1}, {70, 3}, {301, 4}};
    for (const auto& [width, height] : sizes) {
        Bitmap bitmap(width, height);
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < width * 3; ++i) {
                bitmap.row(y)[i] = static_cast<std::uint8_t>(random());
            }
        }
        const auto imageWidth = static_cast<std::size_t>(width) + 2;
        Words image(imageWidth * static_cast<std::size_t>(height + 1), kUntouched);
        expandBitmap(bitmap, reinterpret_cast<std::uint8_t*>(image.data()), imageWidth * 4);

        Words expected(image.size(), kUntouched);
        for (int y = 0; y < height; ++y) {
            const Words row = expandedByHand(bitmap.row(y), static_cast<std::size_t>(width));
            std::copy(row.begin(), row.end(), expected.begin() + y * imageWidth);
        }
        EXPECT_EQ(image, expected) << width << " x " << height;
    }
}

}  // namespace
}  // namespace tintora
