// The run report of a download run tells what became of each fund's quotes:
// lines left out of an answer (with their dates and why), repeated dates
// dropped, and quotes a full disk kept out of their file, each counted apart
// from funds without quotes.

#include "app/RunDownload.h"
#include "download/services/tiingo/Tiingo.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/TextLines.h"
#include "convert/CalendarDays.h"
#include "core/app/TiingoRunSetup.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTiingoTitles =
    "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n";

// A Tiingo daily line with the adjusted open, high, low, close and volume given.
std::string TiingoLine(const std::string& date, const std::string& open, const std::string& high,
                       const std::string& low, const std::string& close, const std::string& volume) {
    return fmt::format("{},1,1,1,1,1,{},{},{},{},{},0.0,1.0\n", date, close, high, low, open, volume);
}

// Answers each fund by its code in the URL.
class AnswerByCode : public Fetcher {
public:
    explicit AnswerByCode(const std::map<std::string, std::string>& answers) : answers_(answers) {}
    FetchResult Get(const std::string& url) override {
        FetchResult result;
        for (const auto& [code, answer] : answers_)
            if (url.find("/daily/" + code + "?") != std::string::npos) {
                result.status = 200;
                result.body = answer;
                return result;
            }
        result.status = 404;
        result.body = "{\"detail\":\"Not found.\"}";
        return result;
    }

private:
    const std::map<std::string, std::string>& answers_;
};

class RunReportOutcomes : public ::testing::Test {
protected:
    void Prepare(const std::vector<std::string>& fundLines) {
        test::SetUpTiingoRun(dir, fundLines, folders, settings, request);
        settings.iParallelDownloads = 1;
        settings.bNameFN = false;
        settings.bDateFN = false;
        settings.bOverWriteFiles = true;
        settings.strOutputDateFormat = "YYYY-MM-DD";
        request.lStartDate = *DayNumberOfIsoDate("2024-02-01");
        request.lEndDate = *DayNumberOfIsoDate("2024-02-29");
        ui.unattended = true;
    }

    RunResult Run() {
        RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
        run.bases.SetBase(kTiingoSource, "http://tiingo.invalid");
        run.makeFetcher = [this](const std::atomic<bool>&) { return std::make_unique<AnswerByCode>(answers); };
        return RunDownload(run);
    }

    fs::path Out() const { return dir.path() / "out"; }

    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    StopToken stop;
    MissingQuotes missing;
    std::map<std::string, std::string> answers;
};

// Ten lines, eight of them with numbers no quote can have: the file holds
// the two good lines, the report counts the two and names each left-out
// date with its reason.
TEST_F(RunReportOutcomes, LinesWithOddNumbersAreLeftOutAndTheCountIsTheFiles) {
    Prepare({"NUMS2,Odd numbers"});
    const char* odd[] = {"NaN", "inf", "1e308", "-1e308", "1e-320", "0x1p3", "1.2.3", R"("1,234.5")"};
    std::string answer(kTiingoTitles);
    answer += TiingoLine("2024-02-01", "10", "11", "9", "10.5", "100");
    for (int i = 0; i < 8; ++i)
        answer += TiingoLine(fmt::format("2024-02-{:02}", 2 + i), odd[i], odd[i], odd[i], odd[i], odd[i]);
    answer += TiingoLine("2024-02-12", "10", "12", "9", "11", "200");
    answers["NUMS2"] = answer;

    const RunResult result = Run();
    ASSERT_TRUE(result.converted);
    const std::string file = test::ReadAll(Out() / "NUMS2.csv");
    auto lines = SplitLines(file);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"NUMS2,D,2024-02-01,10,11,9,10.50,100", "NUMS2,D,2024-02-12,10,12,9,11,200"}));
    ASSERT_EQ(result.report.funds.size(), 1u);
    const FundReport& fund = result.report.funds[0];
    EXPECT_EQ(fund.result, FundResult::Written);
    EXPECT_EQ(fund.lines, SplitLines(file).size());
    EXPECT_EQ(fund.linesLeftOut, 8u);

    const auto json = nlohmann::json::parse(RunReportJson(result.report, "English"));
    const auto& reported = json["funds"][0];
    EXPECT_EQ(reported["lines"], 2);
    EXPECT_EQ(reported["linesLeftOut"], 8);
    std::map<std::string, std::string> problems;
    for (const auto& warning : reported["warnings"])
        problems[warning["date"].get<std::string>()] = warning["problem"].get<std::string>();
    EXPECT_EQ(problems["2024-02-02"], "line left out: not a finite decimal number (open: NaN)");
    EXPECT_EQ(problems["2024-02-03"], "line left out: not a finite decimal number (open: inf)");
    EXPECT_EQ(problems["2024-02-04"],
              "line left out: a number too large or too small for a price or volume (open: 1e308)");
    EXPECT_EQ(problems["2024-02-09"], "line left out: not a finite decimal number (open: 1,234.5)");
    for (int day = 2; day <= 9; ++day) EXPECT_EQ(problems.count(fmt::format("2024-02-{:02}", day)), 1u) << day;
}

