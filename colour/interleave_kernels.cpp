// UYVY groups from planar and semi-planar rows: the portable kernels, the SSE2 ones every x86-64
// CPU runs, and the table they are chosen from.
#include "colour/interleave_kernels.h"

#include <array>

#include "colour/interleave_kernels_x86.h"

namespace tintora {

namespace {

// Each Cb and Cr sample serves two neighbouring pixels. An odd count still writes a whole
// four-byte group, so uyvy needs 4 * ceil(pixels / 2) bytes and each chroma row ceil(pixels / 2)
// samples. Zero pixels write nothing.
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
        // The lone last pixel fills both luma slots. With 5 pixels, pairs is 2, so this group
        // takes chroma sample 2 and y[4] twice, and y[5] is never read.
        uyvy[0] = cb[pairs];
        uyvy[1] = y[2 * pairs];
        uyvy[2] = cr[pairs];
        uyvy[3] = y[2 * pairs];
    }
}

// Chroma comes as one row of two-byte pairs, Cb first, or Cr first when swapped. Each started pair
// of pixels consumes one chroma pair, so an odd row needs pixels + 1 chroma bytes.
void pairsScalar(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                 std::uint8_t* uyvy, std::size_t pixels) {
    const std::size_t cb = swapped ? 1 : 0;
    const std::size_t cr = 1 - cb;
    for (std::size_t p = 0; p < pixels; p += 2, uyvy += 4, chroma += 2) {
        uyvy[0] = chroma[cb];
        uyvy[1] = y[p];
        uyvy[2] = chroma[cr];
        // The last pixel of an odd row repeats its own luma instead of reading past the row.
        uyvy[3] = y[p + 1 < pixels ? p + 1 : p];
    }
}

// Gives every group the same Cb and Cr. The conversion kernels subtract 128 from both, so a chroma
// of 128 makes their colour terms zero and leaves grey.
void lumaScalar(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                std::size_t pixels) {
    for (std::size_t p = 0; p < pixels; p += 2, uyvy += 4) {
        uyvy[0] = chroma;
        uyvy[1] = y[p];
        uyvy[2] = chroma;
        uyvy[3] = y[p + 1 < pixels ? p + 1 : p];
    }
}

// Here every pixel has its own chroma, but a UYVY group holds just one Cb and Cr for two pixels.
// So two rows with the same luma are written: firstChroma carries the chroma of the even pixels,
// secondChroma that of the odd ones. Once both are converted to RGB, each is exact for its half of
// the pixels, and the second-pixels kernels can merge them.
void ownScalar(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
               std::uint8_t* firstChroma, std::uint8_t* secondChroma, std::size_t pixels) {
    for (std::size_t p = 0; p < pixels; p += 2, firstChroma += 4, secondChroma += 4) {
        // At the end of an odd row this is p itself, which makes the last group the same in both
        // outputs.
        const std::size_t second = p + 1 < pixels ? p + 1 : p;
        firstChroma[0] = cb[p];
        firstChroma[1] = y[p];
        firstChroma[2] = cr[p];
        firstChroma[3] = y[second];
        secondChroma[0] = cb[second];
        secondChroma[1] = y[p];
        secondChroma[2] = cr[second];
        secondChroma[3] = y[second];
    }
}

// Overwrites pixels 1, 3, 5 and so on of rgb with those of from and leaves the even ones alone.
// Fewer than two pixels change nothing.
void secondPixelsScalar(std::uint8_t* rgb, const std::uint8_t* from, std::size_t pixels) {
    for (std::size_t p = 1; p < pixels; p += 2) {
        rgb[p * 3] = from[p * 3];
        rgb[p * 3 + 1] = from[p * 3 + 1];
        rgb[p * 3 + 2] = from[p * 3 + 2];
    }
}

#if defined(__x86_64__)

// Blocks of 32 pixels, then the shorter steps every x86-64 kernel ends with.
void planarSse2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                std::uint8_t* uyvy, std::size_t pixels) {
    std::size_t done = 0;
    // done never exceeds pixels, so the unsigned subtraction cannot wrap. Comparing the remainder
    // keeps each 32-byte luma and 16-byte chroma read inside its row.
    for (; pixels - done >= 32; done += 32) {
        const __m128i blue = x86::tail::load16(cb + done / 2);
        const __m128i red = x86::tail::load16(cr + done / 2);
        // The low unpack yields Cb, Cr pairs 0-7 for the first 16 pixels, the high unpack pairs
        // 8-15 for the next 16.
        x86::tail::store16Pixels(uyvy + done * 2, _mm_unpacklo_epi8(blue, red),
                                 x86::tail::load16(y + done));
        x86::tail::store16Pixels(uyvy + done * 2 + 32, _mm_unpackhi_epi8(blue, red),
                                 x86::tail::load16(y + done + 16));
    }
    // done is a multiple of 32, so the tail starts on a group boundary and done / 2 is the exact
    // chroma index.
    x86::tail::planar(y + done, cb + done / 2, cr + done / 2, uyvy + done * 2, pixels - done);
}

