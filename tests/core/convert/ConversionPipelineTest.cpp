#include "convert/ConversionPipeline.h"
#include "download/services/tiingo/Tiingo.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/Leftovers.h"
#include "base/TextFile.h"
#include "convert/CalendarDays.h"
#include "convert/OutputFiles.h"
#include "report/OutputReader.h"
#include "report/RunReportBuilder.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTiingoTitles =
    "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n";

struct Fund {
    std::string fundText;  // "name,code"
    std::string answer;
};

// A Tiingo daily answer: weekdays from 2024-01-02, oldest first, LF line ends.
Fund TiingoFund(const std::string& name, const std::string& code, int days, int seed) {
    Fund fund{name + "," + code, std::string(kTiingoTitles)};
    long day = DateSerial(2024, 1, 2);
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 7u;
    double price = 20.0 + seed;
    for (int d = 0; d < days; ++day) {
        const long weekday = (day + 6) % 7;
        if (weekday == 0 || weekday == 6) continue;
        state = state * 1664525u + 1013904223u;
        const double close = price * (1.0 + (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.04);
        fund.answer +=
            fmt::format("{},{:.2f},{:.3f},{:.3f},{:.2f},{},{:.4f},{:.4f},{:.4f},{:.4f},{},0.0,1.0\n",
                        IsoDateOfDayNumber(day), close, close * 1.01, price * 0.99, price, 1000 + state % 9000,
                        close * 0.98, close * 0.99, price * 0.97, price * 0.98, 1000 + state % 9000);
        price = close;
        ++d;
    }
    return fund;
}

std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    if (!fs::exists(folder)) return contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        contents[name] = entry.is_regular_file() ? test::ReadAll(entry.path()) : std::string("<folder>");
    }
    return contents;
}

bool HasStagedFile(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (ParseTemporaryFileName(entry.path().filename().string())) return true;
    return false;
}

// Files of this process may grow to a few bytes only while it lives: a
// disk that is full for them. A write beyond fails (no signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        EXPECT_TRUE(set_);
    }
    ~FileSizeLimit() {
        if (set_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int);
    bool set_ = false;
};

struct LayoutCase {
    std::string name;
    bool perStock = true, allInOne = false, list = true, append = false, overwrite = true, ascending = false;
    bool decimalComma = false, header = false, perListFolder = false, sameFundTwice = false;
    std::string delimiter = ",";
    int workers = 2;
    std::size_t linesInMemory = PipelineOptions{}.linesInMemory;  // 1: every fund's lines go to disk
};

// One run's settings and request, with a storage folder of its own.
struct OutputRun {
    test::ScratchDir dir;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    std::atomic<bool> stop{false};

    explicit OutputRun(const LayoutCase& c) {
        settings.storageFolder = (dir.path() / "out").string() + "/";
        fs::create_directories(settings.storageFolder);
        settings.bOneFilePerStock = c.perStock;
        settings.bAllInOne = c.allInOne;
        settings.bDLlistFN = c.allInOne;
        settings.bAppendFiles = c.append;
        settings.bOverWriteFiles = c.overwrite;
        settings.bAscendingDates = c.ascending;
        settings.bDecimalDot = !c.decimalComma;
        settings.bAddHeader = c.header;
        settings.strHeaderText = "Code,Date,Open,High,Low,Close,Volume";
        settings.bSavePerDir = c.perListFolder;
        settings.strDelimiter = c.delimiter;
        settings.bDateFN = false;
        settings.strOutputFormat = "Code,0,Date,1,Open,2,High,3,Low,4,Close,5,Volume,6,";
        request.source = kTiingoSource;
        request.historical = true;
        request.bList = c.list;
        request.lStartDate = DateSerial(2024, 1, 1);
        request.lEndDate = DateSerial(2024, 12, 31);
    }
    OutputFilesContext Context(OutputFilesReport* report) {
        return OutputFilesContext{settings, request, ui, errors, &stop, "Dow Jones", "2024-03-08", report};
    }
    fs::path Out() const { return fs::path(settings.storageFolder); }
};

std::vector<Fund> FundsOf(const LayoutCase& c) {
    std::vector<Fund> funds;
    const int count = c.list ? 5 : 1;
    for (int i = 0; i < count; ++i)
        funds.push_back(TiingoFund("Fund " + std::to_string(i), "F" + std::to_string(i), 30 + 7 * i, i));
    if (c.sameFundTwice) funds.push_back(TiingoFund("Fund 1", "F1", 20, 99));  // same file, fewer and other quotes
    return funds;
}

