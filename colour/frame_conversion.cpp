// Converting any pixels of a frame: the kernel family a format's row names does the work.
#include <cstddef>
#include <cstdint>

#include "colour/conversion.h"
#include "colour/convert_kernels.h"
#include "colour/planar_rows.h"
#include "colour/wide_samples.h"

namespace tintora {

namespace {

// One kernel family's way into a frame: where pixel `first` starts and which kernel runs.
using FamilyConverter = void (*)(const PixelFormat& format, const std::uint8_t* frame,
                                 std::int32_t width, std::int32_t height, std::size_t first,
                                 std::size_t count, std::uint8_t* rgb, const ColourMatrix& matrix);

void convertPackedGroups(const PixelFormat& format, const std::uint8_t* frame, std::int32_t,
                         std::int32_t, std::size_t first, std::size_t count, std::uint8_t* rgb,
                         const ColourMatrix& matrix) {
    convertPixels(frame + groupOffset(first), rgb, count, format.order, matrix);
}

// Indexed by ConvertFamily.
constexpr FamilyConverter kFamilyConverters[] = {&convertPackedGroups, &convertPlanarRows,
                                                 &convertWideSamples};

}  // namespace

void convertFramePixels(const PixelFormat& format, const std::uint8_t* frame, std::int32_t width,
                        std::int32_t height, std::size_t first, std::size_t count,
                        std::uint8_t* rgb, const ColourMatrix& matrix) {
    kFamilyConverters[static_cast<std::size_t>(format.family)](format, frame, width, height, first,
                                                               count, rgb, matrix);
}

}  // namespace tintora
