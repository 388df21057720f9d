/*
 * Drives ParseCommandLineRequest with argument vectors and checks three things: the outcome kind,
 * the fields it fills into the request, and the URL a run would send. Each test gets a scratch
 * folder holding a list folder, a documents folder, API keys for four services and two lists. The
 * day comes through a lambda that reads the fixture's today, so a test may move the day before it
 * parses. Url rebuilds a fund line's URL from the request's template and the default service base,
 * with the key filled in. Tests that parse more than once reset the request first, since a parse
 * writes into it.
 */
#include "app/CommandLineRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/Registry.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "base/DayNumber.h"
#include "base/TextLines.h"
#include "app/TradingDayRequest.h"
#include "support/RecordingUserInterface.h"
#include "download/SourceHosts.h"
#include "download/ServiceProfiles.h"
#include "download/UrlList.h"
#include "download/UrlTemplates.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

using Kind = CommandLineOutcomeKind;

// Monday 2024-03-04 unless a test says otherwise.
class CommandLineRequestTest : public ::testing::Test {
protected:
    // Each service gets its own key, so a URL carrying another service's key shows as a mismatch.
    CommandLineRequestTest() {
        std::filesystem::create_directory(dir.path() / "lists");
        std::filesystem::create_directory(dir.path() / "docs");
        folders.sDownloadListPath = dir.folder() + "lists/";
        folders.sDocumentsFolder = dir.folder() + "docs/";
        settings.Account(kTiingoSource).apiKey = "TIKEY";
        settings.Account(kMarketDataSource).apiKey = "MDKEY";
        settings.Account(kAlphaVantageSource).apiKey = "AVKEY";
        settings.Account(kEodhdSource).apiKey = "EODKEY";
        // The lists have CRLF between lines and none after the last, and the first test expects
        // listText back byte for byte.
        WriteList("CAC 40", "AI.PA,Air Liquide\r\nOR.PA,L'Oreal");
        WriteList("NASDAQ-100", "MSFT,Microsoft Corp\r\nAAPL,Apple Inc");
    }
    void WriteList(const std::string& name, const std::string& text) {
        test::WriteAll(dir.path() / "lists" / (name + " List.csv"), text);
    }
    // today is read when the lambda is called, so a test that sets today before parsing parses
    // against that day.
    CommandLineOutcome Parse(std::vector<std::string> args) {
        return ParseCommandLineRequest(args, settings, folders, request, ui, errors, [this] { return today; });
    }
    // The request URL of fund line i as the run would send it, the key filled in.
    std::string Url(std::size_t i) {
        // With no profile the EXPECT_NE has already failed the test. An index past the selector
        // lines gives an empty string, which fails any URL comparison.
        const ServiceProfile* profile = OfferedProfileOf(request.source);
        EXPECT_NE(profile, nullptr);
        if (profile == nullptr || i >= request.fundSelectorItems.size()) return {};
        const std::string path = FundRequestPath(request.sUrlTemplate, request.fundSelectorItems[i]);
        // The template carries a key marker; WithApiKey fills the account's key into it, which is
        // what reaches the wire.
        return WithApiKey(ServiceBases{}.BaseFor(request.source) + path, ApiKeyOf(*profile, settings));
    }

    long today = DayNumberFromCivil(2024, 3, 4);
    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
};

