// Tests of the output written under a temporary name: what an interrupt leaves behind.
#include "base/output_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_files.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;

class OutputInterrupted : public test::TempFolderTest<::testing::TestWithParam<int>> {};

// A child writes far more outputs at once than any fixed table would hold, then gets the signal:
// it must end by that signal with every temporary file removed.
TEST_P(OutputInterrupted, RemovesEveryTemporaryFileInFlight) {
    constexpr int kOutputs = 300;
    const int signalNumber = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        std::signal(signalNumber, SIG_DFL);
        installInterruptCleanup();
        std::vector<std::unique_ptr<AtomicOutput>> outputs;
        for (int i = 0; i < kOutputs; ++i) {
            outputs.push_back(
                std::make_unique<AtomicOutput>((dir_ / ("f" + std::to_string(i))).string()));
            if (!outputs.back()->open().empty() || ::write(outputs.back()->fd(), "x", 1) != 1) {
                ::_exit(3);
            }
        }
        // Every output is in flight: all temporary files exist.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) {
            ++files;
        }
        if (files != kOutputs) {
            ::_exit(4);
        }
        std::raise(signalNumber);
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left.size(), 0u) << "e.g. " << (left.empty() ? "" : left.front());
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputInterrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         test::signalRowName);

}  // namespace
}  // namespace tintora
