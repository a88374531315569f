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

// A folder without write bits counts as read-only, also for root. The config folder is made only
// when the file is written.
TEST(SettingsFilePath, ReadOnlyExecutableFolderUsesXdgConfigHome) {
    TempFolder exe;
    TempFolder config;
    ASSERT_EQ(::chmod(exe.dir().c_str(), 0555), 0);
    ScopedEnv xdg("XDG_CONFIG_HOME", (config.dir() + "deep/cfg").c_str());
    EXPECT_EQ(settingsFilePath(exe.dir()), config.dir() + "deep/cfg/tintora/tintora.ini");
    EXPECT_TRUE(config.names().empty());
}

// An installed copy (its executable in the configured install prefix's bin folder) keeps its
// settings in the config folder even where it could write beside itself, as in ~/.local/bin; any
// other copy keeps them beside itself.
struct InstallCase {
    const char* name;
    const char* executableDir;  // "@bin/" stands for the install bin folder, "@other/" another
    const char* installBinDir;
    bool inConfigFolder;
};

void PrintTo(const InstallCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsInstalledCopy : public ::testing::TestWithParam<InstallCase> {};

TEST_P(SettingsInstalledCopy, ChoosesTheFolder) {
    const InstallCase& c = GetParam();
    TempFolder root;
    TempFolder config;
    ASSERT_EQ(::mkdir((root.dir() + "bin").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root.dir() + "other").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((root.dir() + "bin").c_str(), (root.dir() + "link").c_str()), 0);
    const auto place = [&root](std::string text) {
        if (text.rfind('@', 0) == 0) {
            text = root.dir() + text.substr(1);
        }
        return text;
    };
    ScopedEnv xdg("XDG_CONFIG_HOME", config.dir().c_str());
    const std::string exeDir = place(c.executableDir);
    EXPECT_EQ(settingsFilePath(exeDir, place(c.installBinDir)),
              c.inConfigFolder ? config.dir() + "tintora/tintora.ini" : exeDir + "tintora.ini");
    EXPECT_TRUE(config.names().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SettingsInstalledCopy, ::testing::Values(
    InstallCase{"InInstallBin", "@bin/", "@bin", true},
    InstallCase{"InstallBinWithSlash", "@bin/", "@bin/", true},
    InstallCase{"InstallBinThroughALink", "@bin/", "@link", true},
    InstallCase{"ExecutableThroughALink", "@link/", "@bin", true},
    InstallCase{"ElsewhereWritable", "@other/", "@bin", false},
    InstallCase{"NoInstallBin", "@bin/", "", false},
    InstallCase{"InstallBinMissing", "@bin/", "@gone", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Unset, empty or relative XDG_CONFIG_HOME all fall back to ~/.config.
TEST(SettingsFilePath, WithoutUsableXdgConfigHomeUsesHomeConfig) {
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        SCOPED_TRACE(xdgValue == nullptr ? "unset" : xdgValue);
        TempFolder home;
        ScopedEnv homeEnv("HOME", home.dir().c_str());
        ScopedEnv xdg("XDG_CONFIG_HOME", xdgValue);
        EXPECT_EQ(settingsFilePath("/proc/"), home.dir() + ".config/tintora/tintora.ini");
        EXPECT_FALSE(isFolder(home.dir() + ".config"));
    }
}

TEST(SettingsFilePath, MissingExecutableFolderIsNotWritable) {
    TempFolder config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.dir().c_str());
    EXPECT_EQ(settingsFilePath(config.dir() + "no/such/"), config.dir() + "tintora/tintora.ini");
}

}  // namespace
}  // namespace tintora
