/*
 * Reads the fund files a run left in its storage folder and matches them to the lines of a fund
 * list. StorageFolder fills a scratch folder with quote files in the default layout, plus one text
 * file that holds no quotes. FundsInOutputFiles gathers the funds found there.
 * FundReportsFromFiles then turns each list line into a report and gives the passed fallback
 * result to funds without a file.
 */
#include "report/ReportFromFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A run's storage folder in the default layout (code, fixed text, date,
// prices, volume): one file per fund and one file holding two funds.
struct StorageFolder {
    test::ScratchDir dir;
    Settings settings;
    StorageFolder() {
        // Kept as text ending in a slash, so the last test can append a subfolder name directly.
        settings.storageFolder = dir.path().string() + "/";
        test::WriteAll(dir.path() / "AAPL.csv",
                       "AAPL,D,01/05/24,181.99,182.76,180.17,181.18,62303300\r\n"
                       "AAPL,D,01/04/24,182.15,183.09,180.88,181.91,71983600\r\n");
        // One file holding two funds must still give a separate entry per code, each with one
        // line.
        test::WriteAll(dir.path() / "two.csv",
                       "ASML,D,01/05/24,600.0,610.0,590.0,605.0,1000\r\n"
                       "SHELL,D,01/05/24,30.0,31.0,29.0,30.5,2000\r\n");
        test::WriteAll(dir.path() / "notes.txt", "nothing that reads as quotes\r\n");
    }
};

TEST(ReportFromFiles, EveryListedFundIsFoundOrMissing) {
    StorageFolder storage;
    const auto found = FundsInOutputFiles({storage.settings.storageFolder}, storage.settings);
    struct Case {
        std::string line;
        FundResult result;
        std::string file;
        std::size_t lines;
    };
    // The name part of a list line reaches the report. Dates in the files read month/day/year and
    // come back as year-month-day, earliest first even though the file is newest first. BRK.B has
    // no file, so it takes the fallback Stopped with no file and no lines.
    const Case cases[] = {
        {"AAPL,Apple Inc", FundResult::Written, "AAPL.csv", 2},
        {"ASML,ASML Holding", FundResult::Written, "two.csv", 1},
        {"SHELL.AS,Shell plc", FundResult::Written, "two.csv", 1},  // written without its extension
        {"BRK.B,Berkshire", FundResult::Stopped, "", 0},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.line);
    const auto reports = FundReportsFromFiles(lines, found, FundResult::Stopped);
    ASSERT_EQ(reports.size(), std::size(cases));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(reports[i].result, cases[i].result);
        EXPECT_EQ(fs::path(reports[i].file).filename().string(), cases[i].file);
        EXPECT_EQ(reports[i].lines, cases[i].lines);
    }
    EXPECT_EQ(reports[0].firstDate, "2024-01-04");
    EXPECT_EQ(reports[0].lastDate, "2024-01-05");
    EXPECT_EQ(reports[1].name, "ASML Holding");
}

TEST(ReportFromFiles, FilesFromBeforeTheRunAreLeftOut) {
    StorageFolder storage;
    // A cutoff one hour after the files were written leaves every file out. A folder that does not
    // exist yields nothing rather than failing.
    const auto later = fs::last_write_time(storage.dir.path() / "AAPL.csv") + std::chrono::hours(1);
    EXPECT_TRUE(FundsInOutputFiles({storage.settings.storageFolder}, storage.settings, later).empty());
    EXPECT_TRUE(FundsInOutputFiles({storage.settings.storageFolder + "missing/"}, storage.settings).empty());
}

}  // namespace
}  // namespace tv
