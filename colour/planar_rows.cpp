// Converts planar and semi-planar 8-bit frames: each run of a row is built into UYVY groups in a
// small buffer that stays in the cache, and the best packed kernel converts them, so every format
// gets the packed conversion's exact arithmetic.
#include "colour/planar_rows.h"

#include <algorithm>
#include <utility>

#include "colour/conversion.h"
#include "colour/convert_kernels.h"
#include "colour/interleave_kernels.h"

namespace tintora {

namespace {

// Pixels built into groups before the packed kernel runs: a multiple of every kernel's block, and
// few enough that the groups and their RGB stay within a core's first-level cache.
constexpr std::size_t kChunkPixels = 1536;

// Where the chroma of the formats this family converts lies.
enum class ChromaShape {
    None,    // no chroma samples: a fixed value
    Planes,  // a Cb plane and a Cr plane, one byte a sample
    Pairs,   // one plane of Cb Cr (or Cr Cb) pairs
};

constexpr ChromaShape chromaShape(const PixelFormat& format) {
    if (!holdsChroma(format))
        return ChromaShape::None;
    return format.cb.plane == format.cr.plane ? ChromaShape::Pairs : ChromaShape::Planes;
}

// The rows of the family's formats as this converter reads them: 8-bit samples, a Y plane of its
// own, chroma in planes or pairs covering one or two columns and rows.
constexpr bool convertible(const PixelFormat& f) {
    if (f.depth != 8 || f.bytesPerSample != 1 || f.rowsRunOn || f.y.offset != 0 || f.y.step != 1 ||
        f.chromaShiftX < 0 || f.chromaShiftX > 1 || f.chromaShiftY < 0 || f.chromaShiftY > 1)
        return false;
    switch (chromaShape(f)) {
        case ChromaShape::None:
            return true;
        case ChromaShape::Planes:
            return f.cb.step == 1 && f.cr.step == 1 && f.cb.offset == 0 && f.cr.offset == 0 &&
                   f.cb.plane != f.y.plane && f.cr.plane != f.y.plane;
        case ChromaShape::Pairs:
            // Pairs with a sample of their own for each pixel are not built here.
            return f.chromaShiftX == 1 && f.cb.step == 2 && f.cr.step == 2 &&
                   f.cb.offset + f.cr.offset == 1 && f.cb.plane != f.y.plane;
    }
    return false;
}

static_assert(
    [] {
        for (const PixelFormat& format : kPixelFormats) {
            if (format.family == ConvertFamily::PlanarRows && !convertible(format))
                return false;
        }
        return true;
    }(),
    "every planar row has a shape this converter reads");

// Every group built here is converted by this one call, with the packed kernels' arithmetic
// under the matrix.
void convertGroups(const std::uint8_t* uyvy, std::uint8_t* rgb, std::size_t pixels,
                   const ColourMatrix& matrix) {
    if (matrix.fixed()) {
        bestConvertKernel()(uyvy, rgb, pixels);
    } else {
        convertPixels(uyvy, rgb, pixels, PixelOrder::Uyvy, matrix);
    }
}

}  // namespace

void convertPlanarRows(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                       std::int32_t height, std::size_t first, std::size_t count, std::uint8_t* rgb,
                       const ColourMatrix& matrix) {
    if (width < 1 || height < 1 || count == 0)
        return;
    const auto w = static_cast<std::size_t>(width);
    const ChromaShape shape = chromaShape(format);
    const InterleaveKernels& interleave = bestInterleaveKernels();
    const int shiftY = format.chromaShiftY;
    // Each pixel's own chroma: the pairs are converted twice, with the chroma of their first and
    // of their second pixel, and each pixel taken from the pass with its own.
    const bool ownChroma = shape != ChromaShape::None && format.chromaShiftX == 0;
    // The plane spans, worked out once for the rows' starts.
    const PlaneSpan ySpan = planeSpan(format, width, height, format.y.plane);
    // Y alone, its rows one after the other: one run of pixels, however wide the rows.
    const bool lumaRun = shape == ChromaShape::None && ySpan.rowBytes == w;
    // Rows of an odd width end within a pair: each row is converted by a call of its own, so that
    // its groups start at its own first pixel.
    const bool rowByRow = w % 2 != 0 && !lumaRun;
    const std::size_t chunk = kChunkPixels;
    PlaneSpan cbSpan;
    PlaneSpan crSpan;
    if (shape != ChromaShape::None) {
        cbSpan = planeSpan(format, width, height, format.cb.plane);
        crSpan = planeSpan(format, width, height, format.cr.plane);
    }
    const auto start = [frame](const PlaneSpan& span, const SamplePlace& place, std::size_t row) {
        return frame + span.start + row * span.rowBytes + static_cast<std::size_t>(place.offset);
    };
    const auto chromaAt = [&](std::size_t row, std::size_t col) {
        const std::size_t chromaRow = row >> shiftY;
        const std::size_t sample = col >> format.chromaShiftX;
        return std::pair(start(cbSpan, format.cb, chromaRow) + sample * format.cb.step,
                         start(crSpan, format.cr, chromaRow) + sample * format.cr.step);
    };

    alignas(64) std::uint8_t groups[kChunkPixels * 2];
    // For each pixel's own chroma: the groups with the second pixels' chroma, and their colours.
    alignas(64) std::uint8_t secondGroups[kChunkPixels * 2];
    alignas(64) std::uint8_t secondRgb[kChunkPixels * 3];
    std::size_t done = 0;
    // The row and column of pixel first + done.
    std::size_t row = first / w;
    std::size_t col = first % w;
    const auto advance = [&](std::size_t pixels) {
        done += pixels;
        col += pixels;
        if (col >= w) {
            row += col / w;
            col %= w;
        }
    };
    while (done < count) {
        // A run that starts on the second pixel of a pair (a row of odd width) takes that pixel
        // alone first.
        if (shape != ChromaShape::None && !ownChroma && col % 2 != 0) {
            const std::uint8_t* y = start(ySpan, format.y, row) + col;
            const auto [cb, cr] = chromaAt(row, col);
            const std::uint8_t group[4] = {*cb, *y, *cr, *y};
            convertGroups(group, rgb + done * 3, 1, matrix);
            advance(1);
            continue;
        }
        const std::size_t runStart = done;
        std::size_t buffered = 0;
        while (done < count && buffered < chunk) {
            const std::size_t n =
                std::min({count - done, lumaRun ? count - done : w - col, chunk - buffered});
            const std::uint8_t* y = start(ySpan, format.y, row) + col;
            std::uint8_t* out = groups + buffered * 2;
            if (shape == ChromaShape::None) {
                interleave.luma(y, static_cast<std::uint8_t>(format.absentChroma), out, n);
            } else {
                const auto [cb, cr] = chromaAt(row, col);
                if (ownChroma) {
                    interleave.own(y, cb, cr, out, secondGroups + buffered * 2, n);
                } else if (shape == ChromaShape::Planes) {
                    interleave.planar(y, cb, cr, out, n);
                } else {
                    interleave.pairs(y, std::min(cb, cr), cb > cr, out, n);
                }
            }
            buffered += n;
            advance(n);
            if (rowByRow)
                break;
        }
        convertGroups(groups, rgb + runStart * 3, buffered, matrix);
        if (ownChroma) {
            convertGroups(secondGroups, secondRgb, buffered, matrix);
            interleave.secondPixels(rgb + runStart * 3, secondRgb, buffered);
        }
    }
}

}  // namespace tintora
