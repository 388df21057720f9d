// End-to-end and conversion-only timings of a download run, for comparing
// builds side by side (the same source builds against older cores too).
//
//   pipeline_bench run FUNDS LATENCY_MS [stock|date|all] [DAYS]
//       RunDownload of a Tiingo historical list (about 2,500 trading days a
//       fund, or DAYS weekdays up to 2024-03-08) from servicesim with that
//       latency: seconds in all, seconds after the last answer came, MB of
//       answers, peak memory.
//   pipeline_bench curl FUNDS LATENCY_MS [DAYS]
//       The same answers from the same servicesim fetched by the curl
//       command line, four at once (--parallel --parallel-max 4), gzip
//       asked for and unpacked, written nowhere: the download alone.
//   pipeline_bench convert FUNDS [WORKERS]
//       Converts FUNDS made-up Tiingo answers of 2,500 days into one file per
//       stock, without downloading: seconds, MB/s of raw text, peak memory.
//
// Work files go to TALLYVANE_BENCH_FOLDER or the system's temporary folder.

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/CommandLineRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "app/RunDownload.h"
#include "base/UserInterface.h"
#include "convert/CalendarDays.h"
#include "convert/OutputFiles.h"
#include "download/HttpClient.h"
#include "download/HttpTransfer.h"
#include "i18n/Language.h"
#include "model/Folders.h"
#include "model/ListFiles.h"
#include "model/SettingsFile.h"
#include "support/ServiceSimProcess.h"

// The bench builds against older trees too, to compare them side by side.
#if __has_include("base/StopToken.h")
#include "base/StopToken.h"
#include "i18n/TextIds.h"
#define TALLYVANE_HAS_STOP_TOKEN 1
#endif

#if __has_include("convert/ConversionPipeline.h")
#include "convert/ConversionPipeline.h"
#define TALLYVANE_HAS_PIPELINE 1
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

