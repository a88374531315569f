// An exact reference for the colour conversion, written straight from its formulas in wide
// integers.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tintora::testing {

__extension__ typedef __int128 Wide;

// Every term is held as an exact multiple of 2^-62, the finest scale any of the constants needs.
constexpr int kScaleBits = 62;

// The exact value of constant * d, times 2^62. The constant is split with frexp into a 53-bit
// integer mantissa and a power of two, both exact.
inline Wide scaledProduct(double constant, int d) {
    int exponent = 0;
    const double fraction = std::frexp(constant, &exponent);
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    const int shift = kScaleBits + exponent - 53;  // non-negative for the five constants
    return Wide{d} * mantissa * (Wide{1} << shift);
}

// Truncates value / 2^62 toward zero (the division of C++ does so) and limits it to 0..255.
inline std::uint8_t truncateAndClamp(Wide scaled) {
    const Wide whole = scaled / (Wide{1} << kScaleBits);
    return static_cast<std::uint8_t>(whole < 0 ? 0 : (whole > 255 ? 255 : whole));
}

// The chroma part of each channel's exact value, times 2^62, for one (Cb, Cr) pair.
struct ReferenceChroma {
    Wide red;
    Wide green;
    Wide blue;
};

inline ReferenceChroma referenceChroma(int cb, int cr) {
    const int db = cb - 128;
    const int dr = cr - 128;
    return {scaledProduct(1.402, dr), -scaledProduct(0.3441, db) - scaledProduct(0.7139, dr),
            scaledProduct(1.7718, db) - scaledProduct(0.0012, dr)};
}

// R, G, B of one pixel: each exact sum with Y, truncated toward zero, then clamped.
inline std::array<std::uint8_t, 3> referencePixel(int y, const ReferenceChroma& c) {
    const Wide scaledY = Wide{y} << kScaleBits;
    return {truncateAndClamp(scaledY + c.red), truncateAndClamp(scaledY + c.green),
            truncateAndClamp(scaledY + c.blue)};
}

inline std::array<std::uint8_t, 3> referencePixel(int y, int cb, int cr) {
    return referencePixel(y, referenceChroma(cb, cr));
}

// The RGB frame the exact formulas give for a file's bytes, the missing bytes counting as 255 and
// the last group's second pixel dropped when the pixel count is odd.
inline std::vector<std::uint8_t> referenceFrame(std::vector<std::uint8_t> groups,
                                                std::size_t pixels) {
    groups.resize((pixels + 1) / 2 * 4, 0xFF);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels * 3);
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* g = &groups[p / 2 * 4];
        const auto px = referencePixel(g[1 + (p % 2) * 2], g[0], g[2]);
        rgb.insert(rgb.end(), px.begin(), px.end());
    }
    return rgb;
}

// Pixels whose colour is worked out by hand, including the cases where truncation of plainly
// evaluated doubles would go wrong.
struct KnownPixel {
    const char* name;
    int y, cb, cr;
    std::array<std::uint8_t, 3> rgb;
};

inline constexpr KnownPixel kKnownPixels[] = {
    {"Grey128", 128, 128, 128, {128, 128, 128}},
    {"Black", 0, 128, 128, {0, 0, 0}},
    {"White", 255, 128, 128, {255, 255, 255}},
    {"Grey16", 16, 128, 128, {16, 16, 16}},
    {"AllBytes255", 255, 255, 255, {255, 120, 255}},
    {"AllZeroClampsRedAndBlue", 0, 0, 0, {0, 135, 0}},
    {"BlueJustBelow14", 145, 54, 34, {13, 237, 13}},
    {"GreenJustAbove12", 49, 82, 202, {152, 12, 0}},
    {"BlueJustBelow61", 100, 106, 145, {123, 95, 60}},
};

}  // namespace tintora::testing
