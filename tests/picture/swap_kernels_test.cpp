// Every R, G, B to B, G, R kernel this CPU runs, against a plain byte swap: odd and even widths,
// any alignment, and rows that end at an unmapped page.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "picture/swap_kernels.h"
#include "support/guarded_buffer.h"

namespace tintora {

// Names the kernel in failure messages instead of dumping its bytes.
void PrintTo(const SwapKernelInfo& kernel, std::ostream* os) {
    *os << kernel.name;
}

namespace {

using test::allUntouched;
using test::GuardedBlock;
using test::randomBytes;

using Bytes = std::vector<std::uint8_t>;

// The expected row, byte by byte.
Bytes swappedByHand(const std::uint8_t* rgb, std::size_t pixels) {
    Bytes bgr(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        bgr[i * 3] = rgb[i * 3 + 2];
        bgr[i * 3 + 1] = rgb[i * 3 + 1];
        bgr[i * 3 + 2] = rgb[i * 3];
    }
    return bgr;
}

class SwapKernels : public ::testing::TestWithParam<SwapKernelInfo> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) {
            GTEST_SKIP() << GetParam().name << " does not run on this CPU";
        }
    }
};

// Widths 0..300 from and to every offset within a 64-byte line; the bytes around the output row
// stay as they were.
TEST_P(SwapKernels, MatchesByteSwapAtEveryWidthAndAlignment) {
    std::mt19937 random(7);
    constexpr std::size_t kMargin = 64;
    constexpr std::uint8_t kUntouched = 0xA5;
    for (std::size_t pixels = 0; pixels <= 300; ++pixels) {
        const std::size_t sourceOffset = random() % 64;
        const std::size_t outputOffset = random() % 64;
        const Bytes source = randomBytes(sourceOffset + pixels * 3, random);
        Bytes output(kMargin + outputOffset + pixels * 3 + kMargin, kUntouched);
        std::uint8_t* row = output.data() + kMargin + outputOffset;
        GetParam().run(source.data() + sourceOffset, row, pixels);

        EXPECT_EQ(Bytes(row, row + pixels * 3), swappedByHand(source.data() + sourceOffset, pixels))
            << pixels << " pixels, offsets " << sourceOffset << " and " << outputOffset;
        EXPECT_TRUE(allUntouched(output.data(), row, kUntouched)) << pixels << " pixels";
        EXPECT_TRUE(allUntouched(row + pixels * 3, output.data() + output.size(), kUntouched))
            << pixels << " pixels";
    }
}

TEST_P(SwapKernels, StaysWithinRowsEndingAtAnUnmappedPage) {
    GuardedBlock sourcePage(1);
    GuardedBlock outputPage(1);
    ASSERT_TRUE(sourcePage.ok() && outputPage.ok());
    for (std::size_t pixels : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 200u, 300u}) {
        std::uint8_t* source = sourcePage.endingAtGuard(pixels * 3);
        for (std::size_t i = 0; i < pixels * 3; ++i) {
            source[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        const Bytes expected = swappedByHand(source, pixels);
        // The source at the guard with the output well inside, then the other way round.
        Bytes inside(pixels * 3);
        GetParam().run(source, inside.data(), pixels);
        EXPECT_EQ(inside, expected) << pixels << " pixels";

        Bytes sourceInside(source, source + pixels * 3);
        std::uint8_t* output = outputPage.endingAtGuard(pixels * 3);
        GetParam().run(sourceInside.data(), output, pixels);
        EXPECT_EQ(Bytes(output, output + pixels * 3), expected) << pixels << " pixels";
    }
}

std::vector<SwapKernelInfo> allKernels() {
    return {swapKernels().begin(), swapKernels().end()};
}

INSTANTIATE_TEST_SUITE_P(Kernels, SwapKernels, ::testing::ValuesIn(allKernels()),
                         [](const ::testing::TestParamInfo<SwapKernelInfo>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tintora
