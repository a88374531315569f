// The 512-bit B, G, R to 32-bit 0xFFRRGGBB kernel for x86-64 CPUs with AVX-512 VBMI.
#if defined(__x86_64__)

// GCC 12's AVX-512 headers start some results from a deliberately undefined vector, which its
// optimiser then reports as maybe uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <array>

#include "picture/expand_kernels_x86.h"

#define TINTORA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace tintora::x86 {
namespace {

// Byte permutes placing sixteen pixels' 48 bytes, starting `start` bytes into a register, as
// B, G, R of each 32-bit value; the fourth byte of each is masked off and left 0xFF.
constexpr std::array<std::uint8_t, 64> spreadFrom(std::size_t start) {
    std::array<std::uint8_t, 64> bytes{};
    for (std::size_t j = 0; j < 64; ++j) {
        bytes[j] = j % 4 == 3 ? 0 : static_cast<std::uint8_t>(start + j / 4 * 3 + j % 4);
    }
    return bytes;
}
constexpr auto kFromStart = spreadFrom(0);
constexpr auto kFromByte16 = spreadFrom(16);
constexpr __mmask64 kColourBytes = 0x7777777777777777u;

// Sixteen pixels from `from`, placed by `spread`.
TINTORA_TARGET inline void expand16(const std::uint8_t* from, __m512i spread, std::uint32_t* to) {
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i loaded = _mm512_loadu_si512(from);
    _mm512_storeu_si512(to, _mm512_mask_permutexvar_epi8(opaque, kColourBytes, spread, loaded));
}

}  // namespace

TINTORA_TARGET void expandBgrRowAvx512(const std::uint8_t* bgr, std::uint32_t* out,
                                       std::size_t pixels) {
    const __m512i fromStart = _mm512_loadu_si512(kFromStart.data());
    const __m512i fromByte16 = _mm512_loadu_si512(kFromByte16.data());
    // Blocks of 64 pixels, 192 bytes in and 256 out, lying wholly within both rows. The last
    // sixteen pixels are loaded from byte 128 so that the load ends with the block.
    const std::size_t blocks = pixels / 64;
    for (std::size_t i = 0; i < blocks; ++i, bgr += 192, out += 64) {
        expand16(bgr, fromStart, out);
        expand16(bgr + 48, fromStart, out + 16);
        expand16(bgr + 96, fromStart, out + 32);
        expand16(bgr + 128, fromByte16, out + 48);
    }
    // Every CPU with AVX-512 has AVX2, whose kernel takes the rest.
    expandBgrRowAvx2(bgr, out, pixels % 64);
}

}  // namespace tintora::x86

#endif
