/*
 * Tests the conversion of raw service answers into standard quote text by ConvertToStandardFormat,
 * and the text steps it is built from: KeepLine, Unix2DOS, TrimBlankLines, NormaliseDecimals and
 * ReverseLineOrder. The parameterised cases read a ".raw" fixture, convert it in place under a
 * request from RequestFor, and compare the result with the matching ".std" fixture. The other
 * tests pass literal answers or fixtures with changed line ends, or change a few Settings fields
 * such as bAllInOne and bAscendingDates. The converted text always ends without a trailing line
 * break, and its lines are joined by CR LF.
 */
#include "convert/Normalise.h"

#include <gtest/gtest.h>

#include "convert/CalendarDays.h"
#include "convert/TextSteps.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/tiingo/Tiingo.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

// The order of the enumerators must match kSources in RequestFor, because each value is used as an
// index into that array.
enum class Source { Tiingo, AV, MktData, MktStack, EodHd };

// Builds a request for one service in which latestQuotes and historical are always opposite. The
// ISO dates become day numbers, and the optional result is dereferenced without a check, so only
// valid literal dates may be passed.
DownloadRequest RequestFor(Source source, bool latest, const char* start = "2024-01-01",
                           const char* end = "2024-12-31") {
    DownloadRequest r;
    constexpr DownloadSource kSources[] = {kTiingoSource, kAlphaVantageSource, kMarketDataSource, kMarketstackSource,
                                           kEodhdSource};
    // For example, Source::MktStack has the value 3, so it picks kMarketstackSource.
    r.source = kSources[static_cast<int>(source)];
    r.latestQuotes = latest;
    r.historical = !latest;
    // The request's start and end bound the dates that KeepLine accepts for historical requests.
    r.lStartDate = *DayNumberOfIsoDate(start);
    r.lEndDate = *DayNumberOfIsoDate(end);
    return r;
}

std::string Fixture(const std::string& name) {
    // TALLYVANE_TEST_DATA_DIR is a compiled-in path; every fixture lives in its convert subfolder.
    return test::ReadAll(std::string(TALLYVANE_TEST_DATA_DIR) + "/convert/" + name);
}

// One fixture pair: name is the base of both the .raw and the .std file, and start and end give
// the request's date range.
struct FixtureCase {
    const char* name;
    Source source;
    bool latest;
    const char* start;
    const char* end;
};

class ConvertFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

// Each service's raw answers give the expected standard quote text.
TEST_P(ConvertFixtureTest, GivesStandardQuoteText) {
    const FixtureCase& c = GetParam();
    std::string text = Fixture(std::string(c.name) + ".raw");
    Settings settings;
    test::RecordingErrorSink errors;
    // The text is rewritten in place. ASSERT stops the test here when conversion fails, so a
    // half-converted text is never compared.
    ASSERT_TRUE(ConvertToStandardFormat(text, settings, RequestFor(c.source, c.latest, c.start, c.end), errors));
    EXPECT_EQ(text, Fixture(std::string(c.name) + ".std"));
    // A clean fixture must leave the recording sink empty.
    EXPECT_TRUE(errors.reports.empty());
}

// The converters read the raw lines whatever their line ends: LF, CR, blank
// lines between them and line breaks at both ends give the same text.
TEST_P(ConvertFixtureTest, AnyLineEndsGiveTheStandardQuoteText) {
    const FixtureCase& c = GetParam();
    const std::string raw = Fixture(std::string(c.name) + ".raw");
    // LF, CR, CR LF doubled (a blank line after every line), LF CR, and CR CR LF. The last two
    // also test pairs that are not CR LF.
    for (const char* ending : {"\n", "\r", "\r\n\r\n", "\n\r", "\r\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        // The changed text starts with an ending, so it also begins with a line break.
        std::string changed = ending;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // The LF of a CR LF pair is skipped so that the pair is replaced by one ending, not
            // two. For example, "a\r\nb" with ending "\n" becomes "\na\nb", and then the final
            // ending is added.
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            if (raw[i] == '\r' || raw[i] == '\n')
                changed += ending;
            else
                changed += raw[i];
        }
        // A break at the end as well, so that both ends carry extra line breaks.
        changed += ending;
        Settings settings;
        test::RecordingErrorSink errors;
        ASSERT_TRUE(ConvertToStandardFormat(changed, settings, RequestFor(c.source, c.latest, c.start, c.end), errors));
        // Every variant must give exactly the .std text; errors are not checked in this loop.
        EXPECT_EQ(changed, Fixture(std::string(c.name) + ".std"));
    }
}

