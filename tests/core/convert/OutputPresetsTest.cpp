#include "convert/OutputPresets.h"
#include "download/services/tiingo/Tiingo.h"

#include <gtest/gtest.h>

#include <cctype>

#include "base/TextLines.h"
#include "convert/CalendarDays.h"
#include "convert/OutputFiles.h"
#include "convert/OutputLines.h"
#include "convert/TextScan.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"

namespace tv {
namespace {

// One fund, two dates; the code has a dot that a decimal comma must leave alone.
constexpr const char* kStandardText =
    "Berkshire Hathaway,BRK.B,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
    "2024-03-07,170.00,173.5,168.25,172.10,172.10,55123000\r\n"
    "2024-03-08,171.20,174.00,170.50,173.45,173.45,48000000";

// The lines the writers receive for a preset: output lines in the preset's
// layout, delimiter and decimal sign applied, pieces taken together.
std::vector<std::string> OutputLinesOf(const Settings& settings) {
    DownloadRequest request;
    request.source = kTiingoSource;
    request.bList = false;
    request.lStartDate = DateSerial(2024, 3, 1);
    request.lEndDate = DateSerial(2024, 3, 31);
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    OutputText output;
    EXPECT_TRUE(ConvertToOutput(kStandardText, ConvertContext{settings, request, ui, errors, nullptr}, output));
    std::vector<std::string> lines;
    for (auto& piece : SplitOutputPieces(std::move(output.text), settings))
        for (auto& line : SplitLines(CleanUpContent(std::move(piece), settings, errors)))
            if (!line.empty()) lines.push_back(std::move(line));
    EXPECT_TRUE(errors.reports.empty());
    return lines;
}

struct PresetLines {
    const char* preset;
    const char* first;
    const char* second;
};

class OutputPresetLinesTest : public ::testing::TestWithParam<PresetLines> {};

TEST_P(OutputPresetLinesTest, GivesTheColumnsDateFormatDelimiterAndDecimalSignOfTheProgram) {
    const PresetLines& c = GetParam();
    Settings settings;
    ASSERT_TRUE(ApplyOutputPreset(c.preset, settings));
    EXPECT_EQ(settings.strTaProgram, c.preset);
    EXPECT_EQ(OutputLinesOf(settings), (std::vector<std::string>{c.first, c.second}));
}

INSTANTIATE_TEST_SUITE_P(
    AllPresets, OutputPresetLinesTest,
    ::testing::Values(
        PresetLines{"StockVisor", "Berkshire Hathaway,BRK.B,03/07/24,170.00,173.5,168.25,172.10,55123000,0",
                    "Berkshire Hathaway,BRK.B,03/08/24,171.20,174.00,170.50,173.45,48000000,0"},
        PresetLines{"MetaStock ASCII 7 columns", "BRK.B,20240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,20240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"SuperCharts ASCII", "BRK.B,20240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,20240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"Windows Wallstreet", "BRK.B,20240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,20240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"AIQ Trading Expert Pro", "BRK.B,240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"EzyCharts", "BRK.B,240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"MetaStock ASCII 8 columns", "BRK.B,D,20240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,D,20240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"Advanced Get ASCII", "BRK.B,D,240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,D,240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"MetaStock ASCII with names",
                    "Berkshire Hathaway,BRK.B,20240307,170.00,173.5,168.25,172.10,55123000",
                    "Berkshire Hathaway,BRK.B,20240308,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"Quicken", "BRK.B,172.10,03-07-2024,170.00,173.5,168.25,55123000",
                    "BRK.B,173.45,03-08-2024,171.20,174.00,170.50,48000000"},
        PresetLines{"Stock Screener Pro", "BRK.B,Berkshire Hathaway,07032024,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,Berkshire Hathaway,08032024,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"Excel , .", "BRK.B,07 Mar 2024,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,08 Mar 2024,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"Excel ; ,", "BRK.B;07 Mar 2024;170,00;173,5;168,25;172,10;55123000",
                    "BRK.B;08 Mar 2024;171,20;174,00;170,50;173,45;48000000"},
        PresetLines{"Standard csv", "BRK.B,07-Mar-2024,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,08-Mar-2024,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"MetaTrader 4", "2024.03.07,00:00,170.00,173.5,168.25,172.10,55123000",
                    "2024.03.08,00:00,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"EffectenBeheer slotkoersen",
                    "Berkshire Hathaway,BRK.B,07/03/24,170.00,173.5,168.25,172.10,55123000",
                    "Berkshire Hathaway,BRK.B,08/03/24,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"EffectenBeheer Yahoo Historisch",
                    "Berkshire Hathaway,BRK.B,2024-03-07,170.00,173.5,168.25,172.10,55123000",
                    "Berkshire Hathaway,BRK.B,2024-03-08,171.20,174.00,170.50,173.45,48000000"},
        PresetLines{"Visionexpert", "BRK.B,Berkshire Hathaway,20240307,170.00,173.5,168.25,172.10,55123000",
                    "BRK.B,Berkshire Hathaway,20240308,171.20,174.00,170.50,173.45,48000000"}),
    [](const auto& param_info) {
        std::string name;
        for (const char* p = param_info.param.preset; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name + (std::string(param_info.param.preset).find(';') != std::string::npos ? "Semicolon" : "");
    });

// The file layout and file options the presets leave, starting from the defaults
// (one file per stock, file name from code, name and date).
TEST(OutputPresetsTest, FurtherSettingsLeaveAConsistentFileLayout) {
    struct Case {
        const char* preset;
        bool perStock, allInOne, ascending, header;
        const char* headerText;
        bool codeFN, nameFN, dateFN, listFN;
        const char* extension;
    };
    const Case cases[] = {
        {"StockVisor", false, false, true, false, "Add header, separated by commas", true, true, true, false, "csv"},
        {"MetaStock ASCII 7 columns", true, false, false, false, "Add header, separated by commas", true, true, true,
         false, "txt"},
        {"MetaTrader 4", true, false, false, false, "Add header, separated by commas", true, true, true, false, "txt"},
        {"EffectenBeheer slotkoersen", true, false, true, false, "Add header, separated by commas", true, true, true,
         false, "csv"},
        {"EffectenBeheer Yahoo Historisch", true, false, true, true, "Name,Code,Date,Open,High,Low,Close,Volume", true,
         true, true, false, "csv"},
        {"MetaStock ASCII with names", true, false, false, true,
         "<NAME>,<TICKER>,<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>", true, true, true, false, "txt"},
        {"Visionexpert", false, true, false, true, "<TICKER>,<NAME>,<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>",
         false, false, false, true, "csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        Settings s;
        s.bAscendingDates = false;
        s.strFileExtension = "txt";
        ASSERT_TRUE(ApplyOutputPreset(c.preset, s));
        EXPECT_EQ(s.bOneFilePerStock, c.perStock);
        EXPECT_EQ(s.bAllInOne, c.allInOne);
        EXPECT_EQ(s.bAscendingDates, c.ascending);
        EXPECT_EQ(s.bAddHeader, c.header);
        EXPECT_EQ(s.strHeaderText, c.headerText);
        EXPECT_EQ(s.bCodeFN, c.codeFN);
        EXPECT_EQ(s.bNameFN, c.nameFN);
        EXPECT_EQ(s.bDateFN, c.dateFN);
        EXPECT_EQ(s.bDLlistFN, c.listFN);
        EXPECT_FALSE(s.bAppendFiles);
        EXPECT_EQ(s.strFileExtension, c.extension);
    }
}

// A header the program reads names every column of the lines under it, and
// a date column titled <DTYYYYMMDD> holds eight-digit dates.
TEST(OutputPresetsTest, HeadersNameEveryColumnTheyStandOver) {
    int withHeader = 0;
    for (const auto& preset : OutputPresets()) {
        SCOPED_TRACE(std::string(preset.name));
        Settings settings;
        ASSERT_TRUE(ApplyOutputPreset(preset.name, settings));
        if (!settings.bAddHeader) continue;
        ++withHeader;
        const std::vector<std::string> lines = OutputLinesOf(settings);
        ASSERT_FALSE(lines.empty());
        std::vector<std::string_view> titles, fields;
        SplitFields(settings.strHeaderText, std::string_view(settings.strDelimiter), titles);
        SplitFields(lines[0], std::string_view(settings.strDelimiter), fields);
        ASSERT_EQ(titles.size(), fields.size()) << settings.strHeaderText << " over " << lines[0];
        for (std::size_t k = 0; k < titles.size(); ++k) {
            if (titles[k] == "<DTYYYYMMDD>") {
                EXPECT_EQ(fields[k].size(), 8u) << fields[k];
            }
            if (titles[k] == "<DTYYMMDD>") {
                EXPECT_EQ(fields[k].size(), 6u) << fields[k];
            }
        }
    }
    EXPECT_EQ(withHeader, 3);
}

// MetaTrader 4 reads whole-number volumes only; other programs get the
// volume as the service sent it.
TEST(OutputPresetsTest, MetaTraderGetsWholeNumberVolumes) {
    struct Case {
        const char* preset;
        const char* volume;
        const char* written;
    };
    const Case cases[] = {
        {"MetaTrader 4", "1234.0", "1234"},
        {"MetaTrader 4", "1234.6", "1235"},
        {"MetaTrader 4", "1234", "1234"},
        {"MetaStock ASCII 7 columns", "1234.0", "1234.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.volume);
        Settings settings;
        ASSERT_TRUE(ApplyOutputPreset(c.preset, settings));
        const std::string text = std::string("Apple Inc,AAPL,Date,Open,High,Low,Close,Close,Volume\r\n") +
                                 "2024-03-07,170.00,173.5,168.25,172.10,172.10," + c.volume;
        DownloadRequest request;
        request.source = kTiingoSource;
        request.lStartDate = DateSerial(2024, 3, 1);
        request.lEndDate = DateSerial(2024, 3, 31);
        test::RecordingUserInterface ui;
        test::RecordingErrorSink errors;
        OutputText output;
        ASSERT_TRUE(ConvertToOutput(text, ConvertContext{settings, request, ui, errors, nullptr}, output));
        const std::string line = CleanUpContent(output.text, settings, errors);
        EXPECT_EQ(line.substr(line.rfind(',') + 1), c.written) << line;
    }
}

TEST(OutputPresetsTest, OneFilePerDateDropsTheHeaderAndAppending) {
    Settings s;
    s.bAddHeader = true;
    s.bAppendFiles = true;
    s.bOverWriteFiles = true;
    ASSERT_TRUE(ApplyOutputPreset("StockVisor", s));
    EXPECT_FALSE(s.bOneFilePerStock);
    EXPECT_FALSE(s.bAllInOne);
    EXPECT_FALSE(s.bAddHeader);
    EXPECT_FALSE(s.bAppendFiles);
}

TEST(OutputPresetsTest, LeavingOneFilePerDateGivesOneFilePerStock) {
    Settings s;
    s.bOneFilePerStock = false;
    s.bAllInOne = false;
    ASSERT_TRUE(ApplyOutputPreset("EffectenBeheer slotkoersen", s));
    EXPECT_TRUE(s.bOneFilePerStock);
    EXPECT_FALSE(s.bAllInOne);
}

TEST(OutputPresetsTest, FileNamePartsAfterAListNameFileGiveOneFilePerStockAgain) {
    Settings s;
    ASSERT_TRUE(ApplyOutputPreset("Visionexpert", s));
    ASSERT_TRUE(ApplyOutputPreset("MetaTrader 4", s));
    EXPECT_TRUE(s.bOneFilePerStock);
    EXPECT_FALSE(s.bAllInOne);
    EXPECT_FALSE(s.bDLlistFN);
    EXPECT_TRUE(s.bCodeFN && s.bNameFN && s.bDateFN);
}

TEST(OutputPresetsTest, UserFormatAndUnknownNamesChangeNothing) {
    for (const char* name : {" User format", "MetaStock", ""}) {
        SCOPED_TRACE(name);
        Settings s;
        s.strOutputFormat = "Date,0,Close,1,";
        EXPECT_FALSE(ApplyOutputPreset(name, s));
        EXPECT_EQ(s.strOutputFormat, "Date,0,Close,1,");
        EXPECT_EQ(s.strTaProgram, "");
    }
}

TEST(OutputPresetsTest, ProgramListIsSortedWithUserFormatFirst) {
    EXPECT_EQ(TaProgramList(),
              (std::vector<std::string>{
                  " User format", "Advanced Get ASCII", "AIQ Trading Expert Pro", "EffectenBeheer slotkoersen",
                  "EffectenBeheer Yahoo Historisch", "Excel , .", "Excel ; ,", "EzyCharts", "MetaStock ASCII 7 columns",
                  "MetaStock ASCII 8 columns", "MetaStock ASCII with names", "MetaTrader 4", "Quicken", "Standard csv",
                  "Stock Screener Pro", "StockVisor", "SuperCharts ASCII", "Visionexpert", "Windows Wallstreet"}));
}

}  // namespace
}  // namespace tv
