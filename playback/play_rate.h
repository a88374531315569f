// The frame rates playback offers: the file's own, fixed rates, and as fast as frames can be
// shown; their menu texts and settings values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/yuv4mpeg.h"

namespace tintora {

enum class PlayRateId { File, R23976, R24, R25, R2997, R30, R50, R5994, R60, R120, Max };

// One choice of rate. `rate` is the fixed rate of a fixed choice; the file's choice and the
// fastest have none.
struct PlayRate {
    PlayRateId id;
    // The menu item's text; the settings value is the same for the fixed rates.
    std::string_view menuText;
    std::string_view settingsValue;
    std::optional<FrameRate> rate;
};

inline constexpr std::array<PlayRate, 11> kPlayRates = {{
    {PlayRateId::File, "ファイルの値", "FILE", std::nullopt},
    {PlayRateId::R23976, "23.976", "23.976", FrameRate{24000, 1001}},
    {PlayRateId::R24, "24", "24", FrameRate{24, 1}},
    {PlayRateId::R25, "25", "25", FrameRate{25, 1}},
    {PlayRateId::R2997, "29.97", "29.97", FrameRate{30000, 1001}},
    {PlayRateId::R30, "30", "30", FrameRate{30, 1}},
    {PlayRateId::R50, "50", "50", FrameRate{50, 1}},
    {PlayRateId::R5994, "59.94", "59.94", FrameRate{60000, 1001}},
    {PlayRateId::R60, "60", "60", FrameRate{60, 1}},
    {PlayRateId::R120, "120", "120", FrameRate{120, 1}},
    {PlayRateId::Max, "最大", "MAX", std::nullopt},
}};

// The rate of a file that gives none of its own.
inline constexpr FrameRate kDefaultFileRate{30, 1};

const PlayRate& playRate(PlayRateId id);
// The choice a settings value names exactly; none for any other text.
std::optional<PlayRateId> playRateFromSetting(std::string_view value);

// The rate to play at: a fixed choice's, the file's own (`fileRate`, a YUV4MPEG2 header's; 30 when
// there is none); none for the fastest.
std::optional<FrameRate> effectiveRate(PlayRateId id, std::optional<FrameRate> fileRate);

// A rate as the strip shows the chosen one: to at most three decimals, without trailing zeros
// ("30", "29.97", "23.976"); "最大" for none.
std::string rateText(std::optional<FrameRate> rate);

}  // namespace tintora