// Nine cases. The two av fixtures use the range 3 to 4 January 2024, and all the others use the
// whole year.
INSTANTIATE_TEST_SUITE_P(
    Services, ConvertFixtureTest,
    ::testing::Values(FixtureCase{"tiingo-hist", Source::Tiingo, false, "2024-01-01", "2024-12-31"},
                      FixtureCase{"tiingo-latest", Source::Tiingo, true, "2024-01-01", "2024-12-31"},
                      FixtureCase{"av-daily", Source::AV, false, "2024-01-03", "2024-01-04"},
                      FixtureCase{"av-intraday", Source::AV, true, "2024-01-03", "2024-01-04"},
                      FixtureCase{"mktdata-hist", Source::MktData, false, "2024-01-01", "2024-12-31"},
                      FixtureCase{"mktstack-eod", Source::MktStack, false, "2024-01-01", "2024-12-31"},
                      FixtureCase{"mktstack-intraday", Source::MktStack, true, "2024-01-01", "2024-12-31"},
                      FixtureCase{"eodhd-live", Source::EodHd, true, "2024-01-01", "2024-12-31"},
                      FixtureCase{"eodhd-hist", Source::EodHd, false, "2024-01-01", "2024-12-31"}),
    [](const auto& param_info) {
        // Parameter names may hold only letters, digits and underscores, so "tiingo-hist" becomes
        // "tiingo_hist".
        std::string n = param_info.param.name;
        for (char& ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

// The same fixtures with every line end as LF only or CR only give the same text.
TEST(ConvertToStandardFormat, AnyLineEndsGiveTheSameText) {
    // Here the reference is the converted, unchanged fixture rather than the .std file, and no
    // return value is checked.
    for (const char* name : {"tiingo-hist", "av-daily", "mktstack-eod", "eodhd-live"}) {
        SCOPED_TRACE(name);
        // rfind(prefix, 0) == 0 is a starts-with test. Any name without the tiingo, av or mktstack
        // prefix falls to EodHd.
        const Source source = std::string(name).rfind("tiingo", 0) == 0     ? Source::Tiingo
                              : std::string(name).rfind("av", 0) == 0       ? Source::AV
                              : std::string(name).rfind("mktstack", 0) == 0 ? Source::MktStack
                                                                            : Source::EodHd;
        // Of these four fixtures, only eodhd-live is converted as latest quotes.
        const bool latest = std::string(name) == "eodhd-live";
        const DownloadRequest request = RequestFor(source, latest, "2024-01-03", "2024-01-04");
        Settings settings;
        test::RecordingErrorSink errors;
        std::string reference = Fixture(std::string(name) + ".raw");
        // The reference is converted in place. The same settings and sink are reused for every
        // ending below.
        ConvertToStandardFormat(reference, settings, request, errors);
        for (const char* ending : {"\n", "\r", "\r\n\r\n"}) {
            std::string raw = Fixture(std::string(name) + ".raw");
            // Unlike the parameterised test, this rewrite adds no ending at the start or the end.
            std::string changed;
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                if (raw[i] == '\r' || raw[i] == '\n')
                    changed += ending;
                else
                    changed += raw[i];
            }
            ConvertToStandardFormat(changed, settings, request, errors);
            EXPECT_EQ(changed, reference);
        }
    }
}

// With bAllInOne, each fund keeps its own header line followed by its quote lines. The order of
// those lines follows bAscendingDates, whichever order the service sent. The expected texts show
// the standard line shape: date, open, high, low, close, close again, volume.
TEST(ConvertToStandardFormat, AllInOneGroupsFundsInWantedOrder) {
    struct Case {
        const char* fixture;
        Source source;
        bool ascending;
        const char* expected;
    };
    const Case cases[] = {
        // Tiingo sends oldest first: with descending dates the lines turn round.
        {"tiingo-hist", Source::Tiingo, false,
         "Apple Inc,AAPL,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
         "2024-01-03,183.52,185.17,182.73,183.55,183.55,58414460\r\n"
         "2024-01-02,186.44,187.73,183.19,184.94,184.94,82488674\r\n"
         "Microsoft Corp,MSFT,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
         "2024-01-02,370.86,372.99,363.57,367.90,367.90,25258600"},
        // Alpha Vantage sends newest first: with descending dates nothing moves.
        {"av-daily", Source::AV, false,
         "Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04,182.15,183.0872,180.88,181.91,181.91,71983570\r\n"
         "2024-01-03,184.22,185.88,183.43,184.25,184.25,58414460\r\n"
         "Microsoft Corp,MSFT,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04,370.67,373.10,367.17,367.75,367.75,20901503\r\n"
         "2024-01-03,369.01,373.26,368.51,370.60,370.60,23083465"},
        {"mktstack-eod", Source::MktStack, true,
         "Apple Inc,AAPL,Date,AdjOpen,AdjHigh,Low,AdjClose,AdjClose,Volume\r\n"
         "2024-01-02,187.15,188.44,183.885,185.64,185.64,82488674.0\r\n"
         "2024-01-03,184.22,185.88,183.43,184.25,184.25,58414460.0\r\n"
         "Berkshire Hathaway B,BRK.B,Date,AdjOpen,AdjHigh,Low,AdjClose,AdjClose,Volume\r\n"
         "2024-01-02,362.50,364.10,360.79,362.58,362.58,3982900.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Settings settings;
        // One file for everything rather than one per stock: this is the combination under test.
        settings.bAllInOne = true;
        settings.bOneFilePerStock = false;
        settings.bAscendingDates = c.ascending;
        test::RecordingErrorSink errors;
        std::string text = Fixture(std::string(c.fixture) + ".raw");
        // Only the resulting text is compared, not the return value.
        ConvertToStandardFormat(text, settings, RequestFor(c.source, false, "2024-01-03", "2024-01-04"), errors);
        EXPECT_EQ(text, c.expected);
    }
}

// Alpha Vantage's adjusted series has extra columns: the volume is found by its title.
TEST(ConvertAV, AdjustedSeriesTakesVolumeByTitle) {
    // adjusted_close sits between close and volume, so a fixed column position would take the
    // wrong field. The output keeps the header, repeats close in place of adjusted_close and drops
    // the dividend and split columns.
    std::string text =
        "Apple Inc,AAPL,timestamp,open,high,low,close,adjusted_close,volume,dividend_amount,split_coefficient\r\n"
        "2024-01-03,184.22,185.88,183.43,184.25,183.5588,58414460,0.0000,1.0\r\n";
    Settings settings;
    test::RecordingErrorSink errors;
    ConvertToStandardFormat(text, settings, RequestFor(Source::AV, false), errors);
    EXPECT_EQ(text,
              "Apple Inc,AAPL,timestamp,open,high,low,close,adjusted_close,volume,dividend_amount,split_coefficient\r\n"
              "2024-01-03,184.22,185.88,183.43,184.25,184.25,58414460");
}

// Latest quotes of Alpha Vantage are the day's 15-minute bars, newest first:
// each fund gives one daily line from the bars of its newest date.
TEST(ConvertAV, LatestQuotesGiveOneDailyLinePerFund) {
    struct Case {
        const char* what;
        const char* raw;
        const char* expected;
    };
    // In the first case, open comes from the oldest bar (100.0), high and low are the extremes
    // over all bars (103.25 and 99.5), close comes from the newest bar (101.75), and volume is the
    // sum 100+200+300 = 600. In the second case the 3 January bar is left out, so the low is 9.50,
    // not 1.0, and the volume is 5+7 = 12.
    const Case cases[] = {
        {"one day, newest bar first",
         "Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04 16:00:00,101.5,102.0,101.0,101.75,300\r\n"
         "2024-01-04 15:45:00,100.5,103.25,99.5,101.5,200\r\n"
         "2024-01-04 09:30:00,100.0,101.0,100.0,100.5,100\r\n",
         "Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04,100.00,103.25,99.50,101.75,101.75,600"},
        {"bars of the day before are left out",
         "Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04 10:00:00,11.0,12.0,10.5,11.5,5\r\n"
         "2024-01-04 09:45:00,10.0,11.0,9.5,11.0,7\r\n"
         "2024-01-03 16:00:00,50.0,90.0,1.0,60.0,1000\r\n",
         "Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04,10.00,12.00,9.50,11.50,11.50,12"},
        {"every fund its own line",
         "Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04 16:00:00,2.0,2.5,1.5,2.25,10\r\n"
         "2024-01-04 15:45:00,1.0,2.0,1.0,2.0,20\r\n"
         "Microsoft Corp,MSFT,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04 16:00:00,30.0,31.0,29.0,30.5,1\r\n",
         "Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04,1.00,2.50,1.00,2.25,2.25,30\r\n"
         "Microsoft Corp,MSFT,timestamp,open,high,low,close,volume\r\n"
         "2024-01-04,30.00,31.00,29.00,30.50,30.50,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The daily line must be the same whether or not all funds go into one file.
        for (const bool allInOne : {false, true}) {
            std::string text = c.raw;
            Settings settings;
            settings.bAllInOne = allInOne;
            test::RecordingErrorSink errors;
            // A one-day range, 4 January only.
            ConvertToStandardFormat(text, settings, RequestFor(Source::AV, true, "2024-01-04", "2024-01-04"), errors);
            EXPECT_EQ(text, c.expected) << "all in one: " << allInOne;
            EXPECT_TRUE(errors.reports.empty());
        }
    }
}

// A header line (whose first field is not a date) is kept. For a timestamp, its date part before
// the space is used. A historical request drops dates outside start to end on both sides, while
// latest quotes drop only dates after the end. A line with no comma is dropped without a report.
// An unreadable date is dropped and reported once under the procedure name "ConvertBas.KeepLine".
TEST(KeepLine, FiltersByRequestedDates) {
    test::RecordingErrorSink errors;
    const DownloadRequest hist = RequestFor(Source::AV, false, "2024-01-03", "2024-01-04");
    const DownloadRequest latest = RequestFor(Source::AV, true, "2024-01-03", "2024-01-04");
    EXPECT_TRUE(KeepLine("Apple Inc,AAPL,timestamp,open,high", hist, errors));
    EXPECT_TRUE(KeepLine("2024-01-03,1,2,3,4,5", hist, errors));
    EXPECT_TRUE(KeepLine("2024-01-04 16:00:00,1,2,3,4,5", hist, errors));
    EXPECT_FALSE(KeepLine("2024-01-05,1,2,3,4,5", hist, errors));
    EXPECT_FALSE(KeepLine("2024-01-05,1,2,3,4,5", latest, errors));
    EXPECT_FALSE(KeepLine("2024-01-02,1,2,3,4,5", hist, errors));
    EXPECT_TRUE(KeepLine("2024-01-02,1,2,3,4,5", latest, errors));
    EXPECT_FALSE(KeepLine("no comma here", hist, errors));
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_FALSE(KeepLine("2024-ab-02,1,2,3,4,5", hist, errors));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].procedure, "ConvertBas.KeepLine");
}

// Tiingo titles are matched regardless of case. The upper-case header of a fund with no data lines
// is still rewritten to the standard titles and ends the text with no trailing break. The values
// are taken from the adj columns, e.g. adjOpen 186.44.
TEST(ConvertTiingo, HeaderWithCapitalDateIsRecognised) {
    std::string text =
        "Apple "
        "Inc,AAPL,date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\r\n"
        "2024-01-02,185.64,188.44,183.885,187.15,82488674,184.94,187.73,183.19,186.44,82488674,0.0,1.0\r\n"
        "Microsoft "
        "Corp,MSFT,DATE,CLOSE,HIGH,LOW,OPEN,VOLUME,ADJCLOSE,ADJHIGH,ADJLOW,ADJOPEN,ADJVOLUME,DIVCASH,SPLITFACTOR\r\n";
    Settings settings;
    test::RecordingErrorSink errors;
    ConvertToStandardFormat(text, settings, RequestFor(Source::Tiingo, false), errors);
    EXPECT_EQ(text,
              "Apple Inc,AAPL,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
              "2024-01-02,186.44,187.73,183.19,184.94,184.94,82488674\r\n"
              "Microsoft Corp,MSFT,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume");
}

// A fund whose bars all lack a close gives nothing, also as the last fund.
TEST(ConvertMktStackToday, LastFundWithoutCloseGivesNothing) {
    // Each raw line is the fund name, the code and the JSON answer. IBM's only bar has a null
    // close, so even its header disappears. The AAPL close is taken from "last" (1.75), not
    // "close" (1.8). Open 1.5 gets two decimals, but the integers 2 and 1 stay as they are.
    std::string text =
        "Apple Inc,AAPL,{\"pagination\":{},\"data\":[{\"open\":1.5,\"high\":2,\"low\":1,\"last\":1.75,\"close\":1.8,"
        "\"volume\":10,\"date\":\"2024-01-02T20:00:00+0000\"}]}\r\n"
        "International Business Machines,IBM,{\"pagination\":{},\"data\":[{\"open\":1,\"close\":null,"
        "\"date\":\"2024-01-03T15:30:00+0000\"}]}";
    Settings settings;
    test::RecordingErrorSink errors;
    ConvertToStandardFormat(text, settings, RequestFor(Source::MktStack, true), errors);
    EXPECT_EQ(text,
              "Apple Inc,AAPL,Date,AdjOpen,AdjHigh,Low,AdjClose,AdjClose,Volume\r\n"
              "2024-01-02,1.50,2,1,1.75,1.75,10");
}

// A truncated JSON answer spoils only its own fund.
TEST(ConvertMktStackFromJson, TruncatedAnswerDoesNotHideNextFund) {
    // The AAPL JSON is cut off after "high":2 by the line break. That fund is dropped entirely,
    // and MSFT's line after it is still converted.
    std::string text =
        "Apple Inc,AAPL,{\"pagination\":{},\"data\":[{\"open\":1.5,\"high\":2\r\n"
        "Microsoft Corp,MSFT,{\"pagination\":{},\"data\":[{\"open\":3,\"high\":4,\"low\":2,\"close\":3.5,"
        "\"volume\":7,\"date\":\"2024-01-02T00:00:00+0000\"}]}\r\n";
    Settings settings;
    test::RecordingErrorSink errors;
    ConvertToStandardFormat(text, settings, RequestFor(Source::MktStack, false), errors);
    EXPECT_EQ(text,
              "Microsoft Corp,MSFT,Date,AdjOpen,AdjHigh,Low,AdjClose,AdjClose,Volume\r\n"
              "2024-01-02,3,4,2,3.50,3.50,7");
}

// 1700000000 seconds after the epoch falls on 14 November 2023 in UTC. The expected date is that
// UTC day, with the gmtoffset of -300 not shifting it. The code, timestamp, gmtoffset and change
// columns are dropped from the output.
TEST(ConvertEODHDLive, TimeStampGivesUtcDate) {
    std::string text =
        "Apple Inc,AAPL.US,code,timestamp,gmtoffset,open,high,low,close,volume,previousClose,change,change_p\r\n"
        "AAPL.US,1700000000,-300,189.5,190,188.65,189.71,53379054,186.4,3.31,1.7758";
    Settings settings;
    test::RecordingErrorSink errors;
    ConvertToStandardFormat(text, settings, RequestFor(Source::EodHd, true), errors);
    EXPECT_EQ(text,
              "Apple Inc,AAPL.US,date,open,high,low,close,close,volume\r\n"
              "2023-11-14,189.50,190,188.65,189.71,189.71,53379054");
}

// Every LF, CR or CR LF becomes CR LF, and empty lines disappear, including those at either end,
// leaving no trailing break. A line of spaces is not empty. Empty input stays empty and still
// returns true. "\n\r" counts as two breaks with nothing between them, so it gives "".
TEST(TextSteps, Unix2DOSMakesCrLfAndDropsEmptyLines) {
    NullErrorSink errors;
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"}, Case{"\r\n\r\na\n\n\nb\r\n\r\n", "a\r\nb"},
                          Case{"a\r\n  \r\nb", "a\r\n  \r\nb"}, Case{"", ""}, Case{"\n\r", ""}}) {
        std::string text = c.in;
        EXPECT_TRUE(Unix2DOS(text, errors));
        EXPECT_EQ(text, c.out);
    }
}

