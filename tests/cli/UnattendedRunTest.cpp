// The unattended run of the real program against servicesim: every source,
// latest and historical, every file layout, the faults a service can show,
// and the exit codes. Written files are compared with expected files in
// tests/data/e2e/<case>/ (TALLYVANE_UPDATE_EXPECTED=1 rewrites them).

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/TextLines.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using SimVariables = std::map<std::string, std::string>;

// Each case's expected files live in a subfolder named after the case under e2e in the test data
// folder.
const fs::path kExpected = fs::path(TALLYVANE_TEST_DATA_DIR) / "e2e";

// The local date as yyyy-mm-dd, as the program puts it in automatic file names.
std::string TodayText() {
    // Automatic file names use the local date, so the date is taken in local time rather than UTC.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The files of a folder whose names hold the text.
int CountFiles(const fs::path& folder, const std::string& part) {
    // The match is on a part of the name, so " - T1" counts every file of T100 to T139.
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().find(part) != std::string::npos;
    return count;
}

// Each test gets its own scratch home; StartService starts the simulator and makes the first run
// that writes the settings file, which SetSetting then edits, so it comes before any setting is
// changed.
class UnattendedRun : public ::testing::Test {
protected:
    void StartService(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--today", "2024-03-08", "--key", "demo"};
        // Extra simulator options go after the fixed date and key, e.g. a latency or a request
        // limit.
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<test::ServiceSimProcess>(args);
        // First start: default settings, the default list; then the demo keys.
        ASSERT_EQ(Run({}).exitCode, 0);
        // Every source gets the key "demo", the one the simulator accepts because of "--key demo".
        for (const char* key : {"Tiingo API key", "Alpha Vantage API Key", "Market Data API key",
                                "Market Stack API key", "EODHD API key"})
            SetSetting(key, "demo");
        SetSetting("OneFilePerStock", "True");
    }

    std::map<std::string, std::string> Environment() const {
        // Before StartService there is no simulator, and the environment then holds only the
        // scratch home's variables.
        return test::ScratchHomeEnvironment(home.path(), {sim ? sim->environment() : SimVariables{}});
    }

    // onStart receives the process id of the started program, which StopSignalSavesWhatWasFetched
    // uses to signal it; a nonzero fileSizeLimit caps the size of files the program writes, which
    // is how the full-disk cases make the disk fill up.
    test::ProgramResult Run(const std::vector<std::string>& args, int timeoutSeconds = 120,
                            const std::function<void(pid_t)>& onStart = {}, long long fileSizeLimit = 0) const {
        return test::RunProgramWith(TALLYVANE_PROGRAM, args, Environment(), timeoutSeconds, onStart, fileSizeLimit);
    }

    fs::path SettingsFile() const { return home.path() / ".config/Tallyvane/settings.ini"; }
    fs::path ListFolder() const { return home.path() / ".local/share/Tallyvane"; }
    fs::path Storage() const { return home.path() / "Documents/Tallyvane Downloads"; }
    fs::path Documents() const { return home.path() / "Documents"; }

    // Sets a key, adding the line when the file has none.
    void SetSetting(const std::string& key, const std::string& value) const {
        test::SetSettingLine(SettingsFile(), key, value);
    }

    void WriteList(const std::string& name, const std::vector<std::string>& funds) {
        test::WriteAll(ListFolder() / (name + " List.csv"), JoinCrLf(funds) + "\r\n");
    }

    // Every file of the storage folder (recursively) against the expected folder.
    // Automatic names carry the day of the run; the expected names say "TODAY".
    void ExpectFilesAsIn(const std::string& expectedCase) {
        const fs::path expected = kExpected / expectedCase;
        std::map<std::string, std::string> written;
        const std::string today = TodayText();
        for (const auto& entry : fs::recursive_directory_iterator(Storage()))
            if (entry.is_regular_file()) {
                std::string name = fs::relative(entry.path(), Storage()).string();
                // Only the first occurrence of today's date in a name is replaced, matching the
                // "TODAY" of the expected names.
                if (const auto at = name.find(today); at != std::string::npos) name.replace(at, today.size(), "TODAY");
                written[name] = test::ReadAll(entry.path());
            }
        // With TALLYVANE_UPDATE_EXPECTED set, the expected folder is replaced by what was written
        // before the comparison, so the comparison that follows then matches by construction.
        if (std::getenv("TALLYVANE_UPDATE_EXPECTED") != nullptr) {
            fs::remove_all(expected);
            for (const auto& [name, text] : written) {
                fs::create_directories((expected / name).parent_path());
                test::WriteAll(expected / name, text);
            }
        }
        std::map<std::string, std::string> wanted;
        if (fs::exists(expected))
            for (const auto& entry : fs::recursive_directory_iterator(expected))
                if (entry.is_regular_file())
                    wanted[fs::relative(entry.path(), expected).string()] = test::ReadAll(entry.path());
        // Without expected files the comparison below could pass on two empty maps, so a missing
        // case folder stops the test with its name.
        ASSERT_FALSE(wanted.empty()) << "no expected files for " << expectedCase;
        // Comparing the maps checks both the set of relative names and each file's content byte
        // for byte.
        EXPECT_EQ(written, wanted);
    }

    test::ScratchDir home;
    std::unique_ptr<test::ServiceSimProcess> sim;
};

// The name serves both as the expected case folder and, with hyphens replaced, as the test name.
struct SourceCase {
    const char* name;
    const char* source;  // command-line code
    const char* dates;   // "/td" or the two date pieces
    std::vector<std::string> funds;
};

class EverySource : public UnattendedRun, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(EverySource, WritesTheExpectedFiles) {
    const SourceCase& c = GetParam();
    StartService();
    WriteList("E2E", c.funds);
    std::vector<std::string> args = {std::string("/src,") + c.source};
    // The date text is split into lines, so kRange becomes two arguments and "/td" stays one.
    for (const auto& piece : SplitLines(c.dates)) args.push_back(piece);
    args.push_back("/lst,E2E");
    const auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("2 of 2 funds downloaded."), std::string::npos) << result.out;
    ExpectFilesAsIn(c.name);
}

