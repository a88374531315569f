// Converts frames of 10-bit samples: each run of a row is unpacked into groups of 16-bit Cb Y0 Cr
// Y1 words in a small buffer that stays in the cache, and the 10-bit kernel converts them, so
// every such format gets the one exact 10-bit conversion.
#include "colour/wide_samples.h"

#include <algorithm>
#include <cstring>

#include "colour/wide_conversion.h"

namespace tintora {

namespace {

// Pixels unpacked before the kernel runs: few enough that the groups and their RGB stay within a
// core's first-level cache, and a multiple of six, so that every run of v210 fields after a row's
// first starts on a whole word.
constexpr std::size_t kChunkPixels = 1008;

// The formats this family converts hold Y and chroma, 10-bit, in 16-bit words or in fields of
// 32-bit words, with chroma covering one or two columns.
constexpr bool convertible(const PixelFormat& f) {
    return holdsChroma(f) && f.depth == 10 &&
           ((f.fieldsPerWord == 0 && f.bytesPerSample == 2) ||
            (f.fieldsPerWord == 3 && f.bytesPerSample == 4 && !f.rowsRunOn)) &&
           f.chromaShiftX >= 0 && f.chromaShiftX <= 1 && f.chromaShiftY >= 0 && f.chromaShiftY <= 1;
}

static_assert(
    [] {
        for (const PixelFormat& format : kPixelFormats) {
            if (format.family == ConvertFamily::WideSamples && !convertible(format))
                return false;
        }
        return true;
    }(),
    "every 10-bit row has a shape this converter reads");

// One component's samples along a row: sample i's slot is first + i x step.
struct SampleRun {
    const std::uint8_t* row;
    std::size_t first;
    std::size_t step;
};

// Reads slots of one format: a 16-bit word each, or a field of a 32-bit word.
class SlotReader {
  public:
    explicit SlotReader(const PixelFormat& format)
        : fields_(format.fieldsPerWord), shift_(format.bitShift) {}

    std::uint16_t operator()(const SampleRun& run, std::size_t sample) const {
        const std::size_t slot = run.first + sample * run.step;
        if (fields_ == 0) {
            const std::uint8_t* word = run.row + slot;
            const unsigned value = (unsigned{word[0]} | unsigned{word[1]} << 8) >> shift_;
            return static_cast<std::uint16_t>(value & 1023u);
        }
        const std::uint8_t* word = run.row + slot / 3 * 4;
        const std::uint32_t bits = std::uint32_t{word[0]} | std::uint32_t{word[1]} << 8 |
                                   std::uint32_t{word[2]} << 16 | std::uint32_t{word[3]} << 24;
        return static_cast<std::uint16_t>((bits >> (slot % 3 * 10)) & 1023u);
    }

