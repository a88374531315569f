// Names of files to open: the suffix test of the command line and drops, and the open dialog run.
#pragma once

#include <optional>
#include <string>

namespace tintora {

class OpenDialog;

// The last n characters (code points of the UTF-8 text, never part of one) of text, in lower
// case when mode is 'L' or 'l' and in upper case for every other mode letter. A text of n
// characters or fewer comes back whole, converted.
std::string RightChars(const std::string& text, int n, char mode);

struct AcceptedName {
    std::string suffix;  // RightChars(name, 3, 'U')
    bool accepted;       // suffix is "YUV", ".DT" or "Y4M"
};

// The acceptance test that the command line and dropped files go through.
AcceptedName IsAcceptedName(const std::string& name);

// The message shown for a refused name: "拡張子" + suffix + "は開けません".
std::string RefusedNameMessage(const std::string& suffix);

// Runs dialog starting at start (a full file path or empty); the chosen name, or none when the
// user cancelled.
std::optional<std::string> RunOpenDialog(OpenDialog& dialog, const std::string& start);

}  // namespace tintora
