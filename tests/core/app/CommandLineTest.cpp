/*
 * Tests the command-line helpers in the order a line passes through them. SplitCommandLine breaks
 * the text at each slash into pieces, and ParseCommandPiece turns one piece into a lower-cased
 * keyword with trimmed, comma-separated arguments. ValidateCommandLine, TakeCommandLine,
 * FindRefusedPiece, SelectSourceByCode and ExplainIncompleteCommandLine then judge and apply the
 * whole line. Each validity case goes to both ValidateCommandLine and TakeCommandLine, so the two
 * must agree on every line.
 */
#include "app/CommandLine.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/Registry.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include "download/ServiceProfiles.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

TEST(CommandLineTest, SplitsAtEverySlashAndIgnoresTheTextBefore) {
    // Text before the first slash is dropped, and each piece keeps its trailing space up to the
    // next slash; "//?" gives an empty piece followed by "?".
    EXPECT_EQ(SplitCommandLine("ignored /yst /lst,CAC 40 /src,mktdata"),
              (std::vector<std::string>{"yst ", "lst,CAC 40 ", "src,mktdata"}));
    EXPECT_EQ(SplitCommandLine("no pieces"), std::vector<std::string>{});
    EXPECT_EQ(SplitCommandLine("//?"), (std::vector<std::string>{"", "?"}));
    // Words are joined with single spaces, so a list name split over two arguments, "CAC" and
    // "40", becomes one piece again.
    EXPECT_EQ(JoinCommandLine({"/yst", "/lst,CAC", "40", "/src,mktdata"}), "/yst /lst,CAC 40 /src,mktdata");
}

TEST(CommandLineTest, PieceIsAKeywordAndTrimmedArguments) {
    // The keyword is lower-cased and trimmed, and each argument is trimmed. The fund's name
    // contains a comma, so three commas give three arguments.
    const CommandPiece fund = ParseCommandPiece(" FND , brk b , Berkshire Hathaway, Inc ");
    EXPECT_EQ(fund.keyword, "fnd");
    EXPECT_EQ(fund.arguments, (std::vector<std::string>{"brk b", "Berkshire Hathaway", "Inc"}));
    EXPECT_EQ(fund.commas, 3);
    // With no comma, hasComma is false and there are no arguments, even with a trailing space.
    const CommandPiece help = ParseCommandPiece("HELP ");
    EXPECT_EQ(help.keyword, "help");
    EXPECT_FALSE(help.hasComma);
    EXPECT_TRUE(help.arguments.empty());
    // dashes counts the '-' characters in the piece: "2019-01-21" has two.
    EXPECT_EQ(ParseCommandPiece("date1,2019-01-21").dashes, 2);
}

TEST(CommandLineTest, ValidityTest) {
    struct Case {
        const char* line;
        bool valid;
    };
    // A full line needs a known source, a list or fund, and either a day keyword (/yst, /td) or
    // both dates. /HELP, /? and /mkl are valid alone, and keywords match regardless of case and
    // surrounding spaces.
    const Case cases[] = {
        {"/yst /lst,CAC 40 /src,mktdata", true},
        {"/date1,2019-01-21 /date2,2019-01-29 /src,tiingo /lst,NASDAQ-100", true},
        {"/src,tiingo /lst,NASDAQ-100", false},                    // no day, no dates
        {"/src,tiingo /lst,NASDAQ-100 /date1,2019-01-21", false},  // one date only
        {"/src,eodhd /lst,CAC 40 /yst", true},                     // EODHD counts as a source
        {"/src,av /fnd,IBM,IBM /td", true},
        {"/src,mktstack /lst,X /td", true},
        {"/src,mktwatch /lst,X /yst", false},  // not a source here
        {"/lst,X /yst", false},
        {"/src,tiingo /yst", false},
        {"/HELP", true},
        {"/?", true},
        {"/mkl", true},
        {"/ help ", true},
        {"/", false},
        {"", false},
        {"yst", false},
    };
    // One sink serves all cases; only the return values and bCmdLine are checked, not what the
    // sink records.
    test::RecordingErrorSink errors;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ValidateCommandLine(c.line, errors), c.valid);
        // Each case gets a fresh request, so bCmdLine can only be true where ValidateCommandLine
        // said valid.
        DownloadRequest request;
        TakeCommandLine(c.line, request, errors);
        EXPECT_EQ(request.bCmdLine, c.valid);
    }
}

TEST(CommandLineTest, RefusesUnavailableSourcesAndDatesThatAreNotRealDates) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"/src,mktwatch /lst,X /yst", "MarketWatch"},
        {"/src, MKTWATCH /lst,X /yst", "not available"},
        {"/date1,2019-02-30 /date2,2019-03-01 /src,tiingo /lst,X", "/date1,2019-02-30"},
        {"/date1,2019-01-21 /date2,21-01-2019 /src,tiingo /lst,X", "/date2,21-01-2019"},
        {"/date1,2019-1-21 /date2,2019-01-29 /src,tiingo /lst,X", "yyyy-mm-dd"},
        {"/date1,2019-01-21&x=1 /date2,2019-01-29 /src,tiingo /lst,X", "real date"},
        {"/date1 /date2,2019-01-29 /src,tiingo /lst,X", "/date1"},
        {"/src,tiingoo /lst,X /yst", "names no download source"},  // counts as a source in the validity test
        {"/src /lst,X /yst", "/src"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // FindRefusedPiece returns the refusal text. Each case checks one part of it: the source's
        // name, the refused piece itself, or the expected date format.
        const auto refused = FindRefusedPiece(SplitCommandLine(c.line));
        ASSERT_TRUE(refused.has_value());
        EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
    }
    // 2024-02-29 falls in a leap year, so no piece is refused.
    EXPECT_FALSE(FindRefusedPiece(SplitCommandLine("/date1,2024-02-29 /date2,2024-03-01 /src,av /lst,X")));
}

TEST(CommandLineTest, SourceCodesSelectTheSource) {
    struct Case {
        const char* code;
        DownloadSource source;
        bool selected;
    };
    const Case cases[] = {
        {"tiingo", kTiingoSource, true},   {" MktData ", kMarketDataSource, true},
        {"av", kAlphaVantageSource, true}, {"mktstack", kMarketstackSource, true},
        {"eodhd", kEodhdSource, true},     {"mktwatch", kEodhdSource, false},
        {"yahoo", kEodhdSource, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        DownloadRequest request;
        // Starting from kEodhdSource shows that an unknown code returns false and leaves the
        // source as it was; no code ever selects MarketWatch.
        request.source = kEodhdSource;
        EXPECT_EQ(SelectSourceByCode(c.code, request), c.selected);
        EXPECT_EQ(request.source, c.source);
        EXPECT_NE(request.source, kMarketWatchSource);
    }
}

TEST(CommandLineTest, ExplainsWhatIsMissing) {
    // Only the missing day or dates are named, because the source and the list are present.
    const auto text = ExplainIncompleteCommandLine(ExamineCommandLine(SplitCommandLine("/src,tiingo /lst,NASDAQ-100")));
    EXPECT_NE(text.find("/yst"), std::string::npos);
    EXPECT_EQ(text.find("a source"), std::string::npos);
    EXPECT_EQ(text.find("a list"), std::string::npos);
}

}  // namespace
}  // namespace tv