  private:
    int fields_;
    int shift_;
};

std::uint16_t loadWord(const std::uint8_t* at) {
    std::uint16_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Groups of `pairs` pixel pairs from pixel x (even) of a row whose samples are 16-bit words, Y
// every YStep words and chroma every ChromaStep words: written out for each layout, so that the
// compiler knows the strides.
template <std::size_t YStep, std::size_t ChromaStep>
void unpackWordPairs(const SampleRun& y, const SampleRun& cb, const SampleRun& cr, std::size_t x,
                     std::size_t pairs, unsigned shift, std::uint16_t* groups) {
    const std::uint8_t* luma = y.row + y.first + x * y.step;
    const std::uint8_t* blue = cb.row + cb.first + x / 2 * cb.step;
    const std::uint8_t* red = cr.row + cr.first + x / 2 * cr.step;
    for (std::size_t p = 0; p < pairs; ++p) {
        groups[4 * p] =
            static_cast<std::uint16_t>((loadWord(blue + 2 * ChromaStep * p) >> shift) & 1023u);
        groups[4 * p + 1] =
            static_cast<std::uint16_t>((loadWord(luma + 4 * YStep * p) >> shift) & 1023u);
        groups[4 * p + 2] =
            static_cast<std::uint16_t>((loadWord(red + 2 * ChromaStep * p) >> shift) & 1023u);
        groups[4 * p + 3] = static_cast<std::uint16_t>(
            (loadWord(luma + 4 * YStep * p + 2 * YStep) >> shift) & 1023u);
    }
}

// `count` 10-bit fields of a row from field `first` on, three to a little-endian 32-bit word.
void unpackFields(const std::uint8_t* row, std::size_t first, std::size_t count,
                  std::uint16_t* out) {
    const auto fieldAt = [row](std::size_t f) {
        std::uint32_t bits;
        std::memcpy(&bits, row + f / 3 * 4, sizeof bits);
        return static_cast<std::uint16_t>((bits >> (f % 3 * 10)) & 1023u);
    };
    std::size_t f = first;
    const std::size_t end = first + count;
    for (; f < end && f % 3 != 0; ++f)
        *out++ = fieldAt(f);
    for (const std::uint8_t* word = row + f / 3 * 4; f + 3 <= end; f += 3, word += 4, out += 3) {
        std::uint32_t bits;
        std::memcpy(&bits, word, sizeof bits);
        out[0] = static_cast<std::uint16_t>(bits & 1023u);
        out[1] = static_cast<std::uint16_t>((bits >> 10) & 1023u);
        out[2] = static_cast<std::uint16_t>((bits >> 20) & 1023u);
    }
    for (; f < end; ++f)
        *out++ = fieldAt(f);
}

// How a format's pixel pairs become groups.
enum class PairShape {
    Slots,        // any layout, slot by slot
    FieldGroups,  // fields already in group order Cb Y0 Cr Y1 (v210)
    PlanarWords,  // Y words in a row, chroma words in planes of their own (I010, I210)
    PairedWords,  // Y words in a row, chroma in pairs of words (P010)
    PackedWords,  // groups of words Y0 Cb Y1 Cr (Y210)
};

PairShape pairShape(const PixelFormat& f) {
    if (f.fieldsPerWord == 3 && f.y.plane == f.cb.plane && f.cb.plane == f.cr.plane &&
        f.cb.offset == 0 && f.y.offset == 1 && f.cr.offset == 2 && f.y.step == 2 &&
        f.cb.step == 4 && f.cr.step == 4)
        return PairShape::FieldGroups;
    if (f.fieldsPerWord != 0 || f.bytesPerSample != 2)
        return PairShape::Slots;
    if (f.y.step == 2 && f.cb.step == 2 && f.cr.step == 2)
        return PairShape::PlanarWords;
    if (f.y.step == 2 && f.cb.step == 4 && f.cr.step == 4)
        return PairShape::PairedWords;
    if (f.y.step == 4 && f.cb.step == 8 && f.cr.step == 8)
        return PairShape::PackedWords;
    return PairShape::Slots;
}

}  // namespace

void convertWideSamples(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                        std::int32_t height, std::size_t first, std::size_t count,
                        std::uint8_t* rgb, const ColourMatrix& matrix) {
    if (width < 1 || height < 1 || count == 0)
        return;
    const SlotReader read(format);
    // A frame whose rows run on is one row of all its pixels.
    const std::size_t w = format.rowsRunOn
                              ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                              : static_cast<std::size_t>(width);
    const PlaneSpan ySpan = planeSpan(format, width, height, format.y.plane);
    const PlaneSpan cbSpan = planeSpan(format, width, height, format.cb.plane);
    const PlaneSpan crSpan = planeSpan(format, width, height, format.cr.plane);
    const int shiftX = format.chromaShiftX;
    const int shiftY = format.chromaShiftY;
    const auto runOf = [frame](const PlaneSpan& span, const SamplePlace& place, std::size_t row) {
        return SampleRun{frame + span.start + row * span.rowBytes,
                         static_cast<std::size_t>(place.offset),
                         static_cast<std::size_t>(place.step)};
    };

    // A group for each pair of pixels, or with chroma of each pixel's own, a group for each pixel
    // whose second pixel is dropped.
    const bool ownChroma = shiftX == 0;
    const PairShape shape = pairShape(format);
    alignas(64) std::uint16_t groups[kChunkPixels * 4];
    alignas(64) std::uint8_t doubled[kChunkPixels * 6];
    std::size_t done = 0;
    std::size_t row = first / w;
    std::size_t col = first % w;
    while (done < count) {
        const std::size_t n = std::min({count - done, w - col, kChunkPixels});
        const SampleRun y = runOf(ySpan, format.y, row);
        const SampleRun cb = runOf(cbSpan, format.cb, row >> shiftY);
        const SampleRun cr = runOf(crSpan, format.cr, row >> shiftY);
        std::uint8_t* out = rgb + done * 3;
        if (ownChroma) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t x = col + i;
                const std::uint16_t luma = read(y, x);
                groups[4 * i] = read(cb, x);
                groups[4 * i + 1] = luma;
                groups[4 * i + 2] = read(cr, x);
                groups[4 * i + 3] = luma;
            }
            convertWideGroups(groups, doubled, 2 * n, matrix);
            for (std::size_t i = 0; i < n; ++i)
                std::copy_n(doubled + 6 * i, 3, out + 3 * i);
        } else if (col % 2 != 0) {
            // A run that starts on the second pixel of a pair takes that pixel alone first.
            const std::uint16_t luma = read(y, col);
            const std::uint16_t group[4] = {read(cb, col >> 1), luma, read(cr, col >> 1), luma};
            convertWideGroups(group, out, 1, matrix);
            done += 1;
            col += 1;
            if (col == w) {
                col = 0;
                ++row;
            }
            continue;
        } else {
            // Whole pairs by the layout's own loop; a row's last, odd pixel slot by slot.
            const std::size_t whole = n / 2;
            const auto shift = static_cast<unsigned>(format.bitShift);
            switch (shape) {
                case PairShape::FieldGroups:
                    unpackFields(y.row, 2 * col, 4 * whole, groups);
                    break;
                case PairShape::PlanarWords:
                    unpackWordPairs<1, 1>(y, cb, cr, col, whole, shift, groups);
                    break;
                case PairShape::PairedWords:
                    unpackWordPairs<1, 2>(y, cb, cr, col, whole, shift, groups);
                    break;
                case PairShape::PackedWords:
                    unpackWordPairs<2, 4>(y, cb, cr, col, whole, shift, groups);
                    break;
                case PairShape::Slots:
                    break;
            }
            const std::size_t pairs = (n + 1) / 2;
            for (std::size_t p = shape == PairShape::Slots ? 0 : whole; p < pairs; ++p) {
                const std::size_t x = col + 2 * p;
                const std::size_t chroma = x >> 1;
                groups[4 * p] = read(cb, chroma);
                groups[4 * p + 1] = read(y, x);
                groups[4 * p + 2] = read(cr, chroma);
                // The second pixel of a row's last, odd pair is dropped by the kernel.
                groups[4 * p + 3] = x + 1 < w ? read(y, x + 1) : 0;
            }
            convertWideGroups(groups, out, n, matrix);
        }
        done += n;
        col += n;
        if (col == w) {
            col = 0;
            ++row;
        }
    }
}

}  // namespace tintora
