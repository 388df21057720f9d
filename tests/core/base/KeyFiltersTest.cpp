/*
 * Checks the two key filters, each of which takes the key through an in-out argument. An accepted
 * key must come back unchanged, and a refused key must come back as 0.
 */
#include "base/KeyFilters.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(KeyFiltersTest, FileNameFilterLetsThroughOnlyItsCharacters) {
    // Key code 8 is accepted alongside letters, digits, space and the listed punctuation.
    for (const int key : std::initializer_list<int>{'a', 'Z', '0', '9', '-', '_', '+', '(', ')', '.', ' ', '@', 8}) {
        int typed = key;
        EXPECT_TRUE(CheckFnameInput(typed)) << key;
        EXPECT_EQ(typed, key);
    }
    // Key codes 9 and 13 and a code above 127 are refused just like the path, wildcard and
    // separator characters.
    for (const int key : std::initializer_list<int>{'/', ':', '\\', '*', '?', '"', '<', '>', '|', ',', 9, 13, 0xE9}) {
        int typed = key;
        EXPECT_FALSE(CheckFnameInput(typed)) << key;
        EXPECT_EQ(typed, 0);
    }
}

TEST(KeyFiltersTest, NumericFilterForDigitsOnlyAndForFreeText) {
    struct Case {
        int key;
        bool digitsOnly;
        bool accepted;
    };
    // The digitsOnly flag turns the filter around. With it set, digits and codes 8 and 9 pass and
    // anything else is refused. Without it, digits and ',' are refused while letters, '-', space
    // and 8 pass. ',' is refused in both modes.
    const Case cases[] = {
        {'5', true, true},   {'0', true, true},  {8, true, true},    {9, true, true},     {'-', true, false},
        {'.', true, false},  {'a', true, false}, {',', true, false}, {',', false, false}, {'5', false, false},
        {'0', false, false}, {'a', false, true}, {'-', false, true}, {' ', false, true},  {8, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.digitsOnly ? " digits only" : " free text"));
        int typed = c.key;
        EXPECT_EQ(CheckInputNumeric(typed, c.digitsOnly), c.accepted);
        EXPECT_EQ(typed, c.accepted ? c.key : 0);
    }
}

}  // namespace
}  // namespace tv
