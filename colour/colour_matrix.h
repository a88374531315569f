// The colour matrices a frame may be converted with, as data: the fixed coefficients and the
// BT.601, BT.709 and BT.2020 matrices in limited and full range, with the names each goes by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tintora {

// Names a row of kColourMatrices: the menu item, the settings value and the command-line choice.
enum class ColourMatrixId {
    Fixed,
    Bt601Limited,
    Bt601Full,
    Bt709Limited,
    Bt709Full,
    Bt2020Limited,
    Bt2020Full,
};

// The sample range of a standard matrix: limited (at 8 bits Y 16..235, Cb and Cr 16..240) or full
// (0..255).
enum class ColourRange { Limited, Full };

// A standard's Kr and Kb, exact decimals: Kr = red / scale and Kb = blue / scale.
struct LumaWeights {
    std::int64_t red;
    std::int64_t blue;
    std::int64_t scale;
};

struct ColourMatrix {
    ColourMatrixId id;
    std::string_view menuText;       // the item of the view menu's colour submenu
    std::string_view settingsValue;  // MATRIX in [VIEW]
    std::string_view option;         // tintora-convert's -m value
    ColourRange range;               // its -r value; the fixed coefficients take the default
    LumaWeights weights;             // {0, 0, 0} for the fixed coefficients
    constexpr bool fixed() const { return weights.scale == 0; }
};

// Every matrix, in menu order; row i describes ColourMatrixId i. The fixed coefficients are the
// conversion of convertPixels(), which predates the standard matrices and stays the default.
inline constexpr ColourMatrix kColourMatrices[] = {
    {ColourMatrixId::Fixed, "固定係数", "FIXED", "fixed", ColourRange::Limited, {0, 0, 0}},
    {ColourMatrixId::Bt601Limited,
     "BT.601 リミテッド",
     "BT601L",
     "bt601",
     ColourRange::Limited,
     {299, 114, 1000}},
    {ColourMatrixId::Bt601Full,
     "BT.601 フル",
     "BT601F",
     "bt601",
     ColourRange::Full,
     {299, 114, 1000}},
    {ColourMatrixId::Bt709Limited,
     "BT.709 リミテッド",
     "BT709L",
     "bt709",
     ColourRange::Limited,
     {2126, 722, 10000}},
    {ColourMatrixId::Bt709Full,
     "BT.709 フル",
     "BT709F",
     "bt709",
     ColourRange::Full,
     {2126, 722, 10000}},
    {ColourMatrixId::Bt2020Limited,
     "BT.2020 リミテッド",
     "BT2020L",
     "bt2020",
     ColourRange::Limited,
     {2627, 593, 10000}},
    {ColourMatrixId::Bt2020Full,
     "BT.2020 フル",
     "BT2020F",
     "bt2020",
     ColourRange::Full,
     {2627, 593, 10000}},
};

inline constexpr std::size_t kColourMatrixCount = std::size(kColourMatrices);

constexpr const ColourMatrix& colourMatrix(ColourMatrixId id) {
    return kColourMatrices[static_cast<std::size_t>(id)];
}

// The conversion every caller gets unless it names another.
inline constexpr const ColourMatrix& kFixedCoefficients = kColourMatrices[0];

static_assert(colourMatrix(ColourMatrixId::Bt2020Full).id == ColourMatrixId::Bt2020Full,
              "rows in enum order");

// The matrix a settings value names, exactly as written; anything else gives none.
std::optional<ColourMatrixId> colourMatrixFromSetting(std::string_view value);

// The matrix that the command line's -m value (fixed, bt601, bt709 or bt2020, in any case) names
// in the given range; anything else gives none. The fixed coefficients have no range: both give
// them.
std::optional<ColourMatrixId> colourMatrixFromOption(std::string_view value, ColourRange range);

// The range a -r value names: limited or tv, full or pc, in any case; anything else gives none.
std::optional<ColourRange> colourRangeFromOption(std::string_view value);

}  // namespace tintora
