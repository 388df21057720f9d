// What fetching only new days and shared requests save, measured against
// servicesim, which counts the answers it sends and their bytes (--tally).
//
//   update_bench update FUNDS
//       FUNDS Tiingo funds with ten years on disk (2014-03-10 to 2024-03-07):
//       a whole download of the range up to 2024-03-08 against --update of
//       the same files: requests, bytes of the answers and seconds of each.
//   update_bench bulk FUNDS
//       Latest quotes of FUNDS EODHD funds of one exchange: the requests
//       the plan makes and counts, and the requests and bytes servicesim
//       sent, with the bulk request and with one request per fund (the
//       bulk request refused).
//
// Work files go to TALLYVANE_BENCH_FOLDER or the system's temporary folder.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/CommandLineRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/eodhd/Eodhd.h"
#include "app/RunDownload.h"
#include "base/StopToken.h"
#include "base/UserInterface.h"
#include "download/HttpTransfer.h"
#include "download/RunPlan.h"
#include "download/SourceHosts.h"
#include "model/Folders.h"
#include "model/ListFiles.h"
#include "model/SettingsFile.h"
#include "support/ServiceSimProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Answers every question with {1, false} without asking and reports itself unattended, so no run
// ever waits for a person; messages still go to stderr, so a warning or refusal shows beside the
// figures.
class QuietUserInterface final : public tv::UserInterface {
public:
    void ShowMessage(std::string_view text, const tv::MessageOptions&) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
    tv::QuestionAnswer MsgCstm(const tv::Question&) override { return {1, false}; }
    void SetProgress(long, long) override {}
    void SetActivity(std::string_view) override {}
    bool IsUnattended() const override { return true; }
};

// The answers and their bytes that servicesim wrote to its tally file for one run; both stay zero
// if the file has neither word.
struct Tally {
    long requests = 0;
    long long bytes = 0;
};

// Reads word by word and takes the number after each "requests" or "bytes"; for example "requests
// 30 bytes 123456" gives 30 and 123456. A missing file reads as zero, and a later word of the same
// name overwrites an earlier one.
Tally ReadTally(const fs::path& path) {
    Tally tally;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word == "requests") in >> tally.requests;
        if (word == "bytes") in >> tally.bytes;
    }
    return tally;
}

struct Figures {
    Tally tally;
    double seconds = 0;
    // Both come from MakeRunPlan before the run and stay 0 when it gives no plan.
    long planned = 0, counted = 0;  // the plan's requests and what the service counts
    bool converted = false;
};

// One unattended run of the command line's arguments against a servicesim
// of that day, with the settings as the program's first start leaves them.
class Bench {
public:
    // The tmp folder becomes the run's TMPDIR in Run.
    explicit Bench(fs::path home) : home_(std::move(home)) { fs::create_directories(home_ / "tmp"); }

    // args is taken by value because the list option is appended to it. Each call starts its own
    // servicesim with the given day and options, builds settings and request from scratch under
    // home_, and returns the plan's counts, the seconds of RunDownload alone and the service's
    // tally.
    Figures Run(const std::string& today, const std::vector<std::string>& simOptions, const std::string& storage,
                const std::string& list, std::vector<std::string> args, bool onlyNewDays) {
        const fs::path tallyFile = home_ / "tally.txt";
        // Removing the last call's tally makes sure the figures read below belong to this run
        // only.
        fs::remove(tallyFile);
        std::vector<std::string> options = {"--today", today, "--tally", tallyFile.string()};
        options.insert(options.end(), simOptions.begin(), simOptions.end());
        Figures figures;
        {
            tv::test::ServiceSimProcess sim(options);
            std::map<std::string, std::string> variables = sim.environment();
            variables["HOME"] = home_.string();
            variables["TMPDIR"] = (home_ / "tmp").string();
            // The run sees only these variables: servicesim's own plus HOME and TMPDIR inside the
            // work folder, so the user's real settings and files are never read. The returned
            // pointers stay valid while variables lives.
            const tv::EnvironmentLookup lookup = [&variables](const char* name) -> const char* {
                const auto found = variables.find(name);
                return found == variables.end() ? nullptr : found->second.c_str();
            };
            tv::NullErrorSink errors;
            QuietUserInterface ui;
            tv::ProgramFolders folders = tv::SetProgramPaths({(home_ / "bin").string(), lookup}, errors);
            tv::Settings settings;
            tv::DownloadRequest request;
            tv::SettingsContext context{folders, settings, request, ui, errors};
            tv::ReadAndCorrectSettings(context);
            // Both services get the same key so either list can run.
            settings.Account(tv::kTiingoSource).apiKey = settings.Account(tv::kEodhdSource).apiKey = "demo";
            settings.storageFolder = storage;
            fs::create_directories(storage);
            settings.bOverWriteFiles = true;
            settings.bOneFilePerStock = true;
            settings.bDateFN = false;
            settings.bShowNotif = false;
            // Settings read above are overridden here so that no pacing or small allowance
            // lengthens the run.
            settings.Account(tv::kTiingoSource).Limit(tv::kTiingoHourLimit.name) =
                0;  // no pacing: the figures are about the requests
            settings.Account(tv::kEodhdSource).Limit(tv::kEodHdRateLimit.name) = 100000;
            {
                std::ofstream file(fs::path(folders.sDownloadListPath) / "Bench List.csv", std::ios::binary);
                file << list;
            }
            tv::FillDownloadListNames(settings, folders, ui, errors);
            // A refused request ends the whole program with 1, leaving the work folder behind.
            args.push_back("/lst,Bench");
            const auto outcome =
                tv::ParseCommandLineRequest(args, settings, folders, request, ui, errors, tv::LocalClock());
            if (outcome.kind != tv::CommandLineOutcomeKind::UnattendedRun) {
                std::fprintf(stderr, "request refused: %s\n", outcome.text.c_str());
                std::exit(1);
            }
            // Set after parsing, so it decides whether only new days are fetched, whatever the
            // command line chose.
            request.onlyNewDays = onlyNewDays;
            tv::StopToken stop;
            tv::MissingQuotes missing;
            tv::RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
            std::vector<std::string> notices;
            run.bases = tv::ServiceBasesFromEnvironment(lookup, notices);
            // The plan is made apart from the run, from the same request and service bases, to set
            // the requests it expects beside those the service reports.
            if (const auto plan = tv::MakeRunPlan(tv::RunRequestOf(request), settings, run.bases)) {
                figures.planned = plan->requests;
                figures.counted = plan->counted;
            }
            // Only RunDownload is timed, not the start of servicesim or the reading of settings.
            const auto start = Clock::now();
            const tv::RunResult result = tv::RunDownload(run);
            figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            figures.converted = result.converted;
        }
        figures.tally = ReadTally(tallyFile);
        return figures;
    }

private:
    fs::path home_;
};

