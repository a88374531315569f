// The x86 kernels that build UYVY groups from planar and semi-planar rows, beyond the SSE2 ones.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstring>

namespace tintora::x86 {

// Each keeps the contract of its member of InterleaveKernels.
void interleavePlanarAvx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                          std::uint8_t* uyvy, std::size_t pixels);
void interleavePairsAvx2(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                         std::uint8_t* uyvy, std::size_t pixels);
void interleaveLumaAvx2(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                        std::size_t pixels);
void interleaveOwnAvx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                       std::uint8_t* firstChroma, std::uint8_t* secondChroma, std::size_t pixels);

// The portable kernels, for the last few pixels.
void interleavePlanarScalar(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                            std::uint8_t* uyvy, std::size_t pixels);
void interleavePairsScalar(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                           std::uint8_t* uyvy, std::size_t pixels);
void interleaveLumaScalar(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                          std::size_t pixels);
void interleaveOwnScalar(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                         std::uint8_t* firstChroma, std::uint8_t* secondChroma, std::size_t pixels);

// The pixels after a kernel's last whole block, in steps of 16 and 8 pixels with SSE2, which every
// x86-64 CPU runs, and the last few one pair at a time: rows of widths such as 720 end within a
// wide block, and a step at a time through them would cost as much as the blocks before.
namespace tail {

inline __m128i load16(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
inline __m128i load8(const std::uint8_t* bytes) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}
inline __m128i load4(const std::uint8_t* bytes) {
    std::int32_t word;
    std::memcpy(&word, bytes, 4);
    return _mm_cvtsi32_si128(word);
}
inline void store16(std::uint8_t* bytes, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), value);
}
inline __m128i swapBytePairs(__m128i pairs) {
    return _mm_or_si128(_mm_slli_epi16(pairs, 8), _mm_srli_epi16(pairs, 8));
}

// Groups of 16 pixels from 8 chroma pairs and 16 Y, or of 8 pixels from 4 pairs and 8 Y.
inline void store16Pixels(std::uint8_t* uyvy, __m128i pairs, __m128i luma) {
    store16(uyvy, _mm_unpacklo_epi8(pairs, luma));
    store16(uyvy + 16, _mm_unpackhi_epi8(pairs, luma));
}
inline void store8Pixels(std::uint8_t* uyvy, __m128i pairs, __m128i luma) {
    store16(uyvy, _mm_unpacklo_epi8(pairs, luma));
}

inline void planar(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                   std::uint8_t* uyvy, std::size_t pixels) {
    std::size_t done = 0;
    for (; pixels - done >= 16; done += 16) {
        store16Pixels(uyvy + done * 2,
                      _mm_unpacklo_epi8(load8(cb + done / 2), load8(cr + done / 2)),
                      load16(y + done));
    }
    if (pixels - done >= 8) {
        store8Pixels(uyvy + done * 2, _mm_unpacklo_epi8(load4(cb + done / 2), load4(cr + done / 2)),
                     load8(y + done));
        done += 8;
    }
    interleavePlanarScalar(y + done, cb + done / 2, cr + done / 2, uyvy + done * 2, pixels - done);
}

template <bool kSwapped>
inline void pairsIn(const std::uint8_t* y, const std::uint8_t* chroma, std::uint8_t* uyvy,
                    std::size_t pixels) {
    const auto ordered = [](__m128i chromaPairs) {
        return kSwapped ? swapBytePairs(chromaPairs) : chromaPairs;
    };
    std::size_t done = 0;
    for (; pixels - done >= 16; done += 16) {
        store16Pixels(uyvy + done * 2, ordered(load16(chroma + done)), load16(y + done));
    }
    if (pixels - done >= 8) {
        store8Pixels(uyvy + done * 2, ordered(load8(chroma + done)), load8(y + done));
        done += 8;
    }
    interleavePairsScalar(y + done, chroma + done, kSwapped, uyvy + done * 2, pixels - done);
}

inline void pairs(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                  std::uint8_t* uyvy, std::size_t pixels) {
    if (swapped)
        pairsIn<true>(y, chroma, uyvy, pixels);
    else
        pairsIn<false>(y, chroma, uyvy, pixels);
}

inline void luma(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                 std::size_t pixels) {
    const __m128i fixed = _mm_set1_epi8(static_cast<char>(chroma));
    std::size_t done = 0;
    for (; pixels - done >= 16; done += 16) {
        store16Pixels(uyvy + done * 2, fixed, load16(y + done));
    }
    if (pixels - done >= 8) {
        store8Pixels(uyvy + done * 2, fixed, load8(y + done));
        done += 8;
    }
    interleaveLumaScalar(y + done, chroma, uyvy + done * 2, pixels - done);
}

// The chroma pairs of the first and of the second pixel of each pair, from 16-bit lanes of two
// Cb and two Cr samples.
inline __m128i firstOfPairs(__m128i cb, __m128i cr) {
    return _mm_or_si128(_mm_and_si128(cb, _mm_set1_epi16(0xFF)), _mm_slli_epi16(cr, 8));
}
inline __m128i secondOfPairs(__m128i cb, __m128i cr) {
    return _mm_or_si128(_mm_srli_epi16(cb, 8), _mm_and_si128(cr, _mm_set1_epi16(-256)));
}

inline void own(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                std::uint8_t* firstChroma, std::uint8_t* secondChroma, std::size_t pixels) {
    std::size_t done = 0;
    for (; pixels - done >= 16; done += 16) {
        const __m128i blue = load16(cb + done);
        const __m128i red = load16(cr + done);
        const __m128i luma = load16(y + done);
        store16Pixels(firstChroma + done * 2, firstOfPairs(blue, red), luma);
        store16Pixels(secondChroma + done * 2, secondOfPairs(blue, red), luma);
    }
    interleaveOwnScalar(y + done, cb + done, cr + done, firstChroma + done * 2,
                        secondChroma + done * 2, pixels - done);
}

}  // namespace tail

}  // namespace tintora::x86

#endif
