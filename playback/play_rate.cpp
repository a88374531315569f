// The frame rates playback offers, looked up by their settings values and written for the strip.
#include "playback/play_rate.h"

#include <cstdio>

namespace tintora {

namespace {

// Each row sits at its own identifier's place, so that playRate() can index the table.
constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < kPlayRates.size(); ++i) {
        if (static_cast<std::size_t>(kPlayRates[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInOrder());

}  // namespace

const PlayRate& playRate(PlayRateId id) {
    return kPlayRates[static_cast<std::size_t>(id)];
}

std::optional<PlayRateId> playRateFromSetting(std::string_view value) {
    for (const PlayRate& row : kPlayRates) {
        if (row.settingsValue == value) {
            return row.id;
        }
    }
    return std::nullopt;
}

std::optional<FrameRate> effectiveRate(PlayRateId id, std::optional<FrameRate> fileRate) {
    if (id == PlayRateId::File) {
        return fileRate.value_or(kDefaultFileRate);
    }
    return playRate(id).rate;
}

std::string rateText(std::optional<FrameRate> rate) {
    if (!rate) {
        return std::string(playRate(PlayRateId::Max).menuText);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f",
                  static_cast<double>(rate->numerator) / static_cast<double>(rate->denominator));
    std::string result(text);
    while (result.back() == '0') {
        result.pop_back();
    }
    if (result.back() == '.') {
        result.pop_back();
    }
    return result;
}

}  // namespace tintora
