// The one exception type of Tintora: a failure named by its kind and the values it concerns.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tintora {

// Which failure an Error stands for. The window (viewer/texts) and the command-line programs
// (tools/common) each turn a kind and its values into their own text.
enum class ErrorKind {
    FrameSizeRefused,     // values: the width and the height
    NotAWholeNumber,      // values: the text that did not convert
    CannotCreateFile,     // values: the file's name
    WriteFailed,          // no values
    CannotWriteSettings,  // values: the settings file's full path
    FolderUnreadable,     // values: the folder
    ListIndexOutOfRange,  // values: the position asked for
    // A YUV4MPEG2 file's header lacks W or H, gives a size or C tag that cannot be used, or has
    // no line end; no values.
    Yuv4mpegHeaderUnreadable,
};

// Thrown where a size text does not convert, a list position is out of range, a file cannot be
// created or written, and so on. Caught only where it is reported to the user, in the reporter's
// own words; what() is a short English description for logs.
class Error : public std::runtime_error {
  public:
    explicit Error(ErrorKind kind, std::vector<std::string> details = {});
    ErrorKind kind() const { return kind_; }
    // The values the kind lists, whole also when one holds a NUL byte.
    const std::vector<std::string>& details() const { return details_; }

  private:
    ErrorKind kind_;
    std::vector<std::string> details_;
};

}  // namespace tintora
