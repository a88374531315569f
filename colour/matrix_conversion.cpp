// The standard matrices' conversion: the exact reference in integers, the kernels' terms worked
// out from Kr and Kb at compile time, and the portable kernel.
#include "colour/matrix_conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>

#include "colour/conversion.h"

namespace tintora {

namespace {

// A channel's chroma weights as integers over D x kg, where Kr = kr/D, Kb = kb/D and
// kg = D - kr - kb: the channel is y + (u x cb + v x cr) / (D x kg).
struct ChromaWeights {
    std::int64_t cb;
    std::int64_t cr;
};

constexpr std::int64_t greenWeightDenominator(const LumaWeights& w) {
    return w.scale * (w.scale - w.red - w.blue);
}

constexpr std::array<ChromaWeights, 3> chromaWeights(const LumaWeights& w) {
    const std::int64_t d = w.scale;
    const std::int64_t kg = d - w.red - w.blue;
    // R = y + 2(1 - Kr)v, G = y - (2Kb(1 - Kb)/Kg)u - (2Kr(1 - Kr)/Kg)v, B = y + 2(1 - Kb)u.
    return {{{0, 2 * (d - w.red) * kg},
             {-2 * w.blue * (d - w.blue), -2 * w.red * (d - w.red)},
             {2 * (d - w.blue) * kg, 0}}};
}

// y = (Y - lumaOffset) / lumaScale and u = (Cb - chromaCentre) / chromaScale for n-bit samples.
struct SampleScale {
    std::int64_t lumaOffset;
    std::int64_t lumaScale;
    std::int64_t chromaCentre;
    std::int64_t chromaScale;
};

constexpr SampleScale sampleScale(ColourRange range, int bitDepth) {
    const std::int64_t s = std::int64_t{1} << (bitDepth - 8);
    if (range == ColourRange::Limited) {
        return {16 * s, 219 * s, 128 * s, 224 * s};
    }
    const std::int64_t top = (std::int64_t{1} << bitDepth) - 1;
    return {0, top, 128 * s, top};
}

constexpr std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

constexpr std::int64_t absolute(std::int64_t v) {
    return v < 0 ? -v : v;
}

// Doubles hold integers below 2^53 exactly; the terms' quotients of two such are correctly
// rounded.
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

// Fails the compile-time evaluation of the terms when a bound the argument relies on is broken.
constexpr void require(bool holds) {
    if (!holds) {
        throw "a bound of the matrix terms does not hold";
    }
}

// The multiplier and addend that give floor((a s + h) / e) for every sample s as
// (multiplier x s + addend) >> kSingleSampleShift (see matrix_conversion.h).
constexpr void findSingleSampleForm(std::int64_t a, std::int64_t h, std::int64_t e,
                                    ChannelTerm& term) {
    std::array<std::int64_t, 256> q{};
    for (std::int64_t s = 0; s < 256; ++s) {
        q[static_cast<std::size_t>(s)] = floorDiv(a * s + h, e);
    }
    constexpr std::int64_t kScale = std::int64_t{1} << kSingleSampleShift;
    // m x 255 must lie within what the ends allow: (q(255) - q(0) -+ 1) x 2^14, less or more 1.
    const std::int64_t rise = q[255] - q[0];
    const std::int64_t lowest = floorDiv((rise - 1) * kScale + 1 + 254, 255);
    const std::int64_t highest = floorDiv((rise + 1) * kScale - 1, 255);
    for (std::int64_t m = lowest; m <= highest; ++m) {
        std::int64_t low = INT64_MIN;
        std::int64_t high = INT64_MAX;
        for (std::int64_t s = 0; s < 256; ++s) {
            const std::int64_t qs = q[static_cast<std::size_t>(s)];
            low = std::max(low, qs * kScale - m * s);
            high = std::min(high, (qs + 1) * kScale - 1 - m * s);
        }
        if (low <= high) {
            require(absolute(m) * 255 + absolute(low) < (std::int64_t{1} << 30));
            term.multiplier = static_cast<std::int32_t>(m);
            term.addend = static_cast<std::int32_t>(low);
            return;
        }
    }
    require(false);
}

// The terms of one channel: P = floor((A Cb + B Cr + H) / E) as matrix_conversion.h describes.
constexpr ChannelTerm channelTerm(const ChromaWeights& weights, const SampleScale& scale,
                                  std::int64_t greenDenominator, std::int64_t lumaScale,
                                  std::int64_t divisor) {
    // w = 255 x (u x cb + v x cr) / (D x kg) + 1/2 and P = floor(divisor x w), over 2 x chromaScale
    // x D x kg, with u and v from the samples Cb and Cr (not their differences from the centre).
    const std::int64_t over = scale.chromaScale * greenDenominator;
    std::int64_t a = 2 * divisor * 255 * weights.cb;
    std::int64_t b = 2 * divisor * 255 * weights.cr;
    std::int64_t e = 2 * over;
    // divisor x 1/2, the samples' centre, and Q = P - lumaScale x lumaOffset.
    std::int64_t h =
        divisor * over - scale.chromaCentre * (a + b) - e * lumaScale * scale.lumaOffset;
    const std::int64_t common = std::gcd(std::gcd(a, b), std::gcd(h, e));
    a /= common;
    b /= common;
    h /= common;
    e /= common;
    const std::int64_t constantNumerator = 2 * h + 1 - e;
    require(absolute(a) < kExactInDouble && absolute(b) < kExactInDouble &&
            absolute(constantNumerator) < kExactInDouble && 2 * e < kExactInDouble);
    require(e < (std::int64_t{1} << 29));
    // Every partial sum of Cb x cb, Cr x cr and the constant stays below 2^16.
    require(2 * 255 * (absolute(a) + absolute(b)) + absolute(constantNumerator) <
            (std::int64_t{1} << 17) * e);
    // Q fits a signed 16-bit word at every corner of the (Cb, Cr) square, and so everywhere.
    for (const std::int64_t cb : {0, 255}) {
        for (const std::int64_t cr : {0, 255}) {
            const std::int64_t q = floorDiv(a * cb + b * cr + h, e);
            require(q > -(std::int64_t{1} << 15) && q < (std::int64_t{1} << 15));
        }
    }
    ChannelTerm term{static_cast<double>(a) / static_cast<double>(e),
                     static_cast<double>(b) / static_cast<double>(e),
                     static_cast<double>(constantNumerator) / static_cast<double>(2 * e),
                     0.0,
                     0,
                     0};
    if (a == 0 || b == 0) {
        findSingleSampleForm(a + b, h, e, term);
    } else {
        const std::int64_t shiftedNumerator = constantNumerator - 8192 * (a + b);
        require(absolute(shiftedNumerator) < kExactInDouble);
        // The shifted constant and 2^12 x (|cb| + |cr|) stay below 2^19.
        require(absolute(shiftedNumerator) < (std::int64_t{1} << 20) * e &&
                4096 * (absolute(a) + absolute(b)) < (std::int64_t{1} << 19) * e);
        term.shiftedConstant = static_cast<double>(shiftedNumerator) / static_cast<double>(2 * e);
    }
    return term;
}

constexpr MatrixTerms makeTerms(const ColourMatrix& matrix) {
    MatrixTerms terms{};
    if (matrix.fixed()) {
        return terms;
    }
    const SampleScale scale = sampleScale(matrix.range, 8);
    // 255 / lumaScale in lowest terms: 85/73 in limited range, 1 in full.
    const std::int64_t common = std::gcd(std::int64_t{255}, scale.lumaScale);
    const std::int64_t lumaScale = 255 / common;
    const std::int64_t divisor = scale.lumaScale / common;
    const std::array<ChromaWeights, 3> weights = chromaWeights(matrix.weights);
    for (std::size_t c = 0; c < 3; ++c) {
        terms.channels[c] = channelTerm(weights[c], scale, greenWeightDenominator(matrix.weights),
                                        lumaScale, divisor);
    }
    terms.lumaScale = static_cast<int>(lumaScale);
    terms.divisor = static_cast<int>(divisor);
    terms.limited = divisor != 1;
    return terms;
}

constexpr std::array<MatrixTerms, kColourMatrixCount> makeAllTerms() {
    std::array<MatrixTerms, kColourMatrixCount> all{};
    for (std::size_t i = 0; i < kColourMatrixCount; ++i) {
        all[i] = makeTerms(kColourMatrices[i]);
    }
    return all;
}

constexpr std::array<MatrixTerms, kColourMatrixCount> kMatrixTerms = makeAllTerms();

static_assert(kMatrixTerms[static_cast<std::size_t>(ColourMatrixId::Bt709Limited)].lumaScale ==
                      85 &&
                  kMatrixTerms[static_cast<std::size_t>(ColourMatrixId::Bt709Limited)].divisor ==
                      73,
              "limited range scales Y by 85/73");
static_assert(kMatrixTerms[static_cast<std::size_t>(ColourMatrixId::Bt709Full)].divisor == 1,
              "full range adds Q to Y");

// Adding 1.5 x 2^52 to a double below 2^31 in magnitude rounds it to the nearest integer, which
// the low 32 bits of the sum then hold in two's complement.
constexpr double kRoundingShift = 6755399441055744.0;

// Q of one channel for a (Cb, Cr) pair.
int pairTerm(const ChannelTerm& term, int cb, int cr) {
    const double rounded = (cb * term.cb + cr * term.cr + term.constant) + kRoundingShift;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(rounded)));
}

