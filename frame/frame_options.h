// The command-line options the converter and the comparer share: finding an option's value, and
// reading -s/--size, -p/--order and --frames.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "frame/frame_sequence.h"
#include "frame/pixel_order.h"

namespace tintora {

// The value of the option `name` at args[i]: `attached` when the argument carried one
// ("--size=V", "-sV"), else the next argument, which i then steps past. Gives none, with the
// usage error's reason in `reason`, when there is no next argument.
std::optional<std::string> optionValue(const std::string& name, std::optional<std::string> attached,
                                       const std::vector<std::string>& args, std::size_t& i,
                                       std::string& reason);

// What the frame options ask for.
struct FrameOptions {
    std::optional<FrameSize> size;  // -s
    PixelOrder order = PixelOrder::Uyvy;
    std::optional<FrameList> frames;  // --frames
};

// Whether `name` is -s, --size, -p, --order or --frames.
bool isFrameOption(const std::string& name);

// Reads the value of the frame option `name` into `options`. Gives the empty text, or the usage
// error's reason when the value names no size, byte order or frame list.
std::string readFrameOption(const std::string& name, const std::string& value,
                            FrameOptions& options);

}  // namespace tintora
