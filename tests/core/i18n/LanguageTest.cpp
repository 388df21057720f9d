#include "i18n/Language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tv {
namespace {

TEST(LanguageTable, BothTablesHaveAllLinesWithBlanksKept) {
    for (const char* language : {"English", "Nederlands"}) {
        SCOPED_TRACE(language);
        const LanguageTable table(language);
        EXPECT_EQ(table.size(), static_cast<std::size_t>(kLanguageTableLines));
        EXPECT_EQ(table.Line(TextId{5}), " Download ");
        EXPECT_EQ(table.Line(TextId{58}), "'");
        EXPECT_EQ(table.Line(TextId{293}), "");
        EXPECT_TRUE(LoadLanguageTable(language).ends_with("\r\n"));
    }
}

TEST(LanguageTable, KnownLinesInBothLanguages) {
    struct Case {
        int line;
        const char* english;
        const char* dutch;
    };
    const Case cases[] = {
        {0, "Date", "Datum"},
        {4, "&Latest quotes", "&Laatste koersen"},
        {37, " seconds.", " seconden."},
        {254, "Save what has been downloaded?", "Opslaan wat is gedownload?"},
        {288, "You first have to have at least one account", "U moet eerst minstens \xC3\xA9\xC3\xA9n account hebben"},
        {292, "Go to the website for the release notes", "Ga naar de website voor de release-opmerkingen"},
    };
    const LanguageTable english("English"), dutch("Nederlands");
    for (const auto& c : cases) {
        EXPECT_EQ(english.Line(TextId{c.line}), c.english) << c.line;
        EXPECT_EQ(dutch.Line(TextId{c.line}), c.dutch) << c.line;
    }
    EXPECT_EQ(english.Line(TextId{294}), "");
    EXPECT_EQ(english.Line(TextId{-1}), "");
}

TEST(LanguageTable, AnythingButNederlandsIsEnglish) {
    EXPECT_EQ(LoadLanguageTable("nederlands"), LoadLanguageTable("English"));
    EXPECT_EQ(LoadLanguageTable("Deutsch"), LoadLanguageTable("English"));
    EXPECT_EQ(LoadLanguageTable("", "Nederlands"), LoadLanguageTable("Nederlands"));
    EXPECT_NE(LoadLanguageTable("Nederlands"), LoadLanguageTable("English"));
}

TEST(DefaultLanguage, FollowsTheLocale) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* language;
    };
    const Case cases[] = {
        {{{"LANG", "nl_NL.UTF-8"}}, "Nederlands"},
        {{{"LANG", "nl_BE.UTF-8"}}, "Nederlands"},
        {{{"LANG", "de_DE.UTF-8"}}, "English"},
        {{}, "English"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "nl_NL"}}, "Nederlands"},
        {{{"LANG", "nl_NL"}, {"LC_ALL", "C"}}, "English"},
        {{{"LANG", "nl_NL"}, {"LC_ALL", ""}}, "Nederlands"},
    };
    for (const auto& c : cases) {
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(DefaultLanguage(lookup), c.language);
    }
}

}  // namespace
}  // namespace tv
