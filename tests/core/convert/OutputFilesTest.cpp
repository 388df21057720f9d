/*
 * Tests how converted quotes are written to files: automatic and fixed file names, running
 * numbers, reserved device names, confinement to the storage folder, and Convert2TaFiles in its
 * one-file-per-stock, all-in-one, per-date and fixed-name modes, including appending, long names
 * and a full disk. FilesRun holds a scratch folder, Settings, a DownloadRequest, a recording user
 * interface and a recording error sink, and builds an OutputFilesContext from them for each call.
 * Raw writes the raw answer into a "raw" subfolder of the storage folder and returns the path that
 * Convert2TaFiles reads, so that subfolder shows up in folder listings. RemoveDoubles is tested
 * directly at the end.
 */
#include "convert/OutputFiles.h"
#include "download/services/tiingo/Tiingo.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "convert/CalendarDays.h"
#include "support/RecordingUserInterface.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

struct FilesRun {
    test::ScratchDir dir;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;

    // The defaults are: overwrite existing files, one file per stock, a list download, and all of
    // 2024 as the range.
    FilesRun() {
        settings.storageFolder = dir.folder();
        settings.bOverWriteFiles = true;
        settings.bOneFilePerStock = true;
        settings.bAllInOne = false;
        request.source = kTiingoSource;
        request.bList = true;
        request.lStartDate = *DayNumberOfIsoDate("2024-01-01");
        request.lEndDate = *DayNumberOfIsoDate("2024-12-31");
    }
    OutputFilesContext Context(std::string list = "Dow Jones") {
        // The list name and the date "2024-03-08" go into the context; that date is the one
        // automatic names show.
        return OutputFilesContext{settings, request, ui, errors, nullptr, std::move(list), "2024-03-08"};
    }
    // Lists the entry names directly in folder, including subfolders such as "raw".
    std::set<std::string> Files(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
    std::set<std::string> Files() const { return Files(dir.path()); }
    std::string Raw(const std::string& text) {
        // The raw file's name is fixed, so each call overwrites the previous raw answer.
        const fs::path raw = dir.path() / "raw" / "20240308_14;07;09.csv";
        fs::create_directories(raw.parent_path());
        test::WriteAll(raw, text);
        return raw.string();
    }
};

// code, fundName and date choose the parts of the name. landCode "1" removes the code's extension,
// turning "VOD.L" into "VOD".
struct NameCase {
    const char* name;
    bool code, fundName, date;
    const char* landCode;
    const char* expected;
};

class FileNameForStockTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameForStockTest, BuildsAutomaticNames) {
    const NameCase& c = GetParam();
    FilesRun run;
    run.settings.bCodeFN = c.code;
    run.settings.bNameFN = c.fundName;
    run.settings.bDateFN = c.date;
    run.settings.removeCodeExtension = c.landCode;
    // The folder string ends with a separator, so it is joined to the name directly. The parts
    // come in the order date, code and name, joined by " - ", with ".csv" added.
    EXPECT_EQ(FileNameForStock(run.Context(), "VOD.L", "Vodafone Group", run.dir.folder()),
              run.dir.folder() + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameForStockTest,
    ::testing::Values(NameCase{"All", true, true, true, "0", "2024-03-08 - VOD.L - Vodafone Group.csv"},
                      NameCase{"NoExtension", true, true, true, "1", "2024-03-08 - VOD - Vodafone Group.csv"},
                      NameCase{"CodeOnly", true, false, false, "0", "VOD.L.csv"},
                      NameCase{"DateOnly", false, false, true, "0", "2024-03-08.csv"},
                      NameCase{"NameOnly", false, true, false, "0", "Vodafone Group.csv"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// With overwriting off, an existing name gets " (n)", using the first free n: AAPL.csv is taken,
// so "AAPL (1).csv", and then "AAPL (2).csv".
TEST(FileNames, ExistingFilesGetRunningNumbers) {
    FilesRun run;
    run.settings.bOverWriteFiles = false;
    run.settings.bNameFN = run.settings.bDateFN = false;
    const std::string folder = run.dir.folder();
    test::WriteAll(run.dir.path() / "AAPL.csv", "x");
    EXPECT_EQ(FileNameForStock(run.Context(), "AAPL", "Apple", folder), folder + "AAPL (1).csv");
    test::WriteAll(run.dir.path() / "AAPL (1).csv", "x");
    EXPECT_EQ(FileNameForStock(run.Context(), "AAPL", "Apple", folder), folder + "AAPL (2).csv");
}

// CON is a reserved device name. With overwriting on it becomes "1CON.csv"; with overwriting off
// it gets the prefix "(1) ". "lpt1.txt" counts as reserved in lower case, with an extension and
// without a folder.
TEST(FileNames, DeviceNamesAreAvoided) {
    FilesRun run;
    const std::string folder = run.dir.folder();
    std::string path = folder + "CON.csv";
    EXPECT_TRUE(IsReservedFileName(path));
    EXPECT_TRUE(AvoidReservedFileName(run.Context(), path));
    EXPECT_EQ(path, folder + "1CON.csv");
    run.settings.bOverWriteFiles = false;
    path = folder + "CON.csv";
    EXPECT_TRUE(AvoidReservedFileName(run.Context(), path));
    EXPECT_EQ(path, folder + "(1) CON.csv");
    EXPECT_FALSE(IsReservedFileName(folder + "AAPL.csv"));
    EXPECT_TRUE(IsReservedFileName("lpt1.txt"));
}

// Codes, names, list names and fixed names from outside never leave the storage folder.
TEST(FileNames, OutsideTextCannotLeaveTheStorageFolder) {
    FilesRun run;
    const std::string folder = run.dir.folder();
    // Dot-dot steps, backslashes, an absolute path and a newline in the code.
    for (const char* code : {"../../etc/passwd", "..", "a\\..\\b", "/abs/path", "x\ny"}) {
        SCOPED_TRACE(code);
        const std::string name = FileNameForStock(run.Context(), code, "../name/..", folder);
        const fs::path p = fs::path(name).lexically_normal();
        // folder ends with a separator, so its parent_path is the storage folder itself. The
        // normalised file must lie directly in it.
        EXPECT_EQ(p.parent_path(), fs::path(folder).parent_path().lexically_normal());
    }
    // With bSavePerDir, StorageSubfolder creates a folder for the list. Even a list name with
    // dot-dot steps must lead to a folder one level below the storage folder, as the two
    // parent_path steps check.
    run.settings.bSavePerDir = true;
    std::string sub;
    ASSERT_TRUE(StorageSubfolder(run.Context("../../outside"), sub));
    EXPECT_EQ(fs::path(sub).parent_path().parent_path().lexically_normal(),
              fs::path(folder).parent_path().lexically_normal());
    EXPECT_TRUE(fs::is_directory(sub));
    run.settings.bOneFilePerStock = false;
    run.settings.bAutomaticFileName = false;
    // A fixed name with dot-dot steps must still give a per-date file directly in the storage
    // folder.
    run.settings.strFixedFilename = "../../escape";
    EXPECT_EQ(fs::path(FileNameForListPerDate(run.Context(), "2024-03-07", folder)).parent_path(),
              fs::path(folder).parent_path());
}

// Lines end in LF only. AAPL has two days and VOD.L has one. The unadjusted columns are 1, so only
// the adjusted values (170.5, 172.1, 0.7) can appear in the output.
constexpr const char* kTwoFundsRaw =
    "Apple Inc,AAPL,date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n"
    "2024-03-06,1,1,1,1,100,170.5,171,169,170,100,0.0,1.0\n"
    "2024-03-07,1,1,1,1,100,172.1,173,171,171.5,200,0.0,1.0\n"
    "Vodafone "
    "Group,VOD.L,date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n"
    "2024-03-07,1,1,1,1,100,0.7,0.71,0.69,0.7,300,0.0,1.0\n";

TEST(Convert2TaFiles, OneFilePerStockWritesSortedFilesWithHeader) {
    FilesRun run;
    run.settings.bNameFN = run.settings.bDateFN = false;
    // Each field name is followed by a number, and the files show the fields in that order: code,
    // date, close, volume. The files use a semicolon delimiter, a decimal comma, descending dates
    // and one header line, and each line ends in CR LF.
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,Volume,3,";
    run.settings.strOutputDateFormat = "DD.MM.YYYY";
    run.settings.strDelimiter = ";";
    run.settings.bDecimalDot = false;
    run.settings.bAscendingDates = false;
    run.settings.bAddHeader = true;
    run.settings.strHeaderText = "Ticker;Date;Close;Volume";
    ASSERT_TRUE(Convert2TaFiles(run.Raw(kTwoFundsRaw), "Hist", run.Context()));
    // "raw" is listed because the raw answer lies inside the storage folder.
    EXPECT_EQ(run.Files(), (std::set<std::string>{"AAPL.csv", "VOD.L.csv", "raw"}));
    EXPECT_EQ(test::ReadAll(run.dir.path() / "AAPL.csv"),
              "Ticker;Date;Close;Volume\r\nAAPL;07.03.2024;172,10;200\r\nAAPL;06.03.2024;170,50;100\r\n");
    EXPECT_EQ(test::ReadAll(run.dir.path() / "VOD.L.csv"), "Ticker;Date;Close;Volume\r\nVOD.L;07.03.2024;0,70;300\r\n");
    EXPECT_TRUE(run.errors.reports.empty());
}

TEST(Convert2TaFiles, AppendingKeepsOneLinePerDateAndOneHeader) {
    FilesRun run;
    run.settings.bNameFN = run.settings.bDateFN = false;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    run.settings.strOutputDateFormat = "MM/DD/YY";
    run.settings.bAppendFiles = true;
    run.settings.bAscendingDates = true;
    run.settings.bAddHeader = true;
    run.settings.strHeaderText = "Code,Date,Close";
    // The existing file already has 5 and 6 March. The new 6 March line replaces the old one (1.00
    // becomes 170.50), 7 March is added in ascending order, and the header is not repeated.
    test::WriteAll(run.dir.path() / "AAPL.csv", "Code,Date,Close\r\nAAPL,03/05/24,160.00\r\nAAPL,03/06/24,1.00\r\n");
    ASSERT_TRUE(Convert2TaFiles(run.Raw(kTwoFundsRaw), "Hist", run.Context()));
    EXPECT_EQ(test::ReadAll(run.dir.path() / "AAPL.csv"),
              "Code,Date,Close\r\nAAPL,03/05/24,160.00\r\nAAPL,03/06/24,170.50\r\nAAPL,03/07/24,172.10\r\n");
}

TEST(Convert2TaFiles, AllInOneFileIsNamedAfterTheList) {
    FilesRun run;
    run.settings.bOneFilePerStock = false;
    run.settings.bAllInOne = true;
    // bDLlistFN names the single file after the list, "Dow Jones". The funds follow in the order
    // they came, each in ascending date order.
    run.settings.bDLlistFN = true;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    run.settings.strOutputDateFormat = "YYYY-MM-DD";
    run.settings.bAscendingDates = true;
    ASSERT_TRUE(Convert2TaFiles(run.Raw(kTwoFundsRaw), "Hist", run.Context()));
    EXPECT_EQ(test::ReadAll(run.dir.path() / "Dow Jones.csv"),
              "AAPL,2024-03-06,170.50\r\nAAPL,2024-03-07,172.10\r\nVOD.L,2024-03-07,0.70\r\n");
    // With a fixed name instead of the list name the file takes the fixed name.
    run.settings.bDLlistFN = false;
    run.settings.strFixedFilename = "all quotes";
    ASSERT_TRUE(Convert2TaFiles(run.Raw(kTwoFundsRaw), "Hist", run.Context()));
    // The earlier "Dow Jones.csv" stays in the folder until it is removed below.
    EXPECT_TRUE(fs::exists(run.dir.path() / "all quotes.csv"));
    fs::remove(run.dir.path() / "all quotes.csv");
    run.settings.strFixedFilename.clear();
    // Without the list name and without a fixed name nothing is written.
    run.settings.bDLlistFN = false;
    fs::remove(run.dir.path() / "Dow Jones.csv");
    // Convert2TaFiles returns false, and only the raw folder remains.
    EXPECT_FALSE(Convert2TaFiles(run.Raw(kTwoFundsRaw), "Hist", run.Context()));
    EXPECT_EQ(run.Files(), (std::set<std::string>{"raw"}));
}

// Per-date files are named after the date, year first; a month name in the
// date format stays a month name in the file name, as users' folders hold them.
TEST(Convert2TaFiles, OneFilePerDateForAListInItsFolder) {
    struct Case {
        const char* dateFormat;
        const char* language;
        const char* shown;  // 7 March 2024 in the file
        const char* first;  // file names of 6 and 7 March
        const char* second;
    };
    const Case cases[] = {
        {"DD-MM-YYYY", "English", "07-03-2024", "2024-03-06 Dow Jones.csv", "2024-03-07 Dow Jones.csv"},
        {"MM/DD/YY", "English", "03/07/24", "2024-03-06 Dow Jones.csv", "2024-03-07 Dow Jones.csv"},
        {"DD MMM YYYY", "English", "07 Mar 2024", "2024-Mar-06 Dow Jones.csv", "2024-Mar-07 Dow Jones.csv"},
        {"DD-MMM-YYYY", "English", "07-Mar-2024", "2024-Mar-06 Dow Jones.csv", "2024-Mar-07 Dow Jones.csv"},
        {"DD/MMM/YYYY", "Nederlands", "07/Mrt/2024", "2024-Mrt-06 Dow Jones.csv", "2024-Mrt-07 Dow Jones.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dateFormat);
        FilesRun run;
        run.settings.bOneFilePerStock = false;
        run.settings.bSavePerDir = true;
        run.settings.language = c.language;
        run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
        run.settings.strOutputDateFormat = c.dateFormat;
        // Each date's file holds every fund with quotes on that date: 7 March has AAPL and VOD.L,
        // 6 March only AAPL.
        ASSERT_TRUE(Convert2TaFiles(run.Raw(kTwoFundsRaw), "Hist", run.Context()));
        const fs::path folder = run.dir.path() / "Dow Jones";
        EXPECT_EQ(run.Files(folder), (std::set<std::string>{c.first, c.second}));
        EXPECT_EQ(test::ReadAll(folder / c.second),
                  std::string("AAPL,") + c.shown + ",172.10\r\nVOD.L," + c.shown + ",0.70\r\n");
    }
}

// Long fund names: the whole-file writer's temporary name adds its suffix
// to the file name, so names are cut (never inside a character) until the
// temporary name fits too; a running number still fits after the cut.
TEST(Convert2TaFiles, LongNamesAreCutSoThatEveryFileIsWritten) {
    // "A" followed by two-byte characters until the size reaches 250 makes 1 + 2·125 = 251 bytes.
    // Character boundaries fall at odd sizes, so the 222-byte cap that plain names get is cut back
    // to 221.
    const std::string e = "\xC3\xA9";  // é, two bytes
    std::string accented = "A";
    while (accented.size() < 250) accented += e;
    struct Case {
        std::string name;
        std::size_t kept;  // bytes of the name in the file name
    };
    // Names up to 222 bytes are kept whole; longer plain names are cut to 222 bytes.
    const Case cases[] = {
        {std::string(200, 'N'), 200},
        {std::string(222, 'N'), 222},
        {std::string(223, 'N'), 222},
        {std::string(244, 'N'), 222},
        {std::string(255, 'N'), 222},
        {std::string(300, 'N'), 222},
        {accented, 221},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        FilesRun run;
        // Only the fund name makes up the file name.
        run.settings.bCodeFN = run.settings.bDateFN = false;
        run.settings.bOverWriteFiles = false;
        run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
        const std::string raw =
            run.Raw(c.name +
                    ",AAPL,date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,"
                    "splitFactor\n2024-03-07,1,1,1,1,100,172.1,173,171,171.5,200,0.0,1.0\n");
        // The first pass writes "name.csv". With overwriting off, the second pass finds it and
        // writes "name (1).csv", which must still fit within kMaxFileNameBytes.
        for (const char* numbered : {"", " (1)"}) {
            OutputFilesReport report;
            OutputFilesContext context = run.Context();
            context.report = &report;
            ASSERT_TRUE(Convert2TaFiles(raw, "Hist", context));
            EXPECT_EQ(report.written, 1u);
            EXPECT_EQ(report.notWritten, 0u);
            const std::string expected = c.name.substr(0, c.kept) + numbered + ".csv";
            EXPECT_LE(expected.size(), kMaxFileNameBytes);
            EXPECT_EQ(test::ReadAll(run.dir.path() / expected), "AAPL,03/07/24,172.10\r\n");
        }
        EXPECT_TRUE(run.errors.reports.empty());
    }
}

// A storage folder that fills up: the writing stops at the first file that
// does not fit, the files before it are whole, the rest are counted.
TEST(Convert2TaFiles, FullDiskStopsAtTheFirstFileThatDoesNotFit) {
    FilesRun run;
    run.settings.bNameFN = run.settings.bDateFN = false;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    std::string raw;
    const std::string titles =
        ",date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n";
    // Day d becomes month 1 + d/28 and day 1 + d%28, e.g. d = 30 gives 2024-02-03, so CCC spans
    // several months.
    const auto fund = [&](const std::string& code, int days) {
        raw += "Fund " + code + "," + code + titles;
        for (int d = 0; d < days; ++d)
            raw +=
                fmt::format("2024-{:02}-{:02},1,1,1,1,100,172.1,173,171,171.5,200,0.0,1.0\n", 1 + d / 28, 1 + d % 28);
    };
    fund("AAA", 2);
    fund("BBB", 2);
    fund("CCC", 200);  // far larger than the others
    fund("DDD", 2);
    fund("EEE", 2);
    // The raw file is written before the size limit is set, so the limit only affects
    // Convert2TaFiles.
    const std::string rawPath = run.Raw(raw);
    OutputFilesReport report;
    OutputFilesContext context = run.Context();
    context.report = &report;

    // Files of this process may grow to 1000 bytes: enough for every file but CCC.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = Convert2TaFiles(rawPath, "Hist", context);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The call still returns true because files were written. The report shows that the disk-full
    // stop came at CCC, with AAA and BBB written and CCC, DDD and EEE not written. No partial CCC
    // file remains.
    EXPECT_TRUE(written);
    EXPECT_EQ(report.stoppedBy, OutputFilesReport::Stop::DiskFull);
    EXPECT_EQ(report.written, 2u);
    EXPECT_EQ(report.notWritten, 3u);
    EXPECT_EQ(report.folder, run.dir.folder());
    EXPECT_EQ(run.Files(), (std::set<std::string>{"AAA.csv", "BBB.csv", "raw"}));
    // The default order is descending dates in the MM/DD/YY format.
    EXPECT_EQ(test::ReadAll(run.dir.path() / "BBB.csv"), "BBB,01/02/24,172.10\r\nBBB,01/01/24,172.10\r\n");
    EXPECT_EQ(run.errors.reports.size(), 1u);  // the one failed write, not one per file
}

// A single fund (bList false) under the fixed name "quotes" with ascending dates, so the raw
// answer's descending lines are turned round. With overwriting off, the second run writes "quotes
// (1).csv".
TEST(Convert2TaFiles, OneFundWithFixedName) {
    FilesRun run;
    run.settings.bOneFilePerStock = false;
    run.settings.bOverWriteFiles = false;
    run.settings.bAutomaticFileName = false;
    run.settings.strFixedFilename = "quotes";
    run.settings.bAscendingDates = true;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    run.request.bList = false;
    const std::string raw = run.Raw(
        "Apple Inc,AAPL,date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n"
        "2024-03-07,1,1,1,1,100,172.1,173,171,171.5,200,0.0,1.0\n"
        "2024-03-06,1,1,1,1,100,170.5,171,169,170,100,0.0,1.0\n");
    ASSERT_TRUE(Convert2TaFiles(raw, "Hist", run.Context()));
    EXPECT_EQ(test::ReadAll(run.dir.path() / "quotes.csv"), "AAPL,03/06/24,170.50\r\nAAPL,03/07/24,172.10\r\n");
    ASSERT_TRUE(Convert2TaFiles(raw, "Hist", run.Context()));
    EXPECT_TRUE(fs::exists(run.dir.path() / "quotes (1).csv"));
}

// A raw path that does not exist and an empty raw file both give false.
TEST(Convert2TaFiles, MissingOrEmptyRawFileGivesNothing) {
    FilesRun run;
    EXPECT_FALSE(Convert2TaFiles(run.dir.folder() + "missing.csv", "Hist", run.Context()));
    EXPECT_FALSE(Convert2TaFiles(run.Raw(""), "Hist", run.Context()));
}

// Column 1 is the date. Of the lines sharing a date, only the last one stays, in its own place:
// "A,06,2" and "A,05,1" go, while "A,06,3" and the final "A,05,5" stay. The header stays. A single
// line gives false.
TEST(RemoveDoubles, LastLineOfEachDateStays) {
    FilesRun run;
    std::string text = "H,Date,C\r\nA,05,1\r\nA,06,2\r\nA,06,3\r\nA,07,4\r\nA,05,5";
    ASSERT_TRUE(RemoveDoubles(text, 1, ",", run.Context()));
    EXPECT_EQ(text, "H,Date,C\r\nA,06,3\r\nA,07,4\r\nA,05,5");
    std::string single = "A,05,1";
    EXPECT_FALSE(RemoveDoubles(single, 1, ",", run.Context()));
}

}  // namespace
}  // namespace tv
