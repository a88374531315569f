// Frame bytes and sample places of any pixel format, worked out from its row of the table.
#include "format/pixel_format.h"

#include <algorithm>
#include <utility>

namespace tintora {

namespace {

// Works out sizes and offsets inside a raw frame from a format's table row, so that no layout
// needs code of its own. planeShape is the base: it takes the largest need among the components
// that share a plane, and planeStart adds up the planes before a given one. Frame sizes, plane
// spans, row bands and sample offsets build on these two and so agree on where a plane begins. A
// frame whose rows run on is handled as a single row of width * height pixels. The name lookups at
// the end scan the same table, and nothing keeps state between calls.
constexpr std::size_t ceilShift(std::size_t value, int shift) {
    return (value + (std::size_t{1} << shift) - 1) >> shift;
}

// One component's place with the subsampling that applies to it.
struct Component {
    SamplePlace place;
    int shiftX;
    int shiftY;
};

// The order is Y, Cb, Cr, which sampleOffsets and sampleCounts rely on when they index the result.
// A component that is not stored keeps plane -1, and callers pass over it by that.
std::array<Component, 3> components(const PixelFormat& format) {
    return {{{format.y, 0, 0},
             {format.cb, format.chromaShiftX, format.chromaShiftY},
             {format.cr, format.chromaShiftX, format.chromaShiftY}}};
}

// A plane's bytes per row and its rows; a frame whose rows run on is one row of all its pixels.
struct PlaneShape {
    std::size_t rowBytes = 0;
    std::size_t rows = 0;
    int shiftY = 0;  // frame rows to a row of the plane, as a power of two
};

// Bytes a row of `slots` slots takes, padded to the format's row alignment.
std::size_t slotBytes(const PixelFormat& format, std::size_t slots) {
    std::size_t bytes = slots;
    if (format.fieldsPerWord > 0) {
        const auto fields = static_cast<std::size_t>(format.fieldsPerWord);
        // Rounds up to whole words. A v210 row of 1280 pixels has 2560 slots, so 854 words or 3416
        // bytes, which the 128-byte alignment below raises to 3456.
        bytes = (slots + fields - 1) / fields * static_cast<std::size_t>(format.bytesPerSample);
    }
    const auto align = static_cast<std::size_t>(format.rowAlign);
    return (bytes + align - 1) / align * align;
}

// Where slot `slot` of a row lies: the byte of its word and its field's first bit.
std::pair<std::size_t, int> slotPlace(const PixelFormat& format, std::size_t slot) {
    if (format.fieldsPerWord == 0)
        return {slot, 0};
    // Slot 5 of a v210 row, the Y of pixel 2, is field 2 of word 1: byte 4, bit 20.
    const auto fields = static_cast<std::size_t>(format.fieldsPerWord);
    return {slot / fields * static_cast<std::size_t>(format.bytesPerSample),
            static_cast<int>(slot % fields) * format.depth};
}

PlaneShape planeShape(const PixelFormat& format, int plane, std::size_t width, std::size_t height) {
    PlaneShape shape;
    std::size_t slots = 0;
    for (const Component& c : components(format)) {
        if (c.place.plane != plane)
            continue;
        shape.shiftY = std::max(shape.shiftY, c.shiftY);
        const std::size_t samples =
            format.rowsRunOn ? ceilShift(width * height, c.shiftX) : ceilShift(width, c.shiftX);
        const std::size_t rows = format.rowsRunOn ? 1 : ceilShift(height, c.shiftY);
        // Components that share a plane interleave, so the larger need wins. For 3 x 3 UYVY, Y
        // needs 9 * 2 = 18 bytes but Cb needs 5 * 4 = 20, which takes in the whole last group.
        slots = std::max(slots, samples * static_cast<std::size_t>(c.place.step));
        shape.rows = std::max(shape.rows, rows);
    }
    shape.rowBytes = slotBytes(format, slots);
    return shape;
}

std::size_t planeStart(const PixelFormat& format, int plane, std::size_t width,
                       std::size_t height) {
    std::size_t start = 0;
    // With the plane count passed as `plane` this sums the whole frame, which is how frameBytes
    // gets its result.
    for (int p = 0; p < plane; ++p) {
        const PlaneShape shape = planeShape(format, p, width, height);
        start += shape.rowBytes * shape.rows;
    }
    return start;
}

// Folds ASCII letters to lower case, whatever the locale.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int planeCount(const PixelFormat& format) {
    return 1 + std::max({format.y.plane, format.cb.plane, format.cr.plane});
}

std::size_t frameBytes(const PixelFormat& format, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1)
        return 0;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    return planeStart(format, planeCount(format), w, h);
}

std::size_t leadingBytes(const PixelFormat& format, std::int32_t width, std::int32_t height,
                         std::size_t pixels) {
    const std::size_t whole = frameBytes(format, width, height);
    // The later planes of a planar frame hold samples of its first rows too.
    if (whole == 0 || planeCount(format) > 1)
        return whole;
    const auto w = static_cast<std::size_t>(width);
    std::size_t bytes = 0;
    if (format.rowsRunOn) {
        for (const Component& c : components(format)) {
            if (c.place.plane < 0)
                continue;
            // Three UYVY pixels need 8 bytes, not 6, because the third pixel's chroma lies in the
            // second group.
            bytes = std::max(bytes,
                             ceilShift(pixels, c.shiftX) * static_cast<std::size_t>(c.place.step));
        }
    } else {
        const PlaneShape shape = planeShape(format, 0, w, static_cast<std::size_t>(height));
        // A row that is only begun counts in full, padding included.
        bytes = (pixels + w - 1) / w * shape.rowBytes;
    }
    return std::min(bytes, whole);
}