template <bool kLimited>
inline std::uint8_t channelByte(int y, int q) {
    if constexpr (kLimited) {
        // A negative numerator clamps to 0 whatever its quotient; a positive one floors.
        const int numerator = 85 * y + q;
        return static_cast<std::uint8_t>(numerator < 0 ? 0 : ClampByte(numerator / 73));
    } else {
        return static_cast<std::uint8_t>(ClampByte(y + q));
    }
}

template <bool kLimited>
void convertGroups(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                   PixelOrder order, const MatrixTerms& terms) {
    const GroupLayout at = groupLayout(order);
    for (std::size_t p = 0; p < pixelCount; p += 2, packed += 4, rgb += 6) {
        const int cb = packed[at.cb];
        const int cr = packed[at.cr];
        const ChannelTerm& red = terms.channels[0];
        const ChannelTerm& blue = terms.channels[2];
        const int q[3] = {(red.multiplier * cr + red.addend) >> kSingleSampleShift,
                          pairTerm(terms.channels[1], cb, cr),
                          (blue.multiplier * cb + blue.addend) >> kSingleSampleShift};
        for (int c = 0; c < 3; ++c) {
            rgb[c] = channelByte<kLimited>(packed[at.y0], q[c]);
        }
        // An odd count drops the last group's second pixel.
        if (p + 1 < pixelCount) {
            for (int c = 0; c < 3; ++c) {
                rgb[3 + c] = channelByte<kLimited>(packed[at.y1], q[c]);
            }
        }
    }
}

}  // namespace

