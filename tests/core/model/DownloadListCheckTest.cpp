#include "model/DownloadListCheck.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/RecordingUserInterface.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

TEST(CountDelimtersTest, CountsFromTheLeftResumingAfterEachMatchStart) {
    struct Case {
        const char* text;
        const char* delimiter;
        long count;
    };
    const Case cases[] = {
        {"AAPL,Apple Inc", ",", 1},
        {"MSFT,Microsoft Corp,,,", ",", 4},
        {"VOD.L", ",", 0},
        {"", ",", 0},
        {"aaa", "aa", 2},
        {"2019-01-21", "-", 2},
        {"abc", "", 0},
    };
    test::RecordingErrorSink errors;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        long count = -1;
        EXPECT_TRUE(CountDelimters(c.text, c.delimiter, count, errors));
        EXPECT_EQ(count, c.count);
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST(CheckForbiddenCharsTest, GivesTheQuoteFirstThenThePositionInTheSet) {
    struct Case {
        const char* line;
        bool clean;
        int index;
    };
    const Case cases[] = {
        {"AAPL,Apple Inc", true, -1},
        {"JNJ,Johnson & Johnson", true, -1},
        {"MCD,McDonald's Corp", true, -1},
        {"\"KO\",Coca-Cola", false, 0},
        {"A/B,\"x\"", false, 0},  // the double quote is tested before the set
        {"a<b,x", false, 1},
        {"a>b,x", false, 2},
        {"A:B,x", false, 3},
        {"BRK/B,x", false, 4},
        {"a\\b,x", false, 5},
        {"a|b,x", false, 6},
        {"a?b,x", false, 7},
        {"a*b,x", false, 8},
        {"a*b,<x", false, 1},  // order of the set, not of the line
        {"A:B,Name/Co", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int index = -1;
        EXPECT_EQ(CheckForbiddenChars(c.line, index), c.clean);
        EXPECT_EQ(index, c.index);
    }
}

// Also keeps the options of the last message.
class OptionRecordingUserInterface : public test::RecordingUserInterface {
public:
    void ShowMessage(std::string_view text, const MessageOptions& options) override {
        lastOptions = options;
        RecordingUserInterface::ShowMessage(text, options);
    }
    MessageOptions lastOptions;
};

class CheckDownloadListTest : public ::testing::Test {
protected:
    CheckDownloadListTest() { folders.sDownloadListPath = dir.folder(); }

    // Writes the list, checks it and returns the text that came back.
    std::string Check(const std::string& original) {
        test::WriteAll(dir.path() / kName, original);
        std::string text = original;
        EXPECT_TRUE(CheckDownloadList(text, kName, settings, folders, ui, errors));
        return text;
    }
    std::string FileText() const { return test::ReadAll(dir.path() / kName); }

    static constexpr const char* kName = "Test List.csv";
    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    OptionRecordingUserInterface ui;
    test::RecordingErrorSink errors;
};

TEST_F(CheckDownloadListTest, RepairsEveryKindOfDefectOnce) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"blank lines", "AAPL,Apple Inc\r\n\r\n\r\nMSFT,Microsoft Corp\r\n\r\nKO,Coca-Cola Co\r\n\r\n",
         "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\nKO,Coca-Cola Co"},
        {"slash in code", "BRK/B,Berkshire Hathaway", "BRK-B,Berkshire Hathaway"},
        {"first forbidden kind only", "A:B,Name/Co", "A-B,Name/Co"},
        {"quoted code", "\"KO\",Coca-Cola", "KO,Coca-Cola"},
        {"trailing commas", "MSFT,Microsoft Corp,,,", "MSFT,Microsoft Corp"},
        {"comma in name", "JPM,JPMorgan Chase, Co,", "JPM,JPMorgan Chase; Co"},
        {"comma in name, no trailing", "IBM,Intl, Business Machines", "IBM,Intl; Business Machines"},
        {"comma repair leaves forbidden chars for next time", "A/B,x,y", "A/B,x;y"},
        {"LF line ends with a blank line", "AAPL,Apple Inc\n\nBRK/B,Berkshire\n", "AAPL,Apple Inc\r\nBRK-B,Berkshire"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        EXPECT_EQ(Check(c.before), c.after);
        // Rewritten as the program writes text files: CR LF after the last line, no empty line.
        EXPECT_EQ(FileText(), c.after + "\r\n");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], "Error(s) were found in the download list. These are automatically corrected.");
        EXPECT_TRUE(ui.lastOptions.splitInTwoLines);
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(CheckDownloadListTest, SecondLoadRepairsTheNextForbiddenCharacter) {
    EXPECT_EQ(Check("A:B,Name/Co"), "A-B,Name/Co");
    std::string again = FileText();
    EXPECT_TRUE(CheckDownloadList(again, kName, settings, folders, ui, errors));
    EXPECT_EQ(again, "A-B,Name-Co");
    EXPECT_EQ(Check("A/B,x,y"), "A/B,x;y");
    EXPECT_EQ(Check("A/B,x;y"), "A-B,x;y");
}

