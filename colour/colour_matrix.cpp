// Finding a colour matrix by the names it goes by in the settings file and on the command line.
#include "colour/colour_matrix.h"

namespace tintora {

namespace {

// Whether two ASCII texts are equal but for the case of their letters.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<ColourMatrixId> colourMatrixFromSetting(std::string_view value) {
    for (const ColourMatrix& matrix : kColourMatrices) {
        if (matrix.settingsValue == value)
            return matrix.id;
    }
    return std::nullopt;
}

std::optional<ColourMatrixId> colourMatrixFromOption(std::string_view value, ColourRange range) {
    for (const ColourMatrix& matrix : kColourMatrices) {
        if (equalIgnoringCase(matrix.option, value) && (matrix.fixed() || matrix.range == range))
            return matrix.id;
    }
    return std::nullopt;
}

std::optional<ColourRange> colourRangeFromOption(std::string_view value) {
    if (equalIgnoringCase(value, "limited") || equalIgnoringCase(value, "tv"))
        return ColourRange::Limited;
    if (equalIgnoringCase(value, "full") || equalIgnoringCase(value, "pc"))
        return ColourRange::Full;
    return std::nullopt;
}

}  // namespace tintora