fs::path MakeWorkFolder() {
    const char* chosen = std::getenv("TALLYVANE_BENCH_FOLDER");
    const fs::path parent = chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::temp_directory_path();
    std::string pattern = (parent / "tallyvane-update-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

void Print(const char* label, const Figures& f) {
    std::printf("%s requests=%ld bytes=%lld seconds=%.3f planned=%ld counted=%ld\n", label, f.tally.requests,
                f.tally.bytes, f.seconds, f.planned, f.counted);
}

// Three runs against Tiingo funds: the first fills "files" with history up to the day before and
// is not reported; then a whole download into a separate "whole" folder and an update of "files",
// both up to 2024-03-08. For example, 5,000 update bytes against 500,000 whole bytes prints 1.00%;
// the max guards against zero.
int Update(int funds) {
    const fs::path home = MakeWorkFolder();
    Bench bench(home);
    std::string list;
    // One line per fund, such as "B1000,Fund 0" ending in CRLF.
    for (int i = 0; i < funds; ++i) list += fmt::format("B{},Fund {}\r\n", 1000 + i, i);
    const std::string files = (home / "files").string() + "/";
    const std::string whole = (home / "whole").string() + "/";
    // Ten years on disk, up to the day before.
    bench.Run("2024-03-07", {}, files, list, {"/src,tiingo", "/date1,2014-03-10", "/date2,2024-03-07"}, false);
    const Figures full =
        bench.Run("2024-03-08", {}, whole, list, {"/src,tiingo", "/date1,2014-03-10", "/date2,2024-03-08"}, false);
    const Figures update =
        bench.Run("2024-03-08", {}, files, list, {"/src,tiingo", "/date1,2014-03-10", "/date2,2024-03-08"}, true);
    Print("whole", full);
    Print("update", update);
    std::printf("update/whole bytes=%.2f%% seconds=%.2f%%\n",
                100.0 * static_cast<double>(update.tally.bytes) / static_cast<double>(std::max(1LL, full.tally.bytes)),
                100.0 * update.seconds / std::max(1e-9, full.seconds));
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return full.converted && update.converted ? 0 : 1;
}

// The same EODHD list of codes T001.US onward is fetched twice, each run into its own folder: once
// normally, once with servicesim told to refuse the bulk request.
int Bulk(int funds) {
    const fs::path home = MakeWorkFolder();
    Bench bench(home);
    std::string list;
    for (int i = 1; i <= funds; ++i) list += fmt::format("T{:03}.US,Fund {}\r\n", i, i);
    const Figures bulk =
        bench.Run("2024-03-08", {}, (home / "bulk").string() + "/", list, {"/src,eodhd", "/td"}, false);
    const Figures single = bench.Run("2024-03-08", {"--refuse-bulk"}, (home / "single").string() + "/", list,
                                     {"/src,eodhd", "/td"}, false);
    Print("bulk", bulk);
    Print("refused", single);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return bulk.converted && single.converted ? 0 : 1;
}

}  // namespace

// A missing, zero or non-numeric FUNDS (atoi gives 0) falls back to 30 for update and 150 for
// bulk; any other mode prints the usage and returns 2.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int funds = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "update") return Update(funds > 0 ? funds : 30);
    if (mode == "bulk") return Bulk(funds > 0 ? funds : 150);
    std::fprintf(stderr, "usage: update_bench update [FUNDS] | bulk [FUNDS]\n");
    return 2;
}
