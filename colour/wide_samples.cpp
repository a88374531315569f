// Converts frames of 10-bit samples: each run of a row is unpacked into groups of 16-bit Cb Y0 Cr
// Y1 words in a small buffer that stays in the cache, and the 10-bit kernel converts them, so
// every such format gets the one exact 10-bit conversion.
#include "colour/wide_samples.h"

#include <algorithm>

#include "colour/wide_conversion.h"

namespace tintora {

namespace {

// Pixels unpacked before the kernel runs: few enough that the groups and their RGB stay within a
// core's first-level cache.
constexpr std::size_t kChunkPixels = 1024;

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
            const std::size_t pairs = (n + 1) / 2;
            for (std::size_t p = 0; p < pairs; ++p) {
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
