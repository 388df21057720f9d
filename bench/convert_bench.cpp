// Converting a raw download into output files, for each file layout: a
// Tiingo historical download of 500 funds x 2,500 trading days (and half and
// double the funds, to show how time grows). Reports MB/s of raw text.
//
// convert_bench --memory runs each layout once in a child process and reports
// its peak resident memory against the size of the raw file.
// convert_bench --write-raw PATH writes the raw download of 500 funds to PATH
// (for profiling the conversion on its own).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/DownloadRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "convert/CalendarDays.h"
#include "convert/OutputFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr long kFunds = 500;
constexpr long kTradingDays = 2500;

// TALLYVANE_BENCH_FOLDER chooses where the raw and output files go (for
// example a RAM disk, to leave the disk's flush time out); by default the
// system's temporary folder.
const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        const char* chosen = std::getenv("TALLYVANE_BENCH_FOLDER");
        const fs::path parent = chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::temp_directory_path();
        std::string pattern = (parent / "tallyvane-convert-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

struct Cleanup {
    ~Cleanup() {
        std::error_code ignored;
        fs::remove_all(WorkFolder(), ignored);
    }
};

// The first trading day and every following weekday.
long FirstDay() { return tv::DateSerial(2014, 1, 2); }
std::vector<long> TradingDays() {
    std::vector<long> days;
    for (long day = FirstDay(); static_cast<long>(days.size()) < kTradingDays; ++day) {
        const long weekday = (day + 6) % 7;  // day 0 (1899-12-30) is a Saturday: 0 Sunday ... 6 Saturday
        if (weekday != 0 && weekday != 6) days.push_back(day);
    }
    return days;
}

// One fund's record of the raw download: name, code and Tiingo's daily CSV
// answer, oldest day first, LF line ends as the service sends them.
void AppendFund(std::string& out, long fund, const std::vector<long>& days, const std::vector<std::string>& isoDates) {
    out += fmt::format("Fund number {},F{:04},", fund, fund);
    out += "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n";
    double price = 20.0 + static_cast<double>(fund % 97);
    unsigned state = static_cast<unsigned>(fund) * 2654435761u + 1u;
    for (std::size_t d = 0; d < days.size(); ++d) {
        state = state * 1664525u + 1013904223u;
        const double move = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.04;
        const double open = price;
        const double close = price * (1.0 + move);
        const double high = std::max(open, close) * 1.01;
        const double low = std::min(open, close) * 0.99;
        const long volume = 100000 + static_cast<long>(state % 5000000);
        fmt::format_to(std::back_inserter(out),
                       "{},{:.2f},{:.3f},{:.3f},{:.2f},{},{:.4f},{:.4f},{:.4f},{:.4f},{},0.0,1.0\n", isoDates[d], close,
                       high, low, open, volume, close * 0.98, high * 0.98, low * 0.98, open * 0.98, volume);
        price = close;
    }
    out += "\r\n";
}

// Writes the raw download of that many funds, one fund at a time; returns its size.
std::uintmax_t WriteRawDownload(const fs::path& path, long funds) {
    const std::vector<long> days = TradingDays();
    std::vector<std::string> isoDates;
    for (long day : days) isoDates.push_back(tv::IsoDateOfDayNumber(day));
    std::ofstream file(path, std::ios::binary);
    std::string record;
    for (long fund = 0; fund < funds; ++fund) {
        record.clear();
        AppendFund(record, fund, days, isoDates);
        file.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
    file.close();
    return fs::file_size(path);
}

// The raw file of that many funds, made once.
struct RawFile {
    std::string path;
    std::uintmax_t size = 0;
};
const RawFile& RawFileFor(long funds) {
    static std::map<long, RawFile> files;
    auto [it, isNew] = files.try_emplace(funds);
    if (isNew) {
        const fs::path path = WorkFolder() / fmt::format("raw-{}.csv", funds);
        it->second = RawFile{path.string(), WriteRawDownload(path, funds)};
    }
    return it->second;
}

enum class Layout { PerStock, PerDate, AllInOne };

const char* LayoutName(Layout layout) {
    switch (layout) {
        case Layout::PerStock:
            return "one file per stock";
        case Layout::PerDate:
            return "one file per date";
        case Layout::AllInOne:
            break;
    }
    return "all in one file";
}

struct Run {
    tv::Settings settings;
    tv::DownloadRequest request;
    tv::SilentUserInterface ui;
    tv::NullErrorSink errors;

    Run(Layout layout, const fs::path& outputFolder) {
        fs::create_directories(outputFolder);
        settings.storageFolder = outputFolder.string() + "/";
        settings.bOverWriteFiles = true;
        settings.bOneFilePerStock = layout == Layout::PerStock;
        settings.bAllInOne = layout == Layout::AllInOne;
        settings.bDLlistFN = layout == Layout::AllInOne;
        request.source = tv::kTiingoSource;
        request.bList = true;
        request.lStartDate = FirstDay();
        request.lEndDate = FirstDay() + 4000;
    }
    bool Convert(const std::string& rawPath) {
        const tv::OutputFilesContext context{settings, request, ui, errors, nullptr, "Bench", "2024-03-08"};
        return tv::Convert2TaFiles(rawPath, "", context);
    }
};

void BM_ConvertToFiles(benchmark::State& state, Layout layout) {
    const long funds = state.range(0);
    const RawFile& raw = RawFileFor(funds);
    Run run(layout, WorkFolder() / fmt::format("out-{}-{}", static_cast<int>(layout), funds));
    for (auto _ : state)
        if (!run.Convert(raw.path)) state.SkipWithError("the conversion wrote no files");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(raw.size));
    state.counters["raw_MB"] = static_cast<double>(raw.size) / 1e6;
}

BENCHMARK_CAPTURE(BM_ConvertToFiles, per_stock, Layout::PerStock)
    ->Arg(kFunds / 2)
    ->Arg(kFunds)
    ->Arg(kFunds * 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertToFiles, per_date, Layout::PerDate)
    ->Arg(kFunds / 2)
    ->Arg(kFunds)
    ->Arg(kFunds * 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertToFiles, all_in_one, Layout::AllInOne)
    ->Arg(kFunds / 2)
    ->Arg(kFunds)
    ->Arg(kFunds * 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Peak memory of one conversion per layout, each in a child process of its
// own so the figures do not include each other or the raw file's making.
int ReportPeakMemory() {
    const fs::path rawPath = WorkFolder() / "raw-memory.csv";
    const std::uintmax_t rawSize = WriteRawDownload(rawPath, kFunds);
    std::printf("raw download: %ld funds x %ld days, %.1f MB\n", kFunds, kTradingDays,
                static_cast<double>(rawSize) / 1e6);
    int failures = 0;
    for (Layout layout : {Layout::PerStock, Layout::PerDate, Layout::AllInOne}) {
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            Run run(layout, WorkFolder() / fmt::format("memory-{}", static_cast<int>(layout)));
            ::_exit(run.Convert(rawPath.string()) ? 0 : 2);
        }
        int status = 0;
        rusage usage{};
        if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("%-20s conversion failed\n", LayoutName(layout));
            ++failures;
            continue;
        }
        const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB
        std::printf("%-20s peak resident memory %.1f MB = %.2f x raw size\n", LayoutName(layout), peak / 1e6,
                    peak / static_cast<double>(rawSize));
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Cleanup cleanup;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory") == 0) return ReportPeakMemory();
        if (std::strcmp(argv[i], "--write-raw") == 0 && i + 1 < argc) {
            WriteRawDownload(argv[i + 1], kFunds);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
