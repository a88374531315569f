// The 256-bit kernels that build UYVY groups from planar and semi-planar rows, for x86-64 CPUs
// with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "colour/interleave_kernels_x86.h"

// Allows AVX2 instructions in the marked functions alone, whatever the rest of the build targets,
// so these kernels may run only once the CPU is known to have AVX2.
#define TINTORA_TARGET __attribute__((target("avx2")))

namespace tintora::x86 {
namespace {

TINTORA_TARGET inline __m256i load(const std::uint8_t* bytes) {
    // The unaligned load matters: a row may start at any address.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Stores the groups of 64 pixels from their chroma pairs (pairs 0-15, 16-31) and Y (pixels 0-31,
// 32-63). The byte unpacks work within 128-bit lanes, so each result holds pixels 0-7 and 16-23
// of its 32 (or 8-15 and 24-31), which the lane permutes put in order: whole 32-byte stores, of
// which a core makes fewer than of halves.
TINTORA_TARGET inline void storeGroups(std::uint8_t* uyvy, __m256i pairs0, __m256i pairs16,
                                       __m256i luma0, __m256i luma32) {
    auto* out = reinterpret_cast<__m256i*>(uyvy);
    // Chroma is the first operand, so its bytes take the even places: Cb0 Cr0 with Y0 Y1 becomes
    // Cb0 Y0 Cr0 Y1.
    const __m256i low0 = _mm256_unpacklo_epi8(pairs0, luma0);
    const __m256i high0 = _mm256_unpackhi_epi8(pairs0, luma0);
    const __m256i low32 = _mm256_unpacklo_epi8(pairs16, luma32);
    const __m256i high32 = _mm256_unpackhi_epi8(pairs16, luma32);
    // Selector 0x20 joins the two low lanes (pixels 0-7 with 8-15) and 0x31 the two high ones
    // (16-23 with 24-31).
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(low0, high0, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(low0, high0, 0x31));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(low32, high32, 0x20));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(low32, high32, 0x31));
}

TINTORA_TARGET inline __m256i swapBytePairs(__m256i pairs) {
    // The shifts stay inside each 16-bit lane: bytes 0x12 0x34 load as 0x3412 and leave as 0x1234,
    // which is stored as 0x34 0x12.
    return _mm256_or_si256(_mm256_slli_epi16(pairs, 8), _mm256_srli_epi16(pairs, 8));
}

}  // namespace

TINTORA_TARGET void interleavePlanarAvx2(const std::uint8_t* y, const std::uint8_t* cb,
                                         const std::uint8_t* cr, std::uint8_t* uyvy,
                                         std::size_t pixels) {
    std::size_t done = 0;
    // done never exceeds pixels, so the unsigned subtraction cannot wrap. A row of 720 takes 11
    // blocks, 704 pixels, and leaves 16.
    for (; pixels - done >= 64; done += 64) {
        // done is a multiple of 64, so done / 2 is exact; 32 samples of each chroma row serve 64
        // pixels.
        const __m256i blue = load(cb + done / 2);
        const __m256i red = load(cr + done / 2);
        // Pairs 0-7 and 16-23, and 8-15 and 24-31, put in order.
        const __m256i low = _mm256_unpacklo_epi8(blue, red);
        const __m256i high = _mm256_unpackhi_epi8(blue, red);
        storeGroups(uyvy + done * 2, _mm256_permute2x128_si256(low, high, 0x20),
                    _mm256_permute2x128_si256(low, high, 0x31), load(y + done),
                    load(y + done + 32));
    }
    // At most 63 pixels remain. For 720 the tail starts at Y 704, chroma 352 and output byte 1408.
    tail::planar(y + done, cb + done / 2, cr + done / 2, uyvy + done * 2, pixels - done);
}

TINTORA_TARGET void interleavePairsAvx2(const std::uint8_t* y, const std::uint8_t* chroma,
                                        bool swapped, std::uint8_t* uyvy, std::size_t pixels) {
    std::size_t done = 0;
    // The order is tested once per row, which keeps the branch out of the block loops.
    if (swapped) {
        for (; pixels - done >= 64; done += 64) {
            // A two-byte pair serves two pixels, so the chroma offset in bytes equals the pixel
            // offset, with no halving.
            storeGroups(uyvy + done * 2, swapBytePairs(load(chroma + done)),
                        swapBytePairs(load(chroma + done + 32)), load(y + done),
                        load(y + done + 32));
        }
    } else {
        for (; pixels - done >= 64; done += 64) {
            storeGroups(uyvy + done * 2, load(chroma + done), load(chroma + done + 32),
                        load(y + done), load(y + done + 32));
        }
    }
    // The tail reads the chroma row afresh in its stored order, so it still needs the flag.
    tail::pairs(y + done, chroma + done, swapped, uyvy + done * 2, pixels - done);
}

TINTORA_TARGET void interleaveLumaAvx2(const std::uint8_t* y, std::uint8_t chroma,
                                       std::uint8_t* uyvy, std::size_t pixels) {
    // Cb and Cr share one value, so a single vector serves as both halves of the pairs.
    const __m256i fixed = _mm256_set1_epi8(static_cast<char>(chroma));
    std::size_t done = 0;
    for (; pixels - done >= 64; done += 64) {
        storeGroups(uyvy + done * 2, fixed, fixed, load(y + done), load(y + done + 32));
    }
    tail::luma(y + done, chroma, uyvy + done * 2, pixels - done);
}

TINTORA_TARGET void interleaveOwnAvx2(const std::uint8_t* y, const std::uint8_t* cb,
                                      const std::uint8_t* cr, std::uint8_t* firstChroma,
                                      std::uint8_t* secondChroma, std::size_t pixels) {
    const __m256i lowBytes = _mm256_set1_epi16(0xFF);
    // As a signed 16-bit value -256 is 0xFF00, the mask of each lane's odd byte.
    const __m256i highBytes = _mm256_set1_epi16(-256);
    // The pairs of the first pixels: Cb and Cr of even pixels; of the second: of odd pixels.
    const auto first = [&](__m256i blue, __m256i red) TINTORA_TARGET {
        // With Cb 10, 20 and Cr 30, 40 for two pixels, this gives the pair 10, 30 and the lambda
        // below gives 20, 40.
        return _mm256_or_si256(_mm256_and_si256(blue, lowBytes), _mm256_slli_epi16(red, 8));
    };
    // A lambda is a function of its own, so it carries the target attribute too.
    const auto second = [&](__m256i blue, __m256i red) TINTORA_TARGET {
        // The logical shift clears the upper byte, where the odd pixel's Cr already sits.
        return _mm256_or_si256(_mm256_srli_epi16(blue, 8), _mm256_and_si256(red, highBytes));
    };
    std::size_t done = 0;
    for (; pixels - done >= 64; done += 64) {
        // Chroma has a sample for every pixel here, so it advances by done, like Y.
        const __m256i blue0 = load(cb + done);
        const __m256i blue32 = load(cb + done + 32);
        const __m256i red0 = load(cr + done);
        const __m256i red32 = load(cr + done + 32);
        const __m256i luma0 = load(y + done);
        const __m256i luma32 = load(y + done + 32);
        storeGroups(firstChroma + done * 2, first(blue0, red0), first(blue32, red32), luma0,
                    luma32);
        // Both outputs carry the same Y and differ only in chroma.
        storeGroups(secondChroma + done * 2, second(blue0, red0), second(blue32, red32), luma0,
                    luma32);
    }
    tail::own(y + done, cb + done, cr + done, firstChroma + done * 2, secondChroma + done * 2,
              pixels - done);
}

}  // namespace tintora::x86

#endif
