// EODHD answers real-time quotes in CSV or in JSON (it documents both): a
// run takes either, and still refuses an answer that is neither.

#include "app/RunDownload.h"
#include "download/services/eodhd/Eodhd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/TextLines.h"
#include "convert/CalendarDays.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Fake Fetcher that answers every URL with status 200 and the body stored for whichever code
// appears as "/real-time/<code>?". A URL naming no code gets an empty body.
class AnswerByCode : public Fetcher {
public:
    explicit AnswerByCode(const std::map<std::string, std::string>& answers) : answers_(answers) {}
    FetchResult Get(const std::string& url) override {
        FetchResult result;
        result.status = 200;
        for (const auto& [code, answer] : answers_)
            if (url.find("/real-time/" + code + "?") != std::string::npos) result.body = answer;
        return result;
    }

private:
    // Held by reference, so the answers map must outlive the fetcher; the test's map lives through
    // RunDownload.
    const std::map<std::string, std::string>& answers_;
};

// One run over three funds, each answered in a different form, checks that CSV and JSON both end
// in written files and the web page does not.
TEST(EodHdRealTimeRun, TakesCsvAndJsonAnswers) {
    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    folders.sDocumentsFolder = dir.folder();
    settings.temporaryFolder = dir.folder() + "tmp/";
    settings.storageFolder = dir.folder() + "out/";
    fs::create_directories(settings.temporaryFolder);
    fs::create_directories(settings.storageFolder);
    settings.language = "English";
    // A key is set so the run has one; the fake fetcher never looks at it.
    settings.Account(kEodhdSource).apiKey = "SECRETKEY";
    settings.bShowNoQuotes = false;
    // One download at a time. With name and date left out of file names, the expected files are
    // named by the code alone.
    settings.iParallelDownloads = 1;
    settings.bNameFN = false;
    settings.bDateFN = false;
    settings.bOverWriteFiles = true;
    settings.strOutputDateFormat = "YYYY-MM-DD";
    request.source = kEodhdSource;
    request.latestQuotes = true;
    request.bList = true;
    request.lStartDate = *DayNumberOfIsoDate("2023-11-14");
    request.lEndDate = *DayNumberOfIsoDate("2023-11-14");
    // The template asks for csv, yet MSFT answers in JSON, so the run must not rely on the
    // requested format.
    request.sUrlTemplate = "/api/real-time/SYMBOL?api_token=SECRETKEY&fmt=csv";
    const std::vector<std::string> fundLines = {"AAPL.US,Apple Inc", "MSFT.US,Microsoft Corp", "HTML.US,Maintenance"};
    request.fundSelectorItems = fundLines;
    for (const auto& line : fundLines) request.listText += line + "\r\n";

    // AAPL answers CSV, MSFT answers JSON, and HTML.US answers a web page that must be refused.
    const std::map<std::string, std::string> answers = {
        {"AAPL.US",
         "code,timestamp,gmtoffset,open,high,low,close,volume,previousClose,change,change_p\r\n"
         "AAPL.US,1700000000,0,189.57,190.96,188.65,189.71,53379054,186.4,3.31,1.7758\r\n"},
        {"MSFT.US",
         R"({"code":"MSFT.US","timestamp":1700000000,"gmtoffset":0,"open":373.61,"high":376.35,"low":370.18,)"
         R"("close":376.17,"volume":26680620,"previousClose":369.67,"change":6.5,"change_p":1.7583})"},
        {"HTML.US", "<html><body>Down for maintenance</body></html>"},
    };
    test::RecordingUserInterface ui;
    ui.unattended = true;
    test::RecordingErrorSink errors;
    StopToken stop;
    MissingQuotes missing;
    RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
    // The base points at an invalid host; makeFetcher replaces the real fetcher, so no request
    // leaves the test.
    run.bases.SetBase(kEodhdSource, "http://eodhd.invalid");
    // Every fetcher the run makes shares the same answers; the stop flag is ignored.
    run.makeFetcher = [&](const std::atomic<bool>&) { return std::make_unique<AnswerByCode>(answers); };
    const RunResult result = RunDownload(run);

    ASSERT_TRUE(result.converted);
    // The written line takes its date from the request's day in YYYY-MM-DD and keeps open, high,
    // low, close and volume; previousClose, change and change_p are dropped.
    EXPECT_EQ(test::ReadAll(dir.path() / "out" / "AAPL.US.csv"),
              "AAPL.US,D,2023-11-14,189.57,190.96,188.65,189.71,53379054\r\n");
    EXPECT_EQ(test::ReadAll(dir.path() / "out" / "MSFT.US.csv"),
              "MSFT.US,D,2023-11-14,373.61,376.35,370.18,376.17,26680620\r\n");
    std::map<std::string, FundResult> outcome;
    for (const auto& fund : result.report.funds) outcome[fund.code] = fund.result;
    EXPECT_EQ(outcome["AAPL.US"], FundResult::Written);
    EXPECT_EQ(outcome["MSFT.US"], FundResult::Written);
    // The web page must not count as written; which other outcome it gets is not fixed here.
    EXPECT_NE(outcome["HTML.US"], FundResult::Written);
}

}  // namespace
}  // namespace tv
