#include "i18n/OwnTexts.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Every text of our own must exist in both languages under the same id, in
// the same order, so that no message appears in English to a Dutch user.
TEST(OwnTexts, BothLanguagesHoldTheSameIds) {
    EXPECT_EQ(OwnTextIds("English"), OwnTextIds("Nederlands"));
}

TEST(OwnTexts, UnknownIdShowsItself) {
    EXPECT_EQ(OwnText("NoSuchTextId", "English"), "NoSuchTextId");
    EXPECT_EQ(OwnText("NoSuchTextId", "Nederlands"), "NoSuchTextId");
}

}  // namespace
}  // namespace tv
