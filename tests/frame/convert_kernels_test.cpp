// Tests every conversion kernel against the exact wide-integer reference of the conversion.
#include "frame/convert_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/guarded_buffer.h"
#include "tests/frame/reference_conversion.h"

namespace tintora {

// Names a kernel in failure messages.
[[maybe_unused]] static void PrintTo(const KernelInfo& kernel, std::ostream* os) {
    *os << kernel.name;
}

namespace {

using testing::kScaleBits;
using testing::referenceChroma;
using testing::Wide;

constexpr Wide kOne = Wide{1} << kScaleBits;

// The chroma terms' exact values, scaled by 2^62, for one (Cb, Cr) pair.
std::array<Wide, 3> exactChroma(int cb, int cr) {
    const testing::ReferenceChroma c = referenceChroma(cb, cr);
    return {c.red, c.green, c.blue};
}

// Floors of the chroma terms (Y = 0) for every pair, index (Cb << 8) | Cr. With Y + floor(term)
// limited to 0..255 this equals truncating then limiting, since both give 0 below zero.
const std::vector<std::array<int, 3>>& chromaFloors() {
    static const std::vector<std::array<int, 3>> table = [] {
        std::vector<std::array<int, 3>> t(65536);
        for (int cb = 0; cb < 256; ++cb) {
            for (int cr = 0; cr < 256; ++cr) {
                const std::array<Wide, 3> values = exactChroma(cb, cr);
                for (int i = 0; i < 3; ++i) {
                    t[(cb << 8) | cr][i] = static_cast<int>(values[i] >> kScaleBits);  // floor
                }
            }
        }
        return t;
    }();
    return table;
}

// The RGB bytes the contract asks for: (count + 1) / 2 groups in, count * 3 bytes out. Plain
// pointers and loops keep it quick in the unoptimised sanitizer build.
std::vector<std::uint8_t> expectedRgb(const std::uint8_t* uyvy, std::size_t count) {
    const std::array<int, 3>* floors = chromaFloors().data();
    std::vector<std::uint8_t> rgb(count * 3);
    std::uint8_t* out = rgb.data();
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint8_t* group = uyvy + p / 2 * 4;
        const int* terms = floors[(group[0] << 8) | group[2]].data();
        const int y = group[p % 2 == 0 ? 1 : 3];
        for (int i = 0; i < 3; ++i) {
            const int v = y + terms[i];
            *out++ = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    return rgb;
}

using test::allUntouched;
using test::GuardedBlock;
using test::randomBytes;

// ---- The model itself, checked on known pixels -------------------------------------------------

using testing::KnownPixel;

class ExactModel : public ::testing::TestWithParam<KnownPixel> {};

TEST_P(ExactModel, GivesTheKnownPixel) {
    const KnownPixel& k = GetParam();
    EXPECT_EQ(testing::referencePixel(k.y, k.cb, k.cr), k.rgb);
    const std::array<int, 3>& terms = chromaFloors()[(k.cb << 8) | k.cr];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::clamp(k.y + terms[i], 0, 255), k.rgb[i]) << "channel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pixels, ExactModel, ::testing::ValuesIn(testing::kKnownPixels),
                         [](const ::testing::TestParamInfo<KnownPixel>& info) {
                             return std::string(info.param.name);
                         });

// The pairs whose exact chroma term lies within 1e-12 of a whole number without being one are
// exactly the known near-integer pairs: the model resolves what plain doubles cannot.
TEST(ExactModelTest, FindsExactlyTheNearIntegerPairs) {
    const Wide nearness = kOne / 1000000000000;  // 1e-12
    std::vector<std::array<int, 2>> near[3];
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            const std::array<Wide, 3> values = exactChroma(cb, cr);
            for (int i = 0; i < 3; ++i) {
                const Wide below = values[i] - (values[i] >> kScaleBits) * kOne;  // 0 <= below < 1
                if (below != 0 && (below < nearness || kOne - below < nearness)) {
                    near[i].push_back({cb, cr});
                }
            }
        }
    }
    using Pairs = std::vector<std::array<int, 2>>;
    EXPECT_EQ(near[0], Pairs{});
    EXPECT_EQ(near[1], (Pairs{{37, 57}, {82, 202}, {174, 54}, {219, 199}}));
    EXPECT_EQ(near[2], (Pairs{{18, 213},
                              {40, 196},
                              {62, 179},
                              {84, 162},
                              {106, 145},
                              {150, 111},
                              {172, 94},
                              {194, 77},
                              {216, 60},
                              {238, 43}}));
}

