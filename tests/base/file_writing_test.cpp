// Tests of the whole-write helper against a descriptor that takes only a few bytes per call.
#include "base/file_writing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/test_files.h"

// The test program is linked with --wrap=writev: every writev of the helper comes here first.
// For the shimmed descriptor it behaves like a slow pipe or socket: it refuses more than IOV_MAX
// buffers as the kernel does, fails every fourth call with EINTR, and takes at most a few bytes.
extern "C" ssize_t __real_writev(int fd, const iovec* buffers, int count);

namespace {
int shimmedFd = -1;
int shimCalls = 0;
constexpr std::size_t kBytesPerCall = 7;
}  // namespace

extern "C" ssize_t __wrap_writev(int fd, const iovec* buffers, int count) {
    if (fd != shimmedFd) {
        return __real_writev(fd, buffers, count);
    }
    if (count > IOV_MAX) {
        errno = EINVAL;
        return -1;
    }
    if (++shimCalls % 4 == 0) {
        errno = EINTR;
        return -1;
    }
    // The first few bytes of the buffers, however they are split.
    std::vector<iovec> cut;
    std::size_t room = kBytesPerCall;
    for (int i = 0; i < count && room > 0; ++i) {
        const std::size_t take = std::min(room, buffers[i].iov_len);
        cut.push_back({buffers[i].iov_base, take});
        room -= take;
    }
    return __real_writev(fd, cut.data(), static_cast<int>(cut.size()));
}

namespace tintora {
namespace {

using namespace test;

class WriteAllTest : public TempFolderTest<> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        fd_ = ::open((dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd_, 0);
        shimmedFd = fd_;
        shimCalls = 0;
    }
    void TearDown() override {
        shimmedFd = -1;
        ::close(fd_);
        TempFolderTest::TearDown();
    }
    int fd_ = -1;
};

// Buffers of sizes around the bytes taken per call, empty ones among them, and more buffers
// than one writev may take: every byte arrives once, in order.
TEST_F(WriteAllTest, WritesEveryByteInOrderAcrossShortWrites) {
    std::vector<Bytes> pieces;
    Bytes expected;
    for (std::size_t i = 0; i < 3000; ++i) {
        Bytes piece(i % 17 == 0 ? 0 : i % 11 + 1);
        for (auto& byte : piece) {
            byte = static_cast<std::uint8_t>(expected.size() * 7 + 3);
            expected.push_back(byte);
        }
        pieces.push_back(std::move(piece));
    }
    std::vector<iovec> buffers;
    for (auto& piece : pieces) {
        buffers.push_back({piece.data(), piece.size()});
    }
    ASSERT_EQ(writeAll(fd_, buffers.data(), buffers.size()), 0);
    EXPECT_GT(shimCalls, static_cast<int>(expected.size() / kBytesPerCall));
    EXPECT_TRUE(readFile(dir_ / "out") == expected);
}

TEST_F(WriteAllTest, WritesOneBufferWhole) {
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 13);
    }
    ASSERT_EQ(writeAll(fd_, data.data(), data.size()), 0);
    EXPECT_TRUE(readFile(dir_ / "out") == data);
}

}  // namespace
}  // namespace tintora
