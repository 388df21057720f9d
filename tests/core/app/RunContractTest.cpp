// What a window relies on when it drives a run from a worker thread: its
// questions are answered on another thread while the run waits, a Stop that
// came before the first request is kept, typed progress arrives in fund
// order, and the result carries what the run changed.

#include "app/RunDownload.h"
#include "download/services/tiingo/Tiingo.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"
#include "core/app/TiingoRunSetup.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Quotes for every fund, except the codes starting with "NONE", which get
// Tiingo's answer for an unknown ticker. Later funds may answer sooner.
class QuoteFetcher final : public Fetcher {
public:
    explicit QuoteFetcher(std::function<void(const std::string&)> onGet = {}) : onGet_(std::move(onGet)) {}

    FetchResult Get(const std::string& url) override {
        if (onGet_) onGet_(url);
        FetchResult result;
        if (url.find("/daily/NONE") != std::string::npos) {
            result.status = 404;
            result.body = "{\"detail\":\"Error: Ticker 'NONE' not found\"}";
            return result;
        }
        result.status = 200;
        result.body =
            "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n"
            "2024-01-02,185.64,188.44,183.885,187.15,82488674,184.94,187.73,183.19,186.44,82488674,0.0,1.0\n"
            "2024-01-03,184.25,185.88,183.43,184.22,58414460,183.55,185.17,182.73,183.52,58414460,0.0,1.0\n";
        return result;
    }

private:
    std::function<void(const std::string&)> onGet_;
};

// A user interface whose questions are answered on a thread of its own, as a
// window answers them on its GUI thread: the run's thread waits meanwhile.
// Everything it records is recorded under its lock.
class OtherThreadUserInterface final : public UserInterface {
public:
    OtherThreadUserInterface() : answerer_([this] { AnswerQuestions(); }) {}
    ~OtherThreadUserInterface() override {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        answerer_.join();
    }

    void ShowMessage(std::string_view text, const MessageOptions&) override {
        std::lock_guard lock(mutex_);
        messages.emplace_back(text);
    }

    QuestionAnswer MsgCstm(const Question& question) override {
        std::unique_lock lock(mutex_);
        pending_ = question;
        changed_.notify_all();
        changed_.wait(lock, [this] { return answer_.has_value() || closing_; });
        const QuestionAnswer answer = answer_.value_or(QuestionAnswer{});
        answer_.reset();
        return answer;
    }

    void SetProgress(long, long) override {}
    void SetActivity(std::string_view) override {}
    void ReportProgress(const RunProgress& event) override {
        std::function<void(const RunProgress&)> hook;
        {
            std::lock_guard lock(mutex_);
            events.push_back(event);
            hook = onProgress;
        }
        if (hook) hook(event);
    }
    bool IsUnattended() const override { return false; }

    // Runs on the answering thread while the question is open.
    std::function<QuestionAnswer(const Question&)> answerWith = [](const Question&) { return QuestionAnswer{1}; };
    std::function<void(const RunProgress&)> onProgress;

    std::vector<std::string> messages;
    std::vector<Question> questions;
    std::vector<std::thread::id> answeredOn;
    std::vector<RunProgress> events;

private:
    void AnswerQuestions() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return pending_.has_value() || closing_; });
            if (closing_) return;
            const Question question = *pending_;
            pending_.reset();
            questions.push_back(question);
            answeredOn.push_back(std::this_thread::get_id());
            lock.unlock();
            const QuestionAnswer answer = answerWith(question);
            lock.lock();
            answer_ = answer;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Question> pending_;
    std::optional<QuestionAnswer> answer_;
    bool closing_ = false;
    std::thread answerer_;
};

class RunContract : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 8; ++i) codes.push_back("C" + std::to_string(10 + i) + ",Fund " + std::to_string(i));
        codes[5] = "NONE5,Fund 5";
        test::SetUpTiingoRun(dir, codes, folders, settings, request);
        settings.iParallelDownloads = 3;
        settings.bShowNotif = false;
        settings.bOneFilePerStock = true;
        settings.Account(kTiingoSource).count = 40;
        request.sStartYear = "2024", request.sStartMonth = "01", request.sStartDay = "01";
        request.sEndYear = "2024", request.sEndMonth = "01", request.sEndDay = "31";
        request.lStartDate = 45292;  // 2024-01-01
        request.lEndDate = 45322;
    }

    // Runs on a worker thread, as the window does.
    RunResult RunOnWorker(std::function<std::unique_ptr<Fetcher>()> makeFetcher) {
        RunResult result;
        std::thread worker([&] {
            RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
            run.bases.SetBase(kTiingoSource, "http://tiingo.invalid");
            run.makeFetcher = [&](const std::atomic<bool>&) { return makeFetcher(); };
            run.firstBackoff = 1ms;
            result = RunDownload(run);
        });
        worker.join();
        return result;
    }

    std::size_t FilesWritten() const {
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(settings.storageFolder)) files += entry.is_regular_file();
        return files;
    }

    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    std::vector<std::string> codes;
    OtherThreadUserInterface ui;
    test::RecordingErrorSink errors;
    StopToken stop;
    MissingQuotes missing;
};

