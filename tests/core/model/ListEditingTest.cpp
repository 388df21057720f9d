/*
 * Tests the download-list editor: adding, changing and deleting a fund line in the list text and
 * in the file, appending another file, loading for the editor, and creating, renaming and deleting
 * list files. The fixture points folders.sDownloadListPath at a scratch directory, so every list
 * file is read and written there. Each operation returns a FundEdit or ListFileEdit that carries
 * done, a user message and the new text or file name. The tests compare these results with the
 * exact bytes left on disk.
 */
#include "model/ListEditing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

// The list every fund test edits; list file names end in " List.csv".
const std::string kList = "Tech List.csv";

enum class Op { Add, Change, Delete };

class ListEditingTest : public ::testing::Test {
protected:
    // Sets the list folder so that every operation through context reads and writes in the scratch
    // directory.
    ListEditingTest() { folders.sDownloadListPath = dir.folder(); }

    // Reads raw bytes, so that CR LF line ends and trailing line ends are compared exactly.
    std::string Disk(const std::string& fileName = kList) const { return test::ReadAll(dir.path() / fileName); }
    void Put(const std::string& text, const std::string& fileName = kList) {
        test::WriteAll(dir.path() / fileName, text);
    }
    // Routes one table row to the matching call; AddFund takes no selected line, so selected is
    // ignored for Op::Add.
    FundEdit Apply(Op operation, const std::string& before, const char* selected, const char* code, const char* name) {
        if (operation == Op::Add) return AddFund(context, kList, before, code, name);
        if (operation == Op::Change) return ChangeFund(context, kList, before, selected, code, name);
        return DeleteFund(context, kList, before, selected, code, name);
    }
    bool Exists(const std::string& fileName) const { return std::filesystem::exists(dir.path() / fileName); }

    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    // Declared after settings, folders and errors because it is built from them and members
    // initialise in declaration order.
    ListEditorContext context{settings, folders, errors};
};

// Each fund operation, from the list text the editor holds, gives exactly
// these bytes on disk (every whole-file write ends in one CR LF).
struct FundCase {
    const char* what;
    const char* before;
    Op operation;
    const char* selected;
    const char* code;
    const char* name;
    // The exact file contents expected after the operation.
    const char* disk;
    // The message expected in the FundEdit, with notifications on by default.
    const char* notice;
};

