// --plan: the run a command line asks for, printed as JSON before anything
// is spent. Per service and date choice the funds, dates, requests and
// allowances; nothing sent to the service, no file written, no counter
// changed, and the API key nowhere in what is printed.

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

const std::string kKey = "Pl4n-k3y-never-shown-8812";

class PlanOption : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<test::ServiceSimProcess>(
            std::vector<std::string>{"--today", "2024-03-08", "--key", kKey, "--log", SimLog().string()});
        // First start: default settings; then the keys, limits and counters.
        ASSERT_EQ(Run({}).exitCode, 0);
        for (const char* key : {"Tiingo API key", "Alpha Vantage API Key", "Market Data API key",
                                "Market Stack API key", "EODHD API key"})
            SetSetting(key, kKey);
        SetSetting("EODHD Rate Limit", "20");
        SetSetting("EODHD Used", "19");  // one left today: a plan of two does not fit
        test::SetCountersSavedNow(SettingsFile());
        SetSetting("Market Stack Used", "40");  // forty left this month
        SetSetting("Market Data Credits", "7");
        test::WriteAll(ListFolder() / "Plan List.csv", "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\n,No code\r\n");
    }

    std::map<std::string, std::string> Environment() const {
        return test::ScratchHomeEnvironment(home.path(), {sim->environment()});
    }

    test::ProgramResult Run(const std::vector<std::string>& args) const {
        return test::RunProgramWith(TALLYVANE_PROGRAM, args, Environment());
    }

    fs::path SettingsFile() const { return home.path() / ".config/Tallyvane/settings.ini"; }
    fs::path ListFolder() const { return home.path() / ".local/share/Tallyvane"; }
    fs::path SimLog() const { return home.path() / "sim.log"; }

    // Sets a key, adding the line when the file has none.
    void SetSetting(const std::string& key, const std::string& value) const {
        test::SetSettingLine(SettingsFile(), key, value);
    }

    // Every file under the home folder with its contents.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(home.path()))
            if (entry.is_regular_file() && entry.path() != SimLog())
                files[entry.path().string()] = test::ReadAll(entry.path());
        return files;
    }

    test::ScratchDir home;
    std::unique_ptr<test::ServiceSimProcess> sim;
};

struct PlanCase {
    const char* source;
    std::vector<std::string> dates;
    const char* service;
    const char* quotes;
    const char* first;      // empty: the last trading day, the same for first and last
    const char* allowance;  // "per=left" for every allowance, in order
    bool fits;
};

TEST_F(PlanOption, PrintsThePlanAndSendsNothing) {
    const PlanCase cases[] = {
        {"tiingo",
         {"/date1,2024-03-04", "/date2,2024-03-08"},
         "Tiingo",
         "historical",
         "2024-03-04",
         "hour=50,day=1000",
         true},
        {"tiingo", {"/td"}, "Tiingo", "latest", "", "hour=50,day=1000", true},
        {"av", {"/yst"}, "Alpha Vantage", "historical", "", "minute=25", true},
        {"mktdata",
         {"/date1,2024-03-04", "/date2,2024-03-08"},
         "Market Data",
         "historical",
         "2024-03-04",
         "minute=100,day=7",
         true},
        {"mktstack", {"/td"}, "Market Stack", "latest", "", "month=40", true},
        {"eodhd", {"/date1,2024-03-04", "/date2,2024-03-08"}, "EODHD", "historical", "2024-03-04", "day=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.dates.front());
        const auto before = Files();
        std::vector<std::string> args = {std::string("/src,") + c.source};
        args.insert(args.end(), c.dates.begin(), c.dates.end());
        args.push_back("/lst,Plan");
        args.push_back("--plan");
        const auto result = Run(args);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(result.out.find(kKey), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find(kKey), std::string::npos) << result.err;
        const auto plan = nlohmann::json::parse(result.out);
        EXPECT_EQ(plan["service"], c.service);
        EXPECT_EQ(plan["quotes"], c.quotes);
        EXPECT_EQ(plan["requests"], 2);
        EXPECT_EQ(plan["fits"], c.fits);
        ASSERT_EQ(plan["funds"].size(), 3u);
        std::map<std::string, nlohmann::json> byCode;  // the list check may sort the lines
        for (const auto& fund : plan["funds"]) byCode[fund["code"].get<std::string>()] = fund;
        EXPECT_EQ(byCode["AAPL"]["name"], "Apple Inc");
        EXPECT_EQ(byCode["AAPL"]["service"], c.service);
        EXPECT_EQ(byCode["AAPL"]["requests"], 1);
        EXPECT_EQ(byCode[""]["requests"], 0);  // a line without a code asks nothing
        const std::string url = byCode["MSFT"]["url"];
        EXPECT_EQ(url.rfind(sim->baseUrl(), 0), 0u) << url;
        EXPECT_NE(url.find("MSFT"), std::string::npos) << url;
        if (*c.first != '\0') {
            EXPECT_EQ(plan["first"], c.first);
            EXPECT_EQ(plan["last"], "2024-03-08");
        } else {
            EXPECT_EQ(plan["first"], plan["last"]);
        }
        std::string allowance;
        for (const auto& check : plan["allowance"]) {
            allowance += (allowance.empty() ? "" : ",") + check["per"].get<std::string>() + "=" + check["left"].dump();
            EXPECT_EQ(check["requests"], 2);
        }
        EXPECT_EQ(allowance, c.allowance) << result.out;
        // Nothing sent, nothing written, no counter changed.
        EXPECT_FALSE(fs::exists(SimLog()) && !test::ReadAll(SimLog()).empty()) << test::ReadAll(SimLog());
        EXPECT_EQ(Files(), before);
    }
}

// With --update the plan starts each fund that has a file at that file's end
// (less the overlap), as the run would ask it; without, at the chosen start.
TEST_F(PlanOption, WithUpdateEachFundStartsAtTheEndOfItsFile) {
    SetSetting("OneFilePerStock", "1");
    SetSetting("DateFN", "0");
    const auto first = Run({"/src,tiingo", "/date1,2024-02-01", "/date2,2024-02-20", "/lst,Plan"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;

    const std::vector<std::string> whole = {"/src,tiingo", "/date1,2024-01-02", "/date2,2024-03-08", "/lst,Plan",
                                            "--plan"};
    std::vector<std::string> update = whole;
    update.push_back("--update");
    for (const bool onlyNewDays : {false, true}) {
        SCOPED_TRACE(onlyNewDays ? "--update" : "whole range");
        const auto result = Run(onlyNewDays ? update : whole);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        const auto plan = nlohmann::json::parse(result.out);
        for (const auto& fund : plan["funds"]) {
            if (fund["code"] == "") continue;
            const std::string start = fund["first"];
            if (onlyNewDays) {
                EXPECT_GT(start, "2024-02-01") << fund;  // the file's last date less a few trading days
                EXPECT_LT(start, "2024-02-20") << fund;
            } else {
                EXPECT_EQ(start, "2024-01-02") << fund;
            }
            EXPECT_EQ(fund["last"], "2024-03-08") << fund;
        }
    }
}

TEST_F(PlanOption, BadInputGivesTheUsualExitCode) {
    EXPECT_EQ(Run({"--plan"}).exitCode, 2);  // no run asked for
    EXPECT_EQ(Run({"/src,tiingo", "/date1,2024-13-45", "/date2,2024-03-08", "/lst,Plan", "--plan"}).exitCode, 2);
}

}  // namespace
}  // namespace tv
