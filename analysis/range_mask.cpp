// Marks a frame's pixels out of nominal range, walking its samples through the format's row and
// sharing a large frame among threads.
#include "analysis/range_mask.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "analysis/sample_walk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tintora {

namespace {

// A sample lies out of its range low..low + span when value - low, taken unsigned, exceeds span.
struct Bounds {
    unsigned lumaLow;
    unsigned lumaSpan;
    unsigned chromaLow;
    unsigned chromaSpan;
};

Bounds boundsOf(int depth) {
    const unsigned s = 1u << (depth - 8);
    return {16 * s, (235 - 16) * s, 16 * s, (240 - 16) * s};
}

// Marks pixels first .. last - 1 of row `row` (first a multiple of the chroma samples' width
// 2^ShiftX) into `out`, the row's marks; gives the marks or-ed together.
template <int Bytes, bool Fields, bool Chroma, int ShiftX>
std::uint8_t markRow(const PixelFormat& format, const FrameWalk& walk, const std::uint8_t* frame,
                     std::size_t row, std::size_t first, std::size_t last, std::uint8_t* out) {
    const SampleReader<Bytes, Fields> read(format);
    const Bounds bounds = boundsOf(format.depth);
    const std::uint8_t* yRow = frame + walk.y.start + row * walk.y.rowBytes;
    const std::size_t chromaRow = row >> format.chromaShiftY;
    const std::uint8_t* cbRow = frame + walk.cb.start + chromaRow * walk.cb.rowBytes;
    const std::uint8_t* crRow = frame + walk.cr.start + chromaRow * walk.cr.rowBytes;
    const std::size_t yOffset = walk.y.offset;
    const std::size_t yStep = walk.y.step;
    const std::size_t cbOffset = walk.cb.offset;
    const std::size_t cbStep = walk.cb.step;
    const std::size_t crOffset = walk.cr.offset;
    const std::size_t crStep = walk.cr.step;
    const auto lumaOut = [&](std::size_t x) {
        return static_cast<std::uint8_t>(read(yRow, yOffset + x * yStep) - bounds.lumaLow >
                                         bounds.lumaSpan);
    };
    std::uint8_t seen = 0;
    if constexpr (!Chroma) {
        for (std::size_t x = first; x < last; ++x) {
            out[x] = lumaOut(x);
            seen |= out[x];
        }
        return seen;
    }
    constexpr std::size_t kCell = std::size_t{1} << ShiftX;
    // Each chroma sample pair once, for all the pixels it covers.
    for (std::size_t x = first; x < last; x += kCell) {
        const std::size_t cx = x >> ShiftX;
        // Or-ed as numbers rather than tested in turn: random samples would defeat a branch.
        const unsigned cbOut =
            read(cbRow, cbOffset + cx * cbStep) - bounds.chromaLow > bounds.chromaSpan;
        const unsigned crOut =
            read(crRow, crOffset + cx * crStep) - bounds.chromaLow > bounds.chromaSpan;
        const auto chromaOut = static_cast<std::uint8_t>(cbOut | crOut);
        const std::size_t end = std::min(x + kCell, last);
        for (std::size_t p = x; p < end; ++p) {
            out[p] = chromaOut | lumaOut(p);
            seen |= out[p];
        }
    }
    return seen;
}

using RowMarker = std::uint8_t (*)(const PixelFormat&, const FrameWalk&, const std::uint8_t*,
                                   std::size_t, std::size_t, std::size_t, std::uint8_t*);

template <int Bytes, bool Fields>
RowMarker rowMarkerOfWords(const PixelFormat& format) {
    if (!holdsChroma(format))
        return &markRow<Bytes, Fields, false, 0>;
    return format.chromaShiftX == 0 ? &markRow<Bytes, Fields, true, 0>
                                    : &markRow<Bytes, Fields, true, 1>;
}

RowMarker rowMarkerFor(const PixelFormat& format) {
    if (format.fieldsPerWord > 0)
        return rowMarkerOfWords<4, true>(format);
    return format.bytesPerSample == 2 ? rowMarkerOfWords<2, false>(format)
                                      : rowMarkerOfWords<1, false>(format);
}

// How the rows of an 8-bit format are marked sixteen pixels at a time: packed 4-byte groups of
// two pixels running on from row to row; planes of subsampled Cb and Cr (one sample for two
// pixels); a plane of Cb Cr or Cr Cb pairs; planes of a Cb and a Cr for every pixel; Y alone.
enum class FastMarking { None, PackedGroups, Subsampled, Pairs, FullChroma, LumaOnly };

FastMarking fastMarking(const PixelFormat& format, const FrameWalk& walk) {
#if defined(__SSE2__)
    if (format.depth != 8 || format.bytesPerSample != 1 || format.fieldsPerWord != 0)
        return FastMarking::None;
    if (format.rowsRunOn) {
        const GroupLayout layout = groupLayout(format);
        // The Y samples of every group lie at the even bytes, or at the odd ones.
        const bool yPaired = layout.y1 == layout.y0 + 2 && layout.y0 < 2;
        return format.family == ConvertFamily::PackedGroups && format.chromaShiftX == 1 && yPaired
                   ? FastMarking::PackedGroups
                   : FastMarking::None;
    }
    if (walk.y.step != 1 || walk.y.offset != 0)
        return FastMarking::None;
    if (!holdsChroma(format))
        return FastMarking::LumaOnly;
    if (format.chromaShiftX == 1 && walk.cb.step == 1 && walk.cr.step == 1)
        return FastMarking::Subsampled;
    if (format.chromaShiftX == 1 && walk.cb.step == 2 && walk.cr.step == 2 &&
        format.cb.plane == format.cr.plane && std::min(walk.cb.offset, walk.cr.offset) == 0 &&
        std::max(walk.cb.offset, walk.cr.offset) == 1)
        return FastMarking::Pairs;
    if (format.chromaShiftX == 0 && walk.cb.step == 1 && walk.cr.step == 1)
        return FastMarking::FullChroma;
#else
    (void)format;
    (void)walk;
#endif
    return FastMarking::None;
}

#if defined(__SSE2__)
// 0xFF in each byte of v that lies outside low..high (per byte), 0 elsewhere.
inline __m128i outside(__m128i v, __m128i low, __m128i high) {
    const __m128i beyond = _mm_or_si128(_mm_subs_epu8(low, v), _mm_subs_epu8(v, high));
    return _mm_xor_si128(_mm_cmpeq_epi8(beyond, _mm_setzero_si128()), _mm_set1_epi8(-1));
}

// A byte repeated in each of the 16 lanes, or the bytes of a 4-byte group pattern repeated.
inline __m128i repeated(int value) {
    return _mm_set1_epi8(static_cast<char>(value));
}
inline __m128i groupPattern(const GroupLayout& layout, int luma, int chroma) {
    std::uint32_t word = 0;
    word |= static_cast<std::uint32_t>(chroma) << (8 * layout.cb);
    word |= static_cast<std::uint32_t>(chroma) << (8 * layout.cr);
    word |= static_cast<std::uint32_t>(luma) << (8 * layout.y0);
    word |= static_cast<std::uint32_t>(luma) << (8 * layout.y1);
    return _mm_set1_epi32(static_cast<int>(word));
}

// Marks pixels first .. last - 1 of a row of an 8-bit format by sixteen at a time, the pixels past
// the last whole sixteen by the portable marker; gives the marks or-ed together.
std::uint8_t markRowFast(FastMarking marking, const PixelFormat& format, const FrameWalk& walk,
                         const std::uint8_t* frame, std::size_t row, std::size_t first,
                         std::size_t last, std::uint8_t* out, RowMarker portable) {
    const Bounds bounds = boundsOf(8);
    const int lumaHigh = static_cast<int>(bounds.lumaLow + bounds.lumaSpan);
    const int chromaHigh = static_cast<int>(bounds.chromaLow + bounds.chromaSpan);
    const __m128i lumaLow = repeated(static_cast<int>(bounds.lumaLow));
    const __m128i lumaHighs = repeated(lumaHigh);
    const __m128i chromaLow = repeated(static_cast<int>(bounds.chromaLow));
    const __m128i chromaHighs = repeated(chromaHigh);
    const __m128i one = repeated(1);
    __m128i seen = _mm_setzero_si128();
    std::size_t x = first;
    if (marking == FastMarking::PackedGroups) {
        const GroupLayout layout = groupLayout(format);
        const __m128i lows = groupPattern(layout, static_cast<int>(bounds.lumaLow),
                                          static_cast<int>(bounds.chromaLow));
        const __m128i highs = groupPattern(layout, lumaHigh, chromaHigh);
        const __m128i chromaBytes = groupPattern(layout, 0, 0xFF);
        const bool lumaOdd = layout.y0 == 1;
        const __m128i evenBytes = _mm_set1_epi16(0x00FF);
        const std::uint8_t* groups = frame + walk.y.start;
        // Eight pixels of four groups: each pixel's Y flag or-ed with its group's chroma flag,
        // the Y bytes then taken out as 16-bit lanes.
        const auto eight = [&](const std::uint8_t* bytes) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            const __m128i bad = outside(v, lows, highs);
            const __m128i chromaFine =
                _mm_cmpeq_epi32(_mm_and_si128(bad, chromaBytes), _mm_setzero_si128());
            const __m128i pixels = _mm_or_si128(bad, _mm_andnot_si128(chromaFine, repeated(-1)));
            return lumaOdd ? _mm_srli_epi16(pixels, 8) : _mm_and_si128(pixels, evenBytes);
        };
        for (; x + 16 <= last; x += 16) {
            const std::uint8_t* bytes = groups + groupOffset(x);
            const __m128i marks =
                _mm_and_si128(_mm_packus_epi16(eight(bytes), eight(bytes + 16)), one);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), marks);
            seen = _mm_or_si128(seen, marks);
        }
    } else {
        const std::uint8_t* yRow = frame + walk.y.start + row * walk.y.rowBytes;
        const std::size_t chromaRow = row >> format.chromaShiftY;
        const std::uint8_t* cbRow =
            frame + walk.cb.start + chromaRow * walk.cb.rowBytes + walk.cb.offset;
        const std::uint8_t* crRow =
            frame + walk.cr.start + chromaRow * walk.cr.rowBytes + walk.cr.offset;
        const std::uint8_t* pairRow =
            frame + walk.cb.start + chromaRow * walk.cb.rowBytes;  // Pairs: the pair's first byte
        for (; x + 16 <= last; x += 16) {
            const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yRow + x));
            __m128i bad = outside(luma, lumaLow, lumaHighs);
            switch (marking) {
                case FastMarking::Subsampled: {
                    // Eight samples of each, each covering two pixels.
                    const __m128i cb =
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cbRow + x / 2));
                    const __m128i cr =
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(crRow + x / 2));
                    const __m128i chroma = _mm_or_si128(outside(cb, chromaLow, chromaHighs),
                                                        outside(cr, chromaLow, chromaHighs));
                    bad = _mm_or_si128(bad, _mm_unpacklo_epi8(chroma, chroma));
                    break;
                }
                case FastMarking::Pairs: {
                    // Eight pairs, each covering two pixels: a pair's flags or-ed into both bytes.
                    const __m128i pairs =
                        outside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + x)),
                                chromaLow, chromaHighs);
                    bad = _mm_or_si128(bad,
                                       _mm_or_si128(_mm_slli_epi16(pairs, 8),
                                                    _mm_or_si128(pairs, _mm_srli_epi16(pairs, 8))));
                    break;
                }
                case FastMarking::FullChroma: {
                    const __m128i cb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cbRow + x));
                    const __m128i cr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(crRow + x));
                    bad = _mm_or_si128(bad, _mm_or_si128(outside(cb, chromaLow, chromaHighs),
                                                         outside(cr, chromaLow, chromaHighs)));
                    break;
                }
                default:
                    break;
            }
            const __m128i marks = _mm_and_si128(bad, one);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), marks);
            seen = _mm_or_si128(seen, marks);
        }
    }
    std::uint8_t any = _mm_movemask_epi8(_mm_cmpeq_epi8(seen, _mm_setzero_si128())) != 0xFFFF;
    if (x < last)
        any |= portable(format, walk, frame, row, x, last, out);
    return any;
}
#endif

}  // namespace

