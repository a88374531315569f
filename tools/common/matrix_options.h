// The -m/--matrix and -r/--range options of the command-line programs, which name one colour
// matrix together: read as they come, matched once the whole command line is read.
#pragma once

#include <optional>
#include <string>

#include "colour/colour_matrix.h"

namespace tintora {

class MatrixOptions {
  public:
    // Whether `name` is -m, --matrix, -r or --range.
    static bool names(const std::string& name);
    // Reads the value of one of them. Gives the empty text, or the usage error's reason.
    std::string read(const std::string& name, const std::string& value);
    // The matrix they name together (the fixed coefficients by default) into `matrix`. Gives the
    // empty text, or the usage error's reason: a range given without a standard matrix.
    std::string finish(ColourMatrixId& matrix) const;

  private:
    std::string matrix_ = "fixed";
    std::optional<ColourRange> range_;
    std::string rangeName_;  // as the command line spelled the option
};

}  // namespace tintora
