// Unpacking a component's samples along a row into 16-bit values, for the passes that count a
// frame's samples: bytes, 16-bit words and 10-bit fields alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "format/pixel_format.h"

namespace tintora::unpack {

// Formats whose words hold several fields hold three 10-bit fields to a 32-bit word (v210), and
// formats whose rows run on are 4:2:2 pixel pairs of a single plane: the fast pass reads these
// shapes only.
static_assert(
    [] {
        for (const PixelFormat& format : kPixelFormats) {
            if (format.fieldsPerWord != 0 &&
                (format.fieldsPerWord != 3 || format.bytesPerSample != 4 || format.depth != 10 ||
                 format.bitShift != 0))
                return false;
            if (format.fieldsPerWord == 0 && format.bytesPerSample != 1 &&
                format.bytesPerSample != 2)
                return false;
            if (format.rowsRunOn &&
                (format.chromaShiftX != 1 || format.chromaShiftY != 0 || format.fieldsPerWord != 0))
                return false;
        }
        return true;
    }(),
    "every format has a sample shape the scopes' pass reads");

// The 10-bit field `field` of a row of little-endian 32-bit words, three fields to a word.
inline std::uint16_t fieldAt(const std::uint8_t* base, std::size_t field) {
    std::uint32_t word;
    std::memcpy(&word, base + field / 3 * 4, sizeof word);
    return static_cast<std::uint16_t>((word >> (field % 3 * 10)) & 1023u);
}

// Samples Step fields apart whose first lies at Phase within its block of four words (twelve
// fields), `blocks` blocks of them: each block's words read once, each sample's word and place
// known to the compiler.
template <std::size_t Step, std::size_t Phase, std::size_t... J>
void unpackBlocks(const std::uint8_t* block, std::size_t blocks, std::uint16_t* out,
                  std::index_sequence<J...>) {
    constexpr std::size_t kPerBlock = sizeof...(J);
    for (std::size_t b = 0; b < blocks; ++b, block += 16, out += kPerBlock) {
        std::uint32_t words[4];
        std::memcpy(words, block, sizeof words);
        // Written out for each sample of the block, so that its word and shift are constants.
        ((out[J] = static_cast<std::uint16_t>(
              (words[(Phase + J * Step) / 3] >> ((Phase + J * Step) % 3 * 10)) & 1023u)),
         ...);
    }
}

// `count` fields Step apart from field `first`, Step dividing the twelve fields of a block: those
// before the first whole block and after the last one by themselves.
template <std::size_t Step>
void unpackFieldBlocks(const std::uint8_t* base, std::size_t first, std::size_t count,
                       std::uint16_t* out) {
    std::size_t i = 0;
    for (; i < count && (first + i * Step) % 12 >= Step; ++i) {
        out[i] = fieldAt(base, first + i * Step);
    }
    constexpr std::size_t kPerBlock = 12 / Step;
    const std::size_t blocks = (count - i) / kPerBlock;
    if (blocks != 0) {
        const std::size_t field = first + i * Step;
        const std::uint8_t* block = base + field / 12 * 16;
        [&]<std::size_t... P>(std::index_sequence<P...>) {
            ((field % 12 == P ? unpackBlocks<Step, P>(block, blocks, out + i,
                                                      std::make_index_sequence<kPerBlock>{})
                              : void()),
             ...);
        }
        (std::make_index_sequence<Step>{});
        i += blocks * kPerBlock;
    }
    for (; i < count; ++i) {
        out[i] = fieldAt(base, first + i * Step);
    }
}

// Unpacks `count` samples of one component, slots first, first + step, ... from `base`, into
// 16-bit values: bytes, little-endian 16-bit words shifted right by `shift` and masked to 10 bits,
// or 10-bit fields three to a 32-bit word. Step 0 takes the step at run time.
template <int Bytes, bool Fields, std::size_t Step>
void unpackSamples(const std::uint8_t* base, std::size_t first, std::size_t step, std::size_t count,
                   int shift, std::uint16_t* out) {
    if constexpr (Step != 0) {
        step = Step;
    }
    if constexpr (Fields && Step != 0 && 12 % Step == 0) {
        unpackFieldBlocks<Step>(base, first, count, out);
        return;
    }
    std::size_t done = 0;
#if defined(__SSE2__)
    if constexpr (!Fields && Bytes == 2 && (Step == 2 || Step == 4)) {
        // Eight words at a time, shifted and masked in 16-bit lanes; every other word kept where
        // the samples are two words apart. No load reaches past the last sample's word.
        const __m128i mask = _mm_set1_epi16(1023);
        const __m128i bits = _mm_cvtsi32_si128(shift);
        const auto load = [&](const std::uint8_t* at) {
            return _mm_and_si128(
                _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), bits), mask);
        };
        const std::uint8_t* at = base + first;
        if constexpr (Step == 2) {
            for (; done + 8 <= count; done += 8) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), load(at + 2 * done));
            }
        } else {
            const auto even = [](__m128i words) {
                return _mm_srai_epi32(_mm_slli_epi32(words, 16), 16);
            };
            for (; done + 9 <= count; done += 8) {
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(out + done),
                    _mm_packs_epi32(even(load(at + 4 * done)), even(load(at + 4 * done + 16))));
            }
        }
    }
