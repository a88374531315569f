// Where the settings file lives, and the frame size it remembers.
#pragma once

#include <cstdint>
#include <string>

namespace tintora {

inline constexpr const char* kSettingsFileName = "tintora.ini";
inline constexpr const char* kSettingsSection = "FORM";
inline constexpr std::int32_t kDefaultWidth = 720;
inline constexpr std::int32_t kDefaultHeight = 486;

// "tintora.ini" in executableDir when that folder is writable; otherwise
// "$XDG_CONFIG_HOME/tintora/tintora.ini" (default "~/.config/tintora/tintora.ini").
std::string settingsFilePath(const std::string& executableDir);

}  // namespace tintora
