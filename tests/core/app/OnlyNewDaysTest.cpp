// Fetching only new days: where each fund's request starts, and what a run
// does with the answers to existing files: merge, keep, fetch again.

#include "app/OnlyNewDays.h"
#include "download/services/tiingo/Tiingo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "app/RunDownload.h"
#include "base/DayNumber.h"
#include "i18n/OwnTexts.h"
#include "core/app/TiingoRunSetup.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

constexpr CivilDate kFirst{2024, 1, 2};
constexpr CivilDate kLast{2024, 6, 28};
constexpr const char* kUrl =
    "http://tiingo.invalid/tiingo/daily/AAA/prices?startDate=2024-01-02&endDate=2024-06-28&format=csv&token={apikey}";

RunRequest UpdateRequest() {
    return RunRequest{.source = kTiingoSource,
                      .quotes = QuoteKind::Historical,
                      .dates = {kFirst, kLast},
                      .fundLines = {"AAA,Fund A"},
                      .wholeList = true,
                      .urlTemplate = {},
                      .unattended = true,
                      .onlyNewDays = true};
}

RunPlan PlanOfOneFund() {
    RunPlan plan;
    plan.source = kTiingoSource;
    PlannedFund fund;
    fund.code = "AAA";
    fund.name = "Fund A";
    fund.url = kUrl;
    fund.dates = {kFirst, kLast};
    plan.funds.push_back(fund);
    return plan;
}

// Settings of one file per stock named "<code> - <name>.csv", without the
// day of the run in the name.
Settings StockFileSettings(const test::ScratchDir& dir) {
    Settings settings;
    settings.storageFolder = dir.folder();
    settings.bOneFilePerStock = true;
    settings.bDateFN = false;
    settings.strOutputFormat = "Date,0,Open,1,High,2,Low,3,Close,4,Volume,5,";
    return settings;
}

std::string Iso(const CivilDate& date) { return FormatIsoDate(DayNumberFromCivil(date)); }

// The first day asked for follows the end of the file as the current layout
// reads it, less five trading days: whatever the date format, the order of
// the lines, the header, the delimiter and the decimal sign.
TEST(OnlyNewDays, RequestStartsFiveTradingDaysBeforeTheFilesLastDate) {
    struct Case {
        const char* name;
        const char* dateFormat;
        bool ascending;
        bool header;
        const char* delimiter;
        bool decimalDot;
        const char* file;
        const char* start;
    };
    const Case cases[] = {
        {"newest first, US dates, no header", "MM/DD/YY", false, false, ",", true,
         "06/14/24,1.5,2,1,1.75,100\r\n06/13/24,1.5,2,1,1.7,100\r\n06/12/24,1.5,2,1,1.6,100\r\n", "2024-06-07"},
        {"oldest first, ISO dates, header", "YYYY-MM-DD", true, true, ",", true,
         "Date,Open,High,Low,Close,Volume\r\n2024-06-10,1,2,1,1.5,10\r\n2024-06-12,1,2,1,1.5,10\r\n", "2024-06-05"},
        {"semicolons and decimal commas, header", "DD-MM-YYYY", true, true, ";", false,
         "Date,Open,High,Low,Close,Volume\r\n07-06-2024;1,5;2;1;1,25;10\r\n10-06-2024;1,5;2;1;1,5;10\r\n",
         "2024-06-03"},
        {"month names, newest first", "DD MMM YYYY", false, false, ",", true,
         "03 Jan 2024,1,2,1,1.5,10\r\n02 Jan 2024,1,2,1,1.5,10\r\n", "2024-01-02"},  // kept within the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        Settings settings = StockFileSettings(dir);
        settings.strOutputDateFormat = c.dateFormat;
        settings.bAscendingDates = c.ascending;
        settings.bAddHeader = c.header;
        settings.strHeaderText = "Date,Open,High,Low,Close,Volume";
        settings.strDelimiter = c.delimiter;
        settings.bDecimalDot = c.decimalDot;
        test::WriteAll(dir.path() / "AAA - Fund A.csv", c.file);
        RunPlan plan = PlanOfOneFund();
        const UpdatePlan update = PlanOnlyNewDays(plan, UpdateRequest(), settings, DownloadRequest{}, "", "2024-06-28");
        ASSERT_TRUE(update.active) << update.note;
        ASSERT_EQ(update.funds.size(), 1u);
        EXPECT_EQ(update.funds[0].file.state, ExistingFile::State::Read) << update.funds[0].file.why;
        EXPECT_EQ(Iso(plan.funds[0].dates.first), c.start);
        EXPECT_EQ(Iso(plan.funds[0].dates.last), "2024-06-28");
        EXPECT_NE(plan.funds[0].url.find(std::string("startDate=") + c.start + "&endDate=2024-06-28"),
                  std::string::npos)
            << plan.funds[0].url;
        EXPECT_EQ(update.funds[0].fullUrl, kUrl);  // the whole range, should the history be fetched again
    }
}