// An answer that holds each of six weekdays many times writes one line per
// date, the first, and the report says how many lines were dropped.
TEST_F(RunReportOutcomes, RepeatedDatesKeepOneLineEachAndAreCounted) {
    Prepare({"REPT,Repeated dates"});
    std::string answer(kTiingoTitles);
    const char* dates[] = {"2024-02-05", "2024-02-06", "2024-02-07", "2024-02-08", "2024-02-09", "2024-02-12"};
    for (int i = 0; i < 6000; ++i)
        answer += TiingoLine(dates[i % 6], "10", "12", "9", std::to_string(10 + i % 2), "100");
    answers["REPT"] = answer;

    const RunResult result = Run();
    ASSERT_TRUE(result.converted);
    const auto lines = SplitLines(test::ReadAll(Out() / "REPT.csv"));
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "REPT,D,2024-02-05,10,12,9,10,100"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "REPT,D,2024-02-06,10,12,9,11,100"), lines.end());
    const FundReport& fund = result.report.funds.at(0);
    EXPECT_EQ(fund.lines, 6u);
    EXPECT_EQ(fund.duplicatesDropped, 5994u);
    const auto json = nlohmann::json::parse(RunReportJson(result.report, "English"));
    EXPECT_EQ(json["funds"][0]["duplicatesDropped"], 5994);
}

// A disk that fills while the files are written: the funds whose quotes did
// not fit are "not written", with the reason, counted apart from funds
// without quotes; the run ended early.
TEST_F(RunReportOutcomes, QuotesKeptOutByAFullDiskAreNotWrittenNotWithoutQuotes) {
    Prepare({"AAA,Fund A", "BBB,Fund B", "CCC,Fund C", "DDD,Fund D", "NONE,Fund without quotes"});
    settings.bAppendFiles = true;
    for (const char* code : {"AAA", "BBB", "CCC", "DDD"})
        answers[code] = std::string(kTiingoTitles) + TiingoLine("2024-02-05", "10", "12", "9", "11", "100") +
                        TiingoLine("2024-02-06", "10", "12", "9", "11", "100");
    answers["NONE"] = std::string(kTiingoTitles) + TiingoLine("2023-01-05", "10", "12", "9", "11", "100");
    // CCC's file is large already: with its new lines it no longer fits.
    std::string earlier;
    for (int i = 0; i < 66; ++i)
        earlier += fmt::format("CCC,D,2023-{:02}-{:02},1,1,1,1,100\r\n", 1 + i / 28, 1 + i % 28);
    test::WriteAll(Out() / "CCC.csv", earlier);
    ASSERT_EQ(earlier.size(), 1980u);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 2000;  // the raw file and the small files fit, CCC's does not
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const RunResult result = Run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(result.endedEarly);
    EXPECT_EQ(test::ReadAll(Out() / "CCC.csv"), earlier);
    std::map<std::string, FundReport> byCode;
    for (const auto& fund : result.report.funds) byCode[fund.code] = fund;
    EXPECT_EQ(byCode["AAA"].result, FundResult::Written);
    EXPECT_EQ(byCode["BBB"].result, FundResult::Written);
    EXPECT_EQ(byCode["CCC"].result, FundResult::NotWritten);
    EXPECT_EQ(byCode["CCC"].reason, "Not written: the disk is full.");
    EXPECT_EQ(byCode["DDD"].result, FundResult::NotWritten);
    EXPECT_EQ(byCode["DDD"].reason, "Not written: the disk is full.");
    EXPECT_EQ(byCode["NONE"].result, FundResult::NoData);

    const auto json = nlohmann::json::parse(RunReportJson(result.report, "English"));
    EXPECT_EQ(json["totals"]["notWritten"], 2);
    EXPECT_EQ(json["totals"]["noData"], 1);
    EXPECT_EQ(json["totals"]["written"], 2);
    EXPECT_TRUE(json["stoppedEarly"].get<bool>());
    for (const auto& fund : json["funds"])
        if (fund["code"] == "CCC") {
            EXPECT_EQ(fund["outcome"], "not-written");
        }
    EXPECT_EQ(RunReportSummary(result.report, "English"),
              "5 funds: 2 written, 1 without quotes, 2 not written; 0 with warnings.");
    EXPECT_EQ(RunReportSummary(result.report, "Nederlands"),
              "5 fondsen: 2 geschreven, 1 zonder koersen, 2 niet geschreven; 0 met waarschuwingen.");
}

// One file per date that cannot be written (a folder stands in its
// place): each fund's report counts the lines the other files hold, as
// they are read back, not the lines the conversion gathered.
TEST_F(RunReportOutcomes, ADateFileNotWrittenLeavesEachFundWhatTheOtherFilesHold) {
    Prepare({"AAA,Fund A", "BBB,Fund B"});
    settings.bOneFilePerStock = false;
    settings.bAllInOne = false;
    for (const char* code : {"AAA", "BBB"})
        answers[code] = std::string(kTiingoTitles) + TiingoLine("2024-02-05", "10", "12", "9", "11", "100") +
                        TiingoLine("2024-02-06", "10", "12", "9", "11", "100");
    // Without a list name the files are named "<date> .csv".
    fs::create_directories(Out() / "2024-02-05 .csv");
    const RunResult result = Run();

    EXPECT_TRUE(fs::is_directory(Out() / "2024-02-05 .csv"));
    EXPECT_TRUE(fs::exists(Out() / "2024-02-06 .csv"));
    ASSERT_EQ(result.report.funds.size(), 2u);
    for (const FundReport& fund : result.report.funds) {
        SCOPED_TRACE(fund.code);
        EXPECT_EQ(fund.result, FundResult::Written);
        EXPECT_EQ(fund.lines, 1u);
        EXPECT_EQ(fund.firstDate, "2024-02-06");
        EXPECT_EQ(fund.file, (Out() / "2024-02-06 .csv").string());
    }
}

}  // namespace
}  // namespace tv
