// Reading the matrix and range options and matching them to one colour matrix.
#include "tools/common/matrix_options.h"

namespace tintora {

bool MatrixOptions::names(const std::string& name) {
    return name == "-m" || name == "--matrix" || name == "-r" || name == "--range";
}

std::string MatrixOptions::read(const std::string& name, const std::string& value) {
    if (name == "-m" || name == "--matrix") {
        // The range passed here only serves to check the name; finish() looks the matrix up again
        // with the real range, since -r may still follow -m.
        if (!colourMatrixFromOption(value, ColourRange::Limited))
            return "unknown colour matrix '" + value + "' (fixed, bt601, bt709 or bt2020)";
        matrix_ = value;
        return {};
    }
    range_ = colourRangeFromOption(value);
    if (!range_)
        return "unknown range '" + value + "' (limited, full, tv or pc)";
    // Kept so that finish() can name the option in its message as it was typed, -r or --range.
    rangeName_ = name;
    return {};
}

std::string MatrixOptions::finish(ColourMatrixId& matrix) const {
    // Dereferenced without a test because matrix_ is either the initial "fixed" or a name read()
    // accepted.
    matrix = *colourMatrixFromOption(matrix_, range_.value_or(ColourRange::Limited));
    if (range_ && colourMatrix(matrix).fixed())
        return "option " + rangeName_ + " needs a standard matrix: -m bt601, bt709 or bt2020";
    return {};
}

}  // namespace tintora
