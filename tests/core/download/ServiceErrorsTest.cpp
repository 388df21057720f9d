/*
 * Checks how raw service answers become messages and logs. ExplainServiceError matches an answer
 * against known wordings in the given language table and otherwise gives a short quote like
 * QuoteServiceAnswer's. ReportFailedFund adds one entry per failed fund to a shared MissingQuotes
 * and, when "No quotes found" is on, asks through the user interface; NotifyMissingQuotes later
 * writes what was collected to the history or the day log in the documents folder.
 * AskSaveDownloaded and ReportNothingDownloaded skip their questions when the interface is
 * unattended.
 */
#include "download/ServiceErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

TEST(ExplainServiceError, KnownWordingsInOrder) {
    const LanguageTable english("English");
    struct Case {
        const char* answer;
        const char* message;
    };
    // The first matching row decides, as the NO_DATA row shows. Paginated JSON with an empty data
    // array means no data, while one with rows maps to the one-year message; the JSON Information
    // answer is echoed whole, a plain "Information:" line means no data, and unknown HTML is
    // quoted as is.
    const Case cases[] = {
        {"Error: Free/Trial account", "Free/Trial users can only\r\naccess up to 1 year of data."},
        {R"({"s":"no_data"})", "No data found for this ticker."},
        {"This API Endpoint is currently overloaded",
         "This API Endpoint is currently overloaded.\r\nPlease try again in a few minutes."},
        {"Bad parameters", "No data found for this ticker."},
        {"Error: Ticker 'XX' not found", "No data found for this ticker."},
        {R"({"error":{"code":"no_valid_symbols_provided"}})", "No data found for this ticker."},
        {R"({"pagination":{},"data":[]})", "No data found for this ticker."},
        {R"({"pagination":{"limit":100},"data":[{"x":1}]})",
         "Free/Trial users can only\r\naccess up to 1 year of data."},
        {R"({"error":{"code":"function_access_restricted"}})",
         "Your current subscription plan does not support this API function."},
        {"Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day.",
         "Your rate limit is reached"},
        {"Thank you for using Alpha Vantage! This is a premium endpoint.",
         "You don't have a premium account at Alpha Vantage. You can correct this in the settings."},
        {R"({"Information": "The **demo** API key is for demo purposes only."})",
         "{\"Information\": \"The **demo** API key is for demo purposes only.\"}"},
        {"Information: nothing", "No data found for this ticker."},
        {"Error Message: Invalid API call.",
         "Invalid API call, most likely an invalid code or no access with your subscription."},
        {"NO_DATA and API rate limit is", "No data found for this ticker."},  // earlier row wins
        {"<html>502 Bad Gateway</html>", "<html>502 Bad Gateway</html>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExplainServiceError(c.answer, english), c.message) << c.answer;
}

TEST(QuoteServiceAnswer, OneCleanLineOfBoundedLength) {
    struct Case {
        const char* name;
        std::string answer;
        std::size_t maxBytes;
        std::string quoted;
    };
    // maxBytes bounds the kept text, and "..." is added only when something was cut. Line ends and
    // tabs become one blank each; NUL, escape and DEL bytes go but the printable "[31m" after the
    // escape stays. The NUL case gives length 11 because a C string would stop at the NUL. After
    // "ab" the next character would pass the 3-byte limit whole, so the cut falls before it. In
    // "abcd\r\nefg" the blank for CRLF would be byte 5, so the result is "abcd...".
    const Case cases[] = {
        {"short text stays", "Not found", 300, "Not found"},
        {"CR LF, bare LF and bare CR each become one blank", "a\r\nb\nc\rd", 300, "a b c d"},
        {"tab becomes a blank", "a\tb", 300, "a b"},
        {"NUL and other control characters go", std::string("a\0b\x01\x1b[31mc\x7f", 11), 300, "ab[31mc"},
        {"cut after the limit", "abcdefghij", 4, "abcd..."},
        {"exactly the limit is not cut", "abcd", 4, "abcd"},
        {"a UTF-8 character is never split",
         "ab\xC3\xA9"
         "cd",
         3, "ab..."},
        {"whole UTF-8 characters are kept", "\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC\xE2\x82\xAC"},
        {"line end at the limit", "abcd\r\nefg", 4, "abcd..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteServiceAnswer(c.answer, c.maxBytes), c.quoted);
    }
}

TEST(ExplainServiceError, UnknownLongAnswerIsQuotedShort) {
    const LanguageTable english("English");
    std::string answer = "<html>\n<body>Maintenance\n";
    // 20u << 20 is 20,971,520 bytes of x, far past the quote limit.
    answer.append(20u << 20, 'x');
    answer += "</body></html>";
    const std::string message = ExplainServiceError(answer, english);
    // The quote is at most kQuotedAnswerBytes plus the three dots, with its line ends turned into
    // blanks.
    EXPECT_LE(message.size(), kQuotedAnswerBytes + 3);
    EXPECT_EQ(message.rfind("<html> <body>Maintenance xxx", 0), 0u) << message.substr(0, 60);
    // Matching searches the whole answer, not just the quoted start: a wording appended after the
    // 20 MiB is still found below.
    EXPECT_EQ(message.find('\n'), std::string::npos);
    // A known wording far into the answer is still recognised.
    EXPECT_EQ(ExplainServiceError(answer + "Invalid API call", english),
              "Invalid API call, most likely an invalid code or no access with your subscription.");
}

// Each test gets a fresh scratch folder as the documents folder, where the logs go, and an empty
// MissingQuotes that collects failures between calls.
class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override { folders.sDocumentsFolder = dir.folder(); }
    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    MissingQuotes missing;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    LanguageTable english{"English"};
};

// A huge answer with bare line ends and NUL bytes stays one short line of
// the log.
TEST_F(ReportsTest, HugeMultiLineAnswerIsOneShortLogLine) {
    settings.bShowNoQuotes = false;
    // The explicit length 26 keeps the NUL and the text after it in the string.
    std::string answer("first\nsecond\rthird\0,fourth", 26);
    answer.append(20u << 20, 'y');
    ReportFailedFund("Apple Inc,AAPL", answer, settings, missing, ui, english);
    ReportFailedFund("Microsoft,MSFT", "one\ntwo", settings, missing, ui, english);
    const std::string path = NotifyMissingQuotes(missing, /*historical=*/true, folders, english, errors);
    const std::string log = test::ReadAll(path);
    EXPECT_LT(log.size(), 1000u);
    EXPECT_EQ(log.find('\0'), std::string::npos);
    // The fund line "Apple Inc,AAPL" is logged code first as "AAPL,Apple Inc" with the explanation
    // right after it; the NUL is dropped and the comma after it gets a blank.
    const std::string expectedStart = "\r\nAAPL,Apple Incfirst second third, fourthyyy";
    EXPECT_NE(log.find(expectedStart), std::string::npos) << log;
    EXPECT_NE(log.find("...\r\nMSFT,Microsoftone two\r\n"), std::string::npos) << log;
    // Heading, blank line, one line per fund, nothing else.
    std::size_t lineEnds = 0;
    for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1)) ++lineEnds;
    // Four LF: after the heading, the blank line before AAPL, before MSFT and after the last fund;
    // each is part of a CRLF, so CR counts 4 as well.
    EXPECT_EQ(lineEnds, 4u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 4);
}