TEST_F(ListEditingTest, FundOperationsWriteTheListExactly) {
    // The change case guards against substring matching: "BAA,Foo" holds "AA,Foo", yet only the
    // whole line "AA,Foo" becomes "AA,Alcoa".
    const FundCase cases[] = {
        {"add to an empty list: no line end in front", "", Op::Add, "", "AAPL", "Apple Inc", "AAPL,Apple Inc\r\n",
         "Fund added to the download list."},
        {"add after the last line", "AAPL,Apple Inc", Op::Add, "", "MSFT", "Microsoft Corp",
         "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\n", "Fund added to the download list."},
        {"change only the whole line, not a longer one holding it", "BAA,Foo\r\nAA,Foo", Op::Change, "AA,Foo", "AA",
         "Alcoa", "BAA,Foo\r\nAA,Alcoa\r\n", "Fund changed in the download list."},
        {"delete the middle line", "AAPL,Apple Inc\r\nIBM,IBM Corp\r\nKO,Coca-Cola", Op::Delete, "IBM,IBM Corp", "IBM",
         "IBM Corp", "AAPL,Apple Inc\r\nKO,Coca-Cola\r\n", "Fund deleted from  the download list."},
        {"delete the first line leaves no line end in front", "AAPL,Apple Inc\r\nKO,Coca-Cola", Op::Delete,
         "AAPL,Apple Inc", "AAPL", "Apple Inc", "KO,Coca-Cola\r\n", "Fund deleted from  the download list."},
        {"a line without a comma is deleted whatever the boxes hold", "VOD.L\r\nKO,Coca-Cola", Op::Delete, "VOD.L", "X",
         "Y", "KO,Coca-Cola\r\n", "Fund deleted from  the download list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file starts as a save of the editor's text would leave it, so the test sees the
        // operation rewrite the file rather than append to it.
        Put(std::string(c.before) + "\r\n");
        ui.messages.clear();
        const FundEdit edit = Apply(c.operation, c.before, c.selected, c.code, c.name);
        EXPECT_TRUE(edit.done);
        EXPECT_EQ(Disk(), c.disk);
        // The returned text has no final line end; the file adds exactly one CR LF.
        EXPECT_EQ(edit.listText + "\r\n", c.disk);
        EXPECT_EQ(edit.message, c.notice);
    }
}

TEST_F(ListEditingTest, RefusedFundOperationsLeaveTheFileAndSayWhy) {
    const std::string before = "AAPL,Apple Inc\r\nKO,Coca-Cola";
    struct Refusal {
        const char* what;
        Op operation;
        const char* selected;
        const char* code;
        const char* name;
        const char* message;
    };
    // A code of blanks counts as empty. A selected line that the list no longer holds is refused,
    // and so is a delete whose code and name boxes differ from the selected line.
    const Refusal cases[] = {
        {"add with an empty code", Op::Add, "", "", "Nameless", "Please enter the code of the fund first."},
        {"add with a blank code", Op::Add, "", "  ", "Nameless", "Please enter the code of the fund first."},
        {"add with a comma in the code", Op::Add, "", "BRK,B", "Berkshire",
         "There is a comma in the code. This is not allowed."},
        {"change with nothing selected", Op::Change, "", "AAPL", "Apple", "Please select a fund in the list first."},
        {"change with an empty code", Op::Change, "KO,Coca-Cola", "", "Coke",
         "Please enter the code of the fund first."},
        {"change a line that is gone", Op::Change, "IBM,IBM", "IBM", "IBM Corp",
         "The selected fund is no longer in the list. Please select it again."},
        {"delete with nothing selected", Op::Delete, "", "KO", "Coca-Cola", "Please select a fund in the list first."},
        {"delete when the boxes show another fund", Op::Delete, "KO,Coca-Cola", "KO", "Coke",
         "The text fields are not equal to the selected fund in the list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(before + "\r\n");
        const FundEdit edit = Apply(c.operation, before, c.selected, c.code, c.name);
        // A refusal must leave the editor's text and the file exactly as they were.
        EXPECT_FALSE(edit.done);
        EXPECT_EQ(edit.message, c.message);
        EXPECT_EQ(edit.listText, before);
        EXPECT_EQ(Disk(), before + "\r\n");
    }
}

TEST_F(ListEditingTest, NoticesOnlyWithNotificationsOn) {
    // With notifications off the edit still succeeds, but no message is returned.
    settings.bShowNotif = false;
    const FundEdit edit = AddFund(context, kList, "", "AAPL", "Apple Inc");
    EXPECT_TRUE(edit.done);
    EXPECT_EQ(edit.message, "");
}

TEST_F(ListEditingTest, AFailedWriteKeepsTheOldTextAndSaysSo) {
    // The list folder does not exist, so the whole-file write fails; the result keeps the old
    // text, and both the message and the error sink report it.
    folders.sDownloadListPath = dir.folder() + "missing/";
    const FundEdit edit = AddFund(context, kList, "AAPL,Apple Inc", "KO", "Coca-Cola");
    EXPECT_FALSE(edit.done);
    EXPECT_EQ(edit.listText, "AAPL,Apple Inc");
    EXPECT_NE(edit.message.find("could not be written"), std::string::npos);
    EXPECT_FALSE(errors.reports.empty());
}

// Appending a file: the list's last line and the file's first line never
// merge, blank lines go, and the list check repairs the added lines.
TEST_F(ListEditingTest, AppendingAFileGivesTheRepairedLines) {
    struct AppendCase {
        const char* what;
        const char* list;
        const char* file;
        const char* disk;
    };
    // The last case shows the repairs: "/" in a code becomes "-", quotes around a code go,
    // trailing commas go, and a further comma in the name becomes ";".
    const AppendCase cases[] = {
        {"a list without a final line end", "AAPL,Apple Inc", "KO,Coca-Cola\r\n", "AAPL,Apple Inc\r\nKO,Coca-Cola\r\n"},
        {"a list with line ends at its end", "AAPL,Apple Inc\r\n\r\n", "KO,Coca-Cola",
         "AAPL,Apple Inc\r\nKO,Coca-Cola\r\n"},
        {"an empty list", "", "KO,Coca-Cola", "KO,Coca-Cola\r\n"},
        {"blank lines and LF line ends in the file", "AAPL,Apple Inc\r\n", "\n\nKO,Coca-Cola\n\n\nIBM,IBM\n\n",
         "AAPL,Apple Inc\r\nKO,Coca-Cola\r\nIBM,IBM\r\n"},
        {"damaged lines are repaired", "AAPL,Apple Inc",
         "BRK/B,Berkshire Hathaway\r\n\"KO\",Coca-Cola\r\nMSFT,Microsoft Corp,,,\r\nJPM,JPMorgan Chase, Co",
         "AAPL,Apple Inc\r\nBRK-B,Berkshire Hathaway\r\nKO,Coca-Cola\r\nMSFT,Microsoft Corp\r\n"
         "JPM,JPMorgan Chase; Co\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written without a final CR LF in the first case, to prove the list's last line and the
        // file's first line do not merge.
        Put(c.list);
        test::WriteAll(dir.path() / "more.txt", c.file);
        const FundEdit edit = AppendListFile(context, kList, (dir.path() / "more.txt").string(), ui);
        EXPECT_TRUE(edit.done);
        EXPECT_EQ(Disk(), c.disk);
        EXPECT_EQ(edit.listText + "\r\n", c.disk);
    }
}

TEST_F(ListEditingTest, AFileThatCannotBeAddedLeavesTheList) {
    struct BadFile {
        const char* what;
        const char* file;  // nullptr: no such file
        const char* message;
    };
    const BadFile cases[] = {
        {"missing file", nullptr, "The file could not be loaded."},
        {"empty file", "", "The file could not be loaded."},
        {"only blank lines", "\r\n\r\n", "The file could not be loaded."},
        {"third line without a comma", "A,a\r\nB,b\r\nCCC\r\nD,d",
         "A comma is missing on line 3. The file has not been added."},
        {"blank lines are not counted", "A,a\r\n\r\n\r\nB,b\r\nCCC",
         "A comma is missing on line 3. The file has not been added."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put("AAPL,Apple Inc\r\n");
        // Removed first so that the missing-file case really finds no file left by an earlier
        // case.
        std::filesystem::remove(dir.path() / "more.txt");
        if (c.file) test::WriteAll(dir.path() / "more.txt", c.file);
        const FundEdit edit = AppendListFile(context, kList, (dir.path() / "more.txt").string(), ui);
        EXPECT_FALSE(edit.done);
        EXPECT_EQ(edit.message, c.message);
        // A refused append must leave the list file byte for byte.
        EXPECT_EQ(Disk(), "AAPL,Apple Inc\r\n");
    }
}

TEST_F(ListEditingTest, LoadingForTheEditorRepairsAndReports) {
    // An LF-ended file with a blank line and a code with "/" is repaired on load.
    Put("AAPL,Apple Inc\n\nBRK/B,Berkshire\n");
    std::string message;
    const std::string text = LoadListForEditor(context, kList, ui, message);
    // The returned text uses CR LF, drops the blank line and has no final line end.
    EXPECT_EQ(text, "AAPL,Apple Inc\r\nBRK-B,Berkshire");
    // A successful load leaves message empty; the correction goes through the user interface
    // instead.
    EXPECT_EQ(message, "");
    EXPECT_EQ(ui.messages.size(), 1u);  // the correction message

    // A missing list gives empty text and a message.
    EXPECT_EQ(LoadListForEditor(context, "Gone List.csv", ui, message), "");
    EXPECT_EQ(message, "Download list is not found.");
}

TEST_F(ListEditingTest, ChosenNamesBecomeListFileNames) {
    // The folder part goes (after "/" or "\"), a ".csv" or ".txt" extension goes, " List" is not
    // doubled, and dots inside the name stay.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/lists/Tech", "Tech List.csv"},
        {"Tech.csv", "Tech List.csv"},
        {"Tech.txt", "Tech List.csv"},
        {"Tech List", "Tech List.csv"},
        {"Tech List.csv", "Tech List.csv"},
        {"C:\\Lists\\Growth.csv", "Growth List.csv"},
        {"US Dow Jones Ind. Av. 30", "US Dow Jones Ind. Av. 30 List.csv"},
    };
    for (const auto& [chosen, fileName] : cases) EXPECT_EQ(ListFileNameFromChosen(chosen), fileName) << chosen;
}

TEST_F(ListEditingTest, NewListIsEmptyAndNeverTruncatesAnExistingOne) {
    // A chosen path with a folder and extension still gives a list file named "Growth List.csv" in
    // the list folder, created empty.
    ListFileEdit edit = CreateList(context, dir.folder() + "Growth.csv");
    ASSERT_TRUE(edit.done) << edit.message;
    EXPECT_EQ(edit.fileName, "Growth List.csv");
    EXPECT_EQ(Disk("Growth List.csv"), "");

    Put("AAPL,Apple Inc\r\n");
    // "Tech" maps to the existing kList, which is refused and keeps its contents.
    edit = CreateList(context, "Tech");
    EXPECT_FALSE(edit.done);
    EXPECT_EQ(edit.message,
              "There is already a list \"Tech List.csv\". It has been left as it is; please choose "
              "another name.");
    EXPECT_EQ(Disk(), "AAPL,Apple Inc\r\n");
}

TEST_F(ListEditingTest, RenameRefusesExistingNamesAndPathCharacters) {
    Put("AAPL,Apple Inc\r\n");
    Put("KO,Coca-Cola\r\n", "Growth List.csv");
    const std::string badName =
        "A list name cannot start with a dot or hold \"..\", \"/\", \"\\\", \",\", control characters or any of "
        "< > : \" | ? *. Please choose another name.";
    const std::pair<const char*, std::string> cases[] = {
        {"Growth",
         "There is already a list \"Growth List.csv\". It has been left as it is; please choose another name."},
        {"../Tech", badName},
        {"..", badName},
        {"sub/Tech", badName},
        {"sub\\Tech", badName},
        {"A,B", badName},
        {"Tab\there", badName},
        {"Line\nbreak", badName},
        {".hidden", badName},
        {"What?", badName},
    };
    for (const auto& [newName, message] : cases) {
        SCOPED_TRACE(newName);
        const ListFileEdit edit = RenameList(context, kList, newName);
        EXPECT_FALSE(edit.done);
        EXPECT_EQ(edit.message, message);
        EXPECT_EQ(Disk(), "AAPL,Apple Inc\r\n");
        EXPECT_EQ(Disk("Growth List.csv"), "KO,Coca-Cola\r\n");
    }
    // No refused rename may create a file, so the folder still holds exactly the two lists.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(ListEditingTest, RenameGivesTheNewListName) {
    Put("AAPL,Apple Inc\r\n");
    // An empty new name is neither done nor answered with a message.
    ListFileEdit edit = RenameList(context, kList, "");
    EXPECT_FALSE(edit.done);
    EXPECT_EQ(edit.message, "");  // an empty box does nothing

    edit = RenameList(context, kList, "Growth");
    ASSERT_TRUE(edit.done) << edit.message;
    EXPECT_EQ(edit.fileName, "Growth List.csv");
    EXPECT_FALSE(Exists(kList));
    // The file is moved under its new name with its contents unchanged.
    EXPECT_EQ(Disk("Growth List.csv"), "AAPL,Apple Inc\r\n");
}

TEST_F(ListEditingTest, DeleteListRemovesOnlyThatFile) {
    Put("AAPL,Apple Inc\r\n");
    Put("KO,Coca-Cola\r\n", "Growth List.csv");
    EXPECT_TRUE(DeleteList(context, kList).done);
    EXPECT_FALSE(Exists(kList));
    EXPECT_TRUE(Exists("Growth List.csv"));
    // A second delete finds no file and says so.
    const ListFileEdit again = DeleteList(context, kList);
    EXPECT_FALSE(again.done);
    EXPECT_EQ(again.message, "Download list is not found.");
    // A name that climbs out of the list folder is refused, so "Growth List.csv" stays.
    EXPECT_FALSE(DeleteList(context, "../Growth List.csv").done);
}

TEST_F(ListEditingTest, CodesInTheListAreFoundWhateverTheirCase) {
    // The code is compared case-insensitively as a whole against each line's text before the
    // comma; a line with no comma, such as VOD.L, counts as a whole code.
    const std::string list = "AAPL,Apple Inc\r\nbrk-b,Berkshire\r\nVOD.L";
    EXPECT_TRUE(ListHasCode(list, "AAPL"));
    EXPECT_TRUE(ListHasCode(list, "BRK-B"));
    EXPECT_TRUE(ListHasCode(list, "vod.l"));
    // A prefix of a code, a fund name or an empty code never matches.
    EXPECT_FALSE(ListHasCode(list, "AAP"));
    EXPECT_FALSE(ListHasCode(list, "Apple Inc"));
    EXPECT_FALSE(ListHasCode(list, ""));
}

TEST_F(ListEditingTest, CommaAndSemicolonAreTypedAsDots) {
    std::string typed;
    // Both "," and ";" typed into the fund boxes come out as ".", so a typed code can never hold
    // the list's separator.
    for (const char c : std::string("BRK,B;C")) typed += FundBoxCharacter(c);
    EXPECT_EQ(typed, "BRK.B.C");
}

}  // namespace
}  // namespace tv
