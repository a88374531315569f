// The window's Japanese texts for the core's failures and for a comparison with a reference.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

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

}  // namespace tintora