// A fund without a file, or with a file the current layout cannot read,
// asks for the whole range; the second says why.
TEST(OnlyNewDays, WholeRangeWithoutAReadableFile) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        ExistingFile::State state;
    };
    const Case cases[] = {
        {"no file", nullptr, ExistingFile::State::None},
        {"other date format", "2024-06-14,1,2,1,1.5,10\r\n", ExistingFile::State::Unreadable},
        {"other delimiter", "06/14/24;1;2;1;1.5;10\r\n", ExistingFile::State::Unreadable},
        {"empty file", "", ExistingFile::State::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        Settings settings = StockFileSettings(dir);
        if (c.file != nullptr) test::WriteAll(dir.path() / "AAA - Fund A.csv", c.file);
        RunPlan plan = PlanOfOneFund();
        const UpdatePlan update = PlanOnlyNewDays(plan, UpdateRequest(), settings, DownloadRequest{}, "", "2024-06-28");
        ASSERT_TRUE(update.active);
        EXPECT_EQ(update.funds[0].file.state, c.state);
        EXPECT_EQ(Iso(plan.funds[0].dates.first), "2024-01-02");
        EXPECT_EQ(plan.funds[0].url, kUrl);
        if (c.state == ExistingFile::State::Unreadable)
            EXPECT_NE(update.reasons[0].find("AAA - Fund A.csv"), std::string::npos) << update.reasons[0];
        else
            EXPECT_TRUE(update.reasons[0].empty());
    }
}

// Other file layouts, and names that hold the day of the run, have no file
// to continue: the run says so once and asks for the whole range.
TEST(OnlyNewDays, NoEffectWithoutAFileToContinue) {
    struct Case {
        const char* name;
        bool perStock;
        bool allInOne;
        bool dateInName;
    };
    const Case cases[] = {
        {"one file per date", false, false, false},
        {"all in one file", false, true, false},
        {"date in the file name", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        Settings settings = StockFileSettings(dir);
        settings.bOneFilePerStock = c.perStock;
        settings.bAllInOne = c.allInOne;
        settings.bDateFN = c.dateInName;
        test::WriteAll(dir.path() / "AAA - Fund A.csv", "06/14/24,1,2,1,1.5,10\r\n");
        RunPlan plan = PlanOfOneFund();
        const UpdatePlan update = PlanOnlyNewDays(plan, UpdateRequest(), settings, DownloadRequest{}, "", "2024-06-28");
        EXPECT_FALSE(update.active);
        EXPECT_FALSE(update.note.empty());
        EXPECT_EQ(plan.funds[0].url, kUrl);
    }
}

// ---------------------------------------------------------------- runs

// A stand-in for Tiingo's daily prices: one bar per weekday of the asked
// range, every URL recorded. Close of a day: 100 plus a tenth per day since
// 2024-01-01, times the factor; a split can be named on one day.
class DailyPrices : public Fetcher {
public:
    struct Script {
        std::mutex mutex;
        std::vector<std::string> urls;
        double factor = 1;
        std::string splitOn;  // "YYYY-MM-DD": splitFactor 4 on that day
        bool empty = false;   // the title line alone
    };
    explicit DailyPrices(Script& script) : script_(script) {}

    FetchResult Get(const std::string& url) override {
        std::lock_guard lock(script_.mutex);
        script_.urls.push_back(url);
        FetchResult result;
        result.status = 200;
        result.body = "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n";
        if (script_.empty) return result;
        const auto first = ParseIsoDate(Param(url, "startDate"));
        const auto last = ParseIsoDate(Param(url, "endDate"));
        if (!first || !last) return result;
        const long base = DayNumberFromCivil(2024, 1, 1);
        for (long day = *first; day <= *last; ++day) {
            if (WeekdayOf(day) == 0 || WeekdayOf(day) == 6) continue;
            const double close = (100 + 0.1 * static_cast<double>(day - base)) * script_.factor;
            const std::string iso = FormatIsoDate(day);
            result.body += fmt::format("{},{:.2f},{:.2f},{:.2f},{:.2f},1000,{:.2f},{:.2f},{:.2f},{:.2f},1000,0.0,{}\n",
                                       iso, close, close + 1, close - 1, close, close, close + 1, close - 1, close,
                                       iso == script_.splitOn ? "4.0" : "1.0");
        }
        return result;
    }

private:
    static std::string Param(const std::string& url, const std::string& name) {
        const auto at = url.find(name + "=");
        if (at == std::string::npos) return {};
        const auto start = at + name.size() + 1;
        return url.substr(start, url.find('&', start) - start);
    }
    Script& script_;
};

class OnlyNewDaysRun : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetUpTiingoRun(dir, {"AAA,Fund A"}, folders, settings, request);
        settings.iParallelDownloads = 1;
        settings.bDateFN = false;
        settings.strOutputFormat = "Date,0,Open,1,High,2,Low,3,Close,4,Volume,5,";
        settings.strOutputDateFormat = "YYYY-MM-DD";
        settings.bAscendingDates = true;
        ui.unattended = true;
        request.onlyNewDays = true;
        request.lStartDate = DayNumberFromCivil(kFirst);
        request.lEndDate = DayNumberFromCivil(kLast);
        request.sUrlTemplate =
            "/tiingo/daily/SYMBOL/prices?startDate=2024-01-02&endDate=2024-06-28&format=csv&token={apikey}";
    }

    RunResult Run() {
        RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
        run.bases.SetBase(kTiingoSource, "http://tiingo.invalid");
        run.makeFetcher = [this](const std::atomic<bool>&) { return std::make_unique<DailyPrices>(script); };
        return RunDownload(run);
    }

    fs::path File() const { return dir.path() / "out" / "AAA - Fund A.csv"; }

    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    StopToken stop;
    MissingQuotes missing;
    DailyPrices::Script script;
};

