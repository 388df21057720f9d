/*
 * Tests the settings readers and converters. ReadSettings looks a key up among lines and passes
 * back the value and the line index through out arguments. TextToBool and NumericPrefixLong turn
 * setting text into a bool or a long.
 */
#include "base/SettingsValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(ReadSettings, FindsKeysExactlyAndCutsAtTheSecondEquals) {
    const std::vector<std::string> lines = {
        "OpslagPad=/data/",
        "Header=Date,Close=last,Volume",
        "tiingo api key=lower",
        "Tiingo API key=abc",
        "Username",
        " Taal=Nederlands",
        "Fund=",
    };
    struct Case {
        const char* key;
        bool found;
        const char* value;
        std::size_t index;
    };
    // The key must equal the text before the separator exactly, case and spaces included. The
    // value stops at the next separator, so 'Header=Date,Close=last,Volume' gives 'Date,Close'.
    // The lower-case line is skipped, so the match sits at index 3.
    const Case cases[] = {
        {"OpslagPad", true, "/data/", 0},
        {"Header", true, "Date,Close", 1},
        {"Tiingo API key", true, "abc", 3},
        {"Username", false, "", 0},  // a bare key without "=" counts as missing
        {"Taal", false, "", 0},      // no trimming of the key
        {"Fund", true, "", 6},
        {"Opslag", false, "", 0},
    };
    for (const auto& c : cases) {
        // Both out arguments start stale. A missing key must clear the value, and the index is
        // checked only when the key was found.
        std::string value = "stale";
        std::size_t index = 99;
        EXPECT_EQ(ReadSettings(lines, c.key, "=", value, index), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.key;
        }
    }
    std::string value;
    std::size_t index = 0;
    EXPECT_FALSE(ReadSettings(lines, "", "=", value, index));
    EXPECT_FALSE(ReadSettings(lines, "Fund", "", value, index));
    EXPECT_FALSE(ReadSettings({}, "Fund", "=", value, index));
}

TEST(ReadSettings, EveryLineIsLookedAtHoweverManyThereAre) {
    std::vector<std::string> lines(5000, "x=y");
    lines[0] = "Taal=Nederlands";
    // This key sits far down a 5000-line list and must still be found, with its index.
    lines[4321] = "Tiingo API key=late";
    std::string value;
    std::size_t index = 0;
    EXPECT_TRUE(ReadSettings(lines, "Taal", value));
    EXPECT_EQ(value, "Nederlands");
    EXPECT_TRUE(ReadSettings(lines, "Tiingo API key", "=", value, index));
    EXPECT_EQ(value, "late");
    EXPECT_EQ(index, 4321u);
}

TEST(TextToBool, ReadsTrueFalseAndNumbers) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    // Words match after trimming, without regard to case. Other text must be a number, where
    // non-zero means true, so '1x' and 'Tru' give nullopt.
    const Case cases[] = {
        {"True", true},     {"False", false},      {"true", true},       {"FALSE", false},      {" True ", true},
        {"1", true},        {"0", false},          {"-1", true},         {"2.5", true},         {"0.0", false},
        {"", std::nullopt}, {"yes", std::nullopt}, {"1x", std::nullopt}, {"Tru", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToBool(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumericPrefix, TakesTheLeadingNumber) {
    struct Case {
        const char* text;
        long value;
    };
    // The leading number is read as a decimal and rounded: 12.6 gives 13 and 1e3 gives 1000. No
    // number gives 0, and overflow clamps to the long maximum.
    const Case cases[] = {
        {"18", 18},
        {" 18", 18},
        {"  7abc", 7},
        {"abc", 0},
        {"", 0},
        {"-3", -3},
        {"12.6", 13},
        {"1e3", 1000},
        {"+5", 5},
        {"-", 0},
        {"99999999999999999999999", 9223372036854775807L},
    };
    for (const auto& c : cases) EXPECT_EQ(NumericPrefixLong(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tv
