#include "i18n/OwnTexts.h"

#include <gtest/gtest.h>

#include "i18n/Language.h"

namespace tv {
namespace {

// Every text of our own must exist in both languages under the same id, in
// the same order, so that no message appears in English to a Dutch user.
TEST(OwnTexts, BothLanguagesHoldTheSameIds) { EXPECT_EQ(OwnTextIds("English"), OwnTextIds("Nederlands")); }

TEST(OwnTexts, UnknownIdShowsItself) {
    EXPECT_EQ(OwnText("NoSuchTextId", "English"), "NoSuchTextId");
    EXPECT_EQ(OwnText("NoSuchTextId", "Nederlands"), "NoSuchTextId");
}

// Every id has a text of its own in both languages.
TEST(OwnTexts, EveryIdHasTextInBothLanguages) {
    const std::string ids = OwnTextIds("English");
    std::size_t start = 0;
    for (std::size_t end = ids.find('\n'); end != std::string::npos; start = end + 1, end = ids.find('\n', start)) {
        const std::string id = ids.substr(start, end - start);
        for (const char* language : {"English", "Nederlands"}) EXPECT_NE(OwnText(id, language), "") << id << language;
    }
}

// Dutch words that must not be shared or left in English: one word for the
// Schedule box and the window it opens; leaving the program is not shutting
// the computer down; the Accounts page and the message window are Dutch.
TEST(OwnTexts, DutchWordsSayWhatTheyMean) {
    const LanguageTable dutch("Nederlands");
    EXPECT_EQ(OwnText("MainWindow.Schedule", "Nederlands"), dutch.Line(TextId::ScheduleCaption));
    EXPECT_NE(dutch.Line(TextId::Exit), dutch.Line(TextId::AutoShutDown));
    EXPECT_EQ(dutch.Line(TextId::AutoShutDownTip).find("afsluiten"), std::string::npos);
    for (const char* id : {"Settings.Accounts", "MessageBox.Title"})
        EXPECT_NE(OwnText(id, "Nederlands"), OwnText(id, "English")) << id;
}

}  // namespace
}  // namespace tv