#endif
    for (std::size_t i = done; i < count; ++i) {
        const std::size_t slot = first + i * step;
        if constexpr (Fields) {
            std::uint32_t word;
            std::memcpy(&word, base + slot / 3 * 4, sizeof word);
            out[i] = static_cast<std::uint16_t>((word >> (slot % 3 * 10)) & 1023u);
        } else if constexpr (Bytes == 1) {
            out[i] = base[slot];
        } else {
            std::uint16_t word;
            std::memcpy(&word, base + slot, sizeof word);
            out[i] = static_cast<std::uint16_t>((word >> shift) & 1023u);
        }
    }
}

using Unpack = void (*)(const std::uint8_t*, std::size_t, std::size_t, std::size_t, int,
                        std::uint16_t*);

// The unpacking of a component's samples, with its step written out for the common ones.
inline Unpack unpackFor(const PixelFormat& format, const SamplePlace& place) {
    if (format.fieldsPerWord != 0) {
        switch (place.step) {
            case 2:
                return &unpackSamples<4, true, 2>;
            case 4:
                return &unpackSamples<4, true, 4>;
            default:
                return &unpackSamples<4, true, 0>;
        }
    }
    if (format.bytesPerSample == 1) {
        switch (place.step) {
            case 1:
                return &unpackSamples<1, false, 1>;
            case 2:
                return &unpackSamples<1, false, 2>;
            case 4:
                return &unpackSamples<1, false, 4>;
            default:
                return &unpackSamples<1, false, 0>;
        }
    }
    switch (place.step) {
        case 2:
            return &unpackSamples<2, false, 2>;
        case 4:
            return &unpackSamples<2, false, 4>;
        case 8:
            return &unpackSamples<2, false, 8>;
        default:
            return &unpackSamples<2, false, 0>;
    }
}

// One component's samples in a frame: its plane's first byte, the bytes from row to row, the
// slots of a row's first sample and from one sample to the next. A frame whose rows run on is one
// row.
struct Component {
    const std::uint8_t* plane = nullptr;
    std::size_t rowBytes = 0;
    std::size_t offset = 0;
    std::size_t step = 0;
    Unpack unpack = nullptr;
    int shift = 0;

    // Samples first .. first + count - 1 of row `row`.
    void read(std::size_t row, std::size_t first, std::size_t count, std::uint16_t* out) const {
        unpack(plane + row * rowBytes, offset + first * step, step, count, shift, out);
    }
};

inline Component componentOf(const PixelFormat& format, const SamplePlace& place,
                             const std::uint8_t* frame, std::int32_t width, std::int32_t height) {
    if (place.plane < 0)
        return {};
    const PlaneSpan span = planeSpan(format, width, height, place.plane);
    return {frame + span.start,
            span.rowBytes,
            static_cast<std::size_t>(place.offset),
            static_cast<std::size_t>(place.step),
            unpackFor(format, place),
            format.bitShift};
}

}  // namespace tintora::unpack
