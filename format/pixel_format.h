// The pixel formats a frame file may hold, described as data: their names, where each pixel's
// samples lie, how many bytes a frame takes and which kernel family converts it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tintora {

// Names a row of kPixelFormats: the menu item, the settings value and the command-line choice.
// The four packed 4:2:2 orders: UYVY is Cb Y0 Cr Y1, YUY2 is Y0 Cb Y1 Cr, YVYU is Y0 Cr Y1 Cb and
// VYUY is Cr Y0 Cb Y1. Then the 8-bit planar and semi-planar formats: I420 (YV12 with Cr before
// Cb) and I422, I444 with a Y, a Cb and a Cr plane; NV12 (NV21) with a Y plane and a plane of
// Cb Cr (Cr Cb) pairs; Y800 with a Y plane alone. Then the 10-bit formats: v210 (three 10-bit
// fields to a 32-bit word, rows padded to 128 bytes), Y210 (YUY2 of 16-bit words), P010 (NV12 of
// 16-bit words) and I010, I210, I410 (I420, I422, I444 of 16-bit words).
enum class PixelOrder {
    Uyvy,
    Yuy2,
    Yvyu,
    Vyuy,
    I420,
    Yv12,
    Nv12,
    Nv21,
    I422,
    I444,
    Y800,
    V210,
    Y210,
    P010,
    I010,
    I210,
    I410,
};

// Where one component's samples lie: in which plane, the slot of the first sample within a row
// and the slots from one sample to the next. A slot is a byte, or a field of a format whose words
// hold several fields (PixelFormat::fieldsPerWord).
struct SamplePlace {
    int plane;
    int offset;
    int step;
};

// The place of a component the frames do not hold: the conversion takes the row's absentChroma.
inline constexpr SamplePlace kNotStored = {-1, 0, 0};

// The kernel family that converts a format's frames to RGB; formats of one family differ only in
// their sample places, subsampling and sample words.
enum class ConvertFamily {
    PackedGroups,  // 8-bit 4:2:2 in 4-byte groups of two pixels, any byte order
    PlanarRows,    // 8-bit planes or semi-planes, each frame row with rows of its own in each
    WideSamples,   // 10-bit samples in 16-bit words or in 10-bit fields of 32-bit words
};

struct PixelFormat {
    PixelOrder order;
    std::string_view name;                      // as in the menu and the settings file
    std::array<std::string_view, 2> spellings;  // command-line values (lower case); "" for none
    ConvertFamily family;
    SamplePlace y;
    SamplePlace cb;
    SamplePlace cr;
    // Chroma samples cover 2^chromaShiftX columns and 2^chromaShiftY rows.
    int chromaShiftX;
    int chromaShiftY;
    // The frame is one run of pixels rather than rows: a packed group may hold the last pixel of
    // one row and the first of the next when the width is odd.
    bool rowsRunOn;
    // Each stored sample: `depth` bits within a little-endian word of bytesPerSample bytes, its
    // value (word >> bitShift) masked to `depth` bits.
    int depth = 8;
    int bytesPerSample = 1;
    int bitShift = 0;
    // Cb and Cr for the conversion of a format whose chroma places are kNotStored.
    int absentChroma = 128;
    // The menu's part the item falls in: a separator comes between parts.
    int menuPart = 0;
    // 0 where slots are bytes; otherwise the `depth`-bit fields each little-endian word of
    // bytesPerSample bytes holds, from its low bits up, the slots counting fields.
    int fieldsPerWord = 0;
    // Each row of each plane takes a whole number of these bytes.
    int rowAlign = 1;
};

// Whether the format's frames hold Cb and Cr samples.
constexpr bool holdsChroma(const PixelFormat& format) {
    return format.cb.plane >= 0 && format.cr.plane >= 0;
}

// The largest sample value of the format: 255 for 8-bit samples, 1023 for 10-bit ones.
constexpr int samplePeak(const PixelFormat& format) {
    return (1 << format.depth) - 1;
}

