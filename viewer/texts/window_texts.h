// The window's Japanese texts for the core's failures, for a comparison with a reference and for
// a frame's statistics.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "analysis/frame_statistics.h"
#include "analysis/reference_frame.h"
#include "base/error.h"

namespace tintora {

// The window's text for an Error: its kind's Japanese text with the error's values put in.
std::string windowText(const Error& error);
// The window's text for any exception: windowText of an Error, what() of anything else.
std::string windowText(const std::exception& failure);

// What the viewer says of the last comparison of a file of frameCount frames with its reference:
// "PSNR 参照にフレームがありません" when the reference holds no frame there; otherwise psnrText,
// followed by "  参照の長さが合いません" when the reference's length does not match.
std::string comparisonText(const ReferenceFrame& reference, std::uint64_t frameCount);

// The statistics line of a frame: the minimum–maximum and mean of Y, Cb and Cr and the parts of
// the pixels out of nominal range and outside the R 103 tolerance, as
// "Y 16–235 平均 112.40  Cb 16–240 平均 127.95  Cr 16–240 平均 128.02  範囲外 0.00%  R103 0.00%";
// without the Cb and Cr parts for a format that holds no chroma samples.
std::string statisticsText(const FrameStatistics& statistics);

}  // namespace tintora