TEST_F(CommandLineRequestTest, YesterdayForAListFromMarketData) {
    // The list name comes in two pieces, "/lst,CAC" and "40", as a shell splits it at the blank,
    // and the parse joins them back into "CAC 40".
    const auto outcome = Parse({"/yst", "/lst,CAC", "40", "/src,mktdata"});
    ASSERT_EQ(outcome.kind, Kind::UnattendedRun) << outcome.text;
    EXPECT_TRUE(request.bCmdLine);
    EXPECT_EQ(request.source, kMarketDataSource);
    EXPECT_TRUE(request.bYesterday);
    EXPECT_TRUE(request.historical);
    EXPECT_FALSE(request.latestQuotes);
    EXPECT_TRUE(request.bList);
    EXPECT_EQ(request.sDList, "CAC 40");
    EXPECT_EQ(request.listText, "AI.PA,Air Liquide\r\nOR.PA,L'Oreal");
    // Monday: the Friday three days before.
    EXPECT_EQ(request.lStartDate, DayNumberFromCivil(2024, 3, 1));
    EXPECT_EQ(request.lEndDate, request.lStartDate);
    // Start and end are both the Friday, so from and to hold the same day, and the key stands last
    // as token=MDKEY.
    EXPECT_EQ(Url(0),
              "https://api.marketdata.app/v1/stocks/candles/D/AI.PA/?format=csv&from=2024-03-01&to=2024-03-01"
              "&adjustsplits=true&adjustdividends=true&dateformat=timestamp&human=true&token=MDKEY");
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(CommandLineRequestTest, YesterdayOnASundayIsTheFridayTwoDaysBefore) {
    // Sunday 2024-03-03: the Friday before is two days back, not three as on a Monday.
    today = DayNumberFromCivil(2024, 3, 3);
    ASSERT_EQ(Parse({"/yst", "/lst,NASDAQ-100", "/src,tiingo"}).kind, Kind::UnattendedRun);
    EXPECT_EQ(FormatIsoDate(request.lStartDate), "2024-03-01");
    EXPECT_NE(Url(0).find("startDate=2024-03-01&endDate=2024-03-01"), std::string::npos);
}

TEST_F(CommandLineRequestTest, DatesAsTypedForATiingoList) {
    const auto outcome = Parse({"/date1,2019-01-21", "/date2,2019-01-29", "/src,tiingo", "/lst,NASDAQ-100"});
    ASSERT_EQ(outcome.kind, Kind::UnattendedRun) << outcome.text;
    EXPECT_EQ(request.source, kTiingoSource);
    EXPECT_TRUE(request.historical);
    EXPECT_EQ(request.lStartDate, DayNumberFromCivil(2019, 1, 21));
    EXPECT_EQ(request.lEndDate, DayNumberFromCivil(2019, 1, 29));
    // The selector sorts: AAPL before MSFT.
    EXPECT_EQ(Url(0),
              "https://api.tiingo.com/tiingo/daily/AAPL/prices?startDate=2019-01-21&endDate=2019-01-29&format=csv"
              "&token=TIKEY");
    EXPECT_NE(Url(1).find("/daily/MSFT/"), std::string::npos);
}

TEST_F(CommandLineRequestTest, RememberedLatestQuotesWinOverDates) {
    // The remembered latest-quotes choice turns the dated request into a latest one. Start becomes
    // today, and the URL is the iex one with no dates at all.
    settings.choices.today = true;
    ASSERT_EQ(Parse({"/date1,2019-01-21", "/date2,2019-01-29", "/src,tiingo", "/lst,NASDAQ-100"}).kind,
              Kind::UnattendedRun);
    EXPECT_TRUE(request.latestQuotes);
    EXPECT_FALSE(request.historical);
    EXPECT_EQ(request.lStartDate, today);
    EXPECT_EQ(Url(0), "https://api.tiingo.com/iex/?tickers=AAPL&format=csv&token=TIKEY");
}

TEST_F(CommandLineRequestTest, LatestQuotesWithTd) {
    // Url(1) is OR.PA, the second line of CAC 40. The real-time URL carries no dates.
    ASSERT_EQ(Parse({"/td", "/src,eodhd", "/lst,CAC 40"}).kind, Kind::UnattendedRun);
    EXPECT_TRUE(request.latestQuotes);
    EXPECT_EQ(Url(1), "https://eodhd.com/api/real-time/OR.PA?api_token=EODKEY&format=csv");
}

TEST_F(CommandLineRequestTest, EodhdCountsAsASource) {
    // The parameters may come in any order; here the day comes last.
    const auto outcome = Parse({"/src,eodhd", "/lst,CAC 40", "/yst"});
    ASSERT_EQ(outcome.kind, Kind::UnattendedRun) << outcome.text;
    EXPECT_EQ(request.source, kEodhdSource);
    EXPECT_EQ(Url(0),
              "https://eodhd.com/api/eod/AI.PA?from=2024-03-01&to=2024-03-01&period=d&api_token=EODKEY&fmt=csv");
}

TEST_F(CommandLineRequestTest, SourceAndListWithoutDayOrDatesDoNotRun) {
    // A source and a list alone give no day to fetch, so nothing runs, and the text points to
    // /yst.
    const auto outcome = Parse({"/src,tiingo", "/lst,NASDAQ-100"});
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_NE(outcome.text.find("/yst"), std::string::npos);
    EXPECT_FALSE(request.bCmdLine);
}

TEST_F(CommandLineRequestTest, MarketWatchIsRefused) {
    // The refusal names MarketWatch, and request.source is never set to the MarketWatch value.
    const auto outcome = Parse({"/src,mktwatch", "/lst,CAC 40", "/yst"});
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_NE(outcome.text.find("MarketWatch"), std::string::npos);
    EXPECT_NE(outcome.text.find("not available"), std::string::npos);
    EXPECT_FALSE(request.bCmdLine);
    EXPECT_NE(request.source, kMarketWatchSource);
}

TEST_F(CommandLineRequestTest, DatesThatAreNotRealAreRefusedAndNeverReachAUrl) {
    // Four dates that must fail: a 30th of February, a month without its leading zero, a real date
    // with URL text after it, and no digits at all. Each fails before a URL template or a start
    // year is set, so the typed text never reaches a request.
    for (const char* date : {"/date1,2019-02-30", "/date1,2019-1-21", "/date1,2019-01-21&token=x", "/date1,x-y-z"}) {
        SCOPED_TRACE(date);
        // The request is reset for each case, so a field left by an earlier case cannot hide a
        // field this case should leave empty.
        request = DownloadRequest{};
        const auto outcome = Parse({date, "/date2,2019-03-01", "/src,tiingo", "/lst,NASDAQ-100"});
        EXPECT_EQ(outcome.kind, Kind::Invalid);
        EXPECT_NE(outcome.text.find("yyyy-mm-dd"), std::string::npos);
        EXPECT_FALSE(request.bCmdLine);
        EXPECT_TRUE(request.sUrlTemplate.empty());
        EXPECT_TRUE(request.sStartYear.empty());
    }
}

TEST_F(CommandLineRequestTest, UnknownListEndsTheUnattendedRun) {
    const auto outcome = Parse({"/yst", "/lst,DAX", "/src,tiingo"});
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_NE(outcome.text.find("DAX List.csv"), std::string::npos);
    EXPECT_FALSE(request.bCmdLine);
}

// A list that is not a file is refused with the reason, never read: a pipe
// would wait for a writer and /dev/zero would never end.
TEST_F(CommandLineRequestTest, AListThatCannotBeReadIsRefusedWithTheReason) {
    // Each entry is named like a list but is no regular file: a FIFO, links to two devices, a
    // folder, and a link to a name that is never made.
    const auto lists = dir.path() / "lists";
    ASSERT_EQ(::mkfifo((lists / "Pipe List.csv").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", lists / "Zero List.csv");
    std::filesystem::create_symlink("/dev/null", lists / "Null List.csv");
    std::filesystem::create_directory(lists / "Folder List.csv");
    // lists/gone is never created, so this link dangles.
    std::filesystem::create_symlink(lists / "gone", lists / "Dangling List.csv");
    struct Case {
        const char* list;
        const char* says;
    };
    const Case cases[] = {
        {"Pipe", "The download list Pipe List.csv cannot be read: it is a named pipe (FIFO), not a file."},
        {"Zero", "The download list Zero List.csv cannot be read: it is a device, not a file."},
        {"Null", "The download list Null List.csv cannot be read: it is a device, not a file."},
        {"Folder", "The download list Folder List.csv cannot be read: it is a folder, not a file."},
        {"Dangling",
         "The download list Dangling List.csv cannot be read: it is a link to something that does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        request = DownloadRequest{};
        const auto outcome = Parse({"/td", std::string("/lst,") + c.list, "/src,tiingo"});
        EXPECT_EQ(outcome.kind, Kind::Invalid);
        EXPECT_NE(outcome.text.find(c.says), std::string::npos) << outcome.text;
        EXPECT_FALSE(request.bCmdLine);
        // listText stays empty because none of the cases was read.
        EXPECT_TRUE(request.listText.empty());
    }
    // The FIFO is still there after the refusals.
    EXPECT_EQ(std::filesystem::status(lists / "Pipe List.csv").type(), std::filesystem::file_type::fifo);
}

TEST_F(CommandLineRequestTest, ListNamesCannotLeaveTheListFolder) {
    test::WriteAll(dir.path() / "Secret List.csv", "X,Y");
    // ../Secret would name dir/Secret List.csv, one folder above the list folder, and that file
    // exists with a valid line. The refusal with an empty listText shows the name was not followed
    // out.
    const auto outcome = Parse({"/yst", "/lst,../Secret", "/src,tiingo"});
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_TRUE(request.listText.empty());
}

TEST_F(CommandLineRequestTest, ListIsCheckedAndRepairedWhenLoaded) {
    // Three faults in one list: a slash in the code, a blank line and bare LF endings.
    WriteList("Broken", "BRK/B,Berkshire Hathaway\n\nKO,Coca-Cola\n");
    ASSERT_EQ(Parse({"/yst", "/lst,Broken", "/src,tiingo"}).kind, Kind::UnattendedRun);
    // In memory the repaired lines are joined by CRLF with none after the last. The file on disk
    // is rewritten with the same lines plus a closing CRLF, and exactly one message reaches the
    // user interface.
    EXPECT_EQ(request.listText, "BRK-B,Berkshire Hathaway\r\nKO,Coca-Cola");
    EXPECT_EQ(test::ReadAll(dir.path() / "lists" / "Broken List.csv"), "BRK-B,Berkshire Hathaway\r\nKO,Coca-Cola\r\n");
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(CommandLineRequestTest, OneFundFromTheCommandLine) {
    // The fund comes in three pieces. They join with blanks and are upper-cased into the selector
    // line "BRK B,BERKSHIRE HATHAWAY", while the URL path drops the blank and asks for BRKB.
    const auto outcome = Parse({"/yst", "/src,tiingo", "/fnd,brk", "b,Berkshire", "Hathaway"});
    ASSERT_EQ(outcome.kind, Kind::UnattendedRun) << outcome.text;
    EXPECT_FALSE(request.bList);
    EXPECT_EQ(request.sFund, "BRK B,BERKSHIRE HATHAWAY");
    // With no list, the index still has to point at the fund's line before Url can use it.
    ASSERT_GE(request.fundSelectorIndex, 0);
    EXPECT_EQ(request.fundSelectorItems[request.fundSelectorIndex], "BRK B,BERKSHIRE HATHAWAY");
    EXPECT_NE(Url(static_cast<std::size_t>(request.fundSelectorIndex)).find("/daily/BRKB/"), std::string::npos);
}

TEST_F(CommandLineRequestTest, EveryRunOfTheSameStartBuildsTheSameRequest) {
    // One start has a single fund and no list; the other has a list plus a fund of it.
    for (const auto& args : {std::vector<std::string>{"/yst", "/src,tiingo", "/fnd,IBM,Intl Business Machines"},
                             std::vector<std::string>{"/date1,2019-01-21", "/date2,2019-01-29", "/src,tiingo",
                                                      "/lst,NASDAQ-100", "/fnd,AAPL,Apple"}}) {
        SCOPED_TRACE(args.front());
        request = DownloadRequest{};
        ASSERT_EQ(Parse(args).kind, Kind::UnattendedRun);
        // A copy is kept because PrepareRequestDates writes into the same request.
        const DownloadRequest first = request;
        CommandLineEffects effects;
        // PrepareRequestDates gets the same settings, folders and day, so any field it builds
        // differently from the parse shows as a mismatch.
        ASSERT_TRUE(
            PrepareRequestDates(settings, folders, request, ui, errors, today, effects));  // the run builds it again
        EXPECT_TRUE(request.bCmdLine);
        EXPECT_EQ(request.fundSelectorItems, first.fundSelectorItems);
        EXPECT_EQ(request.fundSelectorIndex, first.fundSelectorIndex);
        EXPECT_EQ(request.sUrlTemplate, first.sUrlTemplate);
        EXPECT_EQ(request.lStartDate, first.lStartDate);
    }
}

TEST_F(CommandLineRequestTest, OneFundOfTheNamedList) {
    ASSERT_EQ(Parse({"/yst", "/src,tiingo", "/lst,NASDAQ-100", "/fnd,msft,Microsoft"}).kind, Kind::UnattendedRun);
    EXPECT_FALSE(request.bList);
    // The given fund joins the list's lines; the first line with the code is selected.
    EXPECT_EQ(request.fundSelectorItems,
              (std::vector<std::string>{"AAPL,Apple Inc", "MSFT,MICROSOFT", "MSFT,Microsoft Corp"}));
    // "MSFT,MICROSOFT" sorts before "MSFT,Microsoft Corp" because 'I' is below 'i', so index 1 is
    // the given fund's line.
    EXPECT_EQ(request.fundSelectorIndex, 1);
}

TEST_F(CommandLineRequestTest, AFundCodeInNoLineIsRefused) {
    // A code with no name must be found in the list, and no NASDAQ-100 line holds IBM, so the
    // parse refuses and names it. With a name, as in the test above, a code needs no list.
    const auto outcome = Parse({"/yst", "/src,tiingo", "/lst,NASDAQ-100", "/fnd,IBM"});
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_NE(outcome.text.find("IBM"), std::string::npos);
}

TEST_F(CommandLineRequestTest, HelpInAnyCase) {
    // The parameter matches in any case, and /? is the short form.
    for (const char* help : {"/HELP", "/help", "/?"}) {
        SCOPED_TRACE(help);
        request = DownloadRequest{};
        const auto outcome = Parse({help});
        ASSERT_EQ(outcome.kind, Kind::Help);
        EXPECT_NE(outcome.text.find("/date1"), std::string::npos);
        // The help is returned as shown, without its closing list line, and it never counts as a
        // run request.
        EXPECT_EQ(outcome.text.find("available lists (with parameter):"), std::string::npos);
        EXPECT_TRUE(request.bHelpShown);
        EXPECT_FALSE(request.bCmdLine);
    }
    settings.language = "Nederlands";
    // The Dutch setting gives the Dutch text.
    EXPECT_NE(Parse({"/?"}).text.find("Voorbeelden"), std::string::npos);
}

TEST_F(CommandLineRequestTest, HelpIsAnsweredEvenBesideARefusedPiece) {
    // Help is answered even beside a refused source.
    EXPECT_EQ(Parse({"/?", "/src,mktwatch"}).kind, Kind::Help);
    // A misspelled source is quoted back as typed.
    const auto outcome = Parse({"/yst", "/src,tiingoo", "/lst,CAC 40"});
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_NE(outcome.text.find("/src,tiingoo"), std::string::npos);
}

TEST_F(CommandLineRequestTest, ParameterFileListsEveryList) {
    // /mkl writes Parameters.txt into the documents folder. The outcome carries its path and the
    // message the caller shows.
    const auto outcome = Parse({"/mkl"});
    ASSERT_EQ(outcome.kind, Kind::ParameterFile);
    EXPECT_EQ(outcome.text, "All available parameters and list names are writen in 'Parameters.txt' in My Documents.");
    EXPECT_EQ(outcome.parameterFilePath, folders.sDocumentsFolder + "Parameters.txt");
    const std::string text = test::ReadAll(outcome.parameterFilePath);
    // After the heading and a blank line, each list in the list folder stands as a /lst parameter,
    // CAC 40 before NASDAQ-100.
    EXPECT_NE(text.find("available lists (with parameter):\r\n\r\n/lst,CAC 40\r\n/lst,NASDAQ-100\r\n"),
              std::string::npos);
    EXPECT_FALSE(request.bCmdLine);
}

TEST_F(CommandLineRequestTest, NoPiecesMeansNoCommandLine) {
    // No pieces, or pieces that are none of the slash parameters, mean the program was not started
    // for an unattended run.
    EXPECT_EQ(Parse({}).kind, Kind::NoCommandLine);
    EXPECT_EQ(Parse({"x"}).kind, Kind::NoCommandLine);
    EXPECT_EQ(Parse({"something", "else"}).kind, Kind::NoCommandLine);
    EXPECT_FALSE(request.bCmdLine);
}

TEST_F(CommandLineRequestTest, AlphaVantageTemplateByTheRangeOfTheDates) {
    struct Case {
        const char* first;
        const char* size;
    };
    // 2024-03-04 less 139 days is 2023-10-17; less 140 days 2023-10-16.
    const Case cases[] = {{"/date1,2023-10-17", "outputsize=compact"}, {"/date1,2023-10-16", "outputsize=full"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        request = DownloadRequest{};
        // Today is 2024-03-04, so the first date decides the size: 139 days back stays compact,
        // 140 needs the full series. The template keeps the {apikey} marker, not the key.
        ASSERT_EQ(Parse({c.first, "/date2,2024-03-01", "/src,av", "/lst,NASDAQ-100"}).kind, Kind::UnattendedRun);
        EXPECT_NE(request.sUrlTemplate.find(c.size), std::string::npos) << request.sUrlTemplate;
        EXPECT_NE(request.sUrlTemplate.find("function=TIME_SERIES_DAILY&"), std::string::npos);
        EXPECT_NE(request.sUrlTemplate.find("apikey={apikey}"), std::string::npos);
    }
    request = DownloadRequest{};
    // A paid plan switches to the adjusted daily function, and /yst reaches back only to the
    // Friday, so the size stays compact.
    settings.Account(kAlphaVantageSource).paidPlan = true;
    ASSERT_EQ(Parse({"/yst", "/src,av", "/lst,NASDAQ-100"}).kind, Kind::UnattendedRun);
    EXPECT_EQ(Url(0),
              "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=AAPL&outputsize=compact"
              "&apikey=AVKEY&datatype=csv");
}

TEST_F(CommandLineRequestTest, EmptyListFolderGetsTheDefaultList) {
    // The list folder is emptied but kept, so the parse sees a folder with no lists.
    std::filesystem::remove_all(dir.path() / "lists");
    std::filesystem::create_directory(dir.path() / "lists");
    const auto outcome = Parse({"/yst", "/src,tiingo", "/lst,US Dow Jones Ind. Av. 30"});
    ASSERT_EQ(outcome.kind, Kind::UnattendedRun) << outcome.text;
    // The named list comes from the default with thirty lines, and one message tells the user.
    EXPECT_EQ(request.fundSelectorItems.size(), 30u);
    ASSERT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace tv