// Old lines stay; the overlapped days take the answer's lines.
TEST_F(OnlyNewDaysRun, MergingKeepsOldLinesAndReplacesOverlappedOnes) {
    test::WriteAll(File(),
                   "2023-12-29,1,1,1,1,1\r\n"         // before the range: kept
                   "2024-06-10,1,1,1,116.10,1\r\n"    // in the overlap: replaced
                   "2024-06-14,1,1,1,116.50,1\r\n");  // last day: replaced
    script.factor = 1;
    const RunResult result = Run();
    ASSERT_EQ(script.urls.size(), 1u);
    EXPECT_NE(script.urls[0].find("startDate=2024-06-07&endDate=2024-06-28"), std::string::npos) << script.urls[0];
    ASSERT_EQ(result.report.funds.size(), 1u);
    const std::string text = test::ReadAll(File());
    EXPECT_NE(text.find("2023-12-29,1,1,1,1,1"), std::string::npos) << text;
    EXPECT_EQ(text.find("2024-06-10,1,1,1,116.10,1"), std::string::npos) << text;
    EXPECT_NE(text.find("2024-06-10,116.10"), std::string::npos) << text;
    EXPECT_NE(text.find("2024-06-28,"), std::string::npos) << text;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path() / "out")) ++files;
    EXPECT_EQ(files, 1u);  // merged into the file, no numbered copy beside it
}

// An answer without quotes never touches the file, and the report says so.
TEST_F(OnlyNewDaysRun, EmptyAnswerLeavesTheFileAsItWas) {
    const std::string before = "2024-06-13,116.3,117.3,115.3,116.3,1000\r\n2024-06-14,116.4,117.4,115.4,116.4,1000";
    test::WriteAll(File(), before);
    script.empty = true;
    const RunResult result = Run();
    EXPECT_EQ(test::ReadAll(File()), before);
    ASSERT_EQ(result.report.funds.size(), 1u);
    EXPECT_NE(result.report.funds[0].result, FundResult::Written);
    EXPECT_NE(result.report.funds[0].reason.find("was kept as it was"), std::string::npos)
        << result.report.funds[0].reason;
}

