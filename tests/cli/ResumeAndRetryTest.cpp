// A list larger than what is left of a day's allowance: the run asks only
// for the funds that fit and keeps the rest in the resume file; --resume asks
// for just those later; --retry asks for the failed funds of a run report.
// servicesim's request log shows what was asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/TextLines.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Each test drives the real program against the simulator. The simulator's request log, read
// through NewRequests, shows which funds were actually asked for.
class ResumeAndRetry : public ::testing::Test {
protected:
    void SetUp() override {
        // --log makes the simulator append one line per request to SimLog(), the file NewRequests
        // reads.
        sim = std::make_unique<test::ServiceSimProcess>(
            std::vector<std::string>{"--today", "2024-03-08", "--key", "demo", "--log", SimLog().string()});
        ASSERT_EQ(Run({}).exitCode, 0);
        // Both services get the same key the simulator was started with.
        for (const char* key : {"Tiingo API key", "EODHD API key"}) SetSetting(key, "demo");
        SetSetting("OneFilePerStock", "True");
        // One download at a time.
        SetSetting("Parallel downloads", "1");
        // Tests set "EODHD Used" against this limit of 20 to leave a known number of requests.
        SetSetting("EODHD Rate Limit", "20");
        std::string list;
        // Builds F0.US to F4.US with names "Fund 0" to "Fund 4", one CRLF line each.
        for (int i = 0; i < 5; ++i) list += "F" + std::to_string(i) + ".US,Fund " + std::to_string(i) + "\r\n";
        test::WriteAll(ListFolder() / "Five List.csv", list);
    }

    std::map<std::string, std::string> Environment() const {
        return test::ScratchHomeEnvironment(home.path(), {sim->environment()});
    }

    test::ProgramResult Run(const std::vector<std::string>& args) const {
        return test::RunProgramWith(TALLYVANE_PROGRAM, args, Environment());
    }

    void SetSetting(const std::string& key, const std::string& value) const {
        test::SetSettingLine(SettingsFile(), key, value);
    }

    // The requests servicesim was asked since the last call, one line each.
    std::vector<std::string> NewRequests() {
        std::vector<std::string> lines;
        if (!fs::exists(SimLog())) return lines;
        const auto all = SplitLines(test::ReadAll(SimLog()));
        // seen_ counts all lines, empty ones included, so the next call starts right after the
        // last line read this time.
        for (std::size_t i = seen_; i < all.size(); ++i)
            if (!all[i].empty()) lines.push_back(all[i]);
        seen_ = all.size();
        return lines;
    }

    static int Asking(const std::vector<std::string>& requests, const std::string& code) {
        int count = 0;
        // Counts request lines containing "/" plus the code; a fund asked twice counts 2.
        for (const auto& line : requests) count += line.find("/" + code) != std::string::npos;
        return count;
    }

    nlohmann::json ResumeFile() const { return nlohmann::json::parse(test::ReadAll(ResumePath())); }

    fs::path SettingsFile() const { return home.path() / ".config/Tallyvane/settings.ini"; }
    fs::path ResumePath() const { return home.path() / ".config/Tallyvane/resume.json"; }
    fs::path ListFolder() const { return home.path() / ".local/share/Tallyvane"; }
    fs::path SimLog() const { return home.path() / "sim.log"; }

    test::ScratchDir home;
    std::unique_ptr<test::ServiceSimProcess> sim;

private:
    // Number of simulator log lines already handed out by NewRequests.
    std::size_t seen_ = 0;
};