// ---- Every kernel ------------------------------------------------------------------------------

class KernelTest : public ::testing::TestWithParam<KernelInfo> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) {
            GTEST_SKIP() << "this CPU cannot run the " << GetParam().name << " kernel";
        }
    }
};

// All 2^24 (Y, Cb, Cr) triples, each Y in both pixels of a group, one Cb at a time. Any wrong
// chroma term shows, since Y = 0 or Y = 255 leaves every term unclamped.
TEST_P(KernelTest, MatchesTheExactModelOnEveryTriple) {
    constexpr std::size_t kGroups = 65536;
    std::vector<std::uint8_t> uyvy(kGroups * 4);
    std::vector<std::uint8_t> rgb(kGroups * 6);
    for (int cb = 0; cb < 256; ++cb) {
        std::uint8_t* group = uyvy.data();
        for (std::size_t g = 0; g < kGroups; ++g, group += 4) {
            const auto y = static_cast<std::uint8_t>(g & 0xFF);
            group[0] = static_cast<std::uint8_t>(cb);
            group[1] = y;
            group[2] = static_cast<std::uint8_t>(g >> 8);
            group[3] = static_cast<std::uint8_t>(255 - y);
        }
        GetParam().run(uyvy.data(), rgb.data(), kGroups * 2);
        const std::vector<std::uint8_t> expected = expectedRgb(uyvy.data(), kGroups * 2);
        if (rgb != expected) {
            const auto at = static_cast<std::size_t>(
                std::mismatch(rgb.begin(), rgb.end(), expected.begin()).first - rgb.begin());
            const std::uint8_t* group = &uyvy[at / 6 * 4];
            FAIL() << "Cb " << cb << " Cr " << int{group[2]} << " Y "
                   << int{group[at % 6 < 3 ? 1 : 3]} << " channel " << at % 3 << ": got "
                   << int{rgb[at]} << ", want " << int{expected[at]};
        }
    }
}

// Random bytes, every length from 0 to 300 pixels (odd ones drop the last group's second pixel),
// at input and output addresses off any alignment; the bytes around the output stay untouched.
TEST_P(KernelTest, MatchesOnEveryShortLengthAtUnalignedAddresses) {
    std::mt19937 rng(20240611);
    constexpr std::size_t kPad = 64;
    constexpr std::uint8_t kUntouched = 0xA7;
    for (std::size_t count = 0; count <= 300; ++count) {
        const std::size_t inOffset = rng() % 64, outOffset = rng() % 64;
        const std::vector<std::uint8_t> input = randomBytes(inOffset + (count + 1) / 2 * 4, rng);
        std::vector<std::uint8_t> output(kPad + outOffset + count * 3 + kPad, kUntouched);
        std::uint8_t* rgb = output.data() + kPad + outOffset;

        GetParam().run(input.data() + inOffset, rgb, count);

        const std::vector<std::uint8_t> expected = expectedRgb(input.data() + inOffset, count);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), rgb))
            << count << " pixels, offsets " << inOffset << " and " << outOffset;
        ASSERT_TRUE(allUntouched(output.data(), rgb, kUntouched))
            << "wrote before the output, " << count << " pixels";
        ASSERT_TRUE(allUntouched(rgb + count * 3, output.data() + output.size(), kUntouched))
            << "wrote past the output, " << count << " pixels";
    }
}

TEST_P(KernelTest, StaysWithinInputAndOutputThatBorderInaccessiblePages) {
    std::mt19937 rng(7);
    GuardedBlock inBlock(2), outBlock(3);
    ASSERT_TRUE(inBlock.ok() && outBlock.ok());
    for (std::size_t count : {1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 95, 96, 97, 1001, 1024}) {
        const std::size_t inBytes = (count + 1) / 2 * 4, outBytes = count * 3;
        const std::vector<std::uint8_t> input = randomBytes(inBytes, rng);
        const std::vector<std::uint8_t> expected = expectedRgb(input.data(), count);
        // Both ends at the page after, then both starts at the page before.
        for (bool atEnd : {true, false}) {
            std::uint8_t* in = atEnd ? inBlock.end() - inBytes : inBlock.begin();
            std::uint8_t* out = atEnd ? outBlock.end() - outBytes : outBlock.begin();
            std::copy(input.begin(), input.end(), in);

            GetParam().run(in, out, count);

            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out))
                << count << " pixels, " << (atEnd ? "at the end" : "at the start");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest,
                         ::testing::ValuesIn(convertKernels().begin(), convertKernels().end()),
                         [](const ::testing::TestParamInfo<KernelInfo>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tintora
