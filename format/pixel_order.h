// The four byte orders of packed 4:2:2 pixel pairs and their names.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tintora {

// The order of the four bytes of one pixel pair: UYVY is Cb Y0 Cr Y1, YUY2 is Y0 Cb Y1 Cr, YVYU is
// Y0 Cr Y1 Cb and VYUY is Cr Y0 Cb Y1.
enum class PixelOrder { Uyvy, Yuy2, Yvyu, Vyuy };

inline constexpr PixelOrder kPixelOrders[] = {PixelOrder::Uyvy, PixelOrder::Yuy2, PixelOrder::Yvyu,
                                              PixelOrder::Vyuy};

// Bytes of the whole groups that hold `pixels` pixels, two pixels to a 4-byte group: a last odd
// pixel takes a whole group.
constexpr std::size_t groupBytes(std::size_t pixels) {
    return (pixels + 1) / 2 * 4;
}

// Offset of the group that holds pixel `pixel`, counted from the first pixel's group.
constexpr std::size_t groupOffset(std::size_t pixel) {
    return pixel / 2 * 4;
}

// Where each component lies within a 4-byte group (0..3).
struct GroupLayout {
    int cb, y0, cr, y1;
};

constexpr GroupLayout groupLayout(PixelOrder order) {
    switch (order) {
        case PixelOrder::Yuy2:
            return {1, 0, 3, 2};
        case PixelOrder::Yvyu:
            return {3, 0, 1, 2};
        case PixelOrder::Vyuy:
            return {2, 1, 0, 3};
        case PixelOrder::Uyvy:
            break;
    }
    return {0, 1, 2, 3};
}

// "UYVY", "YUY2", "YVYU" or "VYUY": the name shown in the menu and kept in the settings file.
std::string_view pixelOrderName(PixelOrder order);

// The order of one of the four names above, exactly as written; anything else gives none.
std::optional<PixelOrder> pixelOrderFromName(std::string_view name);

// The order a command-line value names: uyvy, yuy2, yvyu or vyuy, or the names uyvy422, yuyv422
// and yvyu422 other tools use; anything else gives none.
std::optional<PixelOrder> pixelOrderFromOption(std::string_view value);

}  // namespace tintora
