// Tests of splitting a path into its folder and its name.
#include "base/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace tintora {
namespace {

TEST(ExtractDir, KeepsEverythingUpToTheLastSlash) {
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"/home/u/a.yuv", "/home/u/"}, {"a.yuv", ""}, {"", ""}, {"/a.yuv", "/"}, {"d/e/", "d/e/"},
        {" x/ y.dt ", " x/"}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtractDir(c.path), c.dir) << "'" << c.path << "'";
}

}  // namespace
}  // namespace tintora
