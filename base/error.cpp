// The one exception type of Tintora and its short description for logs.
#include "base/error.h"

#include <utility>

namespace tintora {
namespace {

const char* kindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::FrameSizeRefused:
            return "frame size refused";
        case ErrorKind::NotAWholeNumber:
            return "not a whole number";
        case ErrorKind::CannotCreateFile:
            return "cannot create file";
        case ErrorKind::WriteFailed:
            return "write failed";
        case ErrorKind::CannotWriteSettings:
            return "cannot write settings";
        case ErrorKind::FolderUnreadable:
            return "folder unreadable";
        case ErrorKind::ListIndexOutOfRange:
            return "list index out of range";
        case ErrorKind::Yuv4mpegHeaderUnreadable:
            return "YUV4MPEG2 header unreadable";
    }
    return "error";
}

// "<kind>: <value>, <value>", or the kind alone when it has no values.
std::string description(ErrorKind kind, const std::vector<std::string>& details) {
    std::string text = kindName(kind);
    for (std::size_t i = 0; i < details.size(); ++i) {
        text += (i == 0 ? ": " : ", ") + details[i];
    }
    return text;
}

}  // namespace

Error::Error(ErrorKind kind, std::vector<std::string> details)
    : std::runtime_error(description(kind, details)), kind_(kind), details_(std::move(details)) {}

}  // namespace tintora
