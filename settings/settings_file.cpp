// Chooses where the settings file lives: beside the executable, or in the user's config folder.
#include "settings/settings_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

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

// Creates each missing folder of an absolute path (new ones private to the user).
bool makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

}  // namespace

std::string settingsFilePath(const std::string& executableDir) {
    const std::string besideExecutable = executableDir + kSettingsFileName;
    if (folderWritable(executableDir.empty() ? std::string(".") : executableDir)) {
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
    const std::string folder = configHome + "/tintora";
    // The folder is made now, so the first write at close finds it; failing here only means
    // that write will report the file cannot be written.
    makeFolders(folder);
    return folder + "/" + kSettingsFileName;
}

}  // namespace tintora
