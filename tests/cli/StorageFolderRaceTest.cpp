// Two unattended runs that meet on one storage folder (a timer firing while
// another run writes): nothing one run wrote is undone by the other. The
// later run waits for the folder, or, when it stays busy, downloads nothing
// and exits with code 4; it never says success while losing data.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/StorageFolderLock.h"
#include "base/TextLines.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

constexpr int kFunds = 30;

// Two date ranges, the first and last trading day of each as the default
// layout writes them.
struct Range {
    const char* from;
    const char* to;
    const char* firstLine;
    const char* lastLine;
};
constexpr Range kEarly{"/date1,2024-02-05", "/date2,2024-02-16", ",02/05/24,", ",02/16/24,"};
constexpr Range kLate{"/date1,2024-02-26", "/date2,2024-03-08", ",02/26/24,", ",03/08/24,"};

bool Holds(const std::string& text, const Range& range) {
    return text.find(range.firstLine) != std::string::npos && text.find(range.lastLine) != std::string::npos;
}

class StorageFolderRace : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<test::ServiceSimProcess>(
            std::vector<std::string>{"--today", "2024-03-08", "--key", "demo", "--latency-ms", "100"});
        ASSERT_EQ(Run({}).exitCode, 0);  // default settings and folders
        SetSetting("Tiingo API key", "demo");
        SetSetting("OneFilePerStock", "True");
        // Each run takes a few seconds to fetch, so the two runs surely meet.
        SetSetting("Parallel downloads", "2");
        SetSetting("DateFN", "False");
        SetSetting("NameFN", "False");
        std::vector<std::string> funds;
        for (int i = 0; i < kFunds; ++i) funds.push_back(Code(i) + ",Fund " + std::to_string(i));
        test::WriteAll(home.path() / ".local/share/Tallyvane/Race List.csv", JoinCrLf(funds) + "\r\n");
        fs::create_directories(Storage());
    }

    static std::string Code(int i) { return "R" + std::to_string(100 + i); }

    std::map<std::string, std::string> Environment() const {
        fs::create_directories(home.path() / "tmp");
        std::map<std::string, std::string> env = {{"HOME", home.path().string()},
                                                  {"PATH", "/usr/bin:/bin"},
                                                  {"LANG", "en_US.UTF-8"},
                                                  {"TMPDIR", (home.path() / "tmp").string()},
                                                  {"TALLYVANE_STORAGE_FOLDER_WAIT_SECONDS", waitSeconds}};
        for (const auto& [name, value] : sim->environment()) env[name] = value;
        return env;
    }

    test::ProgramResult Run(const std::vector<std::string>& args) const {
        return test::RunProgramWith(TALLYVANE_PROGRAM, args, Environment(), 180);
    }

    test::ProgramResult RunRange(const Range& range) const {
        return Run({"/src,tiingo", range.from, range.to, "/lst,Race"});
    }

    // Both ranges at once, as two processes started together.
    std::pair<test::ProgramResult, test::ProgramResult> RunBothAtOnce() const {
        auto early = std::async(std::launch::async, [this] { return RunRange(kEarly); });
        auto late = std::async(std::launch::async, [this] { return RunRange(kLate); });
        return {early.get(), late.get()};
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

    fs::path Storage() const { return home.path() / "Documents/Tallyvane Downloads"; }

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Storage())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::ScratchDir home;
    std::unique_ptr<test::ServiceSimProcess> sim;
    std::string waitSeconds = "150";
};

TEST_F(StorageFolderRace, TwoAppendingRunsBothKeepTheirQuotes) {
    SetSetting("Append files", "True");
    SetSetting("Overwrite", "True");
    const auto [early, late] = RunBothAtOnce();
    // The later run waited for the folder: both are complete.
    ASSERT_EQ(early.exitCode, 0) << early.out << early.err;
    ASSERT_EQ(late.exitCode, 0) << late.out << late.err;
    const bool someoneWaited =
        (early.out + late.out).find("Another run is writing to the storage folder") != std::string::npos;
    EXPECT_TRUE(someoneWaited) << early.out << late.out;
    for (int i = 0; i < kFunds; ++i) {
        const std::string text = test::ReadAll(Storage() / (Code(i) + ".csv"));
        EXPECT_TRUE(Holds(text, kEarly)) << Code(i) << "\n" << text;
        EXPECT_TRUE(Holds(text, kLate)) << Code(i) << "\n" << text;
    }
    EXPECT_EQ(FileNames().size(), static_cast<std::size_t>(kFunds));  // no lock file or temporary file stays
}

TEST_F(StorageFolderRace, WithOverwritingOffNeitherRunReplacesTheOthersFiles) {
    SetSetting("Append files", "False");
    SetSetting("Overwrite", "False");
    for (int i = 0; i < kFunds; ++i) test::WriteAll(Storage() / (Code(i) + ".csv"), "the user's own file\r\n");
    const auto [early, late] = RunBothAtOnce();
    ASSERT_EQ(early.exitCode, 0) << early.out << early.err;
    ASSERT_EQ(late.exitCode, 0) << late.out << late.err;
    for (int i = 0; i < kFunds; ++i) {
        SCOPED_TRACE(Code(i));
        EXPECT_EQ(test::ReadAll(Storage() / (Code(i) + ".csv")), "the user's own file\r\n");
        // Each run wrote its own numbered file; which run came first is open.
        const std::string first = test::ReadAll(Storage() / (Code(i) + " (1).csv"));
        const std::string second = test::ReadAll(Storage() / (Code(i) + " (2).csv"));
        EXPECT_TRUE((Holds(first, kEarly) && Holds(second, kLate)) || (Holds(first, kLate) && Holds(second, kEarly)))
            << first << "\n"
            << second;
    }
    EXPECT_EQ(FileNames().size(), static_cast<std::size_t>(3 * kFunds));
}

TEST_F(StorageFolderRace, ARunThatFindsTheFolderBusyTooLongDownloadsNothingAndExitsWithFour) {
    waitSeconds = "1";
    StorageFolderLock otherRun;
    ASSERT_EQ(otherRun.TryTake(Storage().string()), StorageFolderLock::Outcome::Taken);
    const auto refused = RunRange(kEarly);
    EXPECT_EQ(refused.exitCode, 4) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("Another run is writing to the storage folder " + Storage().string()), std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("was still writing to the storage folder " + Storage().string() +
                               "/ after a wait of 1 seconds. Nothing was downloaded"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(refused.out.find("Information downloaded and saved."), std::string::npos) << refused.out;
    EXPECT_EQ(FileNames(), std::vector<std::string>{std::string(StorageFolderLock::kFileName)});

    // Once the other run has let go, the same run goes through.
    otherRun.Release();
    const auto after = RunRange(kEarly);
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_EQ(FileNames().size(), static_cast<std::size_t>(kFunds));

    // The command-line help names the exit code.
    const auto help = Run({"/?"});
    EXPECT_NE(help.out.find("4  another run kept writing to the storage folder"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace tv