std::array<std::uint8_t, 3> matrixReferencePixel(const ColourMatrix& matrix, int bitDepth, int y,
                                                 int cb, int cr) {
    const SampleScale scale = sampleScale(matrix.range, bitDepth);
    const std::int64_t greenDenominator = greenWeightDenominator(matrix.weights);
    // 255 x channel + 1/2 over 2 x lumaScale x chromaScale x D x kg; below 2^62 in magnitude for
    // samples of up to 12 bits.
    const std::int64_t over = scale.chromaScale * greenDenominator;
    const std::int64_t denominator = 2 * scale.lumaScale * over;
    const std::int64_t luma = 2 * 255 * (y - scale.lumaOffset) * over;
    const std::int64_t half = scale.lumaScale * over;
    const std::int64_t db = cb - scale.chromaCentre;
    const std::int64_t dr = cr - scale.chromaCentre;
    std::array<std::uint8_t, 3> rgb{};
    const std::array<ChromaWeights, 3> weights = chromaWeights(matrix.weights);
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int64_t chroma =
            2 * 255 * scale.lumaScale * (weights[c].cb * db + weights[c].cr * dr);
        const std::int64_t value = floorDiv(luma + chroma + half, denominator);
        rgb[c] = static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    }
    return rgb;
}

const MatrixTerms& matrixTerms(const ColourMatrix& matrix) {
    return kMatrixTerms[static_cast<std::size_t>(matrix.id)];
}

void convertMatrixPixelsScalar(const std::uint8_t* packed, std::uint8_t* rgb,
                               std::size_t pixelCount, PixelOrder order, const MatrixTerms& terms) {
    if (terms.limited) {
        convertGroups<true>(packed, rgb, pixelCount, order, terms);
    } else {
        convertGroups<false>(packed, rgb, pixelCount, order, terms);
    }
}

}  // namespace tintora