void RangeMask::measure(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                        std::int32_t height, unsigned threads) {
    if (width < 1 || height < 1) {
        clear();
        return;
    }
    const FrameWalk walk = frameWalk(format, width, height);
    const std::size_t pixels = walk.columns * walk.rows;
    marks_.resize(pixels);
    width_ = width;
    height_ = height;
    const std::size_t parts = framePartCount(pixels, threads);
    const std::vector<FramePart> split = splitFrame(format, walk, parts);
    const RowMarker marker = rowMarkerFor(format);
    const FastMarking marking = fastMarking(format, walk);
    std::vector<std::uint8_t> seen(parts, 0);
    const auto markPart = [&](std::size_t p) {
        const FramePart& part = split[p];
        std::uint8_t any = 0;
        for (std::size_t r = part.firstRow; r < part.lastRow; ++r) {
            std::uint8_t* out = marks_.data() + r * walk.columns;
#if defined(__SSE2__)
            if (marking != FastMarking::None) {
                any |= markRowFast(marking, format, walk, frame, r, part.firstColumn,
                                   part.lastColumn, out, marker);
                continue;
            }
#endif
            any |= marker(format, walk, frame, r, part.firstColumn, part.lastColumn, out);
        }
        seen[p] = any;
    };
    runParts(parts, markPart);
    any_ = std::any_of(seen.begin(), seen.end(), [](std::uint8_t s) { return s != 0; });
}

void RangeMask::clear() {
    marks_.clear();
    width_ = 0;
    height_ = 0;
    any_ = false;
}

}  // namespace tintora