// Files a user already has: older quotes of two funds, for appending.
void ExistingFiles(OutputRun& run, const LayoutCase& c) {
    if (!c.append) return;
    const std::string d = c.delimiter;
    test::WriteAll(run.Out() / "F0 - Fund 0.csv",
                   fmt::format("F0{0}12/29/23{0}1{0}1{0}1{0}1{0}5\r\nF0{0}01/02/24{0}9{0}9{0}9{0}9{0}9\r\n", d));
    test::WriteAll(run.Out() / "F2 - Fund 2.csv", fmt::format("F2{0}12/28/23{0}2{0}2{0}2{0}2{0}6\r\n", d));
}

// The conversion of the whole raw file after the run: what the program wrote before.
std::map<std::string, std::string> OneShot(const LayoutCase& c) {
    OutputRun run(c);
    ExistingFiles(run, c);
    std::string raw;
    for (const Fund& f : FundsOf(c)) {
        raw += f.fundText + "," + f.answer;
        if (!f.answer.ends_with("\r\n")) raw += "\r\n";
    }
    const fs::path rawPath = run.dir.path() / "20240308_14;07;09.csv";
    test::WriteAll(rawPath, raw);
    OutputFilesReport report;
    Convert2TaFiles(rawPath.string(), "Hist", run.Context(&report));
    return FolderContents(run.Out());
}

std::map<std::string, std::string> Pipelined(const LayoutCase& c, OutputFilesReport& report) {
    OutputRun run(c);
    ExistingFiles(run, c);
    ConversionPipeline pipeline(run.settings, run.request, "Dow Jones", "2024-03-08", run.ui, run.errors, &run.stop,
                                PipelineOptions{c.workers, 3, c.linesInMemory});
    for (const Fund& f : FundsOf(c)) pipeline.Add(f.fundText, f.answer);
    pipeline.Finish("20240308_14;07;09.csv", "Hist", report);
    EXPECT_TRUE(run.errors.reports.empty());
    EXPECT_FALSE(HasStagedFile(run.Out()));  // nothing of the run's own is left in the folder
    return FolderContents(run.Out());
}

class PipelineLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PipelineLayouts, WritesTheSameBytesAsConvertingTheWholeDownload) {
    const LayoutCase& c = GetParam();
    const auto expected = OneShot(c);
    ASSERT_FALSE(expected.empty());
    OutputFilesReport report;
    const auto got = Pipelined(c, report);
    EXPECT_EQ(got, expected);
}