// Only CR LF pairs count: a lone CR or LF next to them stays.
TEST(TextSteps, TrimBlankLinesCollapsesOnlyCrLfPairs) {
    // The first flag removes a trailing CR LF and the second a leading one; each run of CR LF
    // pairs collapses to one pair. "a\r\n\r" does not end in CR LF, so the trimming does not touch
    // it. "\r\n\r\nx" with only the end flag collapses to "\r\nx" and keeps its leading pair.
    struct Case {
        const char* in;
        bool trimEnd, trimStart;
        const char* out;
    };
    for (const Case& c :
         {Case{"a\r\r\n\r\nb", false, false, "a\r\r\nb"}, Case{"a\n\r\n\r\nb", false, false, "a\n\r\nb"},
          Case{"a\r\n\r", true, true, "a\r\n\r"}, Case{"\r\n\r\n\r\n", true, true, ""},
          Case{"\r\n\r\nx", true, false, "\r\nx"}, Case{"x\r\n\r\n", false, true, "x\r\n"}}) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
        std::string text = c.in;
        TrimBlankLines(text, c.trimEnd, c.trimStart);
        EXPECT_EQ(text, c.out);
    }
}

TEST(TextSteps, TrimBlankLines) {
    // Without trimming, every run collapses to a single pair, giving "\r\na\r\nb\r\n". The end
    // flag then removes the last pair, and both flags remove the pairs at both ends.
    std::string text = "\r\n\r\na\r\n\r\n\r\nb\r\n\r\n";
    TrimBlankLines(text, false, false);
    EXPECT_EQ(text, "\r\na\r\nb\r\n");
    text = "\r\n\r\na\r\n\r\nb\r\n\r\n";
    TrimBlankLines(text, true, false);
    EXPECT_EQ(text, "\r\na\r\nb");
    text = "\r\n\r\na\r\n\r\nb\r\n\r\n";
    TrimBlankLines(text, true, true);
    EXPECT_EQ(text, "a\r\nb");
}

// Trailing zeros are dropped, but at least two decimals always remain: "12.500000" gives "12.50",
// while "0.1234500" keeps its five decimals "0.12345". "7." becomes "7.00". Integers and the empty
// string are left unchanged.
TEST(TextSteps, NormaliseDecimals) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"12.500000", "12.50"}, Case{"3.000", "3.00"}, Case{"0.1234500", "0.12345"}, Case{"7.", "7.00"},
          Case{"7", "7"}, Case{"1234", "1234"}, Case{"1.5", "1.50"}, Case{"", ""}}) {
        EXPECT_EQ(NormaliseDecimals(c.in), c.out) << c.in;
    }
}

TEST(TextSteps, ReverseLineOrder) {
    // The CR LF lines come back in reverse order without the trailing break. A single line with no
    // break is unchanged.
    std::string text = "a\r\nb\r\nc\r\n";
    ReverseLineOrder(text);
    EXPECT_EQ(text, "c\r\nb\r\na");
    text = "single";
    ReverseLineOrder(text);
    EXPECT_EQ(text, "single");
}

}  // namespace
}  // namespace tv
