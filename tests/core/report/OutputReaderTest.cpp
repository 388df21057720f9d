#include "report/OutputReader.h"
#include "download/services/tiingo/Tiingo.h"

#include <gtest/gtest.h>

#include "base/TextLines.h"
#include "convert/CalendarDays.h"
#include "convert/Dates.h"
#include "convert/OutputFiles.h"
#include "convert/OutputFormat.h"
#include "convert/OutputLines.h"
#include "convert/OutputPresets.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"

namespace tv {
namespace {

// Two funds; a code with a dot that a decimal comma must leave alone, and a
// date early in the month and year so day and month cannot be swapped unseen.
constexpr const char* kStandardText =
    "Berkshire Hathaway,BRK.B,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
    "2024-01-05,170.00,173.5,168.25,172.10,172.10,55123000\r\n"
    "2024-03-28,171.20,174.00,170.50,173.45,173.45,48000000\r\n"
    "Apple Inc,AAPL,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
    "2024-01-05,181.99,182.76,180.17,181.18,181.18,62303300";

struct Expected {
    std::string key;
    std::vector<std::string> lines;
};

// What the file must give back: the standard lines, with the close standing in
// for prices the layout leaves out and 0 for a missing volume.
std::vector<std::vector<std::string>> ExpectedLines(const Settings& settings) {
    const ColumnMap map = ColumnMapOfOutputFormat(settings.strOutputFormat);
    auto line = [&](const char* d, const char* o, const char* h, const char* l, const char* c, const char* v) {
        const std::string close(c);
        return std::string(d) + ',' + (map.HasIndex(kOpenIndex) ? o : c) + ',' + (map.HasIndex(kHighIndex) ? h : c) +
               ',' + (map.HasIndex(kLowIndex) ? l : c) + ',' + close + ',' + close + ',' +
               (map.HasIndex(kVolumeIndex) ? v : "0");
    };
    return {{line("2024-01-05", "170.00", "173.5", "168.25", "172.10", "55123000"),
             line("2024-03-28", "171.20", "174.00", "170.50", "173.45", "48000000")},
            {line("2024-01-05", "181.99", "182.76", "180.17", "181.18", "62303300")}};
}

// The text one file of the whole list holds: output lines in the layout,
// delimiter and decimal sign applied, the header first when asked for.
std::string WrittenText(const Settings& settings) {
    DownloadRequest request;
    request.source = kTiingoSource;
    request.bList = true;
    request.lStartDate = DateSerial(2024, 1, 1);
    request.lEndDate = DateSerial(2024, 3, 31);
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    OutputText output;
    EXPECT_TRUE(ConvertToOutput(kStandardText, ConvertContext{settings, request, ui, errors, nullptr}, output));
    std::string text = settings.bAddHeader ? settings.strHeaderText + "\r\n" : std::string();
    // One file per date: each piece ends with the date that names its file.
    const bool namedByDate = !settings.bOneFilePerStock && !settings.bAllInOne;
    for (auto& piece : SplitOutputPieces(std::move(output.text), settings)) {
        auto lines = SplitLines(CleanUpContent(std::move(piece), settings, errors));
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        if (namedByDate && !lines.empty()) lines.pop_back();
        for (auto& line : lines)
            if (!line.empty()) text += line + "\r\n";
    }
    EXPECT_TRUE(errors.reports.empty());
    return text;
}

void ExpectReadBack(const Settings& settings) {
    const std::string text = WrittenText(settings);
    SCOPED_TRACE(text);
    const ReadBackResult read = ReadOutputFile(text, settings);
    ASSERT_TRUE(read.layoutReadable);
    EXPECT_EQ(read.unreadable, 0u);
    const auto expected = ExpectedLines(settings);
    const ColumnMap map = ColumnMapOfOutputFormat(settings.strOutputFormat);
    if (map.HasIndex(kCodeIndex) || map.HasIndex(kNameIndex)) {
        ASSERT_EQ(read.funds.size(), 2u);
        EXPECT_EQ(read.funds[0].lines, expected[0]);
        EXPECT_EQ(read.funds[1].lines, expected[1]);
    } else {
        // Without a code or name column every line belongs to one fund.
        ASSERT_EQ(read.funds.size(), 1u);
        std::vector<std::string> all = expected[0];
        all.insert(all.end(), expected[1].begin(), expected[1].end());
        auto got = read.funds[0].lines;
        std::sort(all.begin(), all.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, all);
    }
}

TEST(OutputReader, ReadsBackWhatEveryPresetWrote) {
    for (const auto& preset : OutputPresets()) {
        SCOPED_TRACE(std::string(preset.name));
        Settings settings;
        ASSERT_TRUE(ApplyOutputPreset(preset.name, settings));
        ExpectReadBack(settings);
    }
}

TEST(OutputReader, ReadsBackEveryDateFormatWithBothDecimalSigns) {
    for (const auto format : kOutputDateFormats) {
        for (const bool decimalDot : {true, false}) {
            SCOPED_TRACE(std::string(format) + (decimalDot ? " dot" : " comma"));
            Settings settings;
            settings.strOutputDateFormat = std::string(format);
            settings.bDecimalDot = decimalDot;
            settings.strDelimiter = decimalDot ? "," : ";";
            ExpectReadBack(settings);
        }
    }
}

TEST(OutputReader, HeaderTabsAndForeignLinesAreTold) {
    Settings settings;
    settings.strDelimiter = "\t";
    settings.bAddHeader = true;
    settings.strHeaderText = "Code,Text,Date,Open,High,Low,Close,Volume";
    const std::string text =
        "Code,Text,Date,Open,High,Low,Close,Volume\r\n"
        "AAPL\tD\t01/05/24\t181.99\t182.76\t180.17\t181.18\t62303300\n"
        "AAPL\tD\tnot a date\t1\t1\t1\t1\t1\r"
        "AAPL\tD\t01/08/24\t182\tx\t180\t181\t1\r\n";
    const ReadBackResult read = ReadOutputFile(text, settings);
    ASSERT_EQ(read.funds.size(), 1u);
    EXPECT_EQ(read.funds[0].code, "AAPL");
    EXPECT_EQ(read.funds[0].lines, std::vector<std::string>{"2024-01-05,181.99,182.76,180.17,181.18,181.18,62303300"});
    EXPECT_EQ(read.unreadable, 2u);

    settings.strOutputFormat = "Code,0,Open,1,";  // no date: nothing can be read
    EXPECT_FALSE(ReadOutputFile(text, settings).layoutReadable);
}

}  // namespace
}  // namespace tv
