// Where the settings file lives, and the frame size it remembers.
#pragma once

#include <cstdint>
#include <string>

namespace tintora {

inline constexpr const char* kSettingsFileName = "tintora.ini";
inline constexpr const char* kSettingsSection = "FORM";
// The section of the view's choices, such as the pixel format ("ORDER").
inline constexpr const char* kViewSection = "VIEW";
inline constexpr std::int32_t kDefaultWidth = 720;
inline constexpr std::int32_t kDefaultHeight = 486;

// Where the settings file lives. An installed copy (executableDir is installBinDir, the bin
// folder of the install prefix, both resolved) and a copy whose folder is not writable use
// "$XDG_CONFIG_HOME/tintora/tintora.ini" (default "~/.config/tintora/tintora.ini"); any other
// copy keeps "tintora.ini" in executableDir. Creates nothing: the folder is made when the file is
// first written (IniFile's createFolder).
std::string settingsFilePath(const std::string& executableDir,
                             const std::string& installBinDir = std::string());

}  // namespace tintora