TEST_F(RunContract, ProgressComesInFundOrderWithEachOutcome) {
    // Later funds answer sooner, on three workers.
    const auto result = RunOnWorker([] {
        return std::make_unique<QuoteFetcher>([](const std::string& url) {
            const auto digit = url.find_first_of("0123456789", url.find("/daily/"));
            const int number = std::stoi(url.substr(digit, url.find('?') - digit));
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (20 - number % 20)));
        });
    });
    ASSERT_TRUE(result.converted) << (ui.messages.empty() ? "" : ui.messages.front());

    std::vector<RunProgress> downloads;
    for (const auto& event : ui.events)
        if (event.phase == RunProgress::Phase::Downloading) downloads.push_back(event);
    ASSERT_EQ(downloads.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(downloads[i].fund, i + 1);
        EXPECT_EQ(downloads[i].funds, codes.size());
        const std::string code = codes[i].substr(0, codes[i].find(','));
        EXPECT_EQ(downloads[i].fundText, codes[i].substr(codes[i].find(',') + 1) + "," + code);
        // A code the service does not know is no data.
        EXPECT_EQ(downloads[i].result, i == 5 ? FundResult::NoData : FundResult::Written);
    }
    // Then the writing, then the end.
    ASSERT_GE(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[ui.events.size() - 2].phase, RunProgress::Phase::Converting);
    EXPECT_EQ(ui.events.back().phase, RunProgress::Phase::Finished);
    EXPECT_EQ(FilesWritten(), 7u);
}

TEST_F(RunContract, ResultCarriesWhatTheRunChanged) {
    missing.bDontShowFailures = false;
    const auto result = RunOnWorker([] { return std::make_unique<QuoteFetcher>(); });
    // Seven good answers on top of the forty counted before.
    Settings window;
    result.changes.ApplyTo(window);
    EXPECT_EQ(window.Account(kTiingoSource).count, 47);
    EXPECT_NE(result.usage.find("47"), std::string::npos) << result.usage;
    EXPECT_EQ(result.settingsToCorrect, SettingsToCorrect::None);
}

// Stop pressed while the window was still preparing the run: not one
// request goes out, and the run asks whether to save what came (nothing).
TEST_F(RunContract, StopBeforeTheFirstRequestIsKept) {
    stop.Request();
    std::atomic<int> requests{0};
    const auto result =
        RunOnWorker([&] { return std::make_unique<QuoteFetcher>([&](const std::string&) { ++requests; }); });
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(result.fetched.good, 0u);
    EXPECT_TRUE(result.endedEarly);
    EXPECT_FALSE(result.converted);
    EXPECT_EQ(FilesWritten(), 0u);
    Settings window;
    result.changes.ApplyTo(window);
    EXPECT_EQ(window.Account(kTiingoSource).count, 40);
}

// Stop during the fourth transfer: the question is answered on the other
// thread, and "Yes" writes what came before the stop.
TEST_F(RunContract, SaveQuestionIsAnsweredOnAnotherThread) {
    settings.iParallelDownloads = 1;
    std::atomic<int> requests{0};
    const auto run = std::this_thread::get_id();
    const auto result = RunOnWorker([&] {
        return std::make_unique<QuoteFetcher>([&](const std::string&) {
            if (++requests == 4) stop.Request();
        });
    });
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].prompt, "Save what has been downloaded?");
    EXPECT_NE(ui.answeredOn[0], run);
    EXPECT_TRUE(result.converted);
    EXPECT_TRUE(result.endedEarly);
    EXPECT_EQ(result.fetched.good, 3u);
    EXPECT_EQ(FilesWritten(), 3u);
    EXPECT_EQ(requests.load(), 4);
}

// No key at all: the run asks nothing of the settings dialog itself; it says
// which page needs the person.
TEST_F(RunContract, NoKeyIsReturnedForTheWindowToHandle) {
    settings.Account(kTiingoSource).apiKey.clear();
    const auto result = RunOnWorker([] { return std::make_unique<QuoteFetcher>(); });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.settingsToCorrect, SettingsToCorrect::Accounts);
    ASSERT_EQ(ui.questions.size(), 1u);  // the notice, answered on the other thread
}

// A limit wait is announced with the clock time the run goes on.
TEST_F(RunContract, LimitWaitSaysUntilWhen) {
    settings.iParallelDownloads = 1;
    settings.Account(kTiingoSource).Limit(kTiingoHourLimit.name) = 2;
    const auto before = std::chrono::system_clock::now();
    ui.onProgress = [&](const RunProgress& event) {
        if (event.phase == RunProgress::Phase::WaitingForLimit) stop.Request();
    };
    ui.answerWith = [](const Question&) { return QuestionAnswer{2}; };  // save nothing
    const auto result = RunOnWorker([] { return std::make_unique<QuoteFetcher>(); });
    std::optional<RunProgress> wait;
    for (const auto& event : ui.events)
        if (event.phase == RunProgress::Phase::WaitingForLimit) wait = event;
    ASSERT_TRUE(wait.has_value());
    EXPECT_LE(wait->fund, 2u);  // announced before the third fund
    EXPECT_GT(wait->resumeAt, before + 50min);
    EXPECT_LE(wait->resumeAt, std::chrono::system_clock::now() + 61min);
    EXPECT_TRUE(result.stopped);
}

}  // namespace
}  // namespace tv
