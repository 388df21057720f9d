// The case-blind search the converters use to recognise title lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/TextScan.h"

namespace tv {
namespace {

TEST(FindNoCase, FindsTheFirstMatchFromAnOffsetWhateverTheCase) {
    constexpr auto npos = std::string_view::npos;
    struct Case {
        std::string_view text, what;
        std::size_t from, found;
    };
    const Case cases[] = {
        {"Apple Inc,AAPL,date,close", ",date,", 0, 14},
        {"Apple Inc,AAPL,DATE,close", ",date,", 0, 14},
        {"Apple Inc,AAPL,Date,close", ",DaTe,", 0, 14},
        {"2024-01-02,185.64,188.44", ",date,", 0, npos},  // no letter at all
        {"date,close", ",date,", 0, npos},                // the comma before is missing
        {"x,date", ",date,", 0, npos},                    // too short at the end
        {"a,date,b,DATE,c", ",date,", 2, 8},              // from skips the first
        {"aaab", "aab", 0, 1},                            // a failed start overlaps the match
        {"AaAb", "aab", 0, 1},
        {"1,,2,,3", ",,", 3, 4},                // no letter in what
        {"end,askPrice,", ",askprice,", 0, 3},  // match ends the text
        {"abc", "", 1, 1},
        {"abc", "", 4, npos},
        {"ab", "abc", 0, npos},
        {"abcabc", "abc", 4, npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.what));
        EXPECT_EQ(FindNoCase(c.text, c.what, c.from), c.found);
    }
}

TEST(NthField, IsTheFieldThatSplittingGives) {
    const std::string_view lines[] = {"a,b,c", "a,,c,", "", ",", "abc", "a;b;c"};
    const std::string_view delimiters[] = {",", ";", ",,", ""};
    for (const auto line : lines)
        for (const auto delimiter : delimiters) {
            std::vector<std::string_view> fields;
            SplitFields(line, delimiter, fields);
            for (std::size_t index = 0; index < 5; ++index) {
                SCOPED_TRACE(std::string(line) + " [" + std::string(delimiter) + "] " + std::to_string(index));
                EXPECT_EQ(NthField(line, delimiter, index), FieldAt(fields, index));
            }
        }
}

}  // namespace
}  // namespace tv