TEST_F(ReportsTest, FailedFundIsLoggedWithSpacedCommas) {
    settings.bShowNoQuotes = false;
    ReportFailedFund("Apple Inc,AAPL", "Error Message,Invalid API call\r\nline2", settings, missing, ui, english);
    // A comma in the answer gets a blank after it and the CRLF becomes a blank; each entry begins
    // with CRLF.
    EXPECT_EQ(missing.sMissingQuotes, "\r\nAAPL,Apple IncError Message, Invalid API call line2");
    EXPECT_TRUE(ui.questions.empty());  // "No quotes found" off: logged, not shown

    const std::string path = NotifyMissingQuotes(missing, /*historical=*/true, folders, english, errors);
    // A historical run writes the history log and leaves the day log uncreated.
    EXPECT_EQ(path, dir.folder() + "Tallyvane-Hist.log");
    EXPECT_EQ(test::ReadAll(path),
              "Of the following funds, no quotes have been downloaded:\r\n\r\nAAPL,Apple IncError Message, Invalid API "
              "call line2\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.folder() + "Tallyvane-Day.log"));
}

TEST_F(ReportsTest, DontAskAgainSilencesLaterFailures) {
    settings.bShowNoQuotes = true;
    // Button 1 with don't-ask ticked: the first failure asks and sets bDontShowFailures, so the
    // second asks nothing.
    ui.answers.push_back({1, true});
    ReportFailedFund("Apple Inc,AAPL", "no_data", settings, missing, ui, english);
    ReportFailedFund("Microsoft,MSFT", "no_data", settings, missing, ui, english);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].title, "No Data");
    EXPECT_EQ(ui.questions[0].prompt, "AAPL (Apple Inc)\r\nNo data found for this ticker.");
    EXPECT_TRUE(ui.questions[0].showDontAsk);
    EXPECT_TRUE(missing.bDontShowFailures);
}

