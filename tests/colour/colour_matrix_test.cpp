// Tests of the colour-matrix rows: the names each goes by in the settings file and on the command
// line.
#include "colour/colour_matrix.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tintora {
namespace {

// The rows in menu order, with the texts the window, the settings file and the command line use.
TEST(ColourMatrices, RowsInMenuOrder) {
    // The expected texts are spelled out here instead of being derived from the table, so an
    // accidental edit of a stored settings value or an option name fails the test.
    struct Row {
        ColourMatrixId id;
        const char* menu;
        const char* setting;
        const char* option;
    };
    // The limited and full rows of a standard share one option name but have distinct settings
    // values. A settings value therefore names a row alone, while an option needs the range as
    // well.
    const Row rows[] = {{ColourMatrixId::Fixed, "固定係数", "FIXED", "fixed"},
                        {ColourMatrixId::Bt601Limited, "BT.601 リミテッド", "BT601L", "bt601"},
                        {ColourMatrixId::Bt601Full, "BT.601 フル", "BT601F", "bt601"},
                        {ColourMatrixId::Bt709Limited, "BT.709 リミテッド", "BT709L", "bt709"},
                        {ColourMatrixId::Bt709Full, "BT.709 フル", "BT709F", "bt709"},
                        {ColourMatrixId::Bt2020Limited, "BT.2020 リミテッド", "BT2020L", "bt2020"},
                        {ColourMatrixId::Bt2020Full, "BT.2020 フル", "BT2020F", "bt2020"}};
    // Must stop the test on a mismatch: the loop indexes both arrays by the same i and would run
    // past the end of a shorter table.
    ASSERT_EQ(std::size(kColourMatrices), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(kColourMatrices[i].id, rows[i].id) << i;
        EXPECT_EQ(kColourMatrices[i].menuText, rows[i].menu) << i;
        EXPECT_EQ(kColourMatrices[i].settingsValue, rows[i].setting) << i;
        EXPECT_EQ(kColourMatrices[i].option, rows[i].option) << i;
    }
    // The separately named constant must agree with the first row's id and report itself as fixed.
    EXPECT_TRUE(kFixedCoefficients.fixed());
    EXPECT_EQ(kFixedCoefficients.id, ColourMatrixId::Fixed);
}

struct SettingCase {
    const char* name;
    const char* value;
    // Empty when the settings value must not be recognised.
    std::optional<ColourMatrixId> matrix;
};

class SettingValues : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingValues, NameTheirMatrix) {
    // The lookup takes the text exactly as stored: "BT709L" differs from "bt709l" by case alone,
    // and the latter gives no matrix.
    EXPECT_EQ(colourMatrixFromSetting(GetParam().value), GetParam().matrix);
}

// "BT709" is refused because it lacks the range letter; accepting it would mean guessing between
// BT709L and BT709F.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingValues,
    ::testing::Values(SettingCase{"Fixed", "FIXED", ColourMatrixId::Fixed},
                      SettingCase{"Bt601Limited", "BT601L", ColourMatrixId::Bt601Limited},
                      SettingCase{"Bt709Full", "BT709F", ColourMatrixId::Bt709Full},
                      SettingCase{"Bt2020Limited", "BT2020L", ColourMatrixId::Bt2020Limited},
                      SettingCase{"LowerCaseIsUnknown", "bt709l", std::nullopt},
                      SettingCase{"OptionNameIsUnknown", "BT709", std::nullopt},
                      SettingCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

struct OptionCase {
    const char* name;
    const char* matrix;  // -m
    const char* range;   // -r
    // Empty when the matrix name is unknown. The range must be a known one in every row, since the
    // test stops on a range that does not convert.
    std::optional<ColourMatrixId> id;
};

class OptionValues : public ::testing::TestWithParam<OptionCase> {};

// Follows the two steps an option pair needs: the range text is converted first, then the matrix
// is looked up by name and range. For "bt601" with "pc", the range is the full one and the result
// is Bt601Full.
TEST_P(OptionValues, NameTheirMatrix) {
    const OptionCase& c = GetParam();
    const std::optional<ColourRange> range = colourRangeFromOption(c.range);
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(range.has_value()) << c.range;
    EXPECT_EQ(colourMatrixFromOption(c.matrix, *range), c.id);
}

// "fixed" gives the same matrix with either range. "tv" and "pc" act as other names for limited
// and full, and, unlike settings values, option texts match in any case, as "BT2020" with "Full"
// shows.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionValues,
    ::testing::Values(OptionCase{"FixedLimited", "fixed", "limited", ColourMatrixId::Fixed},
                      OptionCase{"FixedFull", "fixed", "full", ColourMatrixId::Fixed},
                      OptionCase{"Bt601Tv", "bt601", "tv", ColourMatrixId::Bt601Limited},
                      OptionCase{"Bt601Pc", "bt601", "pc", ColourMatrixId::Bt601Full},
                      OptionCase{"Bt709Limited", "bt709", "limited", ColourMatrixId::Bt709Limited},
                      OptionCase{"Bt709Full", "bt709", "full", ColourMatrixId::Bt709Full},
                      OptionCase{"Bt2020AnyCase", "BT2020", "Full", ColourMatrixId::Bt2020Full},
                      OptionCase{"UnknownMatrix", "bt2100", "limited", std::nullopt},
                      OptionCase{"SettingValueIsNoOption", "BT709L", "limited", std::nullopt}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(ColourRanges, UnknownNamesGiveNone) {
    // "ful" is one letter short of a known name and "limitedx" one letter too long, so a
    // comparison by prefix in either direction would be caught.
    for (const char* value : {"", "ful", "limitedx", "studio", "0"}) {
        EXPECT_EQ(colourRangeFromOption(value), std::nullopt) << value;
    }
}

}  // namespace
}  // namespace tintora