// The run report takes its lines, dates and quote checks from the texts the
// writer writes, as it writes them; read back from the files they are the
// same. Every file counts once, also one written twice in a run.
TEST_P(PipelineLayouts, ReportFiguresFromTheWriterEqualThoseReadBack) {
    const LayoutCase& c = GetParam();
    OutputRun run(c);
    ExistingFiles(run, c);
    const std::vector<Fund> funds = FundsOf(c);
    std::vector<std::string> fundTexts;
    for (const Fund& f : funds) fundTexts.push_back(f.fundText);
    RunReportBuilder fromWriter(fundTexts), readBack(fundTexts);
    OutputFilesReport written;
    {
        ConversionPipeline pipeline(run.settings, run.request, "Dow Jones", "2024-03-08", run.ui, run.errors, &run.stop,
                                    PipelineOptions{c.workers, 3, c.linesInMemory});
        // As the run does it: the writer of one file per stock tells each
        // file's text, the others each fund's lines; one file per date of a
        // single fund tells nothing and its file is read back.
        if (c.perStock)
            pipeline.TellWrittenTexts(fromWriter.WrittenTextsSink(run.settings));
        else if (c.allInOne || c.list)
            pipeline.TellWrittenFunds(fromWriter.WrittenFundsSink(run.settings));
        for (std::size_t i = 0; i < funds.size(); ++i) {
            pipeline.Add(funds[i].fundText, funds[i].answer);
            fromWriter.SetOutcome(i, FundResult::Written);
            readBack.SetOutcome(i, FundResult::Written);
        }
        ASSERT_TRUE(pipeline.Finish("20240308_14;07;09.csv", "Hist", written));
        for (std::size_t i = 0; i < pipeline.Funds().size(); ++i) {
            fromWriter.SetConversion(i, pipeline.Funds()[i], "English");
            readBack.SetConversion(i, pipeline.Funds()[i], "English");
        }
    }
    fromWriter.AddWrittenFiles(written.writtenFiles, run.settings, true);
    readBack.AddFilesReadBack(written.writtenFiles, run.settings, true);

    // What each fund's code stands for in the files, counted once per file.
    std::map<std::string, std::size_t> linesInFiles;
    const std::set<std::string> files(written.writtenFiles.begin(), written.writtenFiles.end());
    for (const std::string& file : files)
        for (const auto& fund : ReadOutputFile(test::ReadAll(file), run.settings).funds)
            linesInFiles[fund.code] += fund.lines.size();

    const auto& expected = readBack.report().funds;
    const auto& got = fromWriter.report().funds;
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i].code);
        EXPECT_EQ(got[i].result, expected[i].result);
        EXPECT_GT(got[i].lines, 0u);
        EXPECT_EQ(got[i].lines, expected[i].lines);
        EXPECT_EQ(expected[i].lines, linesInFiles[expected[i].code]);
        EXPECT_EQ(got[i].firstDate, expected[i].firstDate);
        EXPECT_EQ(got[i].lastDate, expected[i].lastDate);
        EXPECT_EQ(got[i].file, expected[i].file);
        ASSERT_EQ(got[i].warnings.size(), expected[i].warnings.size());
        for (std::size_t w = 0; w < got[i].warnings.size(); ++w) {
            EXPECT_EQ(got[i].warnings[w].date, expected[i].warnings[w].date);
            EXPECT_EQ(got[i].warnings[w].problem, expected[i].warnings[w].problem);
            EXPECT_EQ(got[i].warnings[w].detail, expected[i].warnings[w].detail);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineLayouts,
    ::testing::Values(
        LayoutCase{.name = "PerStock"},
        LayoutCase{.name = "PerStockAscendingHeaderSemicolonComma",
                   .ascending = true,
                   .decimalComma = true,
                   .header = true,
                   .delimiter = ";"},
        LayoutCase{.name = "PerStockAppend", .append = true},
        LayoutCase{.name = "PerStockAppendSameFundTwice", .append = true, .sameFundTwice = true},
        LayoutCase{.name = "PerStockNumberedSameFundTwice", .overwrite = false, .sameFundTwice = true},
        LayoutCase{.name = "PerStockOverwriteSameFundTwice", .sameFundTwice = true},
        LayoutCase{.name = "PerStockListFolder", .perListFolder = true},
        LayoutCase{.name = "PerStockOneFund", .list = false}, LayoutCase{.name = "PerStockManyWorkers", .workers = 7},
        LayoutCase{.name = "PerDate", .perStock = false},
        LayoutCase{.name = "PerDateAscendingComma",
                   .perStock = false,
                   .ascending = true,
                   .decimalComma = true,
                   .delimiter = ";"},
        LayoutCase{.name = "PerDateSpilled", .perStock = false, .linesInMemory = 1},
        LayoutCase{.name = "PerDateSpilledAscendingComma",
                   .perStock = false,
                   .ascending = true,
                   .decimalComma = true,
                   .delimiter = ";",
                   .linesInMemory = 1},
        LayoutCase{
            .name = "PerDateListFolderSpilledOnce", .perStock = false, .perListFolder = true, .linesInMemory = 2000},
        LayoutCase{.name = "PerDateOneFund", .perStock = false, .list = false},
        LayoutCase{.name = "AllInOne", .perStock = false, .allInOne = true},
        LayoutCase{
            .name = "AllInOneAscendingHeader", .perStock = false, .allInOne = true, .ascending = true, .header = true},
        LayoutCase{.name = "AllInOneSpilledHeaderSemicolonComma",
                   .perStock = false,
                   .allInOne = true,
                   .decimalComma = true,
                   .header = true,
                   .delimiter = ";",
                   .linesInMemory = 1},
        LayoutCase{
            .name = "AllInOneOneFundSpilled", .perStock = false, .allInOne = true, .list = false, .linesInMemory = 1}),
    [](const ::testing::TestParamInfo<LayoutCase>& tested) { return tested.param.name; });