void pairsSse2(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped, std::uint8_t* uyvy,
               std::size_t pixels) {
    x86::tail::pairs(y, chroma, swapped, uyvy, pixels);
}

void lumaSse2(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy, std::size_t pixels) {
    x86::tail::luma(y, chroma, uyvy, pixels);
}

void ownSse2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
             std::uint8_t* firstChroma, std::uint8_t* secondChroma, std::size_t pixels) {
    x86::tail::own(y, cb, cr, firstChroma, secondChroma, pixels);
}

// Every 48 bytes (16 pixels) the pattern of second pixels' bytes repeats: a blend with three masks.
void secondPixelsSse2(std::uint8_t* rgb, const std::uint8_t* from, std::size_t pixels) {
    // Byte i belongs to pixel i / 3, and odd pixels get 0xFF. The pattern has a period of 6 bytes,
    // and 48 is the smallest multiple of both 6 and 16. The second vector, for example, starts at
    // byte 16 inside pixel 5, so it opens with two 0xFF bytes.
    alignas(16) static constexpr std::array<std::uint8_t, 48> kMask = [] {
        std::array<std::uint8_t, 48> mask{};
        for (std::size_t i = 0; i < mask.size(); ++i)
            mask[i] = (i / 3) % 2 != 0 ? 0xFF : 0;
        return mask;
    }();
    std::size_t done = 0;
    for (; pixels - done >= 16; done += 16) {
        for (int k = 0; k < 3; ++k) {
            auto* out = reinterpret_cast<__m128i*>(rgb + done * 3) + k;
            // This aligned load depends on the alignas(16) of kMask; the pixel buffers may have
            // any alignment.
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kMask.data()) + k);
            const __m128i other =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done * 3) + k);
            // All 48 bytes are stored, but those of even pixels get back the value just read from
            // rgb.
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(mask, other),
                                               _mm_andnot_si128(mask, _mm_loadu_si128(out))));
        }
    }
    // done is even, so odd pixels keep their parity in the scalar remainder.
    secondPixelsScalar(rgb + done * 3, from + done * 3, pixels - done);
}

#endif

}  // namespace

namespace x86 {
#if defined(__x86_64__)
// These wrappers give the scalar kernels, which are local to this source, names that other sources
// can link to.
void interleavePlanarScalar(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                            std::uint8_t* uyvy, std::size_t pixels) {
    planarScalar(y, cb, cr, uyvy, pixels);
}
void interleavePairsScalar(const std::uint8_t* y, const std::uint8_t* chroma, bool swapped,
                           std::uint8_t* uyvy, std::size_t pixels) {
    pairsScalar(y, chroma, swapped, uyvy, pixels);
}
void interleaveLumaScalar(const std::uint8_t* y, std::uint8_t chroma, std::uint8_t* uyvy,
                          std::size_t pixels) {
    lumaScalar(y, chroma, uyvy, pixels);
}
void interleaveOwnScalar(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                         std::uint8_t* firstChroma, std::uint8_t* secondChroma,
                         std::size_t pixels) {
    ownScalar(y, cb, cr, firstChroma, secondChroma, pixels);
}
#endif
}  // namespace x86

// Order matters: the rows go from least to most preferred, because bestInterleaveKernels() takes
// the last supported one. The table is static, so the returned span stays valid.
std::span<const InterleaveKernelInfo> interleaveKernels() {
    // Probed once: the CPU cannot change while the program runs.
    static const InterleaveKernelInfo kernels[] = {
        {"scalar",
         {&planarScalar, &pairsScalar, &lumaScalar, &ownScalar, &secondPixelsScalar},
         true},
#if defined(__x86_64__)
        {"sse2",
         {&planarSse2, &pairsSse2, &lumaSse2, &ownSse2, &secondPixelsSse2},
         cpuRuns(InstructionSet::Sse2)},
        // The blend of second pixels gains nothing from wider registers.
        {"avx2",
         {&x86::interleavePlanarAvx2, &x86::interleavePairsAvx2, &x86::interleaveLumaAvx2,
          &x86::interleaveOwnAvx2, &secondPixelsSse2},
         cpuRuns(InstructionSet::Avx2)},
#endif
    };
    return kernels;
}

const InterleaveKernels& bestInterleaveKernels() {
    static const InterleaveKernels best = [] {
        InterleaveKernels chosen{};
        for (const InterleaveKernelInfo& k : interleaveKernels()) {
            // There is no early exit, so a later supported row replaces an earlier one. The scalar
            // row is always supported, so chosen never keeps its empty initial value.
            if (k.supported)
                chosen = k.run;
        }
        return chosen;
    }();
    return best;
}

}  // namespace tintora
