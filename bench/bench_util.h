// Shared pieces of the benchmarks: the frame sizes measured, random frame bytes, the memcpy floor
// and a libswscale context for the same conversion.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace tintora::bench {

struct Size {
    const char* name;
    int width;
    int height;
};
inline constexpr Size kSizes[] = {{"720x486", 720, 486}, {"3840x2160", 3840, 2160}};

// Random bytes, the same on every run for one seed.
inline std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    std::mt19937 random(seed);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// The floor for any converter: the input read once and every output byte written once, with no
// arithmetic. The output is at least as long as the input.
inline void copyTraffic(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output) {
    std::memcpy(output.data(), input.data(), input.size());
    std::memset(output.data() + input.size(), 0, output.size() - input.size());
}

// libswscale's conversion of `source` frames to RGB24 at the same size, nearest-point scaling, one
// thread; nullptr when libswscale cannot set it up.
inline SwsContext* toRgb24Context(int width, int height, AVPixelFormat source) {
    SwsContext* context = sws_alloc_context();
    av_opt_set_int(context, "srcw", width, 0);
    av_opt_set_int(context, "srch", height, 0);
    av_opt_set_int(context, "src_format", source, 0);
    av_opt_set_int(context, "dstw", width, 0);
    av_opt_set_int(context, "dsth", height, 0);
    av_opt_set_int(context, "dst_format", AV_PIX_FMT_RGB24, 0);
    av_opt_set_int(context, "sws_flags", SWS_POINT, 0);
    av_opt_set_int(context, "threads", 1, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

// The same for UYVY422.
inline SwsContext* uyvyToRgb24Context(int width, int height) {
    return toRgb24Context(width, height, AV_PIX_FMT_UYVY422);
}

}  // namespace tintora::bench
