// The 512-bit R, G, B to B, G, R kernel for x86-64 CPUs with AVX-512 VBMI.
#if defined(__x86_64__)

// GCC 12's AVX-512 headers start some results from a deliberately undefined vector, which its
// optimiser then reports as maybe uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "picture/swap_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace tintora::x86 {
namespace {

// Byte permutes over a pair of registers (128 bytes) for each 64-byte output register of a
// 192-byte block. Output bytes 0..63 come from source 0..127, 64..127 from 60..187 (the middle
// register needs bytes 62..129) and 128..191 from 64..191.
constexpr std::size_t kWindowStart[3] = {0, 60, 64};

constexpr auto kPermutes = [] {
    std::array<std::array<std::uint8_t, 64>, 3> all{};
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t j = 0; j < 64; ++j) {
            all[r][j] = static_cast<std::uint8_t>(swappedByte(r * 64 + j) - kWindowStart[r]);
        }
    }
    return all;
}();

TINTORA_TARGET inline __m512i permute(std::size_t r) {
    return _mm512_loadu_si512(kPermutes[r].data());
}

}  // namespace

TINTORA_TARGET void swapRedBlueAvx512(const std::uint8_t* rgb, std::uint8_t* bgr,
                                      std::size_t pixels) {
    const __m512i p0 = permute(0);
    const __m512i p1 = permute(1);
    const __m512i p2 = permute(2);
    // Blocks of 64 pixels, 192 bytes, lying wholly within both rows.
    const std::size_t blocks = pixels / 64;
    for (std::size_t i = 0; i < blocks; ++i, rgb += 192, bgr += 192) {
        const __m512i a = _mm512_loadu_si512(rgb);
        const __m512i b = _mm512_loadu_si512(rgb + 64);
        const __m512i c = _mm512_loadu_si512(rgb + 128);
        // Source bytes 60..123 and 124..187: fifteen 32-bit elements along.
        const __m512i ab = _mm512_alignr_epi32(b, a, 15);
        const __m512i bc = _mm512_alignr_epi32(c, b, 15);
        _mm512_storeu_si512(bgr, _mm512_permutex2var_epi8(a, p0, b));
        _mm512_storeu_si512(bgr + 64, _mm512_permutex2var_epi8(ab, p1, bc));
        _mm512_storeu_si512(bgr + 128, _mm512_permutex2var_epi8(b, p2, c));
    }
    // Every CPU with AVX-512 has AVX2, whose kernel takes the rest.
    swapRedBlueAvx2(rgb, bgr, pixels % 64);
}

}  // namespace tintora::x86

#endif