// Neither the size nor the pixel is checked here: x and y must lie in the frame, since a negative
// one would become a huge unsigned index.
SampleOffsets sampleOffsets(const PixelFormat& format, std::int32_t width, std::int32_t height,
                            std::int32_t x, std::int32_t y) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const auto column = static_cast<std::size_t>(x);
    const auto row = static_cast<std::size_t>(y);
    const auto placeOf = [&](const Component& c) -> std::pair<std::size_t, int> {
        // Offset 0 is also a real place, so callers must tell a missing component by holdsChroma
        // and not by its offset.
        if (c.place.plane < 0)
            return {0, 0};
        const auto step = static_cast<std::size_t>(c.place.step);
        const auto first = static_cast<std::size_t>(c.place.offset);
        // Subsampling applies to the index within the whole run, not to the column. In a UYVY
        // frame 3 pixels wide, pixel (0, 1) has index 3 and shares group 1 with pixel (2, 0).
        if (format.rowsRunOn)
            return slotPlace(format, ((row * w + column) >> c.shiftX) * step + first);
        // In a 4 x 4 I420 frame, pixel (3, 2) has its Y at 2 * 4 + 3 = 11 and its Cb at 16 + 1 * 2
        // + 1 = 19.
        const PlaneShape shape = planeShape(format, c.place.plane, w, h);
        const auto [byte, field] = slotPlace(format, (column >> c.shiftX) * step + first);
        return {planeStart(format, c.place.plane, w, h) + (row >> c.shiftY) * shape.rowBytes + byte,
                field};
    };
    const std::array<Component, 3> parts = components(format);
    const auto [yAt, yField] = placeOf(parts[0]);
    const auto [cbAt, cbField] = placeOf(parts[1]);
    const auto [crAt, crField] = placeOf(parts[2]);
    return {yAt, cbAt, crAt, yField, cbField, crField};
}

PlaneSpan planeSpan(const PixelFormat& format, std::int32_t width, std::int32_t height, int plane) {
    if (width < 1 || height < 1)
        return {};
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const PlaneShape shape = planeShape(format, plane, w, h);
    return {planeStart(format, plane, w, h), shape.rowBytes, shape.rows};
}

RowBand rowBand(const PixelFormat& format, std::int32_t width, std::int32_t height,
                std::int32_t firstRow, std::int32_t rows) {
    RowBand band;
    if (width < 1 || height < 1 || rows < 1)
        return band;
    const auto w = static_cast<std::size_t>(width);
    if (format.rowsRunOn) {
        // One run of pixels: the band's first pixel starts a group, its row being even.
        const std::size_t first =
            leadingBytes(format, width, height, static_cast<std::size_t>(firstRow) * w);
        band.runs[0] = {first, frameBytes(format, width, rows)};
        band.count = 1;
        return band;
    }
    band.count = planeCount(format);
    // Offsets come from the whole frame's shape, lengths from the band's own. Rows 2 and 3 of a 4
    // x 4 I420 frame are 8 bytes at 8, 2 at 18 and 2 at 22.
    for (int p = 0; p < band.count; ++p) {
        const PlaneShape whole = planeShape(format, p, w, static_cast<std::size_t>(height));
        const PlaneShape part = planeShape(format, p, w, static_cast<std::size_t>(rows));
        band.runs[static_cast<std::size_t>(p)] = {
            planeStart(format, p, w, static_cast<std::size_t>(height)) +
                (static_cast<std::size_t>(firstRow) >> whole.shiftY) * whole.rowBytes,
            part.rowBytes * part.rows};
    }
    return band;
}

SampleCounts sampleCounts(const PixelFormat& format, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1)
        return {};
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const auto count = [&](const Component& c) -> std::size_t {
        if (c.place.plane < 0)
            return 0;
        // Rounds once for the frame, not once a row: 3 x 3 UYVY holds 5 Cb samples, where rounding
        // each row would give 6.
        if (format.rowsRunOn)
            return ceilShift(w * h, c.shiftX);
        return ceilShift(w, c.shiftX) * ceilShift(h, c.shiftY);
    };
    const std::array<Component, 3> parts = components(format);
    return {count(parts[0]), count(parts[1]), count(parts[2])};
}

std::string_view pixelOrderName(PixelOrder order) {
    return pixelFormat(order).name;
}

std::optional<PixelOrder> pixelOrderFromName(std::string_view name) {
    for (const PixelFormat& format : kPixelFormats) {
        if (name == format.name)
            return format.order;
    }
    return std::nullopt;
}

std::optional<PixelOrder> pixelOrderFromOption(std::string_view value) {
    // An empty name matches nothing, so an unused spelling cannot make an empty value select a
    // format. The sizes must be compared before std::equal, which reads as many characters from
    // the value as the name has.
    const auto sameInAnyCase = [value](std::string_view name) {
        return !name.empty() && name.size() == value.size() &&
               std::equal(name.begin(), name.end(), value.begin(),
                          [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    };
    for (const PixelFormat& format : kPixelFormats) {
        if (sameInAnyCase(format.name) || sameInAnyCase(format.spellings[0]) ||
            sameInAnyCase(format.spellings[1]))
            return format.order;
    }
    return std::nullopt;
}

}  // namespace tintora