// Many funds through a few workers, more of them than processor cores, and
// a short queue: every file comes out as the whole conversion writes it.
TEST(ConversionPipeline, ManyFundsWithMoreWorkersThanCores) {
    LayoutCase c{.name = "Many", .workers = static_cast<int>(std::thread::hardware_concurrency()) * 4 + 1};
    OutputRun oneShot(c), pipelined(c);
    std::vector<Fund> funds;
    for (int i = 0; i < 120; ++i)
        funds.push_back(TiingoFund("Fund " + std::to_string(i), "M" + std::to_string(i), 5 + i % 40, i));
    std::string raw;
    for (const Fund& f : funds) raw += f.fundText + "," + f.answer + "\r\n";
    const fs::path rawPath = oneShot.dir.path() / "20240308_14;07;09.csv";
    test::WriteAll(rawPath, raw);
    OutputFilesReport before, after;
    ASSERT_TRUE(Convert2TaFiles(rawPath.string(), "Hist", oneShot.Context(&before)));

    ConversionPipeline pipeline(pipelined.settings, pipelined.request, "Dow Jones", "2024-03-08", pipelined.ui,
                                pipelined.errors, &pipelined.stop, PipelineOptions{c.workers, 2});
    EXPECT_EQ(pipeline.workers(), c.workers);
    for (const Fund& f : funds) pipeline.Add(f.fundText, f.answer);
    ASSERT_TRUE(pipeline.Finish("20240308_14;07;09.csv", "Hist", after));
    EXPECT_EQ(FolderContents(pipelined.Out()), FolderContents(oneShot.Out()));
    EXPECT_EQ(after.written, 120u);
    std::vector<std::string> names;
    for (const auto& file : after.writtenFiles) names.push_back(fs::path(file).filename().string());
    std::vector<std::string> expectedNames;
    for (const auto& file : before.writtenFiles) expectedNames.push_back(fs::path(file).filename().string());
    EXPECT_EQ(names, expectedNames);  // in fund order, as the run report lists them
}

// A stopped run: its files wait staged beside their targets; "No" removes
// them and leaves the folder as it was, "Yes" puts them in place.
TEST(ConversionPipeline, StagedFilesWaitForTheAnswerToSave) {
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Yes" : "No");
        LayoutCase c{.name = "Stop", .append = true, .perListFolder = true};
        OutputRun run(c);
        ExistingFiles(run, c);
        const auto before = FolderContents(run.Out());
        OutputFilesReport report;
        {
            ConversionPipeline pipeline(run.settings, run.request, "Dow Jones", "2024-03-08", run.ui, run.errors,
                                        &run.stop, PipelineOptions{2, 1});
            for (const Fund& f : FundsOf(c)) pipeline.Add(f.fundText, f.answer);
            run.stop = true;  // Stop while downloading
            // With a queue of one, every fund is staged by now; no target
            // has changed.
            EXPECT_TRUE(HasStagedFile(run.Out()));
            EXPECT_FALSE(fs::exists(run.Out() / "Dow Jones" / "F1 - Fund 1.csv"));
            if (save) {
                run.stop = false;  // "Yes" resets the Stop
                EXPECT_TRUE(pipeline.Finish("20240308_14;07;09.csv", "Hist", report));
            } else {
                pipeline.Discard();
            }
        }
        EXPECT_FALSE(HasStagedFile(run.Out()));
        if (save) {
            EXPECT_EQ(report.written, 5u);
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(fs::exists(run.Out() / "Dow Jones" / fmt::format("F{0} - Fund {0}.csv", i)));
        } else {
            EXPECT_EQ(FolderContents(run.Out()), before);  // the list's folder made for the run is gone too
        }
    }
}

// A storage folder that fills up while files are staged: the files before
// the first that does not fit are written whole, the rest are counted, and
// no staged file stays behind.
TEST(ConversionPipeline, FullDiskWhileStaging) {
    LayoutCase c{.name = "Full"};
    OutputRun run(c);
    run.settings.bNameFN = false;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    OutputFilesReport report;
    bool written = false;
    {
        ConversionPipeline pipeline(run.settings, run.request, "Dow Jones", "2024-03-08", run.ui, run.errors, &run.stop,
                                    PipelineOptions{2, 2});
        // Files of this process may grow to 1000 bytes: enough for every file but CCC.
        const FileSizeLimit limit(1000);
        for (const auto& [code, days] :
             std::vector<std::pair<std::string, int>>{{"AAA", 2}, {"BBB", 2}, {"CCC", 200}, {"DDD", 2}, {"EEE", 2}})
            pipeline.Add(TiingoFund("Fund " + code, code, days, 1).fundText, TiingoFund("x", code, days, 1).answer);
        written = pipeline.Finish("20240308_14;07;09.csv", "Hist", report);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(report.stoppedBy, OutputFilesReport::Stop::DiskFull);
    EXPECT_EQ(report.written, 2u);
    EXPECT_EQ(report.notWritten, 3u);
    EXPECT_EQ(report.folder, run.settings.storageFolder);
    const auto files = FolderContents(run.Out());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files.count("AAA.csv") && files.count("BBB.csv"));
    EXPECT_EQ(files.at("BBB.csv").substr(0, 13), "BBB,01/03/24,");
    EXPECT_EQ(run.errors.reports.size(), 1u);
}

