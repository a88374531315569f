// Test support: running a program as a child process in a folder and catching its exit status,
// stdout and stderr.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tintora::test {

// Where a program of that name lies on the PATH, if anywhere.
inline std::optional<std::filesystem::path> programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// The row name of a test run once for each of SIGINT, SIGTERM and SIGHUP.
inline std::string signalRowName(const ::testing::TestParamInfo<int>& info) {
    return info.param == SIGINT ? "SIGINT" : info.param == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// How a run ended and what it wrote.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args` in `folder`, its stdout and stderr caught in files beside the folder.
// `inChild` runs in the child just before the program starts (to set limits, say); it may end the
// child with _exit. A run still going after 20 s is ended, so a program that blocks fails the
// test instead of hanging it.
inline Outcome runProgram(const char* program, const std::vector<std::string>& args,
                          const std::filesystem::path& folder,
                          const std::function<void()>& inChild = {}) {
    namespace fs = std::filesystem;
    const fs::path outFile = folder.parent_path() / (folder.filename().string() + ".out");
    const fs::path errFile = folder.parent_path() / (folder.filename().string() + ".err");
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        if (inChild) {
            inChild();
        }
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    Outcome outcome;
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = readText(outFile);
    outcome.err = readText(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return outcome;
}

}  // namespace tintora::test