// Every format, in menu order; row i describes PixelOrder i.
// clang-format off
inline constexpr PixelFormat kPixelFormats[] = {
    // order              name    spellings                    family                      y          cb          cr          sx sy runOn depth bytes shift absent part fields align
    {PixelOrder::Uyvy,    "UYVY", {"uyvy", "uyvy422"},         ConvertFamily::PackedGroups, {0, 1, 2}, {0, 0, 4},  {0, 2, 4},  1, 0, true},
    {PixelOrder::Yuy2,    "YUY2", {"yuy2", "yuyv422"},         ConvertFamily::PackedGroups, {0, 0, 2}, {0, 1, 4},  {0, 3, 4},  1, 0, true},
    {PixelOrder::Yvyu,    "YVYU", {"yvyu", "yvyu422"},         ConvertFamily::PackedGroups, {0, 0, 2}, {0, 3, 4},  {0, 1, 4},  1, 0, true},
    {PixelOrder::Vyuy,    "VYUY", {"vyuy", ""},                ConvertFamily::PackedGroups, {0, 1, 2}, {0, 2, 4},  {0, 0, 4},  1, 0, true},
    // Planar and semi-planar: a Y plane of W x H bytes, then the chroma planes of their own rows.
    {PixelOrder::I420,    "I420", {"i420", "yuv420p"},         ConvertFamily::PlanarRows,   {0, 0, 1}, {1, 0, 1},  {2, 0, 1},  1, 1, false, 8, 1, 0, 128, 1},
    {PixelOrder::Yv12,    "YV12", {"yv12", ""},                ConvertFamily::PlanarRows,   {0, 0, 1}, {2, 0, 1},  {1, 0, 1},  1, 1, false, 8, 1, 0, 128, 1},
    {PixelOrder::Nv12,    "NV12", {"nv12", ""},                ConvertFamily::PlanarRows,   {0, 0, 1}, {1, 0, 2},  {1, 1, 2},  1, 1, false, 8, 1, 0, 128, 1},
    {PixelOrder::Nv21,    "NV21", {"nv21", ""},                ConvertFamily::PlanarRows,   {0, 0, 1}, {1, 1, 2},  {1, 0, 2},  1, 1, false, 8, 1, 0, 128, 1},
    {PixelOrder::I422,    "I422", {"i422", "yuv422p"},         ConvertFamily::PlanarRows,   {0, 0, 1}, {1, 0, 1},  {2, 0, 1},  1, 0, false, 8, 1, 0, 128, 1},
    {PixelOrder::I444,    "I444", {"i444", "yuv444p"},         ConvertFamily::PlanarRows,   {0, 0, 1}, {1, 0, 1},  {2, 0, 1},  0, 0, false, 8, 1, 0, 128, 1},
    {PixelOrder::Y800,    "Y800", {"y800", "gray"},            ConvertFamily::PlanarRows,   {0, 0, 1}, kNotStored, kNotStored, 0, 0, false, 8, 1, 0, 128, 1},
    // 10-bit: v210's slots are the fields Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5 of four
    // words, a row padded to 128 bytes (48 pixels); the others hold a sample in each 16-bit word,
    // high-aligned (Y210, P010: value = word >> 6) or low-aligned (I010..I410: value = word & 1023).
    {PixelOrder::V210,    "v210", {"v210", ""},                ConvertFamily::WideSamples,  {0, 1, 2}, {0, 0, 4},  {0, 2, 4},  1, 0, false, 10, 4, 0, 512, 2, 3, 128},
    {PixelOrder::Y210,    "Y210", {"y210", "y210le"},          ConvertFamily::WideSamples,  {0, 0, 4}, {0, 2, 8},  {0, 6, 8},  1, 0, true,  10, 2, 6, 512, 2},
    {PixelOrder::P010,    "P010", {"p010", "p010le"},          ConvertFamily::WideSamples,  {0, 0, 2}, {1, 0, 4},  {1, 2, 4},  1, 1, false, 10, 2, 6, 512, 2},
    {PixelOrder::I010,    "I010", {"i010", "yuv420p10le"},     ConvertFamily::WideSamples,  {0, 0, 2}, {1, 0, 2},  {2, 0, 2},  1, 1, false, 10, 2, 0, 512, 2},
    {PixelOrder::I210,    "I210", {"i210", "yuv422p10le"},     ConvertFamily::WideSamples,  {0, 0, 2}, {1, 0, 2},  {2, 0, 2},  1, 0, false, 10, 2, 0, 512, 2},
    {PixelOrder::I410,    "I410", {"i410", "yuv444p10le"},     ConvertFamily::WideSamples,  {0, 0, 2}, {1, 0, 2},  {2, 0, 2},  0, 0, false, 10, 2, 0, 512, 2},
};
// clang-format on

inline constexpr PixelOrder kPixelOrders[] = {
    PixelOrder::Uyvy, PixelOrder::Yuy2, PixelOrder::Yvyu, PixelOrder::Vyuy, PixelOrder::I420,
    PixelOrder::Yv12, PixelOrder::Nv12, PixelOrder::Nv21, PixelOrder::I422, PixelOrder::I444,
    PixelOrder::Y800, PixelOrder::V210, PixelOrder::Y210, PixelOrder::P010, PixelOrder::I010,
    PixelOrder::I210, PixelOrder::I410};

constexpr const PixelFormat& pixelFormat(PixelOrder order) {
    return kPixelFormats[static_cast<std::size_t>(order)];
}