// One file per date and all in one file, with their lines on disk: a
// stopped run that is not saved leaves the folder as it was.
TEST(ConversionPipeline, GatheredLinesOfARunNotSavedLeaveNothing) {
    for (const bool allInOne : {false, true}) {
        SCOPED_TRACE(allInOne ? "all in one" : "per date");
        LayoutCase c{
            .name = "Gathered", .perStock = false, .allInOne = allInOne, .perListFolder = true, .linesInMemory = 1};
        OutputRun run(c);
        const auto before = FolderContents(run.Out());
        {
            ConversionPipeline pipeline(run.settings, run.request, "Dow Jones", "2024-03-08", run.ui, run.errors,
                                        &run.stop, PipelineOptions{2, 1, c.linesInMemory});
            for (const Fund& f : FundsOf(c)) pipeline.Add(f.fundText, f.answer);
            EXPECT_TRUE(HasStagedFile(run.Out() / "Dow Jones"));  // the lines so far wait on disk
            run.stop = true;
            pipeline.Discard();
        }
        EXPECT_EQ(FolderContents(run.Out()), before);  // the list's folder made for the run is gone too
    }
}

// A disk that fills while the lines of one file per date go to it: they
// stay in memory, and every file that fits is written as the whole
// conversion writes it.
TEST(ConversionPipeline, FullDiskWhileGatheringLosesNoLine) {
    LayoutCase c{.name = "FullGathering", .perStock = false, .linesInMemory = 1};
    const auto expected = OneShot(c);
    OutputRun run(c);
    OutputFilesReport report;
    bool written = false;
    {
        ConversionPipeline pipeline(run.settings, run.request, "Dow Jones", "2024-03-08", run.ui, run.errors, &run.stop,
                                    PipelineOptions{2, 2, c.linesInMemory});
        // Files may grow to 3000 bytes: every date's file fits, the run's lines do not.
        const FileSizeLimit limit(3000);
        for (const Fund& f : FundsOf(c)) pipeline.Add(f.fundText, f.answer);
        written = pipeline.Finish("20240308_14;07;09.csv", "Hist", report);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(report.notWritten, 0u);
    EXPECT_EQ(FolderContents(run.Out()), expected);
    EXPECT_TRUE(run.errors.reports.empty());
}

// A run that is killed leaves its staged files; the next start removes them
// as the leftovers of the whole-file writer, and keeps the user's files.
TEST(ConversionPipeline, StagedFilesOfAKilledRunAreCleanedAtTheNextStart) {
    test::ScratchDir dir;
    Settings settings;
    settings.storageFolder = dir.folder() + "storage/";
    settings.temporaryFolder = dir.folder() + "tmp/";
    fs::create_directories(settings.storageFolder);
    fs::create_directories(settings.temporaryFolder);
    test::WriteAll(fs::path(settings.storageFolder) / "AAPL.csv", "old quotes\r\n");

    const pid_t child = ::fork();
    if (child == 0) {
        NullErrorSink quiet;
        auto* staged = new StagedFiles;  // never destroyed: the process is killed
        const bool ok = staged->Stage(settings.storageFolder + "AAPL.csv", "new quotes", quiet);
        ::raise(SIGKILL);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::vector<fs::path> staged;
    for (const auto& entry : fs::directory_iterator(settings.storageFolder))
        if (const auto parts = ParseTemporaryFileName(entry.path().filename().string())) {
            EXPECT_EQ(parts->fileName, "AAPL.csv");
            EXPECT_EQ(parts->pid, child);
            staged.push_back(entry.path());
        }
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_EQ(test::ReadAll(staged[0]), "new quotes\r\n");
    fs::last_write_time(staged[0], fs::file_time_type::clock::now() - kLeftoverAge - std::chrono::minutes(1));

    const LeftoverOutcome outcome = RemoveLeftoversAtStart(settings);
    EXPECT_EQ(outcome.removed, std::vector<std::string>{staged[0].string()});
    EXPECT_FALSE(fs::exists(staged[0]));
    EXPECT_EQ(test::ReadAll(fs::path(settings.storageFolder) / "AAPL.csv"), "old quotes\r\n");
}

}  // namespace
}  // namespace tv
