// The playback rates: settings values read back, the file's rate with its default, and the
// chosen rate's text in the strip.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playback/play_rate.h"

namespace tintora {
namespace {

// Checks three steps of a playback rate: setting text to an id, the id and the file's own rate to
// an effective rate, and that rate to display text. An empty optional means an unrecognised
// setting in the first step, but no fixed rate in the later two.
struct SettingCase {
    std::string name;
    std::string value;
    std::optional<PlayRateId> id;
};

class PlayRateSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(PlayRateSettingTest, ReadsTheValue) {
    EXPECT_EQ(playRateFromSetting(GetParam().value), GetParam().id);
}

// Matching is exact: lower case, the menu's own wording, and "60.0" for "60" all give no id.
INSTANTIATE_TEST_SUITE_P(Values, PlayRateSettingTest,
                         ::testing::Values(SettingCase{"File", "FILE", PlayRateId::File},
                                           SettingCase{"Max", "MAX", PlayRateId::Max},
                                           SettingCase{"Film", "23.976", PlayRateId::R23976},
                                           SettingCase{"Ntsc", "29.97", PlayRateId::R2997},
                                           SettingCase{"Sixty", "60", PlayRateId::R60},
                                           SettingCase{"HundredTwenty", "120", PlayRateId::R120},
                                           SettingCase{"Lowercase", "max", std::nullopt},
                                           SettingCase{"MenuText", "最大", std::nullopt},
                                           SettingCase{"Unlisted", "48", std::nullopt},
                                           SettingCase{"Decimals", "60.0", std::nullopt},
                                           SettingCase{"Empty", "", std::nullopt}),
                         [](const auto& info) { return info.param.name; });

TEST(PlayRateTest, MenuTextsInOrder) {
    const char* texts[] = {"ファイルの値", "23.976", "24", "25",  "29.97", "30",
                           "50",           "59.94",  "60", "120", "最大"};
    // Stops the test on a length mismatch, since the loop indexes texts by the size of kPlayRates.
    ASSERT_EQ(std::size(texts), kPlayRates.size());
    for (std::size_t i = 0; i < kPlayRates.size(); ++i) {
        EXPECT_EQ(kPlayRates[i].menuText, texts[i]);
    }
}

TEST(PlayRateTest, FileRateFallsBackToThirty) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(effectiveRate(PlayRateId::File, FrameRate{25, 1}), (FrameRate{25, 1}));
    EXPECT_EQ(effectiveRate(PlayRateId::File, std::nullopt), (FrameRate{30, 1}));
    EXPECT_EQ(effectiveRate(PlayRateId::R5994, FrameRate{25, 1}), (FrameRate{60000, 1001}));
    // Max ignores the file's rate and yields no rate at all, unlike File, which falls back to 30/1
    // when the file has none.
    EXPECT_EQ(effectiveRate(PlayRateId::Max, FrameRate{25, 1}), std::nullopt);
}

// Fractions print as short decimals without trailing zeros: 24000/1001 is 23.97602..., shown as
// 23.976, and 60000/1001 is 59.94005..., shown as 59.94. No rate prints the same text as the last
// menu entry.
TEST(PlayRateTest, RateTexts) {
    EXPECT_EQ(rateText(FrameRate{30, 1}), "30");
    EXPECT_EQ(rateText(FrameRate{30000, 1001}), "29.97");
    EXPECT_EQ(rateText(FrameRate{24000, 1001}), "23.976");
    EXPECT_EQ(rateText(FrameRate{60000, 1001}), "59.94");
    EXPECT_EQ(rateText(FrameRate{25, 2}), "12.5");
    EXPECT_EQ(rateText(std::nullopt), "最大");
}

}  // namespace
}  // namespace tintora
