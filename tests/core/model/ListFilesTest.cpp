/*
 * Tests finding, naming and seeding download lists. EnumerateLists collects the entries ending in
 * a suffix, and ListNameOf strips it again. FillDownloadListNames creates a default list with a
 * message when the folder holds none; DefaultDownloadListText is that list, and CheckDownloadList
 * must leave it unchanged. IsPlainFileName, ReadDownloadListText and WriteDownloadListText refuse
 * names that would leave the list folder.
 */
#include "model/ListFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/TextLines.h"
#include "support/RecordingUserInterface.h"
#include "model/DownloadListCheck.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

class ListFilesTest : public ::testing::Test {
protected:
    // All list files for these tests live in the scratch directory.
    ListFilesTest() { folders.sDownloadListPath = dir.folder(); }
    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
};

// The suffix match is case-sensitive ("list.csv" is skipped), a name starting with a dot is
// skipped, and a folder with the suffix is listed; names come sorted and joined by commas with no
// trailing comma.
TEST_F(ListFilesTest, OnlyEntriesEndingInListCsvAreLists) {
    test::WriteAll(dir.path() / "NASDAQ-100 List.csv", "AAPL,Apple Inc");
    test::WriteAll(dir.path() / "CAC 40 List.csv", "AI.PA,Air Liquide");
    test::WriteAll(dir.path() / "Tech list.csv", "MSFT,Microsoft");  // lower-case l
    test::WriteAll(dir.path() / "Notes.txt", "x");
    test::WriteAll(dir.path() / ".Hidden List.csv", "x");
    std::filesystem::create_directory(dir.path() / "Old List.csv");  // a folder is listed too

    std::string names;
    EXPECT_TRUE(EnumerateLists(dir.folder(), "List.csv", names, errors));
    EXPECT_EQ(names, "CAC 40 List.csv,NASDAQ-100 List.csv,Old List.csv");
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ListFilesTest, NoListOrNoFolderGivesFalseWithoutReport) {
    std::string names = "old";
    // On false the output is emptied, not left holding its old text.
    EXPECT_FALSE(EnumerateLists(dir.folder(), "List.csv", names, errors));
    EXPECT_EQ(names, "");
    // A missing folder also gives false, and it is not reported as an error.
    EXPECT_FALSE(EnumerateLists(dir.folder() + "missing/", "List.csv", names, errors));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ListFilesTest, ListNameIsTheFileNameLessListCsv) {
    EXPECT_EQ(ListNameOf("US Dow Jones Ind. Av. 30 List.csv"), "US Dow Jones Ind. Av. 30");
    EXPECT_EQ(ListNameOf("CAC 40 List.csv"), "CAC 40");
    // A name that is only the suffix gives an empty list name.
    EXPECT_EQ(ListNameOf("List.csv"), "");
}

TEST_F(ListFilesTest, EmptyFolderGetsTheDefaultListAndTheMessage) {
    settings.bShowNotif = false;  // shown even so
    const auto names = FillDownloadListNames(settings, folders, ui, errors);
    // The empty folder now holds exactly the one default list file.
    ASSERT_EQ(names, std::vector<std::string>{"US Dow Jones Ind. Av. 30 List.csv"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "The download list is not found. A standard list is created. See the help-function for instructions.");

    const std::string text = test::ReadAll(dir.path() / "US Dow Jones Ind. Av. 30 List.csv");
    const auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines.front(), "AAPL,Apple Inc");
    EXPECT_EQ(lines.back(), "WMT,Walmart Inc");
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // CR LF line ends

    // A second refill finds the list and says nothing.
    ui.messages.clear();
    // The second call finds the list file it created and shows no message.
    EXPECT_EQ(FillDownloadListNames(settings, folders, ui, errors).size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ListFilesTest, DefaultListHoldsTheThirtyFundsAndNeedsNoRepair) {
    std::string text = DefaultDownloadListText();
    // The text carries no final line end; line ends come between lines only.
    EXPECT_FALSE(text.ends_with("\r\n"));
    const auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 30u);
    for (const char* fund : {"JNJ,Johnson & Johnson", "JPM,JPMorgan Chase & Co", "MCD,McDonald's Corp",
                             "IBM,International Business Machines Corp", "V,Visa Inc", "MMM,3M Co"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), fund), lines.end()) << fund;
    const std::string before = text;
    // The default list must pass the list check unchanged and with no message.
    EXPECT_TRUE(CheckDownloadList(text, "US Dow Jones Ind. Av. 30 List.csv", settings, folders, ui, errors));
    EXPECT_EQ(text, before);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ListFilesTest, ListFileNamesThatLeaveTheFolderAreRefused) {
    // Each of these is either empty, only dots, or holds "/" or "\", so a read with it must fail
    // too.
    for (const char* name : {"../x List.csv", "a/b List.csv", "..", ".", "", "a\\b List.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsPlainFileName(name));
        std::string text;
        EXPECT_FALSE(ReadDownloadListText(folders, name, text, errors));
    }
    EXPECT_FALSE(WriteDownloadListText(folders, "../Escape List.csv", "x", false, errors));
    // The refused write must leave nothing in the folder above the list folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "Escape List.csv"));
    EXPECT_TRUE(IsPlainFileName("US Dow Jones Ind. Av. 30 List.csv"));
}

}  // namespace
}  // namespace tv
