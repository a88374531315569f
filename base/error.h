// The one exception type of Tintora: a failure whose text is shown to the user as it stands.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tintora {

// Which failure of the frame and picture code an Error stands for, so that the command-line
// programs can give their own text for it; the window shows text() as it stands.
enum class ErrorKind {
    Other,
    FrameSizeRefused,  // details: the width and the height
    NotAWholeNumber,   // details: the text that did not convert
    CannotCreateFile,  // details: the file's name
    WriteFailed,       // no details
};

// Thrown where a size text does not convert, a list position is out of range, a file cannot be
// created or written, and so on. Caught only where it is reported to the user.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& text, ErrorKind kind = ErrorKind::Other,
                   std::vector<std::string> details = {})
        : std::runtime_error(text), text_(text), kind_(kind), details_(std::move(details)) {}
    // The whole text, also when it holds a NUL byte (what() would stop there).
    const std::string& text() const { return text_; }
    ErrorKind kind() const { return kind_; }
    // The values the text was made from, as the kind lists them.
    const std::vector<std::string>& details() const { return details_; }

  private:
    std::string text_;
    ErrorKind kind_;
    std::vector<std::string> details_;
};

// The text to show for any exception: the whole text of an Error, what() of anything else.
inline std::string errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->text();
    return e.what();
}

}  // namespace tintora