TEST_F(CheckDownloadListTest, SoundListsAreNeitherRewrittenNorReported) {
    struct Case {
        const char* name;
        std::string text;
        std::string returned;
    };
    const Case cases[] = {
        {"CR LF", "AAPL,Apple Inc\r\nMSFT,Microsoft Corp", "AAPL,Apple Inc\r\nMSFT,Microsoft Corp"},
        {"one line end at the end", "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\n",
         "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\n"},
        {"LF", "AAPL,Apple Inc\nMSFT,Microsoft Corp\n", "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\n"},
        {"CR", "AAPL,Apple Inc\rMSFT,Microsoft Corp", "AAPL,Apple Inc\r\nMSFT,Microsoft Corp"},
        {"no comma", "VOD.L", "VOD.L"},
        {"names with blanks, dots, ampersands", "JNJ,Johnson & Johnson\r\nMCD,McDonald's Corp\r\nAMZN,Amazon.com Inc",
         "JNJ,Johnson & Johnson\r\nMCD,McDonald's Corp\r\nAMZN,Amazon.com Inc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.text), c.returned);
        EXPECT_EQ(FileText(), c.text);  // untouched
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CheckDownloadListTest, NotificationsOffStillRepairsSilently) {
    settings.bShowNotif = false;
    EXPECT_EQ(Check("AAPL,Apple Inc\r\n\r\nMSFT,Microsoft Corp"), "AAPL,Apple Inc\r\nMSFT,Microsoft Corp");
    EXPECT_EQ(FileText(), "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CheckDownloadListTest, DutchInterfaceShowsTheDutchMessage) {
    settings.language = "Nederlands";
    Check("BRK/B,Berkshire Hathaway");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Er zijn fouten in de downloadlijst gevonden. Deze zijn automatisch gecorrigeerd.");
}

TEST_F(CheckDownloadListTest, EmptyTextOrNameDoesNothing) {
    std::string empty;
    EXPECT_FALSE(CheckDownloadList(empty, kName, settings, folders, ui, errors));
    std::string text = "A:B,x";
    EXPECT_FALSE(CheckDownloadList(text, "", settings, folders, ui, errors));
    EXPECT_EQ(text, "A:B,x");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / kName));
}

TEST_F(CheckDownloadListTest, ANameOutsideTheListFolderIsNeverWritten) {
    const auto inner = dir.path() / "lists";
    std::filesystem::create_directory(inner);
    folders.sDownloadListPath = inner.string() + "/";
    std::string text = "BRK/B,Berkshire Hathaway";
    EXPECT_TRUE(CheckDownloadList(text, "../Escape List.csv", settings, folders, ui, errors));
    EXPECT_EQ(text, "BRK-B,Berkshire Hathaway");  // the repaired text is still used
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Escape List.csv"));
    ASSERT_EQ(errors.reports.size(), 1u);
}

}  // namespace
}  // namespace tv
