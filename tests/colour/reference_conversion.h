// An exact reference for the colour conversion, written straight from its formulas in wide
// integers.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/pixel_format.h"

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

// Where a planar frame holds each pixel's samples, as the formats are defined: a W x H Y plane,
// then chroma of cw x ch samples (cw = ceil(W / 2^sx), ch = ceil(H / 2^sy)) in two planes (YV12:
// Cr's first) or in pairs (NV21: Cr first); Y800 has no chroma, which converts as 128.
struct PlanarLayout {
    int shiftX, shiftY;
    bool pairs;
    bool crFirst;
    bool chroma = true;
};

inline PlanarLayout planarLayout(PixelOrder order) {
    switch (order) {
        case PixelOrder::Yv12:
            return {1, 1, false, true};
        case PixelOrder::Nv12:
            return {1, 1, true, false};
        case PixelOrder::Nv21:
            return {1, 1, true, true};
        case PixelOrder::I422:
            return {1, 0, false, false};
        case PixelOrder::I444:
            return {0, 0, false, false};
        case PixelOrder::Y800:
            return {0, 0, false, false, false};
        default:
            return {1, 1, false, false};  // I420
    }
}

inline std::size_t planarFrameBytes(PixelOrder order, std::size_t w, std::size_t h) {
    const PlanarLayout l = planarLayout(order);
    const std::size_t cw = (w + (std::size_t{1} << l.shiftX) - 1) >> l.shiftX;
    const std::size_t ch = (h + (std::size_t{1} << l.shiftY) - 1) >> l.shiftY;
    return w * h + (l.chroma ? 2 * cw * ch : 0);
}

// The RGB frame the exact formulas give for a planar frame's bytes, missing bytes counting as 255.
inline std::vector<std::uint8_t> referencePlanarFrame(std::vector<std::uint8_t> raw,
                                                      PixelOrder order, std::size_t w,
                                                      std::size_t h) {
    const PlanarLayout l = planarLayout(order);
    raw.resize(planarFrameBytes(order, w, h), 0xFF);
    const std::size_t cw = (w + (std::size_t{1} << l.shiftX) - 1) >> l.shiftX;
    const std::size_t ch = (h + (std::size_t{1} << l.shiftY) - 1) >> l.shiftY;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            int cb = 128;
            int cr = 128;
            if (l.chroma) {
                const std::size_t i = (y >> l.shiftY) * cw + (x >> l.shiftX);
                const std::size_t first = l.pairs ? w * h + 2 * i : w * h + i;
                const std::size_t second = l.pairs ? first + 1 : first + cw * ch;
                cb = raw[l.crFirst ? second : first];
                cr = raw[l.crFirst ? first : second];
            }
            const auto pixel = referencePixel(raw[y * w + x], cb, cr);
            rgb.insert(rgb.end(), pixel.begin(), pixel.end());
        }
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
