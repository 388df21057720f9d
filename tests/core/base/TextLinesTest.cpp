#include "base/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tv {
namespace {

// The plain way: search a lowered copy of the text for the lowered word.
std::size_t FindInLoweredCopy(std::string_view text, std::string_view word, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    return LowerAscii(text).find(LowerAscii(word), from);
}

TEST(TextLinesTest, FindIgnoringCaseFindsWhatALoweredCopyFinds) {
    const std::string_view texts[] = {
        "",
        "date,close\n2024-01-02,1.5\n",
        "{\"Error Message\": \"Invalid API call\"}",
        "2024-01-02,1e5,2E5\nERROR\nerror",
        "xxDATA\"  :\n [ ]\n}",
        "ddddata\"",  // the anchor letter repeats before the match
        "nO_DaTa no_data",
        "ééERRORéé",  // bytes beyond ASCII stay as they are
    };
    const std::string_view words[] = {"error", "data\"", "no_data", "d", "\"", "1e5", "é", "toolongwordtoolongword"};
    for (const std::string_view text : texts)
        for (const std::string_view word : words)
            for (std::size_t from = 0; from <= text.size() + 1; ++from)
                EXPECT_EQ(FindIgnoringCase(text, word, from), FindInLoweredCopy(text, word, from))
                    << "text '" << text << "' word '" << word << "' from " << from;
}

TEST(TextLinesTest, FindIgnoringCaseEdgeCases) {
    EXPECT_EQ(FindIgnoringCase("abc", "", 2), 2u);  // an empty word stands everywhere
    EXPECT_EQ(FindIgnoringCase("abc", "", 4), std::string_view::npos);
    EXPECT_EQ(FindIgnoringCase("abc", "ABCD"), std::string_view::npos);
    EXPECT_EQ(FindIgnoringCase("12-34", "-3"), 2u);  // a word without letters
    EXPECT_TRUE(ContainsIgnoringCase("Rate LIMIT reached", "rate limit"));
    EXPECT_FALSE(ContainsIgnoringCase("rate-limit", "rate limit"));
}

}  // namespace
}  // namespace tv
