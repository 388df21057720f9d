// The unattended run against a service that misbehaves without breaking the
// connection: a web page instead of data, an error text of megabytes, an
// answer that trickles in, a request limit to wait for. Every fund is still
// accounted for, what the user reads stays short, and the run goes on.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <thread>

#include "base/TextLines.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using SimVariables = std::map<std::string, std::string>;

class HostileService : public ::testing::Test {
protected:
    void StartService(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--today", "2024-03-08", "--key", "demo"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<test::ServiceSimProcess>(args);
        ASSERT_EQ(Run({}).exitCode, 0);  // first start writes the default settings
        SetSetting("Tiingo API key", "demo");
        SetSetting("Alpha Vantage API Key", "demo");
        SetSetting("OneFilePerStock", "True");
    }

    test::ProgramResult Run(const std::vector<std::string>& args,
                            const std::function<void(pid_t)>& onStart = {}) const {
        const auto env = test::ScratchHomeEnvironment(home.path(), {sim ? sim->environment() : SimVariables{}});
        return test::RunProgramWith(TALLYVANE_PROGRAM, args, env, 180, onStart);
    }

    void SetSetting(const std::string& key, const std::string& value) {
        const fs::path file = home.path() / ".config/Tallyvane/settings.ini";
        auto lines = SplitLines(test::ReadAll(file));
        bool found = false;
        for (auto& line : lines)
            if (line.rfind(key + "=", 0) == 0) {
                line = key + "=" + value;
                found = true;
            }
        if (!found) lines.push_back(key + "=" + value);
        test::WriteAll(file, JoinCrLf(lines) + "\r\n");
    }

    void WriteList(const std::string& name, const std::vector<std::string>& funds) {
        test::WriteAll(home.path() / ".local/share/Tallyvane" / (name + " List.csv"), JoinCrLf(funds) + "\r\n");
    }

    fs::path Storage() const { return home.path() / "Documents/Tallyvane Downloads"; }
    fs::path Documents() const { return home.path() / "Documents"; }

    int FilesFor(const std::string& code) const {
        int count = 0;
        if (fs::exists(Storage()))
            for (const auto& entry : fs::directory_iterator(Storage()))
                count += entry.path().filename().string().find(" - " + code + " - ") != std::string::npos;
        return count;
    }

    test::ScratchDir home;
    std::unique_ptr<test::ServiceSimProcess> sim;
};

std::size_t LongestLine(const std::string& text) {
    std::size_t longest = 0;
    for (const auto& line : SplitLines(text)) longest = std::max(longest, line.size());
    return longest;
}

bool HasControlCharacters(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\r' && c != '\n') || byte == 0x7F) return true;
    }
    return false;
}

TEST_F(HostileService, PagesAndHugeErrorsAreNoQuotesAndAreQuotedShortInListOrder) {
    StartService();
    WriteList("Hostile",
              {"AAPL,Apple Inc", "FAULT-HTML,Maintenance page", "FAULT-HUGEERROR,Huge error", "UNKNOWNX,Unknown"});
    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Hostile"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("1 of 4 funds downloaded, 3 without quotes."), std::string::npos) << result.out;
    EXPECT_EQ(FilesFor("AAPL"), 1);
    EXPECT_EQ(FilesFor("FAULT-HTML"), 0);
    EXPECT_NE(result.out.find("Maintenance page,FAULT-HTML: The service sent a web page instead of quotes."),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Huge error,FAULT-HUGEERROR: Error: the request could not be handled. Details follow:  "
                              "code[0m zzz"),
              std::string::npos)
        << result.out.substr(0, 3000);
    EXPECT_EQ(result.out.find("<!DOCTYPE"), std::string::npos) << "a web page is explained, never shown";
    EXPECT_LT(LongestLine(result.out), 1000u);
    EXPECT_FALSE(HasControlCharacters(result.out));

    // The log: a line per fund without quotes, in list order, each short and clean.
    const std::string log = test::ReadAll(Documents() / "Tallyvane-Hist.log");
    EXPECT_NE(result.out.find("Funds without quotes are listed in"), std::string::npos);
    const auto lines = SplitLines(log);
    ASSERT_EQ(lines.size(), 5u) << log.substr(0, 3000);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].rfind("FAULT-HTML,Maintenance page", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("FAULT-HUGEERROR,Huge error", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("UNKNOWNX,Unknown", 0), 0u) << lines[4];
    EXPECT_LT(LongestLine(log), 1000u);
    EXPECT_FALSE(HasControlCharacters(log));
}

TEST_F(HostileService, UnwritableMissingQuoteLogIsNotAnnounced) {
    StartService();
    WriteList("Empty", {"NODATA,Nothing"});
    fs::create_directories(Documents() / "Tallyvane-Hist.log");  // a folder where the log should go
    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Empty"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(result.out.find("Funds without quotes are listed in"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("The list of funds without quotes could not be written to " +
                              (Documents() / "Tallyvane-Hist.log").string() + ": "),
              std::string::npos)
        << result.out;
}

// A service that sends a few bytes a second never trips the low-speed limit;
// the request's own deadline ends it and the next fund follows.
TEST_F(HostileService, TricklingAnswerEndsAtTheRequestTimeOut) {
    StartService({"--trickle-seconds", "60"});
    SetSetting("Request time-out", "2");
    SetSetting("Parallel downloads", "1");
    WriteList("Trickle", {"AAPL,Apple Inc", "FAULT-TRICKLE,Trickles", "MSFT,Microsoft Corp"});
    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Trickle"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("2 of 3 funds downloaded, 1 without quotes."), std::string::npos) << result.out;
    EXPECT_EQ(FilesFor("MSFT"), 1);
    EXPECT_EQ(FilesFor("FAULT-TRICKLE"), 0);
    EXPECT_NE(test::ReadAll(Documents() / "Tallyvane-Hist.log").find("FAULT-TRICKLE,Trickles"), std::string::npos);
}

// A per-minute limit is told once (which limit, where it is set, when the run
// goes on), and a stop signal ends the wait.
TEST_F(HostileService, LimitWaitIsToldOnceAndEndsOnStop) {
    StartService();
    SetSetting("Alpha Vantage Rate Limit", "1");
    SetSetting("Parallel downloads", "4");
    WriteList("Limited", {"AAPL,Apple Inc", "MSFT,Microsoft Corp", "IBM,IBM Corp"});
    std::thread stopper;
    const auto result = Run({"/src,av", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Limited"}, [&](pid_t pid) {
        stopper = std::thread([pid] {
            std::this_thread::sleep_for(std::chrono::seconds(4));
            ::kill(pid, SIGTERM);
        });
    });
    stopper.join();
    const std::regex told(
        R"(The limit of requests per minute \(1, setting "Alpha Vantage Rate Limit"\) is reached; the download goes on at \d\d:\d\d:\d\d\.)");
    const auto count =
        std::distance(std::sregex_iterator(result.out.begin(), result.out.end(), told), std::sregex_iterator());
    EXPECT_EQ(count, 1) << result.out;
    // The funds still waiting were stopped, not fetched a minute later (the
    // first may or may not have come back before the signal).
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(result.out, summary, std::regex(R"((\d) of 3 funds downloaded, (\d) stopped\.)")))
        << result.out;
    EXPECT_GE(std::stoi(summary[2]), 2);
    EXPECT_EQ(std::stoi(summary[1]) + std::stoi(summary[2]), 3);
}

}  // namespace
}  // namespace tv
