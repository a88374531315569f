// Tests of the standard colour matrices' conversion: the exact reference against hand-worked
// pixels, and every kernel against the reference on every 8-bit (Y, Cb, Cr) triple.
#include "colour/matrix_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "colour/conversion.h"
#include "colour/convert_kernels.h"
#include "support/guarded_buffer.h"

namespace tintora {

// Names a matrix in test names and failure messages.
[[maybe_unused]] static void PrintTo(ColourMatrixId id, std::ostream* os) {
    *os << colourMatrix(id).settingsValue;
}

namespace {

using Rgb = std::array<std::uint8_t, 3>;
using MatrixKernel = KernelRow<MatrixConvertKernel>;

// ---- The reference, on pixels worked out by hand ----------------------------------------------

struct HandPixel {
    const char* name;
    ColourMatrixId matrix;
    int bitDepth;
    int y, cb, cr;
    Rgb rgb;
};

// Each channel is floor(255 x value + 1/2), clamped. A few worked through:
// - BT.709 limited, Y 235, Cb = Cr = 128: y = 219/219 = 1, u = v = 0, 255 + 1/2 gives 255.
// - Y 16: y = 0 and 1/2 gives 0. 75 % white, Y 180: 255 x 164/219 = 190.96, plus 1/2 gives 191.
// - 75 % yellow (168, 44, 136): y = 152/219 = 0.694064, u = -84/224 = -0.375, v = 8/224 =
//   0.035714. R = y + 1.5748v = 0.750307, 255R + 1/2 = 191.83; G = y + 0.187324 x 0.375 -
//   0.468124 x 0.035714 = 0.747592, 191.14; B = y - 1.8556 x 0.375 = -0.001786, 0.045: 191, 191, 0.
// - BT.601 full, (0, 253, 0): 255B = 1.772 x 125 = 221.5 exactly, and 221.5 + 1/2 = 222 takes the
//   half up. 255G = (0.419198 x 128 - 0.202008 x 125) / 0.587 = 48.392, 48; R = -179.456, 0.
// - BT.601 full, (0, 178, 78): 255G = 50 x (0.419198 - 0.202008) / 0.587 = 18.5 exactly: 19.
// - BT.2020 limited, (103, 40, 213): 255G + 1/2 = 62.99999996, which a plain double evaluation of
//   the formulas can round up to 63.
// - 10-bit limited samples four times the 8-bit ones give the same y, u and v.
constexpr HandPixel kHandPixels[] = {
    {"Bt709LimitedWhite", ColourMatrixId::Bt709Limited, 8, 235, 128, 128, {255, 255, 255}},
    {"Bt709LimitedBlack", ColourMatrixId::Bt709Limited, 8, 16, 128, 128, {0, 0, 0}},
    {"Bt709LimitedAllZero", ColourMatrixId::Bt709Limited, 8, 0, 0, 0, {0, 77, 0}},
    {"Bt709LimitedAll255", ColourMatrixId::Bt709Limited, 8, 255, 255, 255, {255, 184, 255}},
    {"Bt709Bars75White", ColourMatrixId::Bt709Limited, 8, 180, 128, 128, {191, 191, 191}},
    {"Bt709Bars75Yellow", ColourMatrixId::Bt709Limited, 8, 168, 44, 136, {191, 191, 0}},
    {"Bt709Bars75Cyan", ColourMatrixId::Bt709Limited, 8, 145, 147, 44, {0, 191, 190}},
    {"Bt709Bars75Green", ColourMatrixId::Bt709Limited, 8, 133, 63, 52, {0, 191, 0}},
    {"Bt709Bars75Magenta", ColourMatrixId::Bt709Limited, 8, 63, 193, 204, {191, 0, 192}},
    {"Bt709Bars75Red", ColourMatrixId::Bt709Limited, 8, 51, 109, 212, {191, 0, 1}},
    {"Bt709Bars75Blue", ColourMatrixId::Bt709Limited, 8, 28, 212, 120, {0, 0, 191}},
    {"Bt601Bars75Yellow", ColourMatrixId::Bt601Limited, 8, 162, 44, 142, {192, 192, 1}},
    {"Bt601Bars75Cyan", ColourMatrixId::Bt601Limited, 8, 131, 156, 44, {0, 191, 190}},
    {"Bt601Bars75Blue", ColourMatrixId::Bt601Limited, 8, 35, 212, 114, {0, 1, 192}},
    {"Bt601LimitedGreenNearInteger", ColourMatrixId::Bt601Limited, 8, 71, 14, 159, {114, 83, 0}},
    {"Bt601FullWhite", ColourMatrixId::Bt601Full, 8, 255, 128, 128, {255, 255, 255}},
    {"Bt601FullBlack", ColourMatrixId::Bt601Full, 8, 0, 128, 128, {0, 0, 0}},
    {"Bt601FullRed", ColourMatrixId::Bt601Full, 8, 76, 85, 255, {254, 0, 0}},
    {"Bt601FullBlueHalfRoundsUp", ColourMatrixId::Bt601Full, 8, 0, 253, 0, {0, 48, 222}},
    {"Bt601FullGreenHalfRoundsUp", ColourMatrixId::Bt601Full, 8, 0, 178, 78, {0, 19, 89}},
    {"Bt709FullExtremeChroma", ColourMatrixId::Bt709Full, 8, 128, 0, 255, {255, 93, 0}},
    {"Bt709FullGreenJustBelowOne", ColourMatrixId::Bt709Full, 8, 52, 213, 204, {172, 0, 210}},
    {"Bt2020LimitedWhite", ColourMatrixId::Bt2020Limited, 8, 235, 128, 128, {255, 255, 255}},
    {"Bt2020Limited", ColourMatrixId::Bt2020Limited, 8, 100, 50, 200, {219, 66, 0}},
    {"Bt2020LimitedGreenNearInteger", ColourMatrixId::Bt2020Limited, 8, 103, 40, 213, {244, 62, 0}},
    {"Bt2020Full", ColourMatrixId::Bt2020Full, 8, 100, 50, 200, {206, 72, 0}},
    {"Bt2020FullExtremeChroma", ColourMatrixId::Bt2020Full, 8, 30, 255, 0, {0, 82, 255}},
    {"TenBitBt709LimitedWhite", ColourMatrixId::Bt709Limited, 10, 940, 512, 512, {255, 255, 255}},
    {"TenBitBt709LimitedBlack", ColourMatrixId::Bt709Limited, 10, 64, 512, 512, {0, 0, 0}},
    {"TenBitBt709Bars75Yellow", ColourMatrixId::Bt709Limited, 10, 672, 176, 544, {191, 191, 0}},
    {"TenBitBt709FullWhite", ColourMatrixId::Bt709Full, 10, 1023, 512, 512, {255, 255, 255}},
    // y = 600/1023, u = -212/1023, v = 188/1023: 255R + 1/2 = 223.86, G 138.02, B 52.002.
    {"TenBitBt709Full", ColourMatrixId::Bt709Full, 10, 600, 300, 700, {223, 138, 52}},
};

class HandPixels : public ::testing::TestWithParam<HandPixel> {};

// The reference gives the pixel; for 8-bit samples so do both pixels of a group through every
// kernel and through convertPixels() with the matrix.
TEST_P(HandPixels, ConvertToTheWorkedOutColour) {
    const HandPixel& p = GetParam();
    const ColourMatrix& matrix = colourMatrix(p.matrix);
    EXPECT_EQ(matrixReferencePixel(matrix, p.bitDepth, p.y, p.cb, p.cr), p.rgb);
    if (p.bitDepth != 8) {
        return;
    }
    // 32 identical groups, so that the SIMD kernels take them as well as the portable tail.
    std::vector<std::uint8_t> groups;
    for (int g = 0; g < 32; ++g) {
        groups.insert(groups.end(),
                      {static_cast<std::uint8_t>(p.cb), static_cast<std::uint8_t>(p.y),
                       static_cast<std::uint8_t>(p.cr), static_cast<std::uint8_t>(p.y)});
    }
    auto check = [&](const std::vector<std::uint8_t>& rgb, const std::string& what) {
        for (std::size_t pixel = 0; pixel < 64; ++pixel) {
            const Rgb got{rgb[pixel * 3], rgb[pixel * 3 + 1], rgb[pixel * 3 + 2]};
            ASSERT_EQ(got, p.rgb) << what << ", pixel " << pixel;
        }
    };
    for (const MatrixKernel& kernel : matrixConvertKernels()) {
        if (kernel.supported) {
            std::vector<std::uint8_t> rgb(64 * 3);
            kernel.run(groups.data(), rgb.data(), 64, PixelOrder::Uyvy, matrixTerms(matrix));
            check(rgb, kernel.name);
        }
    }
    std::vector<std::uint8_t> rgb(64 * 3);
    convertPixels(groups.data(), rgb.data(), 64, PixelOrder::Uyvy, matrix);
    check(rgb, "convertPixels");
}

INSTANTIATE_TEST_SUITE_P(Reference, HandPixels, ::testing::ValuesIn(kHandPixels),
                         [](const ::testing::TestParamInfo<HandPixel>& info) {
                             return std::string(info.param.name);
                         });

// ---- Every kernel on every triple, for each standard matrix -----------------------------------

std::vector<ColourMatrixId> standardMatrices() {
    std::vector<ColourMatrixId> ids;
    for (const ColourMatrix& matrix : kColourMatrices) {
        if (!matrix.fixed()) {
            ids.push_back(matrix.id);
        }
    }
    return ids;
}

std::string matrixName(ColourMatrixId id) {
    return std::string(colourMatrix(id).settingsValue);
}

class EveryTriple : public ::testing::TestWithParam<ColourMatrixId> {};

// All 2^24 (Y, Cb, Cr) triples, one Cb at a time: 65536 groups carrying every (Cr, Y), each Y in
// the first pixel and 255 - Y in the second, through every kernel this CPU runs.
TEST_P(EveryTriple, EveryKernelMatchesTheReference) {
    const ColourMatrix& matrix = colourMatrix(GetParam());
    const MatrixTerms& terms = matrixTerms(matrix);
    constexpr std::size_t kGroups = 65536;
    std::vector<std::uint8_t> groups(kGroups * 4);
    std::vector<std::uint8_t> rgb(kGroups * 6);
    std::vector<Rgb> want(kGroups);  // by Cr * 256 + Y
    for (int cb = 0; cb < 256; ++cb) {
        for (std::size_t g = 0; g < kGroups; ++g) {
            const int y = static_cast<int>(g & 0xFF);
            const int cr = static_cast<int>(g >> 8);
            want[g] = matrixReferencePixel(matrix, 8, y, cb, cr);
            groups[g * 4] = static_cast<std::uint8_t>(cb);
            groups[g * 4 + 1] = static_cast<std::uint8_t>(y);
            groups[g * 4 + 2] = static_cast<std::uint8_t>(cr);
            groups[g * 4 + 3] = static_cast<std::uint8_t>(255 - y);
        }
        for (const MatrixKernel& kernel : matrixConvertKernels()) {
            if (!kernel.supported) {
                continue;
            }
            kernel.run(groups.data(), rgb.data(), kGroups * 2, PixelOrder::Uyvy, terms);
            for (std::size_t g = 0; g < kGroups; ++g) {
                const std::size_t y = g & 0xFF;
                const Rgb first{rgb[g * 6], rgb[g * 6 + 1], rgb[g * 6 + 2]};
                const Rgb second{rgb[g * 6 + 3], rgb[g * 6 + 4], rgb[g * 6 + 5]};
                if (first != want[g] || second != want[(g & ~std::size_t{0xFF}) | (255 - y)]) {
                    FAIL() << kernel.name << ": Cb " << cb << " Cr " << (g >> 8) << " Y " << y
                           << " or " << 255 - y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, EveryTriple, ::testing::ValuesIn(standardMatrices()),
                         [](const ::testing::TestParamInfo<ColourMatrixId>& info) {
                             return matrixName(info.param);
                         });

// ---- Lengths, addresses and byte orders -------------------------------------------------------

// Where Cb, Y0, Cr and Y1 lie in a group of each order, as the orders are defined.
struct OrderCase {
    PixelOrder order;
    const char* name;
    std::array<int, 4> at;  // positions of Cb, Y0, Cr, Y1
};
constexpr OrderCase kOrders[] = {{PixelOrder::Uyvy, "UYVY", {0, 1, 2, 3}},
                                 {PixelOrder::Yuy2, "YUY2", {1, 0, 3, 2}},
                                 {PixelOrder::Yvyu, "YVYU", {3, 0, 1, 2}},
                                 {PixelOrder::Vyuy, "VYUY", {2, 1, 0, 3}}};

// The pixels the reference gives for `count` pixels of groups in the given order.
std::vector<std::uint8_t> referenceRgb(const ColourMatrix& matrix, const std::uint8_t* packed,
                                       std::size_t count, const OrderCase& order) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint8_t* g = packed + p / 2 * 4;
        const Rgb px = matrixReferencePixel(matrix, 8, g[order.at[p % 2 == 0 ? 1 : 3]],
                                            g[order.at[0]], g[order.at[2]]);
        rgb.insert(rgb.end(), px.begin(), px.end());
    }
    return rgb;
}

struct KernelOrder {
    MatrixKernel kernel;
    OrderCase order;
};

[[maybe_unused]] void PrintTo(const KernelOrder& c, std::ostream* os) {
    *os << c.kernel.name << " " << c.order.name;
}

class KernelOrders : public ::testing::TestWithParam<KernelOrder> {
  protected:
    void SetUp() override {
        if (!GetParam().kernel.supported) {
            GTEST_SKIP() << "this CPU cannot run the " << GetParam().kernel.name << " kernel";
        }
    }
};

// Random bytes, every length from 0 to 200 pixels (odd ones drop the last group's second pixel),
// at addresses off any alignment, under every standard matrix; the bytes around the output stay
// untouched.
TEST_P(KernelOrders, MatchOnEveryShortLengthAtUnalignedAddresses) {
    const KernelOrder& c = GetParam();
    std::mt19937 rng(20250119);
    constexpr std::size_t kPad = 64;
    constexpr std::uint8_t kUntouched = 0xA7;
    for (const ColourMatrixId id : standardMatrices()) {
        const ColourMatrix& matrix = colourMatrix(id);
        for (std::size_t count = 0; count <= 200; ++count) {
            const std::size_t inOffset = rng() % 64, outOffset = rng() % 64;
            const std::vector<std::uint8_t> input =
                test::randomBytes(inOffset + (count + 1) / 2 * 4, rng);
            std::vector<std::uint8_t> output(kPad + outOffset + count * 3 + kPad, kUntouched);
            std::uint8_t* rgb = output.data() + kPad + outOffset;

            c.kernel.run(input.data() + inOffset, rgb, count, c.order.order, matrixTerms(matrix));

            const std::vector<std::uint8_t> want =
                referenceRgb(matrix, input.data() + inOffset, count, c.order);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), rgb))
                << matrixName(id) << ", " << count << " pixels";
            ASSERT_TRUE(test::allUntouched(output.data(), rgb, kUntouched))
                << "wrote before the output, " << count << " pixels";
            ASSERT_TRUE(
                test::allUntouched(rgb + count * 3, output.data() + output.size(), kUntouched))
                << "wrote past the output, " << count << " pixels";
        }
    }
}

// Input and output that end where an inaccessible page begins, and start where one ends.
TEST_P(KernelOrders, StayWithinInputAndOutputThatBorderInaccessiblePages) {
    const KernelOrder& c = GetParam();
    const ColourMatrix& matrix = colourMatrix(ColourMatrixId::Bt709Limited);
    std::mt19937 rng(5);
    test::GuardedBlock inBlock(2), outBlock(3);
    ASSERT_TRUE(inBlock.ok() && outBlock.ok());
    for (std::size_t count : {1, 31, 32, 33, 63, 64, 65, 1001, 1024}) {
        const std::vector<std::uint8_t> input = test::randomBytes((count + 1) / 2 * 4, rng);
        ASSERT_TRUE(test::convertsBetweenGuards(
            inBlock, outBlock, input, referenceRgb(matrix, input.data(), count, c.order),
            [&](const std::uint8_t* in, std::uint8_t* out) {
                c.kernel.run(in, out, count, c.order.order, matrixTerms(matrix));
            }))
            << count << " pixels";
    }
}

std::vector<KernelOrder> kernelOrders() {
    std::vector<KernelOrder> cases;
    for (const MatrixKernel& kernel : matrixConvertKernels()) {
        for (const OrderCase& order : kOrders) {
            cases.push_back({kernel, order});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelOrders, ::testing::ValuesIn(kernelOrders()),
                         [](const ::testing::TestParamInfo<KernelOrder>& info) {
                             return std::string(info.param.kernel.name) + "_" +
                                    info.param.order.name;
                         });

// ---- The conversion path ----------------------------------------------------------------------

// The fixed coefficients through the matrix-taking entries give exactly the bytes of the entries
// without a matrix, in every order; a standard matrix gives the reference.
TEST(MatrixArgument, FixedCoefficientsAreTheConversionWithoutAMatrix) {
    std::mt19937 rng(3);
    const std::vector<std::uint8_t> input = test::randomBytes(1001 * 2 + 2, rng);
    for (const OrderCase& order : kOrders) {
        std::vector<std::uint8_t> plain(1001 * 3), withMatrix(1001 * 3), frame(1001 * 3);
        convertPixels(input.data(), plain.data(), 1001, order.order);
        convertPixels(input.data(), withMatrix.data(), 1001, order.order, kFixedCoefficients);
        convertFramePixels(pixelFormat(order.order), input.data(), 1001, 1, 0, 1001, frame.data(),
                           kFixedCoefficients);
        EXPECT_EQ(withMatrix, plain) << order.name;
        EXPECT_EQ(frame, plain) << order.name;

        const ColourMatrix& matrix = colourMatrix(ColourMatrixId::Bt2020Full);
        convertFramePixels(pixelFormat(order.order), input.data(), 1001, 1, 0, 1001, frame.data(),
                           matrix);
        EXPECT_EQ(frame, referenceRgb(matrix, input.data(), 1001, order)) << order.name;
    }
}

}  // namespace
}  // namespace tintora
