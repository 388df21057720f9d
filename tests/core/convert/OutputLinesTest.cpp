#include "convert/OutputLines.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include "convert/CalendarDays.h"
#include "convert/OutputFormat.h"
#include "support/RecordingUserInterface.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

constexpr const char* kAppleLine = "2024-03-07,170.00,173.5,168.25,172.10,172.10,55123000";

struct ConversionRun {
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    OutputText output;

    ConversionRun() {
        settings.bOneFilePerStock = true;
        settings.bAllInOne = false;
        request.source = kTiingoSource;
        request.bList = true;
        request.lStartDate = *DayNumberOfIsoDate("2024-03-01");
        request.lEndDate = *DayNumberOfIsoDate("2024-03-31");
    }
    bool Convert(std::string_view text) {
        output = OutputText{};
        return ConvertToOutput(text, ConvertContext{settings, request, ui, errors}, output);
    }
};

std::string AppleText(std::string_view lines) {
    return "Apple Inc,AAPL,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n" + std::string(lines);
}

TEST(CreateOutputLine, DefaultFormatGivesColumnMapText) {
    test::RecordingErrorSink errors;
    std::string map;
    ASSERT_TRUE(CreateOutputLine(kDefaultOutputFormat, map, errors));
    EXPECT_EQ(map, "8=0,11=1,TextField=D,0=2,1=3,2=4,3=5,4=6,6=7");
    ASSERT_TRUE(CreateOutputLine("Name,0,close,1,Bogus,2,Date,1,", map, errors));
    EXPECT_EQ(map, "7=0,0=1");  // field names count letter case; unknown ones are skipped
}

struct LineCase {
    const char* name;
    const char* format;
    const char* dateFormat;
    const char* landCode;
    const char* expected;
};

class OutputLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(OutputLineTest, PlacesFieldsInTheirColumns) {
    const LineCase& c = GetParam();
    ConversionRun run;
    run.settings.strOutputFormat = c.format;
    run.settings.strOutputDateFormat = c.dateFormat;
    run.settings.removeCodeExtension = c.landCode;
    ASSERT_TRUE(run.Convert("Vodafone Group,VOD.L,Date,AdjOpen\r\n" + std::string(kAppleLine)));
    EXPECT_EQ(run.output.text, std::string(kPieceMarker) + c.expected);
    EXPECT_EQ(run.output.strCodeList, "VOD.L,");
    EXPECT_EQ(run.output.strNameList, "Vodafone Group,");
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputLineTest,
                         ::testing::Values(LineCase{"Default", kDefaultOutputFormat, "MM/DD/YY", "0",
                                                    "VOD.L,D,03/07/24,170.00,173.5,168.25,172.10,55123000"},
                                           LineCase{"NameCodeCloseOI", "Name,0,Code,1,Date,2,Close,3,OI,4,", "MM/DD/YY",
                                                    "0", "Vodafone Group,VOD.L,03/07/24,172.10,0"},
                                           LineCase{"CodeExtensionRemoved", "Code,0,Date,1,Close,2,", "YYYY-MM-DD", "1",
                                                    "VOD,2024-03-07,172.10"},
                                           LineCase{"FixedTime", "Date,0,Text,1,TextField,HH:MM,Close,2,", "YYYYMMDD",
                                                    "0", "20240307,00:00,172.10"},
                                           LineCase{"GapColumnStaysEmpty", "Date,0,Close,2,", "DD.MM.YYYY", "0",
                                                    "07.03.2024,,172.10"},
                                           LineCase{"DdMmYy", "Date,0,Close,1,", "DD MM YY", "0", "07 03 24,172.10"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ConvertToOutput, DateFilterAndNullLines) {
    struct Case {
        const char* name;
        bool latest, list, yesterday;
        const char* lines;
        const char* expected;
    };
    const Case cases[] = {
        {"NullLineDropped", false, true, false, "2024-03-07,1,2,3,null,null,5\r\n2024-03-08,1,2,3,4,4,5",
         "2024-03-08,4"},
        {"DayBeforeStartDroppedForHistory", false, true, false, "2024-02-29,1,2,3,4,4,5\r\n2024-03-08,1,2,3,4,4,5",
         "2024-03-08,4"},
        {"DayBeforeStartKeptForLatest", true, true, false, "2024-02-29,1,2,3,4,4,5", "2024-02-29,4"},
        {"AfterEndDropped", false, true, false, "2024-04-01,1,2,3,4,4,5\r\n2024-03-08,1,2,3,4,4,5", "2024-03-08,4"},
        {"AfterEndKeptForYesterday", false, true, true, "2024-04-01,1,2,3,4,4,5", "2024-04-01,4"},
        {"DoubleDateInListKeepsFirst", false, true, false, "2024-03-08,1,2,3,4,4,5\r\n2024-03-08,1,2,3,9,9,5",
         "2024-03-08,4"},
        {"DoubleStartDateKeepsBoth", false, true, false, "2024-03-01,1,2,3,4,4,5\r\n2024-03-01,1,2,3,9,9,5",
         "2024-03-01,4\r\n2024-03-01,9"},
        {"DoubleDateForOneFundKeepsBoth", false, false, false, "2024-03-08,1,2,3,4,4,5\r\n2024-03-08,1,2,3,9,9,5",
         "2024-03-08,4\r\n2024-03-08,9"},
        {"EmptyQuoteLineDropped", false, true, false, ",,,,,,\r\n2024-03-08,1,2,3,4,4,5", "2024-03-08,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionRun run;
        run.settings.strOutputFormat = "Date,0,Close,1,";
        run.settings.strOutputDateFormat = "YYYY-MM-DD";
        run.request.latestQuotes = c.latest;
        run.request.bList = c.list;
        run.request.bYesterday = c.yesterday;
        ASSERT_TRUE(run.Convert(AppleText(c.lines)));
        EXPECT_EQ(run.output.text, std::string(kPieceMarker) + c.expected);
    }
}

TEST(ConvertToOutput, NothingInRangeTellsUserAndGivesNothing) {
    ConversionRun run;
    EXPECT_FALSE(run.Convert(AppleText("2023-03-07,1,2,3,4,4,5")));
    ASSERT_EQ(run.ui.messages.size(), 1u);
    EXPECT_EQ(run.ui.messages[0], "The download does not contain any quotes. Please check the date range.");
}

// A fund without lines in range keeps its (empty) piece, so the next fund's
// lines stay with the next fund's name.
TEST(ConvertToOutput, OneFilePerStockGivesOnePiecePerFund) {
    ConversionRun run;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    run.settings.strOutputDateFormat = "YYYY-MM-DD";
    ASSERT_TRUE(
        run.Convert("Apple Inc,AAPL,Date,x\r\n2024-03-07,1,2,3,4,4,5\r\n2024-03-08,1,2,3,5,5,5\r\n"
                    "Old Fund,OLD,Date,x\r\n2023-01-01,1,2,3,4,4,5\r\n"
                    "Microsoft Corp,MSFT,Date,x\r\n2024-03-07,1,2,3,6,6,5"));
    EXPECT_EQ(run.output.text,
              "ScheidingAAPL,2024-03-07,4\r\nAAPL,2024-03-08,5\r\nScheidingScheidingMSFT,2024-03-07,6");
    EXPECT_EQ(run.output.strCodeList, "AAPL,OLD,MSFT,");
}

TEST(ConvertToOutput, LinesBeforeAnyHeaderGetTheirOwnPiece) {
    ConversionRun run;
    run.settings.strOutputFormat = "Code,0,Close,1,";
    ASSERT_TRUE(run.Convert("2024-03-07,1,2,3,9,9,5\r\nApple Inc,AAPL,Date,x\r\n2024-03-07,1,2,3,4,4,5"));
    EXPECT_EQ(run.output.text,
              "Scheiding,9\r\nSchei"
              "dingAAPL,4");
    EXPECT_EQ(run.output.strCodeList, ",AAPL,");
    EXPECT_EQ(run.output.strNameList, ",Apple Inc,");
}

TEST(ConvertToOutput, AllInOneHasNoMarkers) {
    ConversionRun run;
    run.settings.bOneFilePerStock = false;
    run.settings.bAllInOne = true;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    ASSERT_TRUE(
        run.Convert("Apple Inc,AAPL,Date,x\r\n2024-03-07,1,2,3,4,4,5\r\n"
                    "Microsoft Corp,MSFT,Date,x\r\n2024-03-07,1,2,3,6,6,5"));
    EXPECT_EQ(run.output.text, "AAPL,03/07/24,4\r\nMSFT,03/07/24,6");
}

TEST(ConvertToOutput, OneFilePerDateGathersLinesPerDate) {
    ConversionRun run;
    run.settings.bOneFilePerStock = false;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    run.settings.strOutputDateFormat = "YYYY-MM-DD";
    const std::string text =
        "Apple Inc,AAPL,Date,x\r\n2024-03-07,1,2,3,4,4,5\r\n2024-03-08,1,2,3,5,5,5\r\n"
        "Microsoft Corp,MSFT,Date,x\r\n2024-03-07,1,2,3,6,6,5";
    ASSERT_TRUE(run.Convert(text));
    EXPECT_EQ(run.output.text,
              "AAPL,2024-03-07,4\r\nMSFT,2024-03-07,6\r\n2024-03-07Scheiding"
              "AAPL,2024-03-08,5\r\n2024-03-08Scheiding");
    // One fund: the pieces hold the lines of one date each, without a date line.
    run.request.bList = false;
    run.settings.strOutputDateFormat = "DD-MM-YYYY";
    ASSERT_TRUE(run.Convert(AppleText("2024-03-07,1,2,3,4,4,5\r\n2024-03-08,1,2,3,5,5,5")));
    EXPECT_EQ(run.output.text, "AAPL,07-03-2024,4\r\nScheidingAAPL,08-03-2024,5\r\nScheiding");
    // Without a Date column nothing can be gathered.
    run.settings.strOutputFormat = "Code,0,Close,1,";
    ASSERT_TRUE(run.Convert(text));
    EXPECT_EQ(run.output.text, "");
}

TEST(ConvertToOutput, ColumnAboveThirteenIsReported) {
    ConversionRun run;
    run.settings.strOutputFormat = "Date,0,Close,14,";
    EXPECT_FALSE(run.Convert(AppleText(kAppleLine)));
    ASSERT_EQ(run.errors.reports.size(), 1u);
    EXPECT_EQ(run.errors.reports[0].procedure, "ConvertBas.ConvertHist");
}

TEST(ConvertToOutput, StopEndsConversion) {
    ConversionRun run;
    std::atomic<bool> stop{true};
    EXPECT_FALSE(ConvertToOutput(AppleText(kAppleLine),
                                 ConvertContext{run.settings, run.request, run.ui, run.errors, &stop}, run.output));
    EXPECT_TRUE(run.ui.messages.empty());
}

TEST(ConvertToOutput, AlphaVantageHeadersAreRecognised) {
    ConversionRun run;
    run.request.source = kAlphaVantageSource;
    run.settings.strOutputFormat = "Code,0,Close,1,";
    ASSERT_TRUE(run.Convert("Apple Inc,AAPL,timestamp,open,high,low,close,volume\r\n2024-03-07,1,2,3,4,4,5"));
    EXPECT_EQ(run.output.text, "ScheidingAAPL,4");
}

// The decimal comma changes prices and volumes only.
TEST(ChangeDotsAndCommas, DecimalCommaLeavesDatesCodesNamesAndTextsAlone) {
    Settings settings;
    settings.bDecimalDot = false;
    settings.strDelimiter = ";";
    settings.strOutputFormat = "Name,0,Code,1,Text,2,TextField,v.1,Date,3,Open,4,Close,5,Volume,6,OI,7,";
    test::RecordingErrorSink errors;
    std::string text =
        "St. Louis Corp.;VOD.L;v.1;07.03.2024;170.5;172.10;1234.5;0\r\nA.B;C.D;v.1;08.03.2024;1.25;2.5;7;0";
    ChangeDotsAndCommas(text, settings, errors);
    EXPECT_EQ(text,
              "St. Louis Corp.;VOD.L;v.1;07.03.2024;170,5;172,10;1234,5;0\r\nA.B;C.D;v.1;08.03.2024;1,25;2,5;7;0");
    settings.bDecimalDot = true;
    std::string unchanged = "A.B;C.D;v.1;08.03.2024;1.25;2.5;7;0";
    ChangeDotsAndCommas(unchanged, settings, errors);
    EXPECT_EQ(unchanged, "A.B;C.D;v.1;08.03.2024;1.25;2.5;7;0");
    EXPECT_EQ(CleanUpContent("\r\n\r\nX;Y;z;07.03.2024;1.5;2.5;3;0\r\n\r\n", Settings{settings}, errors),
              "X;Y;z;07.03.2024;1.5;2.5;3;0");
}

// Through the whole chain: ConvertToOutput, then the decimal step on the piece.
TEST(ChangeDotsAndCommas, CodeKeepsDotWhileCloseGetsComma) {
    ConversionRun run;
    run.settings.bDecimalDot = false;
    run.settings.strOutputFormat = "Code,0,Date,1,Close,2,";
    run.settings.strOutputDateFormat = "DD.MM.YYYY";
    ASSERT_TRUE(run.Convert("Vodafone Group,VOD.L,Date,x\r\n" + std::string(kAppleLine)));
    std::string piece = run.output.text.substr(kPieceMarker.size());
    ChangeDotsAndCommas(piece, run.settings, run.errors);
    EXPECT_EQ(piece, "VOD.L,07.03.2024,172,10");
}

}  // namespace
}  // namespace tv
