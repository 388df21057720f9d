// The download run with a stand-in for the service: what the user, the error
// log and the missing-quote log are told when no answer can come, and the
// Retry-After header read from outside.

#include "app/RunDownload.h"
#include "download/services/tiingo/Tiingo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <thread>

#include <fmt/format.h>

#include "base/TextLines.h"
#include "i18n/OwnTexts.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"
#include "core/app/TiingoRunSetup.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Each case pairs a header block with the seconds expected, -1 meaning no usable value. The header
// name matches regardless of case and surrounding spaces, but a header whose name only contains
// "Retry-After" is not taken. Dates, fractions, signs, hex, exponents and inf/nan are all refused.
// An overlong digit string still counts and comes back as 1e20.
TEST(RetryAfterSeconds, OnlyWholeSecondsAreTaken) {
    struct Case {
        const char* headers;
        double seconds;
    };
    const Case cases[] = {
        {"Retry-After: 120\r\n", 120},
        {"content-type: text/plain\r\nretry-after:   7  \r\n", 7},
        {"Retry-After: 0\r\n", 0},
        {"Retry-After: 99999999999999999999999999999\r\n", 1e20},  // too many digits: long, bounded later
        {"Retry-After: 1e400\r\n", -1},
        {"Retry-After: inf\r\n", -1},
        {"Retry-After: nan\r\n", -1},
        {"Retry-After: -5\r\n", -1},
        {"Retry-After: 0x10\r\n", -1},
        {"Retry-After: 1.5\r\n", -1},
        {"Retry-After: Wed, 21 Oct 2015 07:28:00 GMT\r\n", -1},
        {"Retry-After:\r\n", -1},
        {"X-Retry-After-Note: 5\r\n", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        // Exact comparison of doubles holds here because every expected value is a whole number or
        // -1.
        EXPECT_EQ(RetryAfterSeconds(c.headers), c.seconds);
    }
}

// The run fills its own texts at run time: every placeholder must take its
// value in both languages, or the message would fail when it is needed.
TEST(RunTexts, FillInBothLanguages) {
    struct Case {
        const char* id;
        int values;
    };
    // values is how many of the three placeholders the text must use: {0}, {1} and {2} fill in as
    // <1>, <2> and <3>.
    const Case cases[] = {{"FundsNotRequested", 1},   {"RawFileNotWritten", 1}, {"LimitWaitMinute", 3},
                          {"LimitWaitHour", 3},       {"HostNotFound", 1},      {"ClientNotStarted", 1},
                          {"MissingLogNotWritten", 2}};
    for (const char* language : {"English", "Nederlands"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.id);
            const std::string text = OwnText(c.id, language);
            // The test treats a text equal to its id as not found.
            EXPECT_NE(text, c.id);
            std::string filled;
            // fmt ignores unused arguments but throws on a placeholder past the third or on
            // malformed braces, so this catches texts that would fail at run time.
            ASSERT_NO_THROW(filled = fmt::format(fmt::runtime(text), "<1>", "<2>", "<3>"));
            // Each of the first c.values markers must appear, so a text that drops one of its
            // values fails.
            for (int i = 1; i <= c.values; ++i)
                EXPECT_NE(filled.find("<" + std::to_string(i) + ">"), std::string::npos) << filled;
        }
}

// Answers every URL the same way, counting the requests.
class SameAnswerFetcher : public Fetcher {
public:
    // calls_ refers to the caller's counter, which must outlive the fetcher. It is atomic because
    // fetchers may run on parallel downloads.
    SameAnswerFetcher(FetchResult answer, std::atomic<int>& calls) : answer_(std::move(answer)), calls_(calls) {}
    FetchResult Get(const std::string&) override {
        ++calls_;
        // Returns a copy each time, so every request gets the same answer.
        return answer_;
    }

private:
    FetchResult answer_;
    std::atomic<int>& calls_;
};

class RunDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three funds; one parallel download unless a test raises it, as the reverse-order test
        // does.
        test::SetUpTiingoRun(dir, {"AAA,Fund A", "BBB,Fund B", "CCC,Fund C"}, folders, settings, request);
        settings.iParallelDownloads = 1;
        ui.unattended = true;
    }

    RunResult RunWith(const FetcherFactory& factory) {
        // A fresh environment per call, built on the fixture's members, so errors, missing and the
        // log carry over between calls within one test. The .invalid host name never resolves.
        RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
        run.bases.SetBase(kTiingoSource, "http://tiingo.invalid");
        run.makeFetcher = factory;
        return RunDownload(run);
    }

    std::string Log() const { return test::ReadAll(dir.path() / "Tallyvane-Hist.log"); }

    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    StopToken stop;
    MissingQuotes missing;
};

