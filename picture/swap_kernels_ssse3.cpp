// The 128-bit R, G, B to B, G, R kernel for x86-64 CPUs with SSSE3.
#if defined(__x86_64__)

#include <immintrin.h>

#include "picture/swap_kernels.h"
#include "picture/swap_kernels_x86.h"

// Lets the functions below use SSSE3 intrinsics while the rest of the program keeps its baseline
// target, so they must run only on a CPU that has SSSE3.
#define TINTORA_TARGET __attribute__((target("ssse3")))

namespace tintora::x86 {
namespace {

// Output chunk k of a 48-byte block draws on source chunks k - 1, k and k + 1.
constexpr auto k0From0 = laneShuffle<1>(0, 0);
constexpr auto k0From1 = laneShuffle<1>(0, 1);
// Holds a single real index: output byte 17 is the red of pixel 5, source byte 15, so entry 1 is
// 15 and the other fifteen are 0x80.
constexpr auto k1From0 = laneShuffle<1>(1, -1);
constexpr auto k1From1 = laneShuffle<1>(1, 0);
constexpr auto k1From2 = laneShuffle<1>(1, 1);
constexpr auto k2From1 = laneShuffle<1>(2, -1);
constexpr auto k2From2 = laneShuffle<1>(2, 0);

TINTORA_TARGET inline __m128i control(const std::array<std::int8_t, 16>& bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
}

}  // namespace

TINTORA_TARGET void swapRedBlueSsse3(const std::uint8_t* rgb, std::uint8_t* bgr,
                                     std::size_t pixels) {
    const __m128i c0From0 = control(k0From0);
    const __m128i c0From1 = control(k0From1);
    const __m128i c1From0 = control(k1From0);
    const __m128i c1From1 = control(k1From1);
    const __m128i c1From2 = control(k1From2);
    const __m128i c2From1 = control(k2From1);
    const __m128i c2From2 = control(k2From2);
    // Blocks of sixteen pixels, 48 bytes, lying wholly within both rows.
    const std::size_t blocks = pixels / 16;
    for (std::size_t i = 0; i < blocks; ++i, rgb += 48, bgr += 48) {
        // The whole block is loaded before any of it is stored, so writing a block cannot disturb
        // its own input.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 32));
        // Each output byte has a real index in just one table and becomes zero through the others,
        // so OR merges them. Output byte 15 is source byte 17: index 1 of b, zero from a.
        const __m128i out0 =
            _mm_or_si128(_mm_shuffle_epi8(a, c0From0), _mm_shuffle_epi8(b, c0From1));
        const __m128i out1 =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, c1From0), _mm_shuffle_epi8(b, c1From1)),
                         _mm_shuffle_epi8(c, c1From2));
        const __m128i out2 =
            _mm_or_si128(_mm_shuffle_epi8(b, c2From1), _mm_shuffle_epi8(c, c2From2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), out0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 16), out1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 32), out2);
    }
    // Both pointers now stand past the whole blocks: 37 pixels leave 5 after two blocks, and fewer
    // than 16 come here entirely.
    swapRedBlueScalar(rgb, bgr, pixels % 16);
}

}  // namespace tintora::x86

#endif
