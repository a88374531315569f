// Tests of frame geometry: the bytes a frame takes in its RGB buffer.
#include "format/frame_geometry.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

// A frame's bytes in a file are its pixel format's (see pixel_format_test.cpp).
TEST(FrameSizes, CountRgbBytes) {
    EXPECT_EQ(frameBufferBytes(720, 486), 720u * 486 * 3);
    EXPECT_EQ(frameBufferBytes(3, 3), 27u);
}

}  // namespace
}  // namespace tintora
