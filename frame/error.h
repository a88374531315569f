// The one exception type of Tintora: a failure whose text is shown to the user as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace tintora {

// Thrown where a size text does not convert, a list position is out of range, a file cannot be
// created or written, and so on. Caught only where it is reported to the user.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& text) : std::runtime_error(text), text_(text) {}
    // The whole text, also when it holds a NUL byte (what() would stop there).
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The text to show for any exception: the whole text of an Error, what() of anything else.
inline std::string errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->text();
    return e.what();
}

}  // namespace tintora
