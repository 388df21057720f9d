/*
 * Checks the command line help texts. Each language's text names every parameter, service code and
 * both examples, leaves out MarketWatch, ends on the list heading and uses CRLF, and an unknown
 * language falls back to English. For display, the last line is cut and runs of blanks shrink to
 * two.
 */
#include "base/HelpText.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(CommandLineHelpTest, BothTextsListEveryParameterWithTheExamples) {
    for (const char* language : {"English", "Nederlands"}) {
        SCOPED_TRACE(language);
        const std::string text = HelpTextResource(language);
        for (const char* part : {"/src", "tiingo", "av", "mktdata", "mktstack", "eodhd", "/yst", "/date1", "/date2",
                                 "/lst", "/fnd", "/mkl", "/?", "/help", "/yst /lst,CAC 40 /src,mktdata",
                                 "/date1,2019-01-21 /date2,2019-01-29 /src,tiingo /lst,NASDAQ-100"})
            EXPECT_NE(text.find(part), std::string::npos) << part;
        EXPECT_EQ(text.find("mktwatch"), std::string::npos);
        EXPECT_TRUE(text.ends_with("\r\navailable lists (with parameter):\r\n"));
        // The first line feed stands directly after a carriage return, so the text does not start
        // with bare LF endings.
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    }
    EXPECT_NE(HelpTextResource("English"), HelpTextResource("Nederlands"));
    EXPECT_EQ(HelpTextResource("Deutsch"), HelpTextResource("English"));
}

TEST(CommandLineHelpTest, ShownTextLosesItsLastLineAndLongRunsOfBlanks) {
    EXPECT_EQ(PrepareHelpTextForDisplay("a     b\r\n/x    y\r\navailable lists (with parameter):\r\n"),
              "a  b\r\n/x  y\r\n");
    EXPECT_EQ(PrepareHelpTextForDisplay("first\r\nlast line"), "first\r\n");
    // With no line break there is no last line to cut, so only the run of blanks shrinks.
    EXPECT_EQ(PrepareHelpTextForDisplay("one line   only"), "one line  only");

    const std::string shown = HelpTextForDisplay("English");
    EXPECT_EQ(shown.find("available lists"), std::string::npos);
    EXPECT_EQ(shown.find("   "), std::string::npos);
    EXPECT_TRUE(shown.ends_with("\r\n"));
    EXPECT_NE(shown.find("/fnd"), std::string::npos);
}

}  // namespace
}  // namespace tv
