/*
 * Tests ErrorHandler, which for each reported error appends an entry to the log in the documents
 * folder, then shows a notice and asks whether to mail it, or prints one line when the run is
 * unattended. It also tests CleanUpErrorLog, which moves that log aside. The fixture feeds the
 * handler a fixed context, date and version, a recording interface and platform, and a string
 * stream as terminal. That way the log text, the dialogs shown, the mail links opened and the
 * printed line can all be compared exactly. Guarded is checked to route its reports through the
 * same handler.
 */
#include "base/ErrorHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ErrorLogFiles.h"
#include "core/diag/DiagFakes.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

using namespace std::chrono;

// Checkpoint 0 and no details, so its text is the plainest entry.
const ErrorReport kTypeMismatch{{13, "Type mismatch"}, "MainBas.CountDelimters", 0, ""};

class ErrorHandlerTest : public ::testing::Test {
protected:
    // The folder string is joined directly with the log's file name, so it ends in a separator.
    // The settings path points into the scratch folder so tests can write or leave out a settings
    // file.
    ErrorHandlerTest() {
        context.sDocumentsFolder = scratch.folder();
        context.sSettingsPath = (scratch.path() / "settings.ini").string();
        context.sWindowsVersion = "Debian GNU/Linux 12 (bookworm)";
        context.historicChecked = true;
        context.startYear = "2026";
        context.startMonth = "01";
        context.startDay = "05";
        context.endYear = "2026";
        context.endMonth = "12";
        context.endDay = "11";
        context.listCount = 3;
        context.sourceName = "Tiingo";
        options.version = ProgramVersion{"tallyvane", 1, 2, 3, ""};
        // A fixed date makes the date line of each entry predictable.
        options.today = [] { return year{2026} / December / 13; };
        options.terminal = &terminal;
    }

    // The context is fetched through the lambda at each error, so it reflects the fixture's fields
    // at that moment, not at construction.
    ErrorHandler MakeHandler() {
        return ErrorHandler(
            ui, platform, [this] { return context; }, options);
    }
    std::string Log() const { return test::ReadAll(scratch.path() / "TallyvaneError.log"); }

    test::ScratchDir scratch;
    test::NoticeRecordingInterface ui;
    test::RecordingPlatformServices platform;
    ErrorContext context;
    ErrorHandlerOptions options;
    std::ostringstream terminal;
};

TEST_F(ErrorHandlerTest, WritesTheWholeEntryWithMaskedSettings) {
    test::WriteAll(scratch.path() / "settings.ini",
                   "Taal=English\r\nPassword=hunter2\r\nTiingo API key=0123456789abcdef\r\n");
    // Each entry opens with a line of equal signs and the long date, then gives the error text and
    // the context lines. The settings file follows with the password and key values replaced by
    // eight asterisks, then a closing blank line.
    MakeHandler().HandleError(kTypeMismatch);
    EXPECT_EQ(Log(),
              "========================================\r\n"
              "Sunday, 13 December 2026\r\n"
              "Sub-procedure: MainBas.CountDelimters\r\n"
              "Error: 13; Type mismatch\r\n"
              "iPos =  0\r\n"
              "--- ---\r\n"
              "tallyvane  release: 1.2.3 \r\n"
              "Debian GNU/Linux 12 (bookworm)\r\n"
              "--- ---\r\n"
              "Today=0\r\n"
              "Historic=1\r\n"
              "Start=2026-01-05\r\n"
              "End =2026-12-11\r\n"
              "--- ---\r\n"
              "Downloading complete list with  3 items.\r\n"
              "Source = Tiingo\r\n"
              "--- ---\r\n"
              "Command line = False\r\n"
              "\r\n"
              "= = = = = = = S = E = T = T = I = N = G = S = = = = = = =\r\n"
              "Taal=English\r\nPassword=********\r\nTiingo API key=********\r\n"
              "\r\n");
}

TEST_F(ErrorHandlerTest, UnreadableSettingsGiveAnEmptySection) {
    MakeHandler().HandleError(kTypeMismatch);  // no settings.ini
    const std::string log = Log();
    EXPECT_TRUE(log.ends_with("= = = = = = = S = E = T = T = I = N = G = S = = = = = = =\r\n\r\n")) << log;
}

