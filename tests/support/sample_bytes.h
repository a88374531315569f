// Bytes of hand-made frames for the tests: 16-bit little-endian words of 10-bit samples, v210
// rows, and byte strings joined.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tintora::test {

using SampleBytes = std::vector<std::uint8_t>;

// 16-bit little-endian words of 10-bit samples, each shifted up by `shift` bits.
inline SampleBytes words(const std::vector<int>& values, int shift = 0) {
    SampleBytes bytes;
    for (const int v : values) {
        const int word = v << shift;
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
    }
    return bytes;
}

// One v210 row of six pixels: the fields Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5 of four
// 32-bit words, from the low bits up, the row padded to 128 bytes.
inline SampleBytes v210Row(const std::array<int, 6>& y, const std::array<int, 3>& cb,
                           const std::array<int, 3>& cr) {
    const int fields[4][3] = {
        {cb[0], y[0], cr[0]}, {y[1], cb[1], y[2]}, {cr[1], y[3], cb[2]}, {y[4], cr[2], y[5]}};
    SampleBytes bytes(128, 0);
    for (std::size_t w = 0; w < 4; ++w) {
        const std::uint32_t word = static_cast<std::uint32_t>(fields[w][0]) |
                                   static_cast<std::uint32_t>(fields[w][1]) << 10 |
                                   static_cast<std::uint32_t>(fields[w][2]) << 20;
        for (std::size_t b = 0; b < 4; ++b) {
            bytes[4 * w + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
    }
    return bytes;
}

// `a` followed by `b`.
inline SampleBytes operator+(SampleBytes a, const SampleBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace tintora::test
