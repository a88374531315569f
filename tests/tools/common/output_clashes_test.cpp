// Tests of finding names that denote the same file: spellings, linked folders and linked files.
#include "tools/common/output_clashes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tintora {
namespace {

namespace fs = std::filesystem;

// Names inside the fixture folder, and for each the index of the first earlier name of the same
// file, or none.
struct ClashCase {
    const char* name;
    std::vector<std::string> outputs;
    std::vector<std::optional<std::size_t>> clashes;
};

void PrintTo(const ClashCase& c, std::ostream* os) {
    *os << c.name;
}

// The folder holds a.yuv, sub/, "linked" (a link to sub) and "alias.yuv" (a link to a.yuv).
class OutputClashes : public test::TempFolderTest<::testing::TestWithParam<ClashCase>> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        test::writeFile(dir_ / "a.yuv", {1, 2, 3, 4});
        fs::create_directory(dir_ / "sub");
        fs::create_directory_symlink("sub", dir_ / "linked");
        fs::create_symlink("a.yuv", dir_ / "alias.yuv");
    }
};

TEST_P(OutputClashes, LaterNamesOfOneFilePointAtTheFirst) {
    const ClashCase& c = GetParam();
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
        std::optional<std::size_t> first;
        for (std::size_t j = 0; j < i && !first; ++j) {
            if (sameFileKey(dir_ / c.outputs[i]) == sameFileKey(dir_ / c.outputs[j])) {
                first = j;
            }
        }
        EXPECT_EQ(first, c.clashes[i]) << c.outputs[i];
    }
}

constexpr std::optional<std::size_t> kNone;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, OutputClashes, ::testing::Values(
    ClashCase{"DifferentNames", {"a.bmp", "b.bmp", "sub/a.bmp", "A.bmp"},
              {kNone, kNone, kNone, kNone}},
    ClashCase{"OneNameTwice", {"a.bmp", "b.bmp", "a.bmp"}, {kNone, kNone, 0}},
    ClashCase{"DotsSpellTheSameName", {"sub/a.bmp", "./sub/a.bmp", "sub/../sub/a.bmp"},
              {kNone, 0, 0}},
    ClashCase{"LinkedFolderIsTheSameFolder", {"linked/a.bmp", "sub/a.bmp"}, {kNone, 0}},
    ClashCase{"LinkedFileIsTheSameFile", {"a.yuv", "alias.yuv"}, {kNone, 0}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tintora
