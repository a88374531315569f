// Tests of the 10-bit conversion: hand-worked pixels, the fixed coefficients' tie rules on every
// chroma pair, every kernel against the exact reference on every (Cb, Cr) pair at a few Y values,
// the 8-bit conversion's colours at four times the samples, and lengths and addresses.
#include "colour/wide_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "colour/conversion.h"
#include "colour/reference_conversion.h"
#include "support/guarded_buffer.h"

namespace tintora {

// Names a matrix in test names and failure messages.
[[maybe_unused]] static void PrintTo(ColourMatrixId id, std::ostream* os) {
    *os << colourMatrix(id).settingsValue;
}

namespace {

using Rgb = std::array<std::uint8_t, 3>;
using WideKernel = KernelRow<WideConvertKernel>;

std::string matrixName(ColourMatrixId id) {
    return std::string(colourMatrix(id).settingsValue);
}

// The groups' RGB under every kernel this CPU runs, with the kernel's name.
template <typename Check>
void forEachKernel(const std::vector<std::uint16_t>& groups, std::size_t pixels,
                   const ColourMatrix& matrix, Check check) {
    for (const WideKernel& kernel : wideConvertKernels()) {
        if (kernel.supported) {
            std::vector<std::uint8_t> rgb(pixels * 3);
            kernel.run(groups.data(), rgb.data(), pixels, matrix);
            check(rgb, std::string(kernel.name));
        }
    }
}

// ---- Pixels worked out by hand -----------------------------------------------------------------

struct HandPixel {
    const char* name;
    ColourMatrixId matrix;
    int y, cb, cr;
    Rgb rgb;
};

[[maybe_unused]] void PrintTo(const HandPixel& p, std::ostream* os) {
    *os << p.name;
}

// Fixed coefficients: y = Y/4, db = (Cb - 512)/4, dr = (Cr - 512)/4, then the 8-bit expressions,
// truncated. e1 = double(0.3441) - 0.3441 = +1.70e-17, e2 = double(0.7139) - 0.7139 = -2.10e-17,
// double(1.402) - 1.402 = -8.70e-17, double(1.7718) - 1.7718 = +4.16e-17 and
// double(0.0012) - 0.0012 = -1.05e-19.
// - (940, 512, 512): 235 in each channel; (1023, 512, 512): 255.75, 255; (3, 512, 512): 0.75, 0.
// - (533, 1012, 1012), db = dr = 125: G = 133.25 - 125(0.3441 + 0.7139) - 125(e1 + e2) =
//   1 + 5.0e-16, so 1 (taking db's sign for the tie would give 0). R = 133.25 + 175.25 = 308.5,
//   B = 133.25 + 221.475 - 0.15: both 255.
// - (3, 12, 12), db = dr = -125: G = 0.75 + 132.25 + 125(e1 + e2) = 133 - 5.0e-16: 132 (db's
//   sign would give 133). R = 0.75 - 175.25 and B = 0.75 - 221.475 + 0.15 clamp to 0.
// - (3, 512, 1012), dr = 125: R = 0.75 + 175.25 + 125(-8.7e-17) = 176 - 1.1e-14: 175.
//   G = 0.75 - 89.2375 and B = 0.75 - 0.15 = 0.6 give 0 and 0.
// - (705, 512, 12), dr = -125: R = 176.25 - 175.25 + 1.1e-14: 1. G = 176.25 + 89.2375: 255;
//   B = 176.25 + 0.15 = 176.4: 176.
// - (7, 510, 59), db = -0.5, dr = -113.25 (a blue tie): B = 1.75 - 0.8859 + 0.1359 less
//   0.5 x 4.16e-17 and 113.25 x 1.05e-19 = 1 - 2.1e-17: 0. R = 1.75 - 158.7765: 0;
//   G = 1.75 + 0.17205 + 80.849175 = 82.77: 82.
// - (1, 514, 965), db = 0.5, dr = 113.25: B = 0.25 + 0.8859 - 0.1359 + 2.1e-17: 1. R = 0.25 +
//   158.7765 = 159.03: 159; G = 0.25 - 80.93 < 0: 0.
// Standard matrices (matrix_conversion.h), 255 x value + 1/2:
// - BT.709 limited, (672, 176, 544): four times the 8-bit 75 % yellow (168, 44, 136), the same
//   y = 608/876, u = -336/896, v = 32/896: 191.83, 191.14, 0.045.
// - BT.709 full, (1020, 512, 512): 255 x 1020/1023 + 1/2 = 254.75, so 254, where the 8-bit 255
//   gives 255: at 10 bits full range is not four times the 8-bit samples.
// - BT.601 full, (0, 1012, 0): u = 500/1023, v = -512/1023; 255G + 1/2 = 48.75, 255B + 1/2 =
//   255 x 1.772 x 500/1023 + 1/2 = 221.35, R below 0: (0, 48, 221).
// - BT.601 limited, (0, 0, 0): y = -64/876, u = v = -512/896; G = 136.08, R and B below 0.
// - BT.2020 limited, (400, 200, 800): y = 336/876, u = -312/896, v = 288/896: 219.17, 66.09,
//   -68.75. (412, 160, 852) is four times the 8-bit (103, 40, 213), green 62.99999996.
// - BT.2020 full, (1023, 1023, 1023): 443.3, 161.76, 495.1: (255, 161, 255).
constexpr HandPixel kHandPixels[] = {
    {"FixedWhite", ColourMatrixId::Fixed, 940, 512, 512, {235, 235, 235}},
    {"FixedTopY", ColourMatrixId::Fixed, 1023, 512, 512, {255, 255, 255}},
    {"FixedQuarterDropped", ColourMatrixId::Fixed, 3, 512, 512, {0, 0, 0}},
    {"FixedGreenTieUpWithPositiveDb", ColourMatrixId::Fixed, 533, 1012, 1012, {255, 1, 255}},
    {"FixedGreenTieDownWithNegativeDb", ColourMatrixId::Fixed, 3, 12, 12, {0, 132, 0}},
    {"FixedRedTieDown", ColourMatrixId::Fixed, 3, 512, 1012, {175, 0, 0}},
    {"FixedRedTieUp", ColourMatrixId::Fixed, 705, 512, 12, {1, 255, 176}},
    {"FixedBlueTieDown", ColourMatrixId::Fixed, 7, 510, 59, {0, 82, 0}},
    {"FixedBlueTieUp", ColourMatrixId::Fixed, 1, 514, 965, {159, 0, 1}},
    {"Bt709LimitedWhite", ColourMatrixId::Bt709Limited, 940, 512, 512, {255, 255, 255}},
    {"Bt709LimitedBlack", ColourMatrixId::Bt709Limited, 64, 512, 512, {0, 0, 0}},
    {"Bt709LimitedBars75Yellow", ColourMatrixId::Bt709Limited, 672, 176, 544, {191, 191, 0}},
    {"Bt709FullWhite", ColourMatrixId::Bt709Full, 1023, 512, 512, {255, 255, 255}},
    {"Bt709FullNearWhite", ColourMatrixId::Bt709Full, 1020, 512, 512, {254, 254, 254}},
    {"Bt709Full", ColourMatrixId::Bt709Full, 600, 300, 700, {223, 138, 52}},
    {"Bt601FullBlue", ColourMatrixId::Bt601Full, 0, 1012, 0, {0, 48, 221}},
    {"Bt601LimitedAllZero", ColourMatrixId::Bt601Limited, 0, 0, 0, {0, 136, 0}},
    {"Bt2020Limited", ColourMatrixId::Bt2020Limited, 400, 200, 800, {219, 66, 0}},
    {"Bt2020LimitedGreenNearInteger", ColourMatrixId::Bt2020Limited, 412, 160, 852, {244, 62, 0}},
    {"Bt2020FullAllTop", ColourMatrixId::Bt2020Full, 1023, 1023, 1023, {255, 161, 255}},
};

class WideHandPixels : public ::testing::TestWithParam<HandPixel> {};

// The reference gives the pixel, and so do both pixels of 33 groups through every kernel (the
// SIMD kernels' blocks and the portable tail) and through convertWideGroups().
TEST_P(WideHandPixels, ConvertToTheWorkedOutColour) {
    const HandPixel& p = GetParam();
    const ColourMatrix& matrix = colourMatrix(p.matrix);
    EXPECT_EQ(wideReferencePixel(matrix, p.y, p.cb, p.cr), p.rgb);
    std::vector<std::uint16_t> groups;
    for (int g = 0; g < 33; ++g) {
        groups.insert(groups.end(),
                      {static_cast<std::uint16_t>(p.cb), static_cast<std::uint16_t>(p.y),
                       static_cast<std::uint16_t>(p.cr), static_cast<std::uint16_t>(p.y)});
    }
    auto check = [&](const std::vector<std::uint8_t>& rgb, const std::string& what) {
        for (std::size_t pixel = 0; pixel < 66; ++pixel) {
            const Rgb got{rgb[pixel * 3], rgb[pixel * 3 + 1], rgb[pixel * 3 + 2]};
            ASSERT_EQ(got, p.rgb) << what << ", pixel " << pixel;
        }
    };
    forEachKernel(groups, 66, matrix, check);
    std::vector<std::uint8_t> rgb(66 * 3);
    convertWideGroups(groups.data(), rgb.data(), 66, matrix);
    check(rgb, "convertWideGroups");
}

INSTANTIATE_TEST_SUITE_P(Reference, WideHandPixels, ::testing::ValuesIn(kHandPixels),
                         [](const ::testing::TestParamInfo<HandPixel>& info) {
                             return std::string(info.param.name);
                         });

// ---- The fixed coefficients' tie rules
// -----------------------------------------------------------

constexpr int floorDiv(int n, int d) {
    return n / d - (n % d != 0 && (n < 0) != (d < 0) ? 1 : 0);
}

// On every pair of 10-bit differences, red's multiplier and green's and blue's decimal numerators
// and tie rules, which the kernels follow, give exactly the floor of each chroma term built from
// the doubles' mantissas.
TEST(WideTieRules, GiveTheExactChromaTermOnEveryPair) {
    using testing::scaledProduct;
    using testing::Wide;
    const auto exactFloor = [](Wide scaled) {
        return static_cast<int>(scaled >> testing::kScaleBits);
    };
    const auto decimal = [](int whole, int n, bool down) {
        return whole + floorDiv(n - (down ? 1 : 0), kWideTermScale);
    };
    for (int db = -512; db < 512; ++db) {
        for (int dr = -512; dr < 512; ++dr) {
            const int green = kWideGreenDb * db + kWideGreenDr * dr;
            const int blue = kWideBlueDb * db + kWideBlueDr * dr;
            const bool greenDown = kWideGreenTieDb * db + kWideGreenTieDr * dr < 0;
            const std::array<int, 3> want{
                exactFloor(scaledProduct(1.402, dr)),
                exactFloor(-scaledProduct(0.3441, db) - scaledProduct(0.7139, dr)),
                exactFloor(scaledProduct(1.7718, db) - scaledProduct(0.0012, dr))};
            const std::array<int, 3> got{(kWideRedMultiplier * dr) >> kWideRedShift,
                                         decimal(-dr, green, greenDown),
                                         decimal(0, blue, blue < 0)};
            if (got != want) {
                FAIL() << "db " << db << " dr " << dr;
            }
        }
    }
}

// ---- Every kernel on every chroma pair ---------------------------------------------------------

std::vector<ColourMatrixId> allMatrices() {
    std::vector<ColourMatrixId> ids;
    for (const ColourMatrix& matrix : kColourMatrices) {
        ids.push_back(matrix.id);
    }
    return ids;
}

class WideEveryPair : public ::testing::TestWithParam<ColourMatrixId> {};

// All 2^20 (Cb, Cr) pairs, each in one group, at Y 0 and 1023, 64 and 940, 512 and 513 (the first
// and the second pixel), through every kernel this CPU runs.
TEST_P(WideEveryPair, EveryKernelMatchesTheReferenceAtSeveralLumas) {
    const ColourMatrix& matrix = colourMatrix(GetParam());
    constexpr std::size_t kPairs = 1024 * 1024;
    constexpr std::array<std::array<int, 2>, 3> kLumas{{{0, 1023}, {64, 940}, {512, 513}}};
    std::vector<std::uint16_t> groups(kPairs * 4);
    std::vector<Rgb> want(kPairs * 2);
    for (const auto& lumas : kLumas) {
        for (std::size_t g = 0; g < kPairs; ++g) {
            const int cb = static_cast<int>(g >> 10);
            const int cr = static_cast<int>(g & 1023);
            groups[g * 4] = static_cast<std::uint16_t>(cb);
            groups[g * 4 + 1] = static_cast<std::uint16_t>(lumas[0]);
            groups[g * 4 + 2] = static_cast<std::uint16_t>(cr);
            groups[g * 4 + 3] = static_cast<std::uint16_t>(lumas[1]);
            want[g * 2] = wideReferencePixel(matrix, lumas[0], cb, cr);
            want[g * 2 + 1] = wideReferencePixel(matrix, lumas[1], cb, cr);
        }
        forEachKernel(groups, kPairs * 2, matrix,
                      [&](const std::vector<std::uint8_t>& rgb, const std::string& name) {
                          for (std::size_t p = 0; p < kPairs * 2; ++p) {
                              const Rgb got{rgb[p * 3], rgb[p * 3 + 1], rgb[p * 3 + 2]};
                              if (got != want[p]) {
                                  FAIL() << name << ": Cb " << (p / 2 >> 10) << " Cr "
                                         << (p / 2 & 1023) << " Y " << lumas[p % 2];
                              }
                          }
                      });
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, WideEveryPair, ::testing::ValuesIn(allMatrices()),
                         [](const ::testing::TestParamInfo<ColourMatrixId>& info) {
                             return matrixName(info.param);
                         });

// ---- Four times the 8-bit samples --------------------------------------------------------------

// The conversions whose 10-bit samples 4Y, 4Cb, 4Cr mean what the 8-bit Y, Cb, Cr do: the fixed
// coefficients by their definition, and limited range, whose ranges scale by four. (Full range
// divides by 1023 where 8 bits divide by 255, so it has no such equality.)
std::vector<ColourMatrixId> scalingMatrices() {
    std::vector<ColourMatrixId> ids;
    for (const ColourMatrix& matrix : kColourMatrices) {
        if (matrix.fixed() || matrix.range == ColourRange::Limited) {
            ids.push_back(matrix.id);
        }
    }
    return ids;
}

class WideFourTimesEightBit : public ::testing::TestWithParam<ColourMatrixId> {};

// All 2^24 8-bit triples, one Cb at a time, Y in the first pixel and 255 - Y in the second: every
// kernel on the samples times four gives the colours of the 8-bit conversion.
TEST_P(WideFourTimesEightBit, GivesTheEightBitColours) {
    const ColourMatrix& matrix = colourMatrix(GetParam());
    constexpr std::size_t kGroups = 65536;
    std::vector<std::uint8_t> narrow(kGroups * 4);
    std::vector<std::uint16_t> wide(kGroups * 4);
    std::vector<std::uint8_t> want(kGroups * 6);
    for (int cb = 0; cb < 256; ++cb) {
        for (std::size_t g = 0; g < kGroups; ++g) {
            const int y = static_cast<int>(g & 0xFF);
            const int cr = static_cast<int>(g >> 8);
            const int samples[4] = {cb, y, cr, 255 - y};
            for (int i = 0; i < 4; ++i) {
                narrow[g * 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(samples[i]);
                wide[g * 4 + static_cast<std::size_t>(i)] =
                    static_cast<std::uint16_t>(4 * samples[i]);
            }
        }
        convertPixels(narrow.data(), want.data(), kGroups * 2, PixelOrder::Uyvy, matrix);
        forEachKernel(wide, kGroups * 2, matrix,
                      [&](const std::vector<std::uint8_t>& rgb, const std::string& name) {
                          const auto [at, unused] =
                              std::mismatch(rgb.begin(), rgb.end(), want.begin());
                          if (at != rgb.end()) {
                              const std::size_t p = static_cast<std::size_t>(at - rgb.begin()) / 3;
                              FAIL() << name << ": Cb " << cb << " Cr " << (p / 2 >> 8) << " Y "
                                     << narrow[p / 2 * 4 + (p % 2 == 0 ? 1 : 3)];
                          }
                      });
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, WideFourTimesEightBit, ::testing::ValuesIn(scalingMatrices()),
                         [](const ::testing::TestParamInfo<ColourMatrixId>& info) {
                             return matrixName(info.param);
                         });

// ---- Lengths and addresses ---------------------------------------------------------------------

// `words` random 10-bit samples.
std::vector<std::uint16_t> randomSamples(std::size_t words, std::mt19937& rng) {
    std::vector<std::uint16_t> samples(words);
    for (auto& s : samples) {
        s = static_cast<std::uint16_t>(rng() & 1023);
    }
    return samples;
}

// The pixels the reference gives for `count` pixels of groups.
std::vector<std::uint8_t> referenceRgb(const ColourMatrix& matrix, const std::uint16_t* groups,
                                       std::size_t count) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint16_t* g = groups + p / 2 * 4;
        const Rgb px = wideReferencePixel(matrix, g[p % 2 == 0 ? 1 : 3], g[0], g[2]);
        rgb.insert(rgb.end(), px.begin(), px.end());
    }
    return rgb;
}

class WideKernels : public ::testing::TestWithParam<WideKernel> {
  protected:
    void SetUp() override {
        if (!GetParam().supported) {
            GTEST_SKIP() << "this CPU cannot run the " << GetParam().name << " kernel";
        }
    }
};

// Random samples, every length from 0 to 200 pixels (odd ones drop the last group's second pixel),
// at addresses off any alignment, under every matrix; the bytes around the output stay untouched.
TEST_P(WideKernels, MatchOnEveryShortLengthAtUnalignedAddresses) {
    const WideKernel& kernel = GetParam();
    std::mt19937 rng(20261218);
    constexpr std::size_t kPad = 64;
    constexpr std::uint8_t kUntouched = 0xA7;
    for (const ColourMatrix& matrix : kColourMatrices) {
        for (std::size_t count = 0; count <= 200; ++count) {
            const std::size_t inOffset = rng() % 32, outOffset = rng() % 64;
            const std::vector<std::uint16_t> input =
                randomSamples(inOffset + (count + 1) / 2 * 4, rng);
            std::vector<std::uint8_t> output(kPad + outOffset + count * 3 + kPad, kUntouched);
            std::uint8_t* rgb = output.data() + kPad + outOffset;

            kernel.run(input.data() + inOffset, rgb, count, matrix);

            const std::vector<std::uint8_t> want =
                referenceRgb(matrix, input.data() + inOffset, count);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), rgb))
                << matrix.settingsValue << ", " << count << " pixels";
            ASSERT_TRUE(test::allUntouched(output.data(), rgb, kUntouched))
                << "wrote before the output, " << count << " pixels";
            ASSERT_TRUE(
                test::allUntouched(rgb + count * 3, output.data() + output.size(), kUntouched))
                << "wrote past the output, " << count << " pixels";
        }
    }
}

// Input and output that end where an inaccessible page begins, and start where one ends.
TEST_P(WideKernels, StayWithinInputAndOutputThatBorderInaccessiblePages) {
    const WideKernel& kernel = GetParam();
    std::mt19937 rng(7);
    test::GuardedBlock inBlock(2), outBlock(3);
    ASSERT_TRUE(inBlock.ok() && outBlock.ok());
    for (const ColourMatrixId id : {ColourMatrixId::Fixed, ColourMatrixId::Bt2020Full}) {
        const ColourMatrix& matrix = colourMatrix(id);
        for (std::size_t count : {1, 31, 32, 33, 63, 64, 65, 1001, 1024}) {
            const std::vector<std::uint16_t> input = randomSamples((count + 1) / 2 * 4, rng);
            ASSERT_TRUE(test::convertsBetweenGuards(
                inBlock, outBlock, input, referenceRgb(matrix, input.data(), count),
                [&](const std::uint16_t* in, std::uint8_t* out) {
                    kernel.run(in, out, count, matrix);
                }))
                << matrix.settingsValue << ", " << count << " pixels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, WideKernels, ::testing::ValuesIn(wideConvertKernels()),
                         [](const ::testing::TestParamInfo<WideKernel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tintora