// Why no answer came, told for every fund in the error log and the
// missing-quote log, in the user's words and without the key.
TEST_F(RunDownloadTest, NoAnswerIsExplainedForEveryFund) {
    struct Case {
        const char* name;
        bool hostNotFound;
        bool clientFails;
        const char* says;
        // requests is the number of Get calls expected: 1 when the host is not found, since the
        // run stops asking after that answer, and 0 when no fetcher can be made.
        int requests;
    };
    const Case cases[] = {
        {"host name not found", true, false, "The name of the service's host could not be looked up", 1},
        {"HTTP client cannot start", false, true, "The program could not start its connection to the service: ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.reports.clear();
        std::atomic<int> calls{0};
        FetchResult unknown;
        unknown.error = "Cannot fetch http://tiingo.invalid/daily/AAA?token=********: Could not resolve host";
        unknown.hostNotFound = c.hostNotFound;
        const auto result = RunWith([&](const std::atomic<bool>&) -> std::unique_ptr<Fetcher> {
            // Throwing from the factory stands for a client that cannot start, so no request is
            // ever sent.
            if (c.clientFails) throw std::runtime_error("libcurl cannot create a transfer handle");
            return std::make_unique<SameAnswerFetcher>(unknown, calls);
        });
        EXPECT_EQ(calls.load(), c.requests);
        EXPECT_EQ(result.fetched.failed, 3u);
        EXPECT_EQ(result.fetched.stopped, 0u);
        // One report per fund, even though at most one request went out.
        ASSERT_EQ(errors.reports.size(), 3u);
        for (const auto& report : errors.reports) {
            EXPECT_NE(report.error.description.find(c.says), std::string::npos) << report.error.description;
            // The key text must not reach the user's description.
            EXPECT_EQ(report.error.description.find("SECRETKEY"), std::string::npos);
        }
        const auto lines = SplitLines(Log());
        // Five lines: two before the funds, then one per fund from index 2 to 4, in list order.
        ASSERT_EQ(lines.size(), 5u) << Log();
        for (std::size_t i = 2; i < 5; ++i) EXPECT_NE(lines[i].find(c.says), std::string::npos) << lines[i];
        // rfind(x, 0) == 0 is a starts-with test.
        EXPECT_EQ(lines[2].rfind("AAA,Fund A", 0), 0u);
        EXPECT_EQ(lines[4].rfind("CCC,Fund C", 0), 0u);
    }
}

// Answers that arrive in reverse order still give a log in list order.
TEST_F(RunDownloadTest, MissingQuoteLogFollowsTheListWhateverOrderAnswersCome) {
    settings.iParallelDownloads = 3;
    std::vector<std::string> codes;
    // Codes C10 to C21, each two digits, which the fetcher reads back from the URL.
    for (int i = 0; i < 12; ++i) codes.push_back("C" + std::to_string(10 + i) + ",Fund " + std::to_string(10 + i));
    request.fundSelectorItems = codes;
    class ReverseFetcher : public Fetcher {
    public:
        FetchResult Get(const std::string& url) override {
            // Later funds answer sooner.
            const int number = std::stoi(url.substr(url.find("/daily/C") + 8, 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * (22 - number)));
            FetchResult r;
            // A 404 leaves every fund without quotes, so each gets a line in the log.
            r.status = 404;
            r.body = "{\"detail\":\"Not found.\"}";
            return r;
        }
    };
    RunWith([](const std::atomic<bool>&) { return std::make_unique<ReverseFetcher>(); });
    const auto lines = SplitLines(Log());
    // 14 = 2 leading lines + 12 funds.
    ASSERT_EQ(lines.size(), 14u) << Log();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i) + 2].rfind(codes[static_cast<std::size_t>(i)], 0), 0u)
            << lines[static_cast<std::size_t>(i) + 2];
}

TEST_F(RunDownloadTest, UnwritableLogIsNotNamedAsWritten) {
    // A folder at the log's path makes the log impossible to write.
    fs::create_directories(dir.path() / "Tallyvane-Hist.log");
    std::atomic<int> calls{0};
    FetchResult notFound;
    notFound.status = 404;
    notFound.body = "{\"detail\":\"Not found.\"}";
    const auto result =
        RunWith([&](const std::atomic<bool>&) { return std::make_unique<SameAnswerFetcher>(notFound, calls); });
    // When writing fails, the result names no log file and the user is told instead.
    EXPECT_TRUE(result.missingLog.empty()) << result.missingLog;
    bool said = false;
    for (const auto& message : ui.messages)
        said = said || message.rfind("The list of funds without quotes could not be written to " + dir.folder() +
                                         "Tallyvane-Hist.log: ",
                                     0) == 0;
    EXPECT_TRUE(said);
}

}  // namespace
}  // namespace tv
