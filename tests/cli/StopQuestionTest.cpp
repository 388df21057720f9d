// Stop in the middle of a list with a person at the window: "Yes" converts
// what was fetched, "No" converts nothing, and either way the temporary
// raw file is gone and the failures fetched so far are still logged.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "app/CommandLineRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "base/DayNumber.h"
#include "model/Folders.h"
#include "model/SettingsFile.h"
#include "app/RunDownload.h"
#include "model/ListFiles.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

struct StopCase {
    int button;  // 1 "Yes", 2 "No"
    bool converts;
};

class StopQuestion : public ::testing::TestWithParam<StopCase> {};

// The service answers each request after 200 ms and a second thread asks for a stop after 1200 ms,
// so the stop falls after the first few funds of the 31-line list and before its end.
TEST_P(StopQuestion, TheAnswerDecidesWhetherFetchedQuotesAreConverted) {
    test::ScratchDir home;
    fs::create_directories(home.path() / "tmp");
    test::ServiceSimProcess sim({"--latency-ms", "200", "--today", "2024-03-08"});
    std::map<std::string, std::string> variables = sim.environment();
    variables["HOME"] = home.path().string();
    variables["TMPDIR"] = (home.path() / "tmp").string();
    // Only the map's variables are visible through this lookup; any other name gives nullptr, so
    // the host's own environment cannot point the run at another home, temporary folder or
    // service.
    const EnvironmentLookup lookup = [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };

    test::RecordingErrorSink errors;
    test::RecordingUserInterface ui;
    // Exactly one answer is queued, matching the single question the run must ask when the stop
    // comes.
    ui.answers.push_back({GetParam().button, false});
    ProgramFolders folders = SetProgramPaths({(home.path() / "bin").string(), lookup}, errors);
    Settings settings;
    DownloadRequest request;
    SettingsContext context{folders, settings, request, ui, errors};
    // The account key and the three layout settings are set after the settings are read, so the
    // values read from disk do not replace them.
    ReadAndCorrectSettings(context);
    settings.Account(kTiingoSource).apiKey = "demo";
    // One download at a time makes the funds arrive in sequence, so the stop lands part way
    // through the list rather than after a burst of parallel answers.
    settings.iParallelDownloads = 1;
    settings.bOneFilePerStock = true;

    // NODATA comes first in the list, so its failure is fetched before the stop and must reach the
    // log in both cases; then follow 30 funds, S100 to S129, with CR LF line ends.
    std::string list = "NODATA,Nothing\r\n";
    for (int i = 0; i < 30; ++i) list += "S" + std::to_string(100 + i) + ",Fund " + std::to_string(i) + "\r\n";
    test::WriteAll(fs::path(folders.sDownloadListPath) / "Thirty List.csv", list);
    // The list names are gathered only after the list file exists, so that "/lst,Thirty" can find
    // it.
    FillDownloadListNames(settings, folders, ui, errors);
    const auto outcome =
        ParseCommandLineRequest({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Thirty"}, settings,
                                folders, request, ui, errors, LocalClock());
    ASSERT_EQ(outcome.kind, CommandLineOutcomeKind::UnattendedRun) << outcome.text;

    StopToken stop;
    MissingQuotes missing;
    RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
    std::vector<std::string> notices;
    // The base addresses come from the simulator's variables, so every source the run uses is
    // served by the simulator; the notices are not examined.
    run.bases = ServiceBasesFromEnvironment(lookup, notices);
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        stop.Request();
    });
    const RunResult result = RunDownload(run);
    // The stopper thread captures the stop token by reference, so it is joined before the token
    // goes out of scope.
    stopper.join();

    // The question was asked once, with its buttons.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].prompt, "Save what has been downloaded?");
    EXPECT_EQ(ui.questions[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_TRUE(result.fetched.wasStopped);
    EXPECT_GT(result.fetched.good, 0u);
    EXPECT_LT(result.fetched.good, 30u);

    int files = 0;
    // The storage folder may be absent when nothing was converted, so it is counted only when it
    // exists.
    if (fs::exists(settings.storageFolder))
        for (const auto& entry : fs::directory_iterator(settings.storageFolder)) files += entry.is_regular_file();
    EXPECT_EQ(result.converted, GetParam().converts);
    EXPECT_EQ(files > 0, GetParam().converts);
    // With one file per stock each fetched fund gives one file: with "Yes", 5 good funds means 5
    // files; with "No" the count must be 0.
    EXPECT_EQ(static_cast<std::size_t>(files), GetParam().converts ? result.fetched.good : 0u);

    // The failure fetched before the stop is logged either way.
    const std::string log = test::ReadAll(fs::path(folders.sDocumentsFolder) / "Tallyvane-Hist.log");
    EXPECT_NE(log.find("NODATA,Nothing"), std::string::npos) << log;
    // The temporary folder may keep subfolders, but no regular file, which shows the raw download
    // file was removed whichever button was pressed.
    for (const auto& entry : fs::recursive_directory_iterator(home.path() / "tmp"))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// The name generator gives the two instances the readable suffixes Yes and No.
INSTANTIATE_TEST_SUITE_P(YesAndNo, StopQuestion, ::testing::Values(StopCase{1, true}, StopCase{2, false}),
                         [](const auto& test) { return test.param.converts ? "Yes" : "No"; });

}  // namespace
}  // namespace tv