TEST_F(ErrorHandlerTest, TwoErrorsGiveTwoEntries) {
    auto handler = MakeHandler();
    handler.HandleError(kTypeMismatch);
    handler.HandleError({{9, "Subscript out of range"}, "ConvertBas.ConvertTiingo", 15, "i=4"});
    const std::string log = Log();
    // rfind from position 0 only matches at the start, so the first entry begins the file. The
    // second entry is then sought from offset 1 to skip past the first.
    EXPECT_EQ(log.rfind("========================================\r\n", 0), 0u);
    const auto second = log.find("========================================\r\nSunday", 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(log.find("Sub-procedure: ConvertBas.ConvertTiingo\r\nError: 9; Subscript out of range\r\n"
                       "iPos =  15\r\ni=4\r\n",
                       second),
              std::string::npos);
    // One notice and one question per error; none are merged.
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(ErrorHandlerTest, KeysInDescriptionsAndDetailsNeverReachTheLog) {
    // Every string listed in secrets is masked wherever it appears, in the description as well as
    // in the details.
    context.secrets = {"SECRETKEY99"};
    MakeHandler().HandleError({{1200, "Cannot reach https://api.tiingo.com/x?token=SECRETKEY99"},
                               "DownloadBas.GetHist",
                               10,
                               "key SECRETKEY99 in use"});
    const std::string log = Log();
    EXPECT_EQ(log.find("SECRETKEY99"), std::string::npos) << log;
    EXPECT_NE(log.find("token=********"), std::string::npos);
    EXPECT_NE(log.find("key ******** in use"), std::string::npos);
}

TEST_F(ErrorHandlerTest, ShowsTheNoticeAndAsksWhetherToMail) {
    MakeHandler().HandleError(kTypeMismatch);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "An error message (ErrorTallyvane.log) has been written in 'My Documents.");
    EXPECT_TRUE(ui.messages[0].options.splitInTwoLines);
    EXPECT_TRUE(ui.messages[0].options.showFolderLink);
    EXPECT_EQ(ui.messages[0].options.linkCaption, "Open folder with log-file");
    ASSERT_EQ(ui.questions.size(), 1u);
    const Question& question = ui.questions[0];
    EXPECT_EQ(question.prompt, "Mail the error to Tallyvane?");
    EXPECT_EQ(question.title, "Mail error?");
    EXPECT_EQ(question.icon, MsgIcon::Question);
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_FALSE(question.showDontAsk);
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(ErrorHandlerTest, MailsOnlyWhenTheFirstButtonIsPressed) {
    struct Case {
        int button;
        std::size_t mails;
    };
    // Only button 1 mails; 2 and 0 do not. A fresh handler per case, with the urls cleared, keeps
    // the counts apart.
    for (const Case c : {Case{1, 1}, Case{2, 0}, Case{0, 0}}) {
        platform.urls.clear();
        ui.nextButton = c.button;
        MakeHandler().HandleError(kTypeMismatch);
        EXPECT_EQ(platform.urls.size(), c.mails) << "button " << c.button;
    }
    ui.nextButton = 1;
    platform.urls.clear();
    MakeHandler().HandleError(kTypeMismatch);
    ASSERT_EQ(platform.urls.size(), 1u);
    EXPECT_TRUE(
        platform.urls[0].starts_with("mailto:support@tallyvane.invalid?subject=Error%20in%20Tallyvane%201.2.3"));
    // The body carries the entry percent-encoded, with CR LF written as %0D%0A.
    EXPECT_NE(platform.urls[0].find("Sub-procedure%3A%20MainBas.CountDelimters%0D%0A"), std::string::npos);
}

TEST_F(ErrorHandlerTest, TextsComeFromTheGivenTable) {
    auto handler = MakeHandler();
    // The six texts are taken by position; only the notice and the buttons are checked.
    handler.SetTexts({"Een foutmelding (ErrorTallyvane.log) is in 'Mijn Documenten' geschreven.", "Open map",
                      "Fout mailen?", "Fout mailen", "Ja", "Nee"});
    handler.HandleError(kTypeMismatch);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Een foutmelding (ErrorTallyvane.log) is in 'Mijn Documenten' geschreven.");
    EXPECT_EQ(ui.questions[0].buttons, (std::vector<std::string>{"Ja", "Nee"}));
}

TEST_F(ErrorHandlerTest, UnattendedRunPrintsOneLineAndAsksNothing) {
    ui.unattended = true;
    ui.nextButton = 1;
    context.secrets = {"SECRETKEY99"};
    // The newline in the description becomes a blank in the printed line, and the secret is masked
    // there too.
    MakeHandler().HandleError({{13, "Type mismatch\nat https://x/?apikey=SECRETKEY99"}, "MainBas.X", 5, ""});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(platform.urls.empty());
    const std::string line = terminal.str();
    // The line names the procedure, number, description and the log's full path, and the log
    // itself is still written.
    EXPECT_EQ(line,
              "Tallyvane: error in MainBas.X (13; Type mismatch at https://x/?apikey=********); "
              "details written to " +
                  scratch.folder() + "TallyvaneError.log\n");
    EXPECT_NE(Log().find("Sub-procedure: MainBas.X"), std::string::npos);
}

TEST_F(ErrorHandlerTest, FailedAppendIsSilent) {
    // The documents folder does not exist. The handler neither creates it nor tells anyone in an
    // attended run.
    context.sDocumentsFolder = (scratch.path() / "missing").string() + "/";
    MakeHandler().HandleError(kTypeMismatch);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(terminal.str().empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "missing"));
}

TEST_F(ErrorHandlerTest, FailedAppendInAnUnattendedRunSaysSoOnOneLine) {
    ui.unattended = true;
    context.sDocumentsFolder = (scratch.path() / "missing").string() + "/";
    MakeHandler().HandleError(kTypeMismatch);
    EXPECT_TRUE(ui.messages.empty());
    // Here the printed line names the path that could not be written, in place of where the
    // details went.
    EXPECT_EQ(terminal.str(), "Tallyvane: error in MainBas.CountDelimters (13; Type mismatch); the error log " +
                                  context.sDocumentsFolder + "TallyvaneError.log could not be written\n");
}

TEST_F(ErrorHandlerTest, FailingContextIsToldAndNothingIsWritten) {
    ErrorHandler handler(
        ui, platform, []() -> ErrorContext { throw std::runtime_error("no window"); }, options);
    handler.HandleError(kTypeMismatch);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unforseen error at ErrHandlingBas.AddGeneralInfo: no window");
    EXPECT_FALSE(ui.messages[0].options.showFolderLink);
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(ErrorHandlerTest, AnErrorWhileShowingTheNoticeIsLoggedWithoutAnotherNotice) {
    auto handler = MakeHandler();
    bool reported = false;
    // The flag lets only the first notice raise the nested error, so the callback cannot recurse
    // without end.
    ui.onShowMessage = [&] {
        if (reported) return;
        reported = true;
        handler.HandleError({{5, "Cannot paint"}, "MainBas.ShowMessage", 5, ""});
    };
    handler.HandleError(kTypeMismatch);
    // The nested error is logged, yet the counts stay at one: no second notice or question follows
    // while the first is showing.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(Log().find("Sub-procedure: MainBas.ShowMessage"), std::string::npos);
}

// While the notice of one error is open (a person may take minutes), an
// error on another thread still reaches the log and is told in turn.
TEST_F(ErrorHandlerTest, AnOpenNoticeDoesNotHoldBackAnotherThreadsError) {
    auto handler = MakeHandler();
    std::future<void> other;
    // Starts as deferred, so the check fails if the callback never ran.
    std::future_status otherEnded = std::future_status::deferred;
    std::atomic<bool> started{false};
    ui.onShowMessage = [&] {
        if (started.exchange(true)) return;  // the other thread's own notice
        other = std::async(std::launch::async, [&] {
            handler.HandleError({{7, "Out of memory"}, "DownloadBas.GetHist", 2, ""});
        });
        // Without an answer to the first notice; a generous bound so a
        // handler that waits for it fails here instead of hanging the test.
        otherEnded = other.wait_for(std::chrono::seconds(20));
    };
    handler.HandleError(kTypeMismatch);
    // get rethrows any exception from the other thread and makes sure it has ended before the log
    // is read.
    other.get();
    EXPECT_EQ(otherEnded, std::future_status::ready);
    EXPECT_NE(Log().find("Sub-procedure: DownloadBas.GetHist"), std::string::npos);
    EXPECT_NE(Log().find("Sub-procedure: MainBas.CountDelimters"), std::string::npos);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(ErrorHandlerTest, GuardedProceduresReportThroughTheHandler) {
    auto handler = MakeHandler();
    Trap trap{"MainBas.CheckDownloadList"};
    // On a throw, Guarded reports the trap's label and last checkpoint and returns the given
    // false.
    const bool ok = Guarded(handler, trap, false, [&]() -> bool {
        trap.checkpoint = 25;
        throw AppError(1006, "Invalid date");
    });
    EXPECT_FALSE(ok);
    EXPECT_NE(Log().find("Sub-procedure: MainBas.CheckDownloadList\r\nError: 1006; Invalid date\r\niPos =  25\r\n"),
              std::string::npos);
}

TEST(CleanUpErrorLog, MovesTheLogAsideAndDeletesTheEarlierName) {
    test::ScratchDir scratch;
    test::WriteAll(scratch.path() / "TallyvaneError.log", "two entries\r\n");
    test::WriteAll(scratch.path() / "TallyvaneError-Old.log", "from long ago\r\n");
    // A log under the earlier file name is removed as part of the clean-up.
    test::WriteAll(scratch.path() / "ErrorTallyvane.log", "earlier naming\r\n");
    NullErrorSink errors;
    // The current log replaces the old one, whose earlier content is dropped.
    EXPECT_TRUE(CleanUpErrorLog(scratch.folder(), errors));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "TallyvaneError.log"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "ErrorTallyvane.log"));
    EXPECT_EQ(test::ReadAll(scratch.path() / "TallyvaneError-Old.log"), "two entries\r\n");
}

TEST(CleanUpErrorLog, KeepsTheOldLogWhenThereIsNoNewOne) {
    test::ScratchDir scratch;
    test::WriteAll(scratch.path() / "TallyvaneError-Old.log", "from long ago\r\n");
    NullErrorSink errors;
    // With no current log there is nothing to move, so the old log is left as it was, and this
    // still counts as success.
    EXPECT_TRUE(CleanUpErrorLog(scratch.folder(), errors));
    EXPECT_EQ(test::ReadAll(scratch.path() / "TallyvaneError-Old.log"), "from long ago\r\n");
}

TEST_F(ErrorHandlerTest, AfterARestartBothEntriesAreInTheOldLog) {
    auto handler = MakeHandler();
    handler.HandleError(kTypeMismatch);
    handler.HandleError(kTypeMismatch);
    const std::string before = Log();
    NullErrorSink errors;
    // Both entries of the current log arrive in the old log unchanged.
    ASSERT_TRUE(CleanUpErrorLog(scratch.folder(), errors));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "TallyvaneError.log"));
    EXPECT_EQ(test::ReadAll(scratch.path() / "TallyvaneError-Old.log"), before);
}

TEST(CleanUpErrorLog, ReportsAFolderInTheWayUnderItsLabel) {
    test::ScratchDir scratch;
    test::WriteAll(scratch.path() / "TallyvaneError.log", "entry\r\n");
    // A non-empty folder bearing the old log's name blocks the move.
    std::filesystem::create_directories(scratch.path() / "TallyvaneError-Old.log" / "blocker");
    struct Sink final : ErrorSink {
        void HandleError(const ErrorReport& report) noexcept override { labels.push_back(report.procedure); }
        std::vector<std::string> labels;
    } errors;
    // The failure is reported to the sink under the procedure label and the call returns false.
    EXPECT_FALSE(CleanUpErrorLog(scratch.folder(), errors));
    EXPECT_EQ(errors.labels, (std::vector<std::string>{"frmTallyvane.CleanUpErrorLog"}));
    EXPECT_EQ(test::ReadAll(scratch.path() / "TallyvaneError.log"), "entry\r\n");  // nothing lost
}

}  // namespace
}  // namespace tv
