// UYVY groups from planar and semi-planar rows: the portable kernels, the SSE2 ones every x86-64
// CPU runs, and the table they are chosen from.
#include "colour/interleave_kernels.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "colour/interleave_kernels_x86.h"

namespace tintora {

namespace {

void planarScalar(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                  std::uint8_t* uyvy, std::size_t pixels) {
    const std::size_t pairs = pixels / 2;
    for (std::size_t i = 0; i < pairs; ++i, uyvy += 4) {
        uyvy[0] = cb[i];
        uyvy[1] = y[2 * i];
        uyvy[2] = cr[i];
        uyvy[3] = y[2 * i + 1];
    }
    if (pixels % 2 != 0) {
        uyvy[0] = cb[pairs];
        uyvy[1] = y[2 * pairs];
        uyvy[2] = cr[pairs];
        uyvy[3] = y[2 * pairs];
    }
}

void pairsScalar(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                 std::uint8_t* uyvy, std::size_t pixels) {
    const std::size_t cb = swapped ? 1 : 0;
    const std::size_t cr = 1 - cb;
    for (std::size_t p = 0; p < pixels; p += 2, uyvy += 4, chroma += 2) {
        uyvy[0] = chroma[cb];
        uyvy[1] = y[p];
        uyvy[2] = chroma[cr];
        uyvy[3] = y[p + 1 < pixels ? p + 1 : p];
    }
}

void lumaScalar(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                std::size_t pixels) {
    for (std::size_t p = 0; p < pixels; p += 2, uyvy += 4) {
        uyvy[0] = chroma;
        uyvy[1] = y[p];
        uyvy[2] = chroma;
        uyvy[3] = y[p + 1 < pixels ? p + 1 : p];
    }
}

#if defined(__x86_64__)

// Stores four registers of groups: 32 pixels.
inline void storeGroups(std::uint8_t* uyvy, __m128i chroma0, __m128i chroma8, __m128i luma0,
                        __m128i luma16) {
    auto* out = reinterpret_cast<__m128i*>(uyvy);
    _mm_storeu_si128(out, _mm_unpacklo_epi8(chroma0, luma0));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(chroma0, luma0));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(chroma8, luma16));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(chroma8, luma16));
}

inline __m128i load(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

void planarSse2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                std::uint8_t* uyvy, std::size_t pixels) {
    std::size_t done = 0;
    for (; pixels - done >= 32; done += 32) {
        const __m128i blue = load(cb + done / 2);
        const __m128i red = load(cr + done / 2);
        storeGroups(uyvy + done * 2, _mm_unpacklo_epi8(blue, red), _mm_unpackhi_epi8(blue, red),
                    load(y + done), load(y + done + 16));
    }
    planarScalar(y + done, cb + done / 2, cr + done / 2, uyvy + done * 2, pixels - done);
}

void pairsSse2(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped, std::uint8_t* uyvy,
               std::size_t pixels) {
    std::size_t done = 0;
    for (; pixels - done >= 32; done += 32) {
        __m128i pairs0 = load(chroma + done);
        __m128i pairs8 = load(chroma + done + 16);
        if (swapped) {
            pairs0 = _mm_or_si128(_mm_slli_epi16(pairs0, 8), _mm_srli_epi16(pairs0, 8));
            pairs8 = _mm_or_si128(_mm_slli_epi16(pairs8, 8), _mm_srli_epi16(pairs8, 8));
        }
        storeGroups(uyvy + done * 2, pairs0, pairs8, load(y + done), load(y + done + 16));
    }
    pairsScalar(y + done, chroma + done, swapped, uyvy + done * 2, pixels - done);
}

void lumaSse2(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy, std::size_t pixels) {
    const __m128i fixed = _mm_set1_epi8(static_cast<char>(chroma));
    std::size_t done = 0;
    for (; pixels - done >= 32; done += 32) {
        storeGroups(uyvy + done * 2, fixed, fixed, load(y + done), load(y + done + 16));
    }
    lumaScalar(y + done, chroma, uyvy + done * 2, pixels - done);
}

#endif

}  // namespace

namespace x86 {
#if defined(__x86_64__)
void interleavePlanarTail(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                          std::uint8_t* uyvy, std::size_t pixels) {
    planarScalar(y, cb, cr, uyvy, pixels);
}
void interleavePairsTail(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                         std::uint8_t* uyvy, std::size_t pixels) {
    pairsScalar(y, chroma, swapped, uyvy, pixels);
}
void interleaveLumaTail(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                        std::size_t pixels) {
    lumaScalar(y, chroma, uyvy, pixels);
}
#endif
}  // namespace x86

std::span<const InterleaveKernelInfo> interleaveKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const InterleaveKernelInfo kernels[] = {
        {"scalar", {&planarScalar, &pairsScalar, &lumaScalar}, true},
#if defined(__x86_64__)
        {"sse2", {&planarSse2, &pairsSse2, &lumaSse2}, cpuRuns(InstructionSet::Sse2)},
        {"avx2",
         {&x86::interleavePlanarAvx2, &x86::interleavePairsAvx2, &x86::interleaveLumaAvx2},
         cpuRuns(InstructionSet::Avx2)},
#endif
    };
    return kernels;
}

const InterleaveKernels& bestInterleaveKernels() {
    static const InterleaveKernels best = [] {
        InterleaveKernels chosen{};
        for (const InterleaveKernelInfo& k : interleaveKernels()) {
            if (k.supported)
                chosen = k.run;
        }
        return chosen;
    }();
    return best;
}

}  // namespace tintora
