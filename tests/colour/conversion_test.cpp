// Tests of the exact colour conversion and its kernels against the reference.
#include "colour/conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "colour/reference_conversion.h"

namespace tintora {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

using testing::KnownPixel;

class KnownPixels : public ::testing::TestWithParam<KnownPixel> {};

// Both pixels of a group with the same Y come out as the given colour.
TEST_P(KnownPixels, ConvertToExpectedColour) {
    const KnownPixel& c = GetParam();
    const std::uint8_t group[4] = {static_cast<std::uint8_t>(c.cb), static_cast<std::uint8_t>(c.y),
                                   static_cast<std::uint8_t>(c.cr), static_cast<std::uint8_t>(c.y)};
    std::uint8_t scalar[6];
    std::uint8_t best[6];
    convertPixelsScalar(group, scalar, 2);
    convertPixels(group, best, 2);
    for (int pixel = 0; pixel < 2; ++pixel) {
        const Rgb gotScalar{scalar[pixel * 3], scalar[pixel * 3 + 1], scalar[pixel * 3 + 2]};
        const Rgb gotBest{best[pixel * 3], best[pixel * 3 + 1], best[pixel * 3 + 2]};
        EXPECT_EQ(gotScalar, c.rgb) << "pixel " << pixel;
        EXPECT_EQ(gotBest, c.rgb) << "pixel " << pixel;
    }
}

INSTANTIATE_TEST_SUITE_P(Conversion, KnownPixels, ::testing::ValuesIn(testing::kKnownPixels),
                         [](const ::testing::TestParamInfo<KnownPixel>& info) {
                             return std::string(info.param.name);
                         });

// The chroma terms are the floors of the exact real-valued terms, for every (Cb, Cr) pair.
TEST(ChromaTerms, EqualExactFloorsForEveryPair) {
    using testing::Wide;
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            const testing::ReferenceChroma exact = testing::referenceChroma(cb, cr);
            const ChromaTerms terms = chromaTerms(cb, cr);
            // An arithmetic shift right is the floor of the division.
            ASSERT_EQ(terms.red, static_cast<int>(exact.red >> testing::kScaleBits))
                << "Cb " << cb << " Cr " << cr;
            ASSERT_EQ(terms.green, static_cast<int>(exact.green >> testing::kScaleBits))
                << "Cb " << cb << " Cr " << cr;
            ASSERT_EQ(terms.blue, static_cast<int>(exact.blue >> testing::kScaleBits))
                << "Cb " << cb << " Cr " << cr;
        }
    }
}

// Every (Y, Cb, Cr) triple, through the portable kernel and the one chosen for this CPU, against
// the exact reference. Each (Cb, Cr) pair is one run of 128 groups carrying Y = 0..255.
TEST(ConvertPixels, MatchExactReferenceForEveryTriple) {
    std::vector<std::uint8_t> groups(128 * 4);
    std::vector<std::uint8_t> scalar(256 * 3);
    std::vector<std::uint8_t> best(256 * 3);
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            for (int g = 0; g < 128; ++g) {
                groups[g * 4] = static_cast<std::uint8_t>(cb);
                groups[g * 4 + 1] = static_cast<std::uint8_t>(2 * g);
                groups[g * 4 + 2] = static_cast<std::uint8_t>(cr);
                groups[g * 4 + 3] = static_cast<std::uint8_t>(2 * g + 1);
            }
            convertPixelsScalar(groups.data(), scalar.data(), 256);
            convertPixels(groups.data(), best.data(), 256);
            const testing::ReferenceChroma chroma = testing::referenceChroma(cb, cr);
            for (int y = 0; y < 256; ++y) {
                const Rgb want = testing::referencePixel(y, chroma);
                const Rgb gotScalar{scalar[y * 3], scalar[y * 3 + 1], scalar[y * 3 + 2]};
                const Rgb gotBest{best[y * 3], best[y * 3 + 1], best[y * 3 + 2]};
                ASSERT_EQ(gotScalar, want) << "Y " << y << " Cb " << cb << " Cr " << cr;
                ASSERT_EQ(gotBest, want) << "Y " << y << " Cb " << cb << " Cr " << cr;
            }
        }
    }
}

// An odd count drops the last group's second pixel: exact-size heap blocks let the address
// sanitizer catch a read or write past either end.
TEST(ConvertPixels, OddCountStaysInsideExactBuffers) {
    using Convert = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);
    for (const Convert convert : {Convert{&convertPixelsScalar}, Convert{&convertPixels}}) {
        for (std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{33}}) {
            const std::size_t groups = (count + 1) / 2;
            std::vector<std::uint8_t> input(groups * 4);
            for (std::size_t i = 0; i < input.size(); ++i) {
                input[i] = static_cast<std::uint8_t>(i * 37 + 11);
            }
            std::vector<std::uint8_t> output(count * 3);
            convert(input.data(), output.data(), count);
            for (std::size_t p = 0; p < count; ++p) {
                const std::uint8_t* g = &input[p / 2 * 4];
                const Rgb want = testing::referencePixel(g[1 + (p % 2) * 2], g[0], g[2]);
                const Rgb got{output[p * 3], output[p * 3 + 1], output[p * 3 + 2]};
                EXPECT_EQ(got, want) << "count " << count << " pixel " << p;
            }
        }
    }
}

}  // namespace
}  // namespace tintora
