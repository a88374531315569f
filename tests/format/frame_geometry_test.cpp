// Tests of frame geometry: the bytes a frame takes in a file and in its RGB buffer.
#include "format/frame_geometry.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

TEST(FrameSizes, CountWholeGroupsAndRgbBytes) {
    EXPECT_EQ(frameInputBytes(720, 486), 720u * 486 * 2);
    EXPECT_EQ(frameInputBytes(3, 3), 20u);
    EXPECT_EQ(frameInputBytes(1, 1), 4u);
    EXPECT_EQ(frameBufferBytes(720, 486), 720u * 486 * 3);
    EXPECT_EQ(frameBufferBytes(3, 3), 27u);
}

}  // namespace
}  // namespace tintora
