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
// VYUY is Cr Y0 Cb Y1.
enum class PixelOrder { Uyvy, Yuy2, Yvyu, Vyuy };

// Where one component's samples lie: in which plane, the byte of the first sample and the bytes
// from one sample to the next.
struct SamplePlace {
    int plane;
    int offset;
    int step;
};

// The kernel family that converts a format's frames to RGB; formats of one family differ only in
// their sample places.
enum class ConvertFamily {
    PackedGroups,  // 8-bit 4:2:2 in 4-byte groups of two pixels, any byte order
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
};

// Every format, in menu order; row i describes PixelOrder i.
inline constexpr PixelFormat kPixelFormats[] = {
    {PixelOrder::Uyvy,
     "UYVY",
     {"uyvy", "uyvy422"},
     ConvertFamily::PackedGroups,
     {0, 1, 2},
     {0, 0, 4},
     {0, 2, 4},
     1,
     0,
     true},
    {PixelOrder::Yuy2,
     "YUY2",
     {"yuy2", "yuyv422"},
     ConvertFamily::PackedGroups,
     {0, 0, 2},
     {0, 1, 4},
     {0, 3, 4},
     1,
     0,
     true},
    {PixelOrder::Yvyu,
     "YVYU",
     {"yvyu", "yvyu422"},
     ConvertFamily::PackedGroups,
     {0, 0, 2},
     {0, 3, 4},
     {0, 1, 4},
     1,
     0,
     true},
    {PixelOrder::Vyuy,
     "VYUY",
     {"vyuy", ""},
     ConvertFamily::PackedGroups,
     {0, 1, 2},
     {0, 2, 4},
     {0, 0, 4},
     1,
     0,
     true},
};

inline constexpr PixelOrder kPixelOrders[] = {PixelOrder::Uyvy, PixelOrder::Yuy2, PixelOrder::Yvyu,
                                              PixelOrder::Vyuy};

constexpr const PixelFormat& pixelFormat(PixelOrder order) {
    return kPixelFormats[static_cast<std::size_t>(order)];
}

static_assert(std::size(kPixelFormats) == std::size(kPixelOrders));
static_assert(pixelFormat(PixelOrder::Vyuy).order == PixelOrder::Vyuy, "rows in enum order");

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

// Byte offsets within the frame of pixel (x, y)'s Y, Cb and Cr samples.
struct SampleOffsets {
    std::size_t y;
    std::size_t cb;
    std::size_t cr;
};
SampleOffsets sampleOffsets(const PixelFormat& format, std::int32_t width, std::int32_t height,
                            std::int32_t x, std::int32_t y);

// "UYVY", "YUY2", "YVYU" or "VYUY": the name shown in the menu and kept in the settings file.
std::string_view pixelOrderName(PixelOrder order);

// The order of one of the names above, exactly as written; anything else gives none.
std::optional<PixelOrder> pixelOrderFromName(std::string_view name);

// The order a command-line value names: one of the rows' spellings (uyvy, yuy2, yvyu or vyuy, or
// the names uyvy422, yuyv422 and yvyu422 other tools use); anything else gives none.
std::optional<PixelOrder> pixelOrderFromOption(std::string_view value);

}  // namespace tintora
