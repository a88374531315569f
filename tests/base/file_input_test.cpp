// Tests of reading blocks at offsets of any size: a block no file offset reaches reads as 255.
#include "base/file_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tintora {
namespace {

// The largest signed 64-bit offset, 2^63 - 1, around which both tests are built: the table checks
// blockAddressable just below, at and past it, and the read test hands readPaddedFrom a block that
// crosses it. Being unsigned, kLastOffset + 1 is 2^63 and does not overflow.
constexpr std::uint64_t kLastOffset = std::numeric_limits<std::int64_t>::max();

struct AddressCase {
    const char* name;
    std::uint64_t offset;
    std::size_t size;
    bool addressable;
};

class BlockAddressable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BlockAddressable, EndsWithinTheLargestFileOffset) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(blockAddressable(c.offset, c.size), c.addressable);
}

// Offset plus size may equal kLastOffset but not exceed it, and an offset already past it fails
// even with size 0. For LargestNumber the 64-bit sum wraps round to 3, so a plain comparison of
// the sum would accept it.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockAddressable,
    ::testing::Values(AddressCase{"Start", 0, 4, true},
                      AddressCase{"EndsAtTheLastOffset", kLastOffset - 4, 4, true},
                      AddressCase{"EndsOnePast", kLastOffset - 3, 4, false},
                      AddressCase{"PastSixtyThreeBits", kLastOffset + 1, 0, false},
                      AddressCase{"LargestNumber", std::numeric_limits<std::uint64_t>::max(), 4,
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPaddedFrom, ReadsWithinTheFileAndGives255BeyondAnyOffset) {
    const std::string path = ::testing::TempDir() + "tintora-read-padded-from";
    {
        // The name is fixed, so O_TRUNC drops whatever an earlier run left there.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
        ASSERT_EQ(::write(fd, bytes, sizeof bytes), 5);
        ::close(fd);
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> buffer(4, 0);
    // From offset 3 only the bytes 4 and 5 remain; the result counts those two and not the
    // padding.
    EXPECT_EQ(readPaddedFrom(fd, buffer.data(), buffer.size(), 3), 2u);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{4, 5, 255, 255}));
    // Back to 0, as the buffer still ends in 255s from the read before.
    buffer.assign(4, 0);
    // Four bytes from here end at kLastOffset + 1, as in EndsOnePast: nothing is read, yet the
    // whole buffer is filled.
    EXPECT_EQ(readPaddedFrom(fd, buffer.data(), buffer.size(), kLastOffset - 3), 0u);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{255, 255, 255, 255}));
    ::close(fd);
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace tintora
