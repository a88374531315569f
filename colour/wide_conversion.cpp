// The exact conversion of 10-bit samples: the reference in wide integers, the standard matrices'
// terms worked out at compile time, the portable kernel and the kernel table.
#include "colour/wide_conversion.h"

#include <bit>
#include <cmath>
#include <numeric>

#include "colour/conversion.h"
#include "colour/matrix_conversion.h"
#include "colour/wide_kernels_x86.h"

namespace tintora {

namespace {

// ---- The reference ---------------------------------------------------------------------------

__extension__ typedef __int128 Wide;

// Every value below is an exact multiple of 2^-62, the finest scale the five constants need.
constexpr int kScaleBits = 62;

// constant x d times 2^62, exactly: the double's 53-bit mantissa read from its bits.
constexpr Wide scaledProduct(double constant, int d) {
    const auto bits = std::bit_cast<std::uint64_t>(constant);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const auto mantissa = static_cast<std::int64_t>((bits & ((std::uint64_t{1} << 52) - 1)) |
                                                    (std::uint64_t{1} << 52));
    // The constant is mantissa x 2^(biased - 1075); every one here is above 2^-10.
    return Wide{d} * mantissa * (Wide{1} << (kScaleBits + biased - 1075));
}

// (Y + chroma) / 4 with the chroma part times 2^62, truncated toward zero (as C++ divides), then
// clamped to 0..255.
constexpr std::uint8_t truncateQuarter(int y, Wide chroma) {
    const Wide whole = ((Wide{y} << kScaleBits) + chroma) / (Wide{4} << kScaleBits);
    return static_cast<std::uint8_t>(whole < 0 ? 0 : (whole > 255 ? 255 : whole));
}

std::array<std::uint8_t, 3> fixedReferencePixel(int y, int cb, int cr) {
    const int db = cb - kWideChromaCentre;
    const int dr = cr - kWideChromaCentre;
    return {truncateQuarter(y, scaledProduct(1.402, dr)),
            truncateQuarter(y, -scaledProduct(0.3441, db) - scaledProduct(0.7139, dr)),
            truncateQuarter(y, scaledProduct(1.7718, db) - scaledProduct(0.0012, dr))};
}

// ---- The standard matrices' terms --------------------------------------------------------------

constexpr std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

constexpr std::int64_t absolute(std::int64_t v) {
    return v < 0 ? -v : v;
}

// Fails the compile-time evaluation of the terms when a bound the argument relies on is broken.
constexpr void require(bool holds) {
    if (!holds) {
        throw "a bound of the 10-bit matrix terms does not hold";
    }
}

constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;
constexpr std::int64_t kTopSample = 1023;

// The terms of one channel whose value is y + (u x weightCb + v x weightCr) / (scale x kg), for
// 10-bit samples: Q = floor((A Cb + B Cr + H) / E) as wide_conversion.h describes.
constexpr WideChannelTerm wideChannelTerm(std::int64_t weightCb, std::int64_t weightCr,
                                          std::int64_t greenDenominator, bool limited) {
    // Limited: y = (Y - 64)/876, u = (Cb - 512)/896; full: y = Y/1023, u = (Cb - 512)/1023.
    const std::int64_t chromaScale = limited ? 896 : 1023;
    const std::int64_t lumaOffset = limited ? 64 : 0;
    const std::int64_t divisor = limited ? 292 : 341;
    // Q = floor(D w) - 85 lumaOffset, w = 255 (u weightCb + v weightCr)/(scale kg) + 1/2, all
    // over 2 x chromaScale x scale x kg.
    const std::int64_t over = chromaScale * greenDenominator;
    std::int64_t a = 2 * divisor * 255 * weightCb;
    std::int64_t b = 2 * divisor * 255 * weightCr;
    std::int64_t e = 2 * over;
    std::int64_t h = divisor * over - kWideChromaCentre * (a + b) - e * 85 * lumaOffset;
    const std::int64_t common = std::gcd(std::gcd(a, b), std::gcd(h, e));
    a /= common;
    b /= common;
    h /= common;
    e /= common;
    const std::int64_t constantNumerator = 2 * h + 1 - e;
    require(absolute(a) < kExactInDouble && absolute(b) < kExactInDouble &&
            absolute(constantNumerator) < kExactInDouble && 2 * e < kExactInDouble);
    require(e < (std::int64_t{1} << 29));
    // |Cb x cb| + |Cr x cr| + |constant| < 2^18, which bounds every partial sum.
    require(2 * kTopSample * (absolute(a) + absolute(b)) + absolute(constantNumerator) <
            (std::int64_t{1} << 19) * e);
    // Q lies within +-2^17 at every corner of the (Cb, Cr) square, and so everywhere.
    for (const std::int64_t cb : {std::int64_t{0}, kTopSample}) {
        for (const std::int64_t cr : {std::int64_t{0}, kTopSample}) {
            const std::int64_t q = floorDiv(a * cb + b * cr + h, e);
            require(absolute(q) < (std::int64_t{1} << 17));
        }
    }
    return {static_cast<double>(a) / static_cast<double>(e),
            static_cast<double>(b) / static_cast<double>(e),
            static_cast<double>(constantNumerator) / static_cast<double>(2 * e)};
}

constexpr WideMatrixTerms makeWideTerms(const ColourMatrix& matrix) {
    WideMatrixTerms terms{};
    if (matrix.fixed()) {
        return terms;
    }
    const LumaWeights& w = matrix.weights;
    const std::int64_t d = w.scale;
    const std::int64_t kg = d - w.red - w.blue;
    const bool limited = matrix.range == ColourRange::Limited;
    // R = y + 2(1 - Kr)v, G = y - (2Kb(1 - Kb)/Kg)u - (2Kr(1 - Kr)/Kg)v, B = y + 2(1 - Kb)u, each
    // chroma weight over D x kg.
    const std::int64_t weights[3][2] = {{0, 2 * (d - w.red) * kg},
                                        {-2 * w.blue * (d - w.blue), -2 * w.red * (d - w.red)},
                                        {2 * (d - w.blue) * kg, 0}};
    for (std::size_t c = 0; c < 3; ++c) {
        terms.channels[c] = wideChannelTerm(weights[c][0], weights[c][1], d * kg, limited);
    }
    terms.lumaScale = 85;
    terms.divisor = limited ? 292 : 341;
    return terms;
}

constexpr std::array<WideMatrixTerms, kColourMatrixCount> makeAllWideTerms() {
    std::array<WideMatrixTerms, kColourMatrixCount> all{};
    for (std::size_t i = 0; i < kColourMatrixCount; ++i) {
        all[i] = makeWideTerms(kColourMatrices[i]);
    }
    return all;
}

constexpr std::array<WideMatrixTerms, kColourMatrixCount> kWideTerms = makeAllWideTerms();

// The SIMD kernels leave out the products that are always zero.
static_assert(
    [] {
        for (const WideMatrixTerms& terms : kWideTerms) {
            if (terms.channels[0].cb != 0.0 || terms.channels[2].cr != 0.0)
                return false;
        }
        return true;
    }(),
    "red depends on Cr only, blue on Cb only");

// ---- The portable kernel -----------------------------------------------------------------------

// floor((n + 1/2) / 10000), or floor((n - 1/2) / 10000) when the tie goes down: over integers
// the latter is floor((n - 1) / 10000).
inline int wideTerm(int n, bool down) {
    return static_cast<int>(floorDiv(n - (down ? 1 : 0), kWideTermScale));
}

inline std::uint8_t quarterByte(int y, int term) {
    return static_cast<std::uint8_t>(ClampByte((y + term) >> 2));
}

void convertFixedScalar(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount) {
    for (std::size_t p = 0; p < pixelCount; p += 2, groups += 4, rgb += 6) {
        const int db = groups[0] - kWideChromaCentre;
        const int dr = groups[2] - kWideChromaCentre;
        const int green = kWideGreenDb * db + kWideGreenDr * dr;
        const int blue = kWideBlueDb * db + kWideBlueDr * dr;
        const int terms[3] = {
            (kWideRedMultiplier * dr) >> kWideRedShift,
            -dr + wideTerm(green, kWideGreenTieDb * db + kWideGreenTieDr * dr < 0),
            wideTerm(blue, blue < 0)};
        for (int c = 0; c < 3; ++c) {
            rgb[c] = quarterByte(groups[1], terms[c]);
        }
        // An odd count drops the last group's second pixel.
        if (p + 1 < pixelCount) {
            for (int c = 0; c < 3; ++c) {
                rgb[3 + c] = quarterByte(groups[3], terms[c]);
            }
        }
    }
}

// Q of one channel for a (Cb, Cr) pair: the nearest integer, never a tie.
inline int pairTerm(const WideChannelTerm& term, int cb, int cr) {
    return static_cast<int>(std::nearbyint(cb * term.cb + cr * term.cr + term.constant));
}

// floor((85Y + Q) / D), clamped: a negative numerator clamps to 0 whatever its quotient.
inline std::uint8_t matrixByte(int y, int q, int divisor) {
    const int numerator = 85 * y + q;
    return static_cast<std::uint8_t>(numerator < 0 ? 0 : ClampByte(numerator / divisor));
}

void convertMatrixScalar(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                         const WideMatrixTerms& terms) {
    const int divisor = terms.divisor;
    for (std::size_t p = 0; p < pixelCount; p += 2, groups += 4, rgb += 6) {
        const int cb = groups[0];
        const int cr = groups[2];
        const int q[3] = {pairTerm(terms.channels[0], cb, cr), pairTerm(terms.channels[1], cb, cr),
                          pairTerm(terms.channels[2], cb, cr)};
        for (int c = 0; c < 3; ++c) {
            rgb[c] = matrixByte(groups[1], q[c], divisor);
        }
        if (p + 1 < pixelCount) {
            for (int c = 0; c < 3; ++c) {
                rgb[3 + c] = matrixByte(groups[3], q[c], divisor);
            }
        }
    }
}

}  // namespace

std::array<std::uint8_t, 3> wideReferencePixel(const ColourMatrix& matrix, int y, int cb, int cr) {
    if (matrix.fixed()) {
        return fixedReferencePixel(y, cb, cr);
    }
    return matrixReferencePixel(matrix, 10, y, cb, cr);
}

const WideMatrixTerms& wideMatrixTerms(const ColourMatrix& matrix) {
    return kWideTerms[static_cast<std::size_t>(matrix.id)];
}

void convertWideGroupsScalar(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                             const ColourMatrix& matrix) {
    if (matrix.fixed()) {
        convertFixedScalar(groups, rgb, pixelCount);
    } else {
        convertMatrixScalar(groups, rgb, pixelCount, wideMatrixTerms(matrix));
    }
}

std::span<const KernelRow<WideConvertKernel>> wideConvertKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const KernelRow<WideConvertKernel> kernels[] = {
        {"scalar", &convertWideGroupsScalar, true},
#if defined(__x86_64__)
        {"avx2", &x86::convertWideGroupsAvx2, cpuRuns(InstructionSet::Avx2Fma)},
        {"avx512", &x86::convertWideGroupsAvx512, cpuRuns(InstructionSet::Avx512Vbmi)},
#endif
    };
    return kernels;
}

WideConvertKernel bestWideConvertKernel() {
    static const WideConvertKernel best =
        fastestSupported(wideConvertKernels(), &KernelRow<WideConvertKernel>::run);
    return best;
}

void convertWideGroups(const std::uint16_t* groups, std::uint8_t* rgb, std::size_t pixelCount,
                       const ColourMatrix& matrix) {
    bestWideConvertKernel()(groups, rgb, pixelCount, matrix);
}

}  // namespace tintora