const std::vector<std::string> kUsFunds = {"AAPL,Apple Inc", "MSFT,Microsoft Corp"};
const std::vector<std::string> kEodFunds = {"AAPL.US,Apple Inc", "MSFT.US,Microsoft Corp"};
constexpr const char* kRange = "/date1,2024-02-26\n/date2,2024-03-08";

INSTANTIATE_TEST_SUITE_P(UnattendedRun, EverySource,
                         ::testing::Values(SourceCase{"tiingo-hist", "tiingo", kRange, kUsFunds},
                                           SourceCase{"tiingo-latest", "tiingo", "/td", kUsFunds},
                                           SourceCase{"alphavantage-hist", "av", kRange, kUsFunds},
                                           SourceCase{"alphavantage-latest", "av", "/td", kUsFunds},
                                           SourceCase{"marketdata-hist", "mktdata", kRange, kUsFunds},
                                           SourceCase{"marketdata-latest", "mktdata", "/td", kUsFunds},
                                           SourceCase{"marketstack-hist", "mktstack", kRange, kUsFunds},
                                           SourceCase{"marketstack-latest", "mktstack", "/td", kUsFunds},
                                           SourceCase{"eodhd-hist", "eodhd", kRange, kEodFunds},
                                           SourceCase{"eodhd-latest", "eodhd", "/td", kEodFunds}),
                         [](const auto& param_info) {
                             // Test names may not hold hyphens, so "tiingo-hist" is given as
                             // "tiingo_hist".
                             std::string name = param_info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// All layouts run one after another against one service; the storage folder is emptied before each
// run, while settings carry over between layouts.
TEST_F(UnattendedRun, EveryLayout) {
    StartService();
    WriteList("E2E", kUsFunds);
    struct Layout {
        const char* name;
        std::map<std::string, std::string> settings;
    };
    // Each layout sets both layout keys, since earlier iterations leave their values behind;
    // DLlistFN, set to True for the all-in-one layout, is still True in the per-list-folder run.
    const Layout layouts[] = {
        {"layout-per-stock", {{"OneFilePerStock", "True"}, {"All in one file", "False"}}},
        {"layout-per-date", {{"OneFilePerStock", "False"}, {"All in one file", "False"}}},
        {"layout-all-in-one", {{"OneFilePerStock", "False"}, {"All in one file", "True"}, {"DLlistFN", "True"}}},
        {"layout-per-list-folder", {{"OneFilePerStock", "True"}, {"Bestanden per map opslaan", "True"}}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        fs::remove_all(Storage());
        fs::create_directories(Storage());
        for (const auto& [key, value] : layout.settings) SetSetting(key, value);
        const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,E2E"});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        ExpectFilesAsIn(layout.name);
        // Only the last layout turns on per-list folders, and the key is reset after each run so
        // no later run inherits it.
        SetSetting("Bestanden per map opslaan", "False");
    }
}

TEST_F(UnattendedRun, FaultsCostOnlyTheirOwnFund) {
    // The simulator stalls for 30 seconds while the program's time-outs are 2 seconds, so the
    // stalled fund runs into a time-out instead of holding up the run.
    StartService({"--stall-seconds", "30"});
    SetSetting("Low speed time-out", "2");
    SetSetting("Connect time-out", "2");
    WriteList("Faults", {"AAPL,Apple Inc", "FAULT-STALL,Stalls", "FAULT-RESET,Resets", "FAULT-TRUNC,Truncated",
                         "FAULT-500,Server error", "FAULT-429,Busy once", "FAULT-SLOW,Slow", "MSFT,Microsoft Corp"});
    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Faults"}, 90);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // Of 8 funds, the stalled, reset, truncated and server-error funds get no quotes; the fund
    // busy once and the slow fund are still written, as are AAPL and MSFT.
    EXPECT_NE(result.out.find("4 of 8 funds downloaded, 4 without quotes."), std::string::npos) << result.out;
    // Written quote files carry " - code - " in their names, and each of these four funds must
    // have exactly one.
    for (const char* written : {" - AAPL - ", " - MSFT - ", " - FAULT-429 - ", " - FAULT-SLOW - "})
        EXPECT_EQ(CountFiles(Storage(), written), 1) << written;
    const std::string log = test::ReadAll(Documents() / "Tallyvane-Hist.log");
    // The four failed funds are listed in the history log as code and name.
    for (const char* missing : {"FAULT-STALL,Stalls", "FAULT-RESET,Resets", "FAULT-TRUNC,Truncated", "FAULT-500,"})
        EXPECT_NE(log.find(missing), std::string::npos) << missing << "\n" << log;
    // Every transfer failure is in the error log, and no key anywhere.
    const std::string errors = test::ReadAll(Documents() / "TallyvaneError.log");
    EXPECT_NE(errors.find("DownloadBas.GetHist"), std::string::npos);
    // The key is sent as "token=demo" in requests, and that text must not appear in the output or
    // either log.
    for (const auto& text : {result.out, result.err, log, errors})
        EXPECT_EQ(text.find("token=demo"), std::string::npos);
}

// Each service's refusals, as the user reads them: the fund, then what the
// answer means (or the answer itself when nothing explains it).
TEST_F(UnattendedRun, ServiceAnswersAreExplained) {
    StartService({"--limit", "alphavantage=3"});
    // Parallel downloads are also what makes the Alpha Vantage limit fall on a known fund.
    SetSetting("Parallel downloads", "1");  // the requests reach the service in list order
    struct Case {
        const char* source;
        std::vector<std::string> funds;
        std::vector<std::string> says;
    };
    // Sorted by name, the Alpha Vantage list reads Apple, Plan, Unknown, Zulu, so with a limit of
    // 3 requests the fourth, Zulu, meets the limit.
    const Case cases[] = {
        {"mktstack",
         {"AAPL,Apple Inc", "UNKNOWNX,Unknown", "NODATA,Empty", "FAULT-PLAN,Plan"},
         {"Unknown,UNKNOWNX: No data found for this ticker.", "Empty,NODATA: No data found for this ticker.",
          "Plan,FAULT-PLAN: Your current subscription plan does not support this API function.",
          "(Credits remaining: "}},
        {"mktdata",
         {"NODATA,Empty", "FAULT-PLAN,Plan"},
         {"Empty,NODATA: No data found for this ticker.", "Plan,FAULT-PLAN: Free/Trial users can only"}},
        {"tiingo",
         {"UNKNOWNX,Unknown", "NODATA,Empty"},
         {"Unknown,UNKNOWNX: No data found for this ticker.",
          "Empty,NODATA: The service sent no quotes for this fund."}},
        {"eodhd", {"UNKNOWNX.US,Unknown"}, {"Unknown,UNKNOWNX.US: Ticker Not Found."}},
        // The fourth Alpha Vantage request meets the day's limit (the list is read in name order).
        {"av",
         {"UNKNOWNX,Unknown", "FAULT-PLAN,Plan", "AAPL,Apple Inc", "ZZZZ,Zulu"},
         {"Unknown,UNKNOWNX: Invalid API call, most likely an invalid code or no access with your subscription.",
          "Plan,FAULT-PLAN: You don't have a premium account at Alpha Vantage.",
          "Zulu,ZZZZ: Your rate limit is reached", "The service says the allowance of your account is used up.\n"}},
    };
    // Each case rewrites the same list name and runs against the same simulator; the request limit
    // only touches the Alpha Vantage case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        WriteList("Explained", c.funds);
        const auto result =
            Run({std::string("/src,") + c.source, "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Explained"});
        for (const auto& text : c.says)
            EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
    }
}

TEST_F(UnattendedRun, UsedUpAllowanceEndsTheRequestsWithOneMessage) {
    // With a limit of 2 requests and one download at a time: two funds are written, the third
    // request meets the limit and has no quotes, and the last three are never asked, 2 + 1 + 3 =
    // 6.
    StartService({"--limit", "eodhd=2"});
    std::vector<std::string> funds;
    for (int i = 0; i < 6; ++i) funds.push_back("F" + std::to_string(i) + ".US,Fund " + std::to_string(i));
    WriteList("Six", funds);
    SetSetting("Parallel downloads", "1");
    const auto result = Run({"/src,eodhd", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Six"});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;  // ended early
    EXPECT_NE(result.out.find("2 of 6 funds downloaded, 1 without quotes, 3 not requested."), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("The service says the allowance of your account is used up. 3 funds were not requested."),
              std::string::npos);
    const std::string log = test::ReadAll(Documents() / "Tallyvane-Hist.log");
    // The history log line joins the fund's name and the reason with no separator.
    EXPECT_NE(log.find("F5.US,Fund 5Not requested: the allowance of the account is used up."), std::string::npos)
        << log;
}

// RawData keeps a copy of the raw answers in the storage folder; that copy is the file whose name
// holds a semicolon.
TEST_F(UnattendedRun, FortyFundsGiveFortyRecords) {
    StartService();
    std::vector<std::string> funds;
    for (int i = 0; i < 40; ++i) funds.push_back("T" + std::to_string(100 + i) + ",Fund " + std::to_string(i));
    WriteList("Forty", funds);
    SetSetting("RawData", "True");
    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Forty"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("40 of 40 funds downloaded."), std::string::npos) << result.out;
    // The kept raw copy holds one record per fund, in list order.
    std::string raw;
    for (const auto& entry : fs::directory_iterator(Storage()))
        if (entry.path().filename().string().find(';') != std::string::npos) raw = test::ReadAll(entry.path());
    ASSERT_FALSE(raw.empty());
    // The copy is normalised: CR LF line ends only and no blank lines.
    EXPECT_EQ(raw.find("\r\n\r\n"), std::string::npos);
    // Equal numbers of CR and LF, together with the missing blank lines, show each line ending in
    // CR LF.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), std::count(raw.begin(), raw.end(), '\r'));
    // The search for each record starts after the previous one, so the 40 records must appear in
    // list order.
    std::size_t at = 0;
    for (int i = 0; i < 40; ++i) {
        // Each fund's record opens with a header of name, code and the column names "date,close".
        const std::string record = "Fund " + std::to_string(i) + ",T" + std::to_string(100 + i) + ",date,close";
        const auto found = raw.find(record, at);
        ASSERT_NE(found, std::string::npos) << record;
        at = found + record.size();
    }
    EXPECT_EQ(CountFiles(Storage(), " - T1"), 40);  // one quote file per fund besides the raw copy
}

TEST_F(UnattendedRun, StopSignalSavesWhatWasFetched) {
    // With 300 ms per answer and one download at a time, a SIGTERM after 1500 ms arrives when
    // about five funds are in.
    StartService({"--latency-ms", "300"});
    std::vector<std::string> funds;
    for (int i = 0; i < 30; ++i) funds.push_back("S" + std::to_string(100 + i) + ",Fund " + std::to_string(i));
    WriteList("Thirty", funds);
    SetSetting("Parallel downloads", "1");
    // Stop once a few funds are in; the service answers one fund per 300 ms.
    std::thread stopper;
    const auto result =
        Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Thirty"}, 120, [&](pid_t pid) {
            // The signal thread starts only once the program is running, since it needs the
            // process id from onStart.
            stopper = std::thread([pid] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                ::kill(pid, SIGTERM);
            });
        });
    stopper.join();
    // Exit code 3 means the run ended early, yet converted what it had fetched.
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;  // ended early
    int files = 0;
    // Only .csv files count as quote files here, and between 1 and 29 of them must exist.
    for (const auto& entry : fs::directory_iterator(Storage())) files += entry.path().extension() == ".csv";
    EXPECT_GT(files, 0);
    EXPECT_LT(files, 30);
    // The temporary raw file is gone.
    for (const auto& entry : fs::recursive_directory_iterator(home.path() / "tmp"))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// A disk that fills up during the download: the run stops asking, says why,
// and converts the whole answers it kept; no file holds a cut-off quote.
TEST_F(UnattendedRun, FullDiskStopsTheDownloadAndKeepsWholeAnswers) {
    StartService({"--latency-ms", "20"});  // the stop comes long before the list's end
    std::vector<std::string> funds;
    for (int i = 0; i < 30; ++i) funds.push_back("D" + std::to_string(100 + i) + ",Fund " + std::to_string(i));
    WriteList("Thirty", funds);
    SetSetting("Parallel downloads", "1");
    // The 6000-byte file size limit makes one answer not fit, which must stop the download.
    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Thirty"}, 120, {}, 6000);
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;  // ended early
    EXPECT_NE(result.out.find("Is the disk full? Downloading has stopped."), std::string::npos) << result.out;
    // The answer that did not fit, and those that arrived meanwhile, have no
    // quotes; the rest were never asked for.
    std::smatch summary;
    // The summary gives three counts, read from the match as written, without quotes and stopped.
    ASSERT_TRUE(std::regex_search(result.out, summary,
                                  std::regex(R"((\d+) of 30 funds downloaded, (\d+) without quotes, (\d+) stopped\.)")))
        << result.out;
    const int good = std::stoi(summary[1]), failed = std::stoi(summary[2]), stopped = std::stoi(summary[3]);
    EXPECT_GE(failed, 1);
    EXPECT_GE(stopped, 1);
    // Every one of the 30 funds falls into exactly one of the three groups.
    EXPECT_EQ(good + failed + stopped, 30);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(Storage())) {
        ++files;
        const auto lines = SplitLines(test::ReadAll(entry.path()));
        // A whole answer for 2024-03-04 to 2024-03-08 is 5 lines of 8 fields (7 commas); a cut-off
        // quote would break one of these counts.
        EXPECT_EQ(lines.size(), 5u) << entry.path();
        for (const auto& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 7) << line;
    }
    EXPECT_GT(files, 0);
    // Each written fund gives exactly one file, so a file for a fund without quotes would break
    // this count.
    EXPECT_EQ(files, good);
}

TEST_F(UnattendedRun, ExitCodes) {
    StartService();
    WriteList("Empty", {"NODATA,Nothing"});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // Exit 1 when nothing was converted (NODATA only); exit 2 for an unknown source, an impossible
    // date (2024-02-30) or a missing list; help exits 0.
    const Case cases[] = {
        {{"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Empty"}, 1, "0 of 1 funds downloaded"},
        {{"/src,mktwatch", "/td", "/lst,Empty"}, 2, ""},
        {{"/src,tiingo", "/date1,2024-02-30", "/date2,2024-03-08", "/lst,Empty"}, 2, ""},
        {{"/src,tiingo", "/td", "/lst,No such list"}, 2, ""},
        {{"/help"}, 0, "/lst,Empty"},
        {{"/?"}, 0, "3  the download ended early"},
    };
    for (const auto& c : cases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << " " << result.out << result.err;
        // An empty expected text matches any output, since find("") returns 0.
        EXPECT_NE((result.out + result.err).find(c.says), std::string::npos) << result.out << result.err;
        EXPECT_EQ((result.out + result.err).find('\r'), std::string::npos) << "the terminal gets LF line ends";
        // Every usage error (exit code 2) must print something on the error stream.
        if (c.exitCode == 2) {
            EXPECT_FALSE(result.err.empty());
        }
    }
}

// A disk that fills up while the quote files are written: the writing stops
// at the first file that does not fit, every earlier file is whole, the run
// says how many files were not written and where, and ends with exit code 3.
TEST_F(UnattendedRun, FullDiskWhileWritingFilesStopsAndSaysHowManyWereNotWritten) {
    StartService();
    std::vector<std::string> funds;
    for (int i = 0; i < 5; ++i) funds.push_back("D" + std::to_string(100 + i) + ",Fund " + std::to_string(i));
    WriteList("Five", funds);
    // Appending with overwrite on and date and name left out of the file names makes every run
    // write to the same file per fund, D100.csv to D104.csv.
    SetSetting("Append files", "1");
    SetSetting("Overwrite", "1");
    SetSetting("DateFN", "0");
    SetSetting("NameFN", "0");
    // The third fund's file is large already: with its new lines it is too big.
    std::string earlier;
    // Each line is 41 bytes, so 144 lines are 5904 bytes; dates run 01/01/20 (i = 0) to 06/04/20
    // (i = 143), and five more lines push D102.csv past the 6000-byte limit.
    for (int i = 0; i < 144; ++i)
        earlier += fmt::format("D102,D,{:02}/{:02}/20,1.00,1.00,1.00,1.00,100\r\n", 1 + i / 28, 1 + i % 28);
    ASSERT_GT(earlier.size(), 5800u);
    fs::create_directories(Storage());
    test::WriteAll(Storage() / "D102.csv", earlier);

    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Five"}, 120, {}, 6000);
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    // Writing stops at D102, the third file, so D102, D103 and D104 are the 3 of 5 not written.
    EXPECT_NE(result.out.find("is full: 3 of 5 files were not written."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(Storage().string()), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Information downloaded and saved."), std::string::npos) << result.out;
    // D102.csv still holds exactly its earlier lines, so the append that did not fit left no
    // partial line behind.
    EXPECT_EQ(test::ReadAll(Storage() / "D102.csv"), earlier);
    for (const char* name : {"D100.csv", "D101.csv"}) {
        const auto lines = SplitLines(test::ReadAll(Storage() / name));
        EXPECT_EQ(lines.size(), 5u) << name;
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Storage())) names.insert(entry.path().filename().string());
    // D103 and D104 were never created, since writing stopped before them.
    EXPECT_EQ(names, (std::set<std::string>{"D100.csv", "D101.csv", "D102.csv"}));
}

// A storage folder that cannot be written: one message before anything is
// asked of the service, no error log entries, nothing downloaded.
TEST_F(UnattendedRun, ReadOnlyStorageFolderStopsBeforeTheDownload) {
    StartService();
    fs::path readOnly = home.path() / "read-only";
    fs::create_directories(readOnly);
    // Read and execute only for the owner makes the folder refuse new files for an ordinary user.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by permission bits, so /sys, which refuses new regular files, takes
    // its place.
    if (::geteuid() == 0) readOnly = "/sys";  // the owner's rights do not hold back root
    {
        // A file is tried in the folder; if it can be created, no folder here refuses writing and
        // the test is skipped.
        std::string probe = (readOnly / "probe-XXXXXX").string();
        const int fd = ::mkstemp(probe.data());
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            GTEST_SKIP() << "no folder here refuses new files";
        }
    }
    std::vector<std::string> funds;
    for (int i = 0; i < 5; ++i) funds.push_back("R" + std::to_string(100 + i) + ",Fund " + std::to_string(i));
    WriteList("Five", funds);
    // The folder is given with a trailing slash, as the expected message shows it.
    SetSetting("OpslagPad", readOnly.string() + "/");
    const auto result = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Five"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const std::string message = "The storage folder " + readOnly.string() + "/ cannot be written.";
    const auto first = result.out.find(message);
    EXPECT_NE(first, std::string::npos) << result.out;
    // Searching again after the first match must find nothing: the message appears once.
    EXPECT_EQ(result.out.find(message, first + 1), std::string::npos) << result.out;
    // The run stops before any fund is counted, and no "no quotes" text appears, since the service
    // was never asked.
    EXPECT_NE(result.out.find("0 of 0 funds downloaded."), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("There are currently no quotes available"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(Documents() / "TallyvaneError.log")) << test::ReadAll(Documents() / "TallyvaneError.log");
    // Owner rights are restored so the scratch home can be removed afterwards.
    fs::permissions(home.path() / "read-only", fs::perms::owner_all);
}

TEST_F(UnattendedRun, ListNumberTooLargeForANumberDoesNotEndTheProgram) {
    StartService();
    // The number is far beyond what an int can hold.
    SetSetting("Last used list", "99999999999999999999");
    // A one-fund run looks at the remembered list; the number reads as list 0.
    const auto result = Run({"/src,tiingo", "/td", "/fnd,AAPL,Apple Inc"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("1 of 1 funds downloaded."), std::string::npos) << result.out;
    // The start-up moves the log of the reading aside; the entry is in one of the two.
    std::string logs;
    // Start-up moves the previous error log to the -Old name, so the reading's entry may be in
    // either file; both are read.
    for (const char* name : {"TallyvaneError-Old.log", "TallyvaneError.log"})
        if (fs::exists(Documents() / name)) logs += test::ReadAll(Documents() / name);
    EXPECT_NE(logs.find("Last used list=99999999999999999999"), std::string::npos) << logs;
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The run report of an unattended run: every fund with its outcome and why,
// the written funds with their lines, dates and file; a summary line.
// The service's request lines (method and target) of a servicesim log.
std::vector<std::string> DailyRequests(const fs::path& log) {
    std::vector<std::string> requests;
    // The request line is the part of the log line before " | ", taken only from lines with the
    // Tiingo daily path.
    for (const auto& line : SplitLines(test::ReadAll(log)))
        if (line.find("/tiingo/daily/") != std::string::npos) requests.push_back(line.substr(0, line.find(" | ")));
    return requests;
}

// --update: the first run fetches the whole range; a week later the second
// asks only from the files' last day less five trading days, and the files
// keep their old lines.
TEST_F(UnattendedRun, UpdateAsksOnlyForTheNewDays) {
    // Each simulator writes its own log, so each run's requests are counted alone.
    const fs::path firstLog = home.path() / "first.log", secondLog = home.path() / "second.log";
    StartService({"--log", firstLog.string()});
    SetSetting("DateFN", "0");
    WriteList("Update", {"AAPL,Apple Inc", "MSFT,Microsoft Corp"});
    // No files exist yet, so --update asks for the whole range.
    const auto first = Run({"/src,tiingo", "/date1,2024-01-02", "/date2,2024-03-08", "/lst,Update", "--update"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const auto firstRequests = DailyRequests(firstLog);
    ASSERT_EQ(firstRequests.size(), 2u);
    for (const auto& request : firstRequests)
        EXPECT_NE(request.find("startDate=2024-01-02&endDate=2024-03-08"), std::string::npos) << request;
    const fs::path file = Storage() / "AAPL - Apple Inc.csv";
    ASSERT_TRUE(fs::exists(file));

    // The first simulator is stopped before the second starts with today moved a week on to
    // 2024-03-15.
    sim.reset();
    sim = std::make_unique<test::ServiceSimProcess>(
        std::vector<std::string>{"--today", "2024-03-15", "--key", "demo", "--log", secondLog.string()});
    const fs::path reportFile = home.path() / "report.json";
    const auto second = Run({"/src,tiingo", "/date1,2024-01-02", "/date2,2024-03-15", "/lst,Update", "--update",
                             "--report", reportFile.string()});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    const auto secondRequests = DailyRequests(secondLog);
    ASSERT_EQ(secondRequests.size(), 2u);
    // The files end on 2024-03-08; five trading days back is 03-07, 03-06, 03-05, 03-04, 03-01, so
    // the new start is 2024-03-01.
    for (const auto& request : secondRequests)
        EXPECT_NE(request.find("startDate=2024-03-01&endDate=2024-03-15"), std::string::npos) << request;
    const std::string text = test::ReadAll(file);
    EXPECT_NE(text.find("01/02/24"), std::string::npos) << "the old lines stay";
    EXPECT_NE(text.find("03/15/24"), std::string::npos) << "the new days came";
    std::size_t files = 0;
    // Every entry counts, so any copy or temporary file beside the two merged files fails the
    // check.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Storage())) ++files;
    EXPECT_EQ(files, 2u) << "merged into the files, no copies beside them";
    const auto report = nlohmann::json::parse(test::ReadAll(reportFile));
    for (const auto& fund : report["funds"]) {
        EXPECT_EQ(fund["outcome"], "written");
        // The report gives the dates of the merged file, from the first run's 2024-01-02 to the
        // new 2024-03-15.
        EXPECT_EQ(fund["firstDate"], "2024-01-02");
        EXPECT_EQ(fund["lastDate"], "2024-03-15");
    }

    // Latest quotes are one day already: --update with them is refused.
    const auto latest = Run({"/src,tiingo", "/td", "/lst,Update", "--update"});
    EXPECT_EQ(latest.exitCode, 2);
    EXPECT_NE(latest.err.find("--update fetches only the new days of historical quotes"), std::string::npos)
        << latest.err;
}

// Two funds have no quotes (NODATA, and UNKNOWNX, which the service does not know) and one has a
// service error, which still ends with exit code 0 because AAPL was written.
TEST_F(UnattendedRun, ReportTellsEachFundsOutcomeAndReason) {
    StartService();
    WriteList("Mixed", {"AAPL,Apple Inc", "NODATA,Nothing", "UNKNOWNX,Unknown", "FAULT-500,Broken"});
    const fs::path reportFile = home.path() / "report.json";
    const auto result =
        Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Mixed", "--report", reportFile.string()});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("4 funds: 1 written, 2 without quotes, 1 with a service error; 0 with warnings."),
              std::string::npos)
        << result.out;
    const auto report = nlohmann::json::parse(test::ReadAll(reportFile));
    EXPECT_EQ(report["source"], "Tiingo");
    EXPECT_EQ(report["totals"]["funds"], 4);
    std::map<std::string, nlohmann::json> byCode;
    for (const auto& fund : report["funds"]) byCode[fund["code"].get<std::string>()] = fund;
    const auto& apple = byCode["AAPL"];
    EXPECT_EQ(apple["outcome"], "written");
    EXPECT_EQ(apple["lines"], 5);
    EXPECT_EQ(apple["firstDate"], "2024-03-04");
    EXPECT_EQ(apple["lastDate"], "2024-03-08");
    EXPECT_TRUE(fs::exists(apple["file"].get<std::string>()));
    EXPECT_EQ(byCode["NODATA"]["outcome"], "no-data");
    EXPECT_EQ(byCode["UNKNOWNX"]["outcome"], "no-data");  // a code the service does not know
    EXPECT_EQ(byCode["UNKNOWNX"]["reason"], "No data found for this ticker.");
    EXPECT_EQ(byCode["FAULT-500"]["outcome"], "service-error");
    EXPECT_FALSE(byCode["FAULT-500"]["reason"].get<std::string>().empty());

    // --report as the last argument has no file name after it, which is a usage error.
    const auto missing = Run({"/src,tiingo", "/td", "/lst,Mixed", "--report"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("--report needs the name of the file"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace tv
