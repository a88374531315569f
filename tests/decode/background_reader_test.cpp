// The background reader: the block as readPaddedAt() reads it (255 after a short read, all 255
// past any reachable offset), each part in the buffer once waitFor() has returned for it, and one
// reader used for block after block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "decode/background_reader.h"
#include "support/test_files.h"

namespace tintora {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ReadCase {
    std::string name;
    std::size_t fileBytes;
    std::size_t blockBytes;
    std::uint64_t offset;
    std::size_t chunkBytes;
};

class BackgroundReaderTest : public test::TempFolderTest<::testing::TestWithParam<ReadCase>> {};

TEST_P(BackgroundReaderTest, ReadsTheBlockAsAPaddedRead) {
    const ReadCase& c = GetParam();
    Bytes file(c.fileBytes);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    const auto path = dir_ / "block.bin";
    test::writeFile(path, file);
    // The file's bytes from the offset, then 255 to the end of the block.
    Bytes expected(c.blockBytes, 0xFF);
    for (std::size_t i = 0; i < c.blockBytes && c.offset + i < file.size(); ++i) {
        expected[i] = file[c.offset + i];
    }

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Bytes buffer(c.blockBytes, 0);
    BackgroundReader reader(c.chunkBytes);
    // The first time, each part is checked as soon as the reader says it is in.
    reader.start(fd, buffer.data(), buffer.size(), c.offset);
    for (std::size_t at = 0; at < c.blockBytes;) {
        const std::size_t next = std::min(c.blockBytes, at + 4099);
        reader.waitFor(next);
        ASSERT_TRUE(std::equal(buffer.begin() + static_cast<std::ptrdiff_t>(at),
                               buffer.begin() + static_cast<std::ptrdiff_t>(next),
                               expected.begin() + static_cast<std::ptrdiff_t>(at)))
            << "bytes " << at << " to " << next;
        at = next;
    }
    reader.finish();
    EXPECT_EQ(buffer, expected);
    // Then again with the same reader, waiting only for the end.
    Bytes again(c.blockBytes, 0);
    reader.start(fd, again.data(), again.size(), c.offset);
    reader.finish();
    EXPECT_EQ(again, expected);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BackgroundReaderTest,
    ::testing::Values(ReadCase{"whole_file_many_chunks", 300000, 300000, 0, 4096},
                      ReadCase{"from_an_offset_odd_chunks", 300000, 200000, 99999, 3333},
                      ReadCase{"file_ends_inside_a_chunk", 150001, 300000, 0, 65536},
                      ReadCase{"offset_past_the_end", 1000, 50000, 2000, 4096},
                      ReadCase{"offset_no_read_reaches", 1000, 50000,
                               std::numeric_limits<std::uint64_t>::max() - 10, 4096},
                      ReadCase{"one_chunk_larger_than_the_block", 5000, 5000, 0,
                               std::size_t{1} << 20},
                      ReadCase{"empty_block", 1000, 0, 0, 4096}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// A reader destroyed while its block is still being read waits for the block first, so the file
// and buffer it writes are never used after they are gone.
using BackgroundReaderLifetimeTest = test::TempFolderTest<>;

TEST_F(BackgroundReaderLifetimeTest, DestroyedMidBlockFinishesTheBlock) {
    const Bytes file(std::size_t{4} << 20, 0x5A);
    const auto path = dir_ / "block.bin";
    test::writeFile(path, file);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Bytes buffer(file.size(), 0);
    {
        BackgroundReader reader(4096);
        reader.start(fd, buffer.data(), buffer.size(), 0);
    }
    ::close(fd);
    EXPECT_EQ(buffer, file);
}

}  // namespace
}  // namespace tintora
