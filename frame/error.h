// The one exception type of Tintora: a failure whose text is shown to the user as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace tintora {

// Thrown where a size text does not convert, a list position is out of range, a file cannot be
// created or written, and so on. Caught only where it is reported to the user.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
    std::string text() const { return what(); }
};

}  // namespace tintora