// An answer that lacks days the file holds keeps them and says so.
TEST_F(OnlyNewDaysRun, DaysTheAnswerLacksAreKept) {
    // A Saturday line: no answer holds it.
    test::WriteAll(File(), "2024-06-14,116.5,117.5,115.5,116.5,1000\r\n2024-06-15,9,9,9,9,9\r\n");
    const RunResult result = Run();
    const std::string text = test::ReadAll(File());
    EXPECT_NE(text.find("2024-06-15,9,9,9,9,9"), std::string::npos) << text;
    ASSERT_EQ(result.report.funds.size(), 1u);
    EXPECT_NE(result.report.funds[0].reason.find("1 day(s)"), std::string::npos) << result.report.funds[0].reason;
}

// A split in the fetched days, or a changed close in the overlap: the whole
// history is asked again and replaces the file.
TEST_F(OnlyNewDaysRun, SplitOrChangedCloseFetchesTheHistoryAgain) {
    struct Case {
        const char* name;
        const char* splitOn;
        double factor;
        const char* says;
    };
    const Case cases[] = {
        {"split after the file's end", "2024-06-24", 1, "split 4:1 on 2024-06-24: history fetched again"},
        {"close changed in the overlap", "", 0.25, "close of 2024-06-10 changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.urls.clear();
        script.splitOn = c.splitOn;
        script.factor = c.factor;
        // The file's own closes agree with the answer at factor 1.
        test::WriteAll(File(),
                       "2023-12-29,1,1,1,1,1\r\n2024-06-10,116.10,117.10,115.10,116.10,1000\r\n"
                       "2024-06-14,116.50,117.50,115.50,116.50,1000\r\n");
        const RunResult result = Run();
        ASSERT_EQ(script.urls.size(), 2u);
        EXPECT_NE(script.urls[0].find("startDate=2024-06-07"), std::string::npos) << script.urls[0];
        EXPECT_NE(script.urls[1].find("startDate=2024-01-02&endDate=2024-06-28"), std::string::npos) << script.urls[1];
        const std::string text = test::ReadAll(File());
        EXPECT_EQ(text.find("2023-12-29"), std::string::npos) << "rewritten whole";
        EXPECT_EQ(text.rfind("2024-01-02,", 0), 0u) << text.substr(0, 200);
        ASSERT_EQ(result.report.funds.size(), 1u);
        EXPECT_EQ(result.report.funds[0].result, FundResult::Written);
        EXPECT_NE(result.report.funds[0].reason.find(c.says), std::string::npos) << result.report.funds[0].reason;
    }
}

// A split already in the file is not fetched again day after day.
TEST_F(OnlyNewDaysRun, SplitTheFileAlreadyHoldsIsNotFetchedAgain) {
    test::WriteAll(File(),
                   "2024-06-13,116.40,117.40,115.40,116.40,1000\r\n2024-06-14,116.50,117.50,115.50,116.50,1000\r\n");
    script.splitOn = "2024-06-12";
    Run();
    EXPECT_EQ(script.urls.size(), 1u);
}

TEST(OnlyNewDaysTexts, EveryTextFillsInBothLanguages) {
    struct Case {
        const char* id;
        int values;
    };
    const Case cases[] = {{"Update.FileNotRead", 1},
                          {"Update.FileOtherLayout", 1},
                          {"Update.FileHoldsSeveralFunds", 1},
                          {"Update.NothingNew", 1},
                          {"Update.DaysKept", 2},
                          {"Update.SplitRefetch", 2},
                          {"Update.DividendRefetch", 1},
                          {"Update.CloseChangedRefetch", 3},
                          {"Update.RefetchFailed", 2},
                          {"Update.NeedsFilePerStock", 0},
                          {"Update.DateInFileName", 0},
                          {"Update.NeedsHistorical", 0},
                          {"MainWindow.OnlyNewDays", 0}};
    for (const char* language : {"English", "Nederlands"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.id);
            const std::string text = OwnText(c.id, language);
            EXPECT_NE(text, c.id);
            std::string filled;
            ASSERT_NO_THROW(filled = fmt::format(fmt::runtime(text), "<1>", "<2>", "<3>"));
            for (int i = 1; i <= c.values; ++i)
                EXPECT_NE(filled.find("<" + std::to_string(i) + ">"), std::string::npos) << filled;
        }
}

}  // namespace
}  // namespace tv
