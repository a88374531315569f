// Chooses where the settings file lives: beside the executable, or in the user's config folder.
#include "settings/settings_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <optional>

namespace tintora {
namespace {

// Writable follows the permission bits as well as access(), as the INI layer's writes do, so
// root is sent to the config folder by a folder without write bits just like anyone else.
bool folderWritable(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// The folder with symbolic links, "." and ".." resolved; none when it does not exist.
std::optional<std::string> resolvedFolder(const std::string& dir) {
    if (dir.empty())
        return std::nullopt;
    char* resolved = ::realpath(dir.c_str(), nullptr);
    if (resolved == nullptr)
        return std::nullopt;
    std::string path = resolved;
    std::free(resolved);
    return path;
}

bool isInstalledCopy(const std::string& executableDir, const std::string& installBinDir) {
    const auto installed = resolvedFolder(installBinDir);
    return installed && resolvedFolder(executableDir) == installed;
}

}  // namespace

std::string settingsFilePath(const std::string& executableDir, const std::string& installBinDir) {
    const std::string besideExecutable = executableDir + kSettingsFileName;
    if (!isInstalledCopy(executableDir, installBinDir) &&
        folderWritable(executableDir.empty() ? std::string(".") : executableDir)) {
        return besideExecutable;
    }

    // An XDG_CONFIG_HOME that is unset, empty or relative is ignored, as the XDG rules say.
    std::string configHome;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        configHome = xdg;
    } else {
        std::string home = homeFolder();
        if (home.empty())
            return besideExecutable;
        configHome = home + (home.back() == '/' ? "" : "/") + ".config";
    }
    while (configHome.size() > 1 && configHome.back() == '/')
        configHome.pop_back();
    return configHome + "/tintora/" + kSettingsFileName;
}

}  // namespace tintora
