// Tests every conversion kernel against the exact wide-integer reference of the conversion.
#include "colour/convert_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "colour/reference_conversion.h"
#include "support/guarded_buffer.h"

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

// ---- Every kernel, in every byte order --------------------------------------------------------

// Where Cb, Y0, Cr and Y1 lie in a group of each order, as the orders are defined: UYVY is
// Cb Y0 Cr Y1, YUY2 Y0 Cb Y1 Cr, YVYU Y0 Cr Y1 Cb, VYUY Cr Y0 Cb Y1.
struct OrderCase {
    PixelOrder order;
    const char* name;
    std::array<int, 4> at;  // positions of Cb, Y0, Cr, Y1
};
constexpr OrderCase kOrders[] = {{PixelOrder::Uyvy, "UYVY", {0, 1, 2, 3}},
                                 {PixelOrder::Yuy2, "YUY2", {1, 0, 3, 2}},
                                 {PixelOrder::Yvyu, "YVYU", {3, 0, 1, 2}},
                                 {PixelOrder::Vyuy, "VYUY", {2, 1, 0, 3}}};

// The same groups in UYVY order, for the expected pixels.
std::vector<std::uint8_t> asUyvy(const std::uint8_t* packed, std::size_t bytes,
                                 const OrderCase& order) {
    std::vector<std::uint8_t> uyvy(bytes);
    for (std::size_t g = 0; g + 4 <= bytes; g += 4) {
        for (int i = 0; i < 4; ++i)
            uyvy[g + i] = packed[g + order.at[i]];
    }
    return uyvy;
}

struct KernelCase {
    KernelInfo kernel;
    OrderCase order;
};

[[maybe_unused]] void PrintTo(const KernelCase& c, std::ostream* os) {
    *os << c.kernel.name << " " << c.order.name;
}

class KernelTest : public ::testing::TestWithParam<KernelCase> {
  protected:
    void SetUp() override {
        if (!GetParam().kernel.supported) {
            GTEST_SKIP() << "this CPU cannot run the " << GetParam().kernel.name << " kernel";
        }
    }
    // UYVY through the plain kernel, as the decoder of UYVY frames runs it; the other orders
    // through the ordered one.
    static void run(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t count) {
        const KernelCase& c = GetParam();
        if (c.order.order == PixelOrder::Uyvy)
            c.kernel.run(packed, rgb, count);
        else
            c.kernel.runOrdered(packed, rgb, count, c.order.order);
    }
    static std::vector<std::uint8_t> expected(const std::uint8_t* packed, std::size_t count) {
        return expectedRgb(asUyvy(packed, (count + 1) / 2 * 4, GetParam().order).data(), count);
    }
};

// All 2^24 (Y, Cb, Cr) triples, each Y in both pixels of a group, one Cb at a time. Any wrong
// chroma term shows, since Y = 0 or Y = 255 leaves every term unclamped.
TEST_P(KernelTest, MatchesTheExactModelOnEveryTriple) {
    constexpr std::size_t kGroups = 65536;
    const std::array<int, 4>& at = GetParam().order.at;
    std::vector<std::uint8_t> uyvy(kGroups * 4);
    std::vector<std::uint8_t> packed(kGroups * 4);
    std::vector<std::uint8_t> rgb(kGroups * 6);
    for (int cb = 0; cb < 256; ++cb) {
        for (std::size_t g = 0; g < kGroups; ++g) {
            const auto y = static_cast<std::uint8_t>(g & 0xFF);
            const std::uint8_t group[4] = {static_cast<std::uint8_t>(cb), y,
                                           static_cast<std::uint8_t>(g >> 8),
                                           static_cast<std::uint8_t>(255 - y)};
            for (int i = 0; i < 4; ++i) {
                uyvy[g * 4 + i] = group[i];
                packed[g * 4 + at[i]] = group[i];
            }
        }
        run(packed.data(), rgb.data(), kGroups * 2);
        const std::vector<std::uint8_t> want = expectedRgb(uyvy.data(), kGroups * 2);
        if (rgb != want) {
            const auto where = static_cast<std::size_t>(
                std::mismatch(rgb.begin(), rgb.end(), want.begin()).first - rgb.begin());
            const std::uint8_t* group = &uyvy[where / 6 * 4];
            FAIL() << "Cb " << cb << " Cr " << int{group[2]} << " Y "
                   << int{group[where % 6 < 3 ? 1 : 3]} << " channel " << where % 3 << ": got "
                   << int{rgb[where]} << ", want " << int{want[where]};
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

        run(input.data() + inOffset, rgb, count);

        const std::vector<std::uint8_t> want = expected(input.data() + inOffset, count);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), rgb))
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
        const std::vector<std::uint8_t> input = randomBytes((count + 1) / 2 * 4, rng);
        ASSERT_TRUE(test::convertsBetweenGuards(
            inBlock, outBlock, input, expected(input.data(), count),
            [&](const std::uint8_t* in, std::uint8_t* out) { run(in, out, count); }))
            << count << " pixels";
    }
}

std::vector<KernelCase> kernelCases() {
    std::vector<KernelCase> cases;
    for (const KernelInfo& kernel : convertKernels()) {
        for (const OrderCase& order : kOrders)
            cases.push_back({kernel, order});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, ::testing::ValuesIn(kernelCases()),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             return std::string(info.param.kernel.name) + "_" +
                                    info.param.order.name;
                         });

// The ordered entry of each kernel also takes UYVY, as the plain one does.
TEST(OrderedKernels, TakeUyvyToo) {
    std::mt19937 rng(11);
    const std::vector<std::uint8_t> input = randomBytes(1000 * 2, rng);
    const std::vector<std::uint8_t> want = expectedRgb(input.data(), 1000);
    for (const KernelInfo& kernel : convertKernels()) {
        if (!kernel.supported)
            continue;
        std::vector<std::uint8_t> rgb(1000 * 3);
        kernel.runOrdered(input.data(), rgb.data(), 1000, PixelOrder::Uyvy);
        EXPECT_EQ(rgb, want) << kernel.name;
    }
}

}  // namespace
}  // namespace tintora
