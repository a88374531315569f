// Tests of where the settings file lives: beside the executable, else in the user's config folder.
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "temp_folder.h"

namespace tintora {
namespace {

using testing::TempFolder;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(SettingsFilePath, BesideAWritableExecutable) {
    TempFolder exe;
    TempFolder config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.dir().c_str());
    EXPECT_EQ(settingsFilePath(exe.dir()), exe.dir() + "tintora.ini");
    EXPECT_TRUE(config.names().empty());
}

// A folder without write bits counts as read-only, also for root.
TEST(SettingsFilePath, ReadOnlyExecutableFolderUsesXdgConfigHome) {
    TempFolder exe;
    TempFolder config;
    ASSERT_EQ(::chmod(exe.dir().c_str(), 0555), 0);
    ScopedEnv xdg("XDG_CONFIG_HOME", (config.dir() + "deep/cfg").c_str());
    EXPECT_EQ(settingsFilePath(exe.dir()), config.dir() + "deep/cfg/tintora/tintora.ini");
    EXPECT_TRUE(isFolder(config.dir() + "deep/cfg/tintora"));
}

// Unset, empty or relative XDG_CONFIG_HOME all fall back to ~/.config.
TEST(SettingsFilePath, WithoutUsableXdgConfigHomeUsesHomeConfig) {
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        SCOPED_TRACE(xdgValue == nullptr ? "unset" : xdgValue);
        TempFolder home;
        ScopedEnv homeEnv("HOME", home.dir().c_str());
        ScopedEnv xdg("XDG_CONFIG_HOME", xdgValue);
        EXPECT_EQ(settingsFilePath("/proc/"), home.dir() + ".config/tintora/tintora.ini");
        EXPECT_TRUE(isFolder(home.dir() + ".config/tintora"));
    }
}

TEST(SettingsFilePath, MissingExecutableFolderIsNotWritable) {
    TempFolder config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.dir().c_str());
    EXPECT_EQ(settingsFilePath(config.dir() + "no/such/"), config.dir() + "tintora/tintora.ini");
}

}  // namespace
}  // namespace tintora
