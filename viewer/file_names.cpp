// Names of files to open: the suffix test of the command line and drops, and the open dialog run.
#include "viewer/file_names.h"

#include <QString>

#include "viewer/ui_services.h"

namespace tintora {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string RightChars(const std::string& text, int n, char mode) {
    // Walk back over n character starts; continuation bytes belong to the character before them.
    std::size_t start = text.size();
    for (int taken = 0; taken < n && start > 0;) {
        --start;
        if (!isContinuationByte(text[start])) {
            ++taken;
        }
    }
    const QString tail = QString::fromStdString(text.substr(start));
    const QString converted = (mode == 'L' || mode == 'l') ? tail.toLower() : tail.toUpper();
    return converted.toStdString();
}

AcceptedName IsAcceptedName(const std::string& name) {
    std::string suffix = RightChars(name, 3, 'U');
    // YUV4MPEG2 files are known by their first bytes, but are named .y4m.
    const bool accepted = suffix == "YUV" || suffix == ".DT" || suffix == "Y4M";
    return {std::move(suffix), accepted};
}

std::string RefusedNameMessage(const std::string& suffix) {
    return "拡張子" + suffix + "は開けません";
}

std::optional<std::string> RunOpenDialog(OpenDialog& dialog, const std::string& start) {
    return dialog.run(start);
}

}  // namespace tintora