TEST_F(ResumeAndRetry, AListLargerThanTheDayIsContinuedWithResume) {
    // 17 used of the limit 20 leaves 3, so F0 to F2 are asked and F3 and F4 must wait.
    SetSetting("EODHD Used", "17");  // three requests left today
    test::SetCountersSavedNow(SettingsFile());
    const fs::path report = home.path() / "first.json";
    const auto first =
        Run({"/src,eodhd", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Five", "--report", report.string()});
    // Exit code 3 marks a run that ended normally but left funds unfetched.
    EXPECT_EQ(first.exitCode, 3) << first.out << first.err;  // not everything was fetched
    EXPECT_NE(first.out.find("3 of 5 funds downloaded, 2 not requested."), std::string::npos) << first.out;
    auto requests = NewRequests();
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_EQ(Asking(requests, "F3.US") + Asking(requests, "F4.US"), 0);

    const auto json = nlohmann::json::parse(test::ReadAll(report));
    ASSERT_EQ(json["funds"].size(), 5u);
    // funds[4] is F4.US, one of the two the allowance left out. Its reason names the allowance and
    // --resume.
    EXPECT_EQ(json["funds"][4]["outcome"], "not-requested");
    EXPECT_NE(json["funds"][4]["reason"].get<std::string>().find("today's allowance of EODHD"), std::string::npos)
        << json["funds"][4]["reason"];
    EXPECT_NE(json["funds"][4]["reason"].get<std::string>().find("--resume"), std::string::npos);
    ASSERT_TRUE(json.contains("notes")) << json.dump(2);

    ASSERT_TRUE(fs::exists(ResumePath()));
    const auto kept = ResumeFile();
    ASSERT_EQ(kept["entries"].size(), 1u);
    EXPECT_EQ(kept["entries"][0]["list"], "Five");
    EXPECT_EQ(kept["entries"][0]["source"], "eodhd");
    EXPECT_EQ(kept["entries"][0]["first"], "2024-03-04");
    // Only the unfetched lines are kept, exactly as they appear in the list file.
    EXPECT_EQ(kept["entries"][0]["funds"], (nlohmann::json{"F3.US,Fund 3", "F4.US,Fund 4"}));

    // The next day: the saved days and only the two funds left, whatever the
    // command line's own days say.
    SetSetting("EODHD Used", "0");
    const auto resumed = Run({"/src,eodhd", "/yst", "/lst,Five", "--resume"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_NE(resumed.out.find("Continuing \"Five\" (eodhd): 2 funds left"), std::string::npos) << resumed.out;
    requests = NewRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Asking(requests, "F3.US"), 1);
    EXPECT_EQ(Asking(requests, "F4.US"), 1);
    EXPECT_NE(requests[0].find("2024-03-04"), std::string::npos) << requests[0];
    // The entry is removed once its funds are fetched, and with no entries left the file goes too.
    EXPECT_FALSE(fs::exists(ResumePath()));  // the only entry is done

    // Nothing left: one line, and the list as the command line asks.
    const auto again = Run({"/src,eodhd", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Five", "--resume"});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("Nothing to continue for \"Five\" (eodhd)"), std::string::npos) << again.out;
    // Without a resume entry, --resume runs the whole list: one request for each of the five
    // funds.
    EXPECT_EQ(NewRequests().size(), 5u);
}

TEST_F(ResumeAndRetry, ABrokenResumeFileIsKeptAsideAndTheListRuns) {
    // Three ways to be unreadable: text that is not JSON, an unknown version, and an entry missing
    // its dates and funds.
    const std::vector<std::string> broken = {
        "{not json",
        R"({"version": 7, "entries": []})",
        R"({"version": 1, "entries": [{"list": "Five", "source": "eodhd"}]})",
    };
    for (const auto& text : broken) {
        SCOPED_TRACE(text);
        fs::remove(ResumePath().string() + ".unreadable");
        test::WriteAll(ResumePath(), text);
        const auto result = Run({"/src,eodhd", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Five", "--resume"});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(result.err.find("resume.json.unreadable"), std::string::npos) << result.err;
        EXPECT_NE(result.out.find("Nothing to continue"), std::string::npos) << result.out;
        EXPECT_EQ(NewRequests().size(), 5u);
        // The broken file is moved aside with its contents unchanged, and the list runs in full.
        EXPECT_EQ(test::ReadAll(ResumePath().string() + ".unreadable"), text);
    }
}

// A report of each version with one fund of every outcome it knows.
std::string ReportText(int version) {
    // The same six outcomes for both versions. Version 2 adds a seventh, "refused", for F6.US.
    nlohmann::json funds = nlohmann::json::array();
    const std::vector<std::pair<std::string, std::string>> outcomes = {
        {"A1.US", "written"}, {"B2.US", "service-error"}, {"C3.US", "not-requested"},
        {"D4.US", "stopped"}, {"E5.US", "no-data"},       {"G7.US", "not-written"},
    };
    for (const auto& [code, outcome] : outcomes)
        funds.push_back({{"code", code}, {"name", "Name " + code}, {"outcome", outcome}});
    if (version == 2) funds.push_back({{"code", "F6.US"}, {"name", "Refused"}, {"outcome", "refused"}});
    return nlohmann::json{{"version", version}, {"source", "EODHD"}, {"funds", funds}}.dump();
}

TEST_F(ResumeAndRetry, RetryFetchesTheFailedFundsOfAReport) {
    // Both report versions must give the same three retries.
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        const fs::path report = home.path() / ("report-v" + std::to_string(version) + ".json");
        test::WriteAll(report, ReportText(version));
        // The report's source wins over the command line's.
        const auto result =
            Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Five", "--retry", report.string()});
        // The report names EODHD, which the comment above says wins over /src,tiingo.
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("3 of 3 funds downloaded."), std::string::npos) << result.out;
        const auto requests = NewRequests();
        ASSERT_EQ(requests.size(), 3u);
        // Retried: service-error, not-requested and stopped. Not retried: written, no-data,
        // not-written and, in version 2, refused.
        for (const char* code : {"B2.US", "C3.US", "D4.US"}) EXPECT_EQ(Asking(requests, code), 1) << code;
    }
}

TEST_F(ResumeAndRetry, RetryWithoutAUsableReportIsABadCommandLine) {
    test::WriteAll(home.path() / "not-a-report.json", R"({"version": 9})");
    struct Case {
        std::vector<std::string> retry;
        const char* says;
    };
    // Each case is a bad command line, so the run exits with 2, prints the matching message on
    // stderr and sends nothing.
    const Case cases[] = {
        {{"--retry"}, "--retry needs the run report"},
        {{"--retry", (home.path() / "missing.json").string()}, "cannot be read"},
        {{"--retry", (home.path() / "not-a-report.json").string()}, "not a run report of version 1 or 2"},
        {{"--retry", (home.path() / "not-a-report.json").string(), "--resume"}, "cannot be given together"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"/src,eodhd", "/yst", "/lst,Five"};
        args.insert(args.end(), c.retry.begin(), c.retry.end());
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // Also moves NewRequests past this case, so each case checks only its own requests.
        EXPECT_TRUE(NewRequests().empty());
    }
}

}  // namespace
}  // namespace tv
