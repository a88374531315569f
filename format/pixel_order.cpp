// Names of the packed 4:2:2 byte orders, for the menu, the settings file and the converter.
#include "format/pixel_order.h"

namespace tintora {

// Maps the packed orders to their names and back. pixelOrderFromName compares against what
// pixelOrderName returns, so the two cannot drift apart, while command-line values have a table of
// their own.
std::string_view pixelOrderName(PixelOrder order) {
    switch (order) {
        case PixelOrder::Yuy2:
            return "YUY2";
        case PixelOrder::Yvyu:
            return "YVYU";
        case PixelOrder::Vyuy:
            return "VYUY";
        case PixelOrder::Uyvy:
            break;
    }
    // Also the answer for a value outside the enumerators.
    return "UYVY";
}

std::optional<PixelOrder> pixelOrderFromName(std::string_view name) {
    for (PixelOrder order : kPixelOrders) {
        if (name == pixelOrderName(order))
            return order;
    }
    return std::nullopt;
}

std::optional<PixelOrder> pixelOrderFromOption(std::string_view value) {
    struct Spelling {
        std::string_view text;
        PixelOrder order;
    };
    // Compared exactly and held in lower case, so "UYVY" gives none here although
    // pixelOrderFromName takes it.
    static constexpr Spelling kSpellings[] = {
        {"uyvy", PixelOrder::Uyvy},    {"yuy2", PixelOrder::Yuy2},    {"yvyu", PixelOrder::Yvyu},
        {"vyuy", PixelOrder::Vyuy},    {"uyvy422", PixelOrder::Uyvy}, {"yuyv422", PixelOrder::Yuy2},
        {"yvyu422", PixelOrder::Yvyu},
    };
    for (const Spelling& s : kSpellings) {
        if (value == s.text)
            return s.order;
    }
    return std::nullopt;
}

}  // namespace tintora