static_assert(std::size(kPixelFormats) == std::size(kPixelOrders));
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kPixelFormats); ++i) {
            if (kPixelFormats[i].order != kPixelOrders[i] ||
                static_cast<std::size_t>(kPixelOrders[i]) != i)
                return false;
        }
        return true;
    }(),
    "rows in enum order");

// Bytes of the whole groups that hold `pixels` pixels, two pixels to a 4-byte group: a last odd
// pixel takes a whole group.
constexpr std::size_t groupBytes(std::size_t pixels) {
    return (pixels + 1) / 2 * 4;
}

// Offset of the group that holds pixel `pixel`, counted from the first pixel's group.
constexpr std::size_t groupOffset(std::size_t pixel) {
    return pixel / 2 * 4;
}

// Where each component lies within a 4-byte group (0..3), for the packed-group family.
struct GroupLayout {
    int cb, y0, cr, y1;
};

constexpr GroupLayout groupLayout(const PixelFormat& format) {
    return {format.cb.offset, format.y.offset, format.cr.offset, format.y.offset + format.y.step};
}

constexpr GroupLayout groupLayout(PixelOrder order) {
    return groupLayout(pixelFormat(order));
}

// Bytes one width x height frame of the format takes in a file: every plane's rows of whole
// sample groups. 0 for a size below 1 x 1.
std::size_t frameBytes(const PixelFormat& format, std::int32_t width, std::int32_t height);

// Bytes from the frame's start that hold every sample of pixels 0 .. pixels - 1, counted row by
// row: what must be read before those pixels can be converted.
std::size_t leadingBytes(const PixelFormat& format, std::int32_t width, std::int32_t height,
                         std::size_t pixels);

// The planes a frame of the format has, 1 to 3.
int planeCount(const PixelFormat& format);

// One plane of a width x height frame: its first byte within the frame and its rows of rowBytes
// bytes each. A frame whose rows run on is one row.
struct PlaneSpan {
    std::size_t start = 0;
    std::size_t rowBytes = 0;
    std::size_t rows = 0;
    std::size_t bytes() const { return rowBytes * rows; }
};
PlaneSpan planeSpan(const PixelFormat& format, std::int32_t width, std::int32_t height, int plane);

// A run of bytes within a frame.
struct ByteRun {
    std::size_t offset;
    std::size_t bytes;
};

// The runs of a width x height frame, one for each plane in plane order, that hold the samples of
// rows firstRow .. firstRow + rows - 1 (firstRow even, so that no chroma row or packed group is
// shared with the rows above). Laid end to end they make a frame of `rows` rows of the format.
struct RowBand {
    std::array<ByteRun, 3> runs{};
    int count = 0;
};
RowBand rowBand(const PixelFormat& format, std::int32_t width, std::int32_t height,
                std::int32_t firstRow, std::int32_t rows);

// Samples of each component a width x height frame holds; none for a component not stored.
struct SampleCounts {
    std::size_t y = 0;
    std::size_t cb = 0;
    std::size_t cr = 0;
};
SampleCounts sampleCounts(const PixelFormat& format, std::int32_t width, std::int32_t height);

// Byte offsets within the frame of the words that hold pixel (x, y)'s Y, Cb and Cr samples (Cb
// and Cr only where the format holds them), and where in its word each sample's field starts:
// 0 but for formats of several fields to a word.
struct SampleOffsets {
    std::size_t y;
    std::size_t cb;
    std::size_t cr;
    int yField = 0;
    int cbField = 0;
    int crField = 0;
};
SampleOffsets sampleOffsets(const PixelFormat& format, std::int32_t width, std::int32_t height,
                            std::int32_t x, std::int32_t y);

// The value of the sample whose word starts at `bytes`, its field starting `field` bits up.
constexpr int sampleValue(const PixelFormat& format, const std::uint8_t* bytes, int field = 0) {
    std::uint32_t word = 0;
    for (int i = 0; i < format.bytesPerSample; ++i)
        word |= std::uint32_t{bytes[i]} << (8 * i);
    return static_cast<int>((word >> (format.bitShift + field)) & ((1u << format.depth) - 1));
}

// The row's name: the menu item and the value kept in the settings file, such as "UYVY" or "NV12".
std::string_view pixelOrderName(PixelOrder order);

// The order of one of the names above, exactly as written; anything else gives none.
std::optional<PixelOrder> pixelOrderFromName(std::string_view name);

// The order a command-line value or a file name's token names, in any case: a row's name or one of
// its spellings (uyvy422, yuv420p, gray and the like, as other tools name them); anything else
// gives none.
std::optional<PixelOrder> pixelOrderFromOption(std::string_view value);

}  // namespace tintora