fs::path MakeWorkFolder() {
    const char* chosen = std::getenv("TALLYVANE_BENCH_FOLDER");
    const fs::path parent = chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::temp_directory_path();
    std::string pattern = (parent / "tallyvane-pipeline-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

// Notes when the last answer was handed over (the run names each fund as it comes).
class TimingUserInterface final : public tv::UserInterface {
public:
    explicit TimingUserInterface(std::string downloading) : downloading_(std::move(downloading)) {}
    void ShowMessage(std::string_view text, const tv::MessageOptions&) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
    tv::QuestionAnswer MsgCstm(const tv::Question&) override { return {1, false}; }
    void SetProgress(long, long) override {}
    void SetActivity(std::string_view text) override {
        if (text.starts_with(downloading_)) lastAnswer = Clock::now();
    }
    bool IsUnattended() const override { return true; }
    Clock::time_point lastAnswer{};

private:
    std::string downloading_;
};

// The program's curl client, asking for gzip as the real services send it
// (servicesim would otherwise spend most of the run compressing with
// brotli), and counting the bytes of the answers.
class GzipFetcher final : public tv::Fetcher {
public:
    GzipFetcher(const std::string& userAgent, const std::atomic<bool>& stop, std::atomic<std::size_t>& bytes)
        : headers_(tv::MakeRequestHeaders(userAgent)), bytes_(bytes) {
        headers_.emplace_back("Accept-Encoding", "gzip");
        client_.SetStopFlag(&stop);
    }
    tv::FetchResult Get(const std::string& url) override {
        const tv::HttpResponse response = client_.Get(url, headers_);
        tv::FetchResult result;
        result.status = response.status;
        result.headers = response.headers;
        result.body = response.body;
        result.error = response.errorText;
        result.timedOut = response.timedOut;
        result.aborted = response.aborted;
        bytes_ += result.body.size();
        return result;
    }

private:
    tv::HttpClient client_;
    tv::HttpHeaders headers_;
    std::atomic<std::size_t>& bytes_;
};

// The first day of a history of DAYS weekdays ending 2024-03-08; 0 days:
// the range the figures have always used (about 2,500 trading days).
std::string StartDate(int days) {
    if (days <= 0) return "2014-05-12";
    long day = tv::DateSerial(2024, 3, 8);
    for (int counted = 0;; --day) {
        const long weekday = (day + 6) % 7;
        if (weekday != 0 && weekday != 6 && ++counted == days) break;
    }
    return tv::IsoDateOfDayNumber(day);
}

// Fetches every fund's answer with the curl program, four transfers at once.
int RunCurl(int funds, int latency, int days) {
    const fs::path home = MakeWorkFolder();
    tv::test::ServiceSimProcess sim({"--latency-ms", std::to_string(latency), "--today", "2024-03-08"});
    const std::string base = sim.environment().at("TALLYVANE_TIINGO_URL");
    const fs::path config = home / "curl.cfg";
    {
        std::ofstream file(config, std::ios::binary);
        for (int i = 0; i < funds; ++i)
            file << fmt::format(
                "url = \"{}/tiingo/daily/B{}/prices?startDate={}&endDate=2024-03-08&format=csv&token=demo\"\n"
                "output = \"/dev/null\"\n",
                base, 1000 + i, StartDate(days));
    }
    const std::string command = fmt::format(
        "curl --parallel --parallel-max 4 --silent --compressed -H 'Accept-Encoding: gzip' "
        "--write-out '%{{size_download}}\\n' --config '{}' 2>/dev/null",
        config.string());
    const auto start = Clock::now();
    double bytes = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return 1;
    char line[64];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) bytes += std::atof(line);
    const int status = ::pclose(pipe.release());
    const auto end = Clock::now();
    std::printf("curl funds=%d latency=%d seconds=%.3f compressed_MB=%.1f\n", funds, latency, Seconds(start, end),
                bytes / 1e6);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return status == 0 ? 0 : 1;
}

int RunEndToEnd(int funds, int latency, const std::string& layout, int days) {
    const fs::path home = MakeWorkFolder();
    fs::create_directories(home / "tmp");
    tv::test::ServiceSimProcess sim({"--latency-ms", std::to_string(latency), "--today", "2024-03-08"});
    std::map<std::string, std::string> variables = sim.environment();
    variables["HOME"] = home.string();
    variables["TMPDIR"] = (home / "tmp").string();
    const tv::EnvironmentLookup lookup = [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
    tv::NullErrorSink errors;
#ifdef TALLYVANE_HAS_STOP_TOKEN
    TimingUserInterface ui(tv::LanguageTable("English").Line(tv::TextId::Downloading));
#else
    TimingUserInterface ui(tv::LanguageTable("English").Line(79));
#endif
    tv::ProgramFolders folders = tv::SetProgramPaths({(home / "bin").string(), lookup}, errors);
    tv::Settings settings;
    tv::DownloadRequest request;
    tv::SettingsContext context{folders, settings, request, ui, errors};
    tv::ReadAndCorrectSettings(context);
    settings.Account(tv::kTiingoSource).apiKey = "demo";
    settings.bOverWriteFiles = true;
    settings.bOneFilePerStock = layout == "stock";
    settings.bAllInOne = layout == "all";
    settings.bDLlistFN = layout == "all";
    settings.bShowNotif = false;
    // A paid account: no pacing by the hour and no day's allowance that holds
    // funds back; the figures are about the machine, not the account.
    settings.Account(tv::kTiingoSource).Limit(tv::kTiingoHourLimit.name) = 0;
    settings.Account(tv::kTiingoSource).Limit(tv::kTiingoDayLimit.name) = 0;

    std::string list;
    for (int i = 0; i < funds; ++i) list += fmt::format("B{},Fund {}\r\n", 1000 + i, i);
    {
        std::ofstream file(fs::path(folders.sDownloadListPath) / "Bench List.csv", std::ios::binary);
        file << list;
    }
    tv::FillDownloadListNames(settings, folders, ui, errors);
    const auto outcome =
        tv::ParseCommandLineRequest({"/src,tiingo", "/date1," + StartDate(days), "/date2,2024-03-08", "/lst,Bench"},
                                    settings, folders, request, ui, errors, tv::LocalClock());
    if (outcome.kind != tv::CommandLineOutcomeKind::UnattendedRun) {
        std::fprintf(stderr, "request refused: %s\n", outcome.text.c_str());
        return 1;
    }
#ifdef TALLYVANE_HAS_STOP_TOKEN
    tv::StopToken stop;
#else
    std::atomic<bool> stop{false};
#endif
    tv::MissingQuotes missing;
    tv::RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
    run.listName = "Bench";  // as the program's own run names it: all in one file takes its name
    std::vector<std::string> notices;
    run.bases = tv::ServiceBasesFromEnvironment(lookup, notices);
    std::atomic<std::size_t> bytes{0};
    run.makeFetcher = [&](const std::atomic<bool>& flag) -> std::unique_ptr<tv::Fetcher> {
        return std::make_unique<GzipFetcher>(run.sUserAgent, flag, bytes);
    };

    const auto start = Clock::now();
    const tv::RunResult result = tv::RunDownload(run);
    const auto end = Clock::now();
    // What the run wrote: its output files and their bytes.
    std::size_t outputFiles = 0;
    std::uintmax_t outputBytes = 0;
    std::error_code walkError;
    for (auto it = fs::recursive_directory_iterator(settings.storageFolder, walkError);
         !walkError && it != fs::recursive_directory_iterator(); it.increment(walkError))
        if (it->is_regular_file()) {
            ++outputFiles;
            outputBytes += it->file_size();
        }
    std::printf(
        "run funds=%d latency=%d layout=%s good=%zu files=%zu seconds=%.3f after_last_answer=%.3f "
        "answers_MB=%.1f output_files=%zu output_MB=%.1f peak_MB=%.1f\n",
        funds, latency, layout.c_str(), result.fetched.good, result.report.funds.size(), Seconds(start, end),
        Seconds(ui.lastAnswer, end), static_cast<double>(bytes.load()) / 1e6, outputFiles,
        static_cast<double>(outputBytes) / 1e6, PeakMegabytes());
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return result.converted ? 0 : 1;
}

// A made-up Tiingo answer of one fund, oldest day first, LF line ends.
std::string TiingoAnswer(long fund, const std::vector<std::string>& isoDates) {
    std::string out = "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n";
    double price = 20.0 + static_cast<double>(fund % 97);
    unsigned state = static_cast<unsigned>(fund) * 2654435761u + 1u;
    for (const auto& date : isoDates) {
        state = state * 1664525u + 1013904223u;
        const double move = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.04;
        const double open = price, close = price * (1.0 + move);
        const double high = std::max(open, close) * 1.01, low = std::min(open, close) * 0.99;
        const long volume = 100000 + static_cast<long>(state % 5000000);
        fmt::format_to(std::back_inserter(out),
                       "{},{:.2f},{:.3f},{:.3f},{:.2f},{},{:.4f},{:.4f},{:.4f},{:.4f},{},0.0,1.0\n", date, close, high,
                       low, open, volume, close * 0.98, high * 0.98, low * 0.98, open * 0.98, volume);
        price = close;
    }
    return out;
}

// 2,500 trading days from 2014-01-02, the dates of the conversion figures.
std::vector<std::string> ConversionDates() {
    std::vector<std::string> isoDates;
    for (long day = tv::DateSerial(2014, 1, 2); isoDates.size() < 2500; ++day) {
        const long weekday = (day + 6) % 7;
        if (weekday != 0 && weekday != 6) isoDates.push_back(tv::IsoDateOfDayNumber(day));
    }
    return isoDates;
}

// Writes the answers the conversion figures convert, one file per fund
// (F0000.csv ...), so that another converter can be timed on the same bytes.
int WriteAnswers(const std::string& folder, int funds) {
    fs::create_directories(folder);
    const std::vector<std::string> isoDates = ConversionDates();
    for (long fund = 0; fund < funds; ++fund) {
        std::ofstream file(fs::path(folder) / fmt::format("F{:04}.csv", fund), std::ios::binary);
        file << TiingoAnswer(fund, isoDates);
    }
    return 0;
}

int RunConvert(int funds, int workers) {
    const fs::path work = MakeWorkFolder();
    const std::vector<std::string> isoDates = ConversionDates();
    std::vector<std::pair<std::string, std::string>> answers;
    std::size_t rawBytes = 0;
    for (long fund = 0; fund < funds; ++fund) {
        answers.emplace_back(fmt::format("Fund number {},F{:04}", fund, fund), TiingoAnswer(fund, isoDates));
        rawBytes += answers.back().first.size() + answers.back().second.size() + 3;
    }
    tv::Settings settings;
    tv::DownloadRequest request;
    tv::SilentUserInterface ui;
    tv::NullErrorSink errors;
    fs::create_directories(work / "out");
    settings.storageFolder = (work / "out").string() + "/";
    settings.bOverWriteFiles = true;
    settings.bOneFilePerStock = true;
#ifdef TALLYVANE_HAS_STOP_TOKEN
    request.source = tv::kTiingoSource;
#else
    request.bTiingo = true;  // the build before the pipeline still chose the source by flags
#endif
    request.bList = true;
    request.lStartDate = tv::DateSerial(2014, 1, 2);
    request.lEndDate = request.lStartDate + 4000;

    bool written = false;
    Clock::time_point start;
#ifdef TALLYVANE_HAS_PIPELINE
    start = Clock::now();
    {
        std::atomic<bool> stop{false};
        tv::ConversionPipeline pipeline(settings, request, "Bench", "2024-03-08", ui, errors, &stop,
                                        tv::PipelineOptions{workers, 0});
        for (auto& [fundText, answer] : answers) {
            pipeline.Add(fundText, answer);
            answer = std::string();
        }
        tv::OutputFilesReport report;
        written = pipeline.Finish("20240308_14;07;09.csv", "Hist", report);
    }
    const char* how = "pipeline";
#else
    (void)workers;
    {
        std::ofstream raw(work / "20240308_14;07;09.csv", std::ios::binary);
        for (auto& [fundText, answer] : answers) {
            raw << fundText << "," << answer << "\r\n";
            answer = std::string();
        }
    }
    start = Clock::now();
    const tv::OutputFilesContext context{settings, request, ui, errors, nullptr, "Bench", "2024-03-08"};
    written = tv::Convert2TaFiles((work / "20240308_14;07;09.csv").string(), "Hist", context);
    const char* how = "whole file";
#endif
    const double seconds = Seconds(start, Clock::now());
    std::printf("convert funds=%d how=%s raw_MB=%.1f seconds=%.3f MB_per_s=%.1f peak_MB=%.1f\n", funds, how,
                static_cast<double>(rawBytes) / 1e6, seconds, static_cast<double>(rawBytes) / 1e6 / seconds,
                PeakMegabytes());
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int funds = argc > 2 ? std::atoi(argv[2]) : 500;
    const int latency = argc > 3 ? std::atoi(argv[3]) : 0;
    if (mode == "run")
        return RunEndToEnd(funds, latency, argc > 4 ? argv[4] : "stock", argc > 5 ? std::atoi(argv[5]) : 0);
    if (mode == "curl") return RunCurl(funds, latency, argc > 4 ? std::atoi(argv[4]) : 0);
    if (mode == "convert") return RunConvert(funds, argc > 3 ? std::atoi(argv[3]) : 0);
    if (mode == "answers" && argc > 3) return WriteAnswers(argv[3], funds);
    std::fprintf(stderr,
                 "usage: pipeline_bench run FUNDS LATENCY_MS [stock|date|all] [DAYS] | curl FUNDS LATENCY_MS [DAYS] | "
                 "convert FUNDS [WORKERS] | answers FUNDS FOLDER\n");
    return 2;
}
