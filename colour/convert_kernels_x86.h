// The x86 SIMD conversion kernels and the integer arithmetic they share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/pixel_format.h"

// How the kernels reach the exact chroma terms with small integers (db = Cb - 128, dr = Cr - 128):
//
// Red: floor(dr * 1.402) == dr + floor(dr * 26345 / 65536). For dr != 0, 1402 * dr is never a
// multiple of 1000, so dr * 1.402 lies at least 0.002 from an integer, while dr * 26345 / 65536
// is within 0.001 of dr * 0.402 (and the double's own error is far smaller still).
//
// Green and blue: with n = 3441 * db + 7139 * dr, green is floor(-n / 10000 - e); with
// n = 17718 * db - 12 * dr, blue is floor(n / 10000 + e); e is the error of the doubles, below
// 1e-14. Where n is not a multiple of 10000 the floor is that of the decimal quotient. The only
// pairs where it is a multiple are (0, 0), where e is 0, and green (+-46, -+74), (+-91, +-71),
// blue k * (22, -17); at all of them e has the sign of db. So the kernels add a bias of 0.5 to the
// numerator (-n for green, n for blue), or -0.5 where the exact value lies just below the integer
// (green: db > 0; blue: db < 0). Blue's n has the sign of db wherever db != 0 (|12 * dr| < 17718)
// and is 0 only at (0, 0), so both biases are read from it. The half-integer over 10000 lies at
// least 5e-5 from any integer, and multiplying it in float by float(1e-4) is off by less than
// 3e-5 while the quotient stays below 512, so its floor is the exact term. The 128- and 256-bit
// kernels add kTermOffset * 10000 to the numerator, so that the quotient is positive and
// truncation floors it; the 512-bit kernel rounds down directly. The tests prove all of this over
// every (Cb, Cr) pair.

#if defined(__x86_64__)

namespace tintora::x86 {

inline constexpr std::int16_t kRedFraction = 26345;  // 0.402 * 65536, rounded down
inline constexpr std::int16_t kGreenDb = 3441;
inline constexpr std::int16_t kGreenDr = 7139;
inline constexpr std::int16_t kBlueDb = 17718;
inline constexpr std::int16_t kBlueDr = 12;
inline constexpr float kTenThousandth = 1e-4f;
// Green and blue terms come out kTermOffset too large from numerators offset by that many 10000s.
inline constexpr std::int16_t kTermOffset = 256;
inline constexpr float kOffsetNumeratorUp = 2560000.5f;    // kTermOffset * 10000 + 0.5
inline constexpr float kOffsetNumeratorDown = 2559999.5f;  // kTermOffset * 10000 - 0.5

// A 32-bit lane of two 16-bit words, for a multiply-add with lanes of (db, dr).
constexpr std::int32_t wordPair(int low, int high) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                                     static_cast<std::uint32_t>(low & 0xFFFF));
}

// A byte shuffle that puts four groups of the given order into UYVY order: byte i of the result is
// byte pattern[i] of the input.
constexpr std::array<char, 16> toUyvyPattern(PixelOrder order) {
    const GroupLayout at = groupLayout(order);
    std::array<char, 16> pattern{};
    for (int g = 0; g < 4; ++g) {
        pattern[4 * g + 0] = static_cast<char>(4 * g + at.cb);
        pattern[4 * g + 1] = static_cast<char>(4 * g + at.y0);
        pattern[4 * g + 2] = static_cast<char>(4 * g + at.cr);
        pattern[4 * g + 3] = static_cast<char>(4 * g + at.y1);
    }
    return pattern;
}

// Each kernel keeps the contract of convertPixels(); the ordered ones shuffle each load into UYVY
// order first, and leave UYVY to the plain kernel.
void convertPixelsSsse3(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount);
void convertPixelsAvx2(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount);
void convertPixelsAvx512(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixelCount);
void convertPixelsSsse3(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                        PixelOrder order);
void convertPixelsAvx2(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                       PixelOrder order);
void convertPixelsAvx512(const std::uint8_t* packed, std::uint8_t* rgb, std::size_t pixelCount,
                         PixelOrder order);

}  // namespace tintora::x86

#endif
