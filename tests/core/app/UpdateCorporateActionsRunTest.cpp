// Fetching only new days against servicesim: a split that Alpha Vantage
// names (split_coefficient) or that EODHD's adjusted close shows (its ratio
// to the close changes) after the file's last day fetches the fund's whole
// history once more, and that answer replaces the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/RunDownload.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "base/DayNumber.h"
#include "core/app/TiingoRunSetup.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// name becomes the test's name suffix through the lambda at the end of the file.
struct SourceCase {
    const char* name;
    DownloadSource source;
    const char* urlTemplate;  // any dates of the run as startDTM and sEndDTM
    const char* path;         // the request path the service log shows
};

// Runs the single fund SPLITCO.US through RunDownload against a servicesim told of a split on
// 2024-03-13. Both runs of a test use the same scratch directory, so the second run finds the file
// the first one wrote.
class UpdateCorporateActionsRun : public ::testing::TestWithParam<SourceCase> {
protected:
    static bool SimulatorBuilt() { return fs::exists(test::ServiceSimProcess::DefaultProgram()); }

    RunResult Run(const std::string& today, const std::string& log) {
        test::ServiceSimProcess sim({"--today", today, "--key", "demo", "--split-day", "2024-03-13", "--log", log});
        ProgramFolders folders;
        Settings settings;
        DownloadRequest request;
        // The Tiingo setup supplies the folders, the list and the key. The source and URL template
        // are replaced further down for each case.
        test::SetUpTiingoRun(dir, {"SPLITCO.US,Split Co"}, folders, settings, request);
        settings.Account(kAlphaVantageSource).apiKey = settings.Account(kEodhdSource).apiKey = "demo";
        settings.iParallelDownloads = 1;
        settings.bOneFilePerStock = true;
        settings.bDateFN = false;
        settings.strOutputFormat = "Date,0,Open,1,High,2,Low,3,Close,4,Volume,5,";
        settings.strOutputDateFormat = "YYYY-MM-DD";
        settings.bAscendingDates = true;
        request.source = GetParam().source;
        request.onlyNewDays = true;
        request.lStartDate = *ParseIsoDate("2024-01-02");
        request.lEndDate = *ParseIsoDate(today);
        std::string url = GetParam().urlTemplate;
        // "startDTM" is 8 characters long and "sEndDTM" is 7. So the EODHD template on 2024-03-15
        // becomes from=2024-01-02&to=2024-03-15, while the Alpha Vantage template contains neither
        // placeholder and stays as it is.
        if (const auto at = url.find("startDTM"); at != std::string::npos) url.replace(at, 8, "2024-01-02");
        if (const auto at = url.find("sEndDTM"); at != std::string::npos) url.replace(at, 7, today);
        request.sUrlTemplate = url;
        test::RecordingUserInterface ui;
        ui.unattended = true;
        test::RecordingErrorSink errors;
        StopToken stop;
        MissingQuotes missing;
        RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
        // Only the case's own source is pointed at the simulator.
        run.bases.SetBase(GetParam().source, sim.baseUrl());
        return RunDownload(run);
    }

    // Counts the log lines holding the case's path, one per request the service received.
    int Requests(const std::string& log) const {
        std::ifstream in(log);
        int count = 0;
        for (std::string line; std::getline(in, line);) count += line.find(GetParam().path) != std::string::npos;
        return count;
    }

    fs::path File() const { return dir.path() / "out" / "SPLITCO.US - Split Co.csv"; }

    test::ScratchDir dir;
};

TEST_P(UpdateCorporateActionsRun, SplitAfterTheFilesEndFetchesTheWholeHistoryOnce) {
    if (!SimulatorBuilt()) GTEST_SKIP() << "servicesim is not built";
    const std::string firstLog = (dir.path() / "first.log").string();
    const std::string secondLog = (dir.path() / "second.log").string();
    // Before the split day: nothing to see, the whole range is written.
    const RunResult first = Run("2024-03-08", firstLog);
    ASSERT_EQ(first.report.funds.size(), 1u);
    ASSERT_EQ(first.report.funds[0].result, FundResult::Written) << first.report.funds[0].reason;
    EXPECT_EQ(Requests(firstLog), 1);
    std::string text = test::ReadAll(File());
    ASSERT_EQ(text.rfind("2024-01-02,", 0), 0u) << text.substr(0, 100);
    // A line no answer holds: gone once the file is written whole again.
    test::WriteAll(File(), "2023-12-29,1,1,1,1,1\r\n" + text);

    const RunResult second = Run("2024-03-15", secondLog);
    // Two requests: one for the new days, which shows the split, and one for the whole history
    // fetched again.
    EXPECT_EQ(Requests(secondLog), 2);
    ASSERT_EQ(second.report.funds.size(), 1u);
    EXPECT_EQ(second.report.funds[0].result, FundResult::Written);
    EXPECT_NE(second.report.funds[0].reason.find("split 2:1 on 2024-03-13: history fetched again"), std::string::npos)
        << second.report.funds[0].reason;
    text = test::ReadAll(File());
    // The extra 2023-12-29 line is gone and the file starts at 2024-01-02 again, so the refetched
    // history replaced the file rather than extending it.
    EXPECT_EQ(text.find("2023-12-29"), std::string::npos) << "rewritten whole";
    EXPECT_EQ(text.rfind("2024-01-02,", 0), 0u) << text.substr(0, 100);
    EXPECT_NE(text.find("2024-03-15,"), std::string::npos);
}

// The lambda turns each case's name into the parameter's test name, so results read
// AlphaVantageSplitCoefficient or EodhdAdjustedRatio.
INSTANTIATE_TEST_SUITE_P(
    Services, UpdateCorporateActionsRun,
    ::testing::Values(
        SourceCase{"AlphaVantageSplitCoefficient", kAlphaVantageSource,
                   "/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=SYMBOL&outputsize=compact&apikey={apikey}&"
                   "datatype=csv",
                   "TIME_SERIES_DAILY_ADJUSTED"},
        SourceCase{"EodhdAdjustedRatio", kEodhdSource,
                   "/api/eod/SYMBOL?from=startDTM&to=sEndDTM&period=d&api_token={apikey}&fmt=csv", "/api/eod/"}),
    [](const ::testing::TestParamInfo<SourceCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tv