// A "No Data" notice names the fund and says why in words, never showing a
// web page or the bare "[]" a service sends for no quotes.
TEST_F(ReportsTest, NoDataNoticeNamesTheFundAndExplains) {
    settings.bShowNoQuotes = true;
    struct Case {
        std::string answer, reason;
    } cases[] = {
        {"<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>",
         "The service sent a web page instead of quotes."},
        {"The answer is not CSV: <HTML><BODY>Bad Gateway</BODY></HTML>",
         "The service sent a web page instead of quotes."},
        {"[]", "The service sent no quotes for this fund."},
        {" [ ] \r\n", "The service sent no quotes for this fund."},
        {"", "The service sent no quotes for this fund."},
        {"no_data", "No data found for this ticker."},
        {"Something else went wrong", "Something else went wrong"},
    };
    // A page is spotted even when HTML follows other text; "[]" with blanks or line ends around it
    // and an empty answer both mean no quotes; known wordings keep their message and other text is
    // shown as sent.
    for (const auto& c : cases) {
        ui.questions.clear();
        ReportFailedFund("Apple Inc,AAPL", c.answer, settings, missing, ui, english);
        ASSERT_EQ(ui.questions.size(), 1u) << c.answer;
        EXPECT_EQ(ui.questions[0].prompt, "AAPL (Apple Inc)\r\n" + c.reason) << c.answer;
    }
    ui.questions.clear();
    settings.language = "Nederlands";
    // The Dutch table gives the reason in Dutch, so the reason comes from the language table
    // passed in.
    ReportFailedFund("Apple Inc,AAPL", "[]", settings, missing, ui, LanguageTable{"Nederlands"});
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].prompt, "AAPL (Apple Inc)\r\nDe dienst stuurde geen koersen voor dit fonds.");
}

TEST_F(ReportsTest, LatestRunWritesTheDayLogAndNoFailuresWriteNothing) {
    // With nothing collected no file is made and the returned path is empty; with an entry, a
    // latest run (false) writes the day log.
    EXPECT_EQ(NotifyMissingQuotes(missing, false, folders, english, errors), "");
    EXPECT_FALSE(std::filesystem::exists(dir.folder() + "Tallyvane-Day.log"));
    missing.sMissingQuotes = "\r\nX,Y";
    EXPECT_EQ(NotifyMissingQuotes(missing, false, folders, english, errors), dir.folder() + "Tallyvane-Day.log");
}

TEST_F(ReportsTest, SaveQuestionAndUnattendedYes) {
    // Queued answers are button numbers: 2 is No, 1 is Yes, and 0 for a closed window counts as
    // No.
    ui.answers.push_back({2, false});
    EXPECT_FALSE(AskSaveDownloaded(ui, english));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].prompt, "Save what has been downloaded?");
    EXPECT_EQ(ui.questions[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    ui.answers.push_back({1, false});
    EXPECT_TRUE(AskSaveDownloaded(ui, english));
    ui.answers.push_back({0, false});  // closed without a button
    EXPECT_FALSE(AskSaveDownloaded(ui, english));

    test::RecordingUserInterface unattended;
    unattended.unattended = true;
    // Unattended, the answer is yes without a question being recorded.
    EXPECT_TRUE(AskSaveDownloaded(unattended, english));
    EXPECT_TRUE(unattended.questions.empty());
}

TEST_F(ReportsTest, NothingDownloaded) {
    settings.bShowNoQuotes = true;
    // Cancelled, only the "Nothing downloaded." message shows, with no question.
    ReportNothingDownloaded(/*cancelled=*/true, true, settings, missing, folders, ui, english, errors);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Nothing downloaded."});

    missing.sMissingQuotes = "\r\nAAPL,Apple Incno_data";
    // Not cancelled and with failures collected, a question explains the failed download, and with
    // the second argument true the history log is written.
    ReportNothingDownloaded(false, true, settings, missing, folders, ui, english, errors);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].prompt,
              "Download of quotes was not successful.\r\nThere are currently no quotes available.");
    EXPECT_TRUE(std::filesystem::exists(dir.folder() + "Tallyvane-Hist.log"));

    test::RecordingUserInterface unattended;
    unattended.unattended = true;
    // Unattended, the same report asks nothing and shows one message, and with the second argument
    // false the day log is written.
    ReportNothingDownloaded(false, false, settings, missing, folders, unattended, english, errors);
    EXPECT_TRUE(unattended.questions.empty());
    ASSERT_EQ(unattended.messages.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.folder() + "Tallyvane-Day.log"));
}

}  // namespace
}  // namespace tv
