/*
 * Tests the layout read once from the output settings and used to write and read quote files. The
 * layout's columns, fixed text and faults are checked against the column map the output lines
 * build from the same format string. Both the reading that returns a fault and the call that
 * throws are covered. Typed dates, sort keys and file dates are compared with what the text path
 * gets by formatting dates and reading them back. Full round trips write the sample quotes under
 * every preset, date format and file layout, then read them back with that layout. A pipeline run
 * with a bad layout must report the fault once.
 */
#include "convert/OutputLayout.h"
#include "download/services/tiingo/Tiingo.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "convert/CalendarDays.h"
#include "convert/ConversionPipeline.h"
#include "convert/OutputFiles.h"
#include "convert/OutputLines.h"
#include "convert/OutputPresets.h"
#include "convert/TextScan.h"
#include "report/OutputReader.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

// ---- The layout read from the output format string ----

struct ValidCase {
    const char* name;
    const char* format;
    int date, close, code, name_;  // first column of each field, -1 when not written
    // Highest column written by any field, -1 when the format writes none, as in the Empty case.
    int highest;
    // Text taken from a Text,n,TextField,x triple; the FixedTime case expects "HH:MM" to give
    // "00:00" and EqualsInFixedText keeps "a=b" as written.
    const char* fixedText;
};

class ValidLayoutTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidLayoutTest, ReadsColumnsAsTheOutputLinesPlaceThem) {
    const ValidCase& c = GetParam();
    Settings settings;
    settings.strOutputFormat = c.format;
    // The reading holds either a layout or a fault, so the layout is asserted present before it is
    // dereferenced; the fault text is printed when it is missing.
    const LayoutReading reading = ReadQuoteFileLayout(settings);
    ASSERT_TRUE(reading.layout) << reading.fault.description;
    const QuoteFileLayout& layout = *reading.layout;
    EXPECT_EQ(layout.ColumnOf(kDateIndex), c.date);
    EXPECT_EQ(layout.ColumnOf(kCloseIndex), c.close);
    EXPECT_EQ(layout.ColumnOf(kCodeIndex), c.code);
    EXPECT_EQ(layout.ColumnOf(kNameIndex), c.name_);
    EXPECT_EQ(layout.columns.highestColumn, c.highest);
    EXPECT_EQ(layout.columns.fixedText, c.fixedText);
    // The same placing as the column map the output lines have always used.
    const ColumnMap old = ColumnMapOfOutputFormat(c.format);
    // Pairs are compared whole, so a field written twice, as in FieldTwice, must give the same two
    // entries in the same order in both maps.
    EXPECT_EQ(layout.columns.pairs, old.pairs);
    EXPECT_EQ(layout.columns.highestColumn, old.highestColumn);
    EXPECT_EQ(layout.columns.fixedText, old.fixedText);
}

// Traced case: FieldTwice "Date,2,Close,1,Date,0," gives Date column 2 (the first mention), Close
// 1, highest 2. In OddItemAtEnd the trailing "Volume" has no column and adds nothing. In GapColumn
// columns 1 and 2 stay unwritten while highest becomes 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidLayoutTest,
    ::testing::Values(ValidCase{"Default", kDefaultOutputFormat, 2, 6, 0, -1, 7, "D"},
                      ValidCase{"BlanksAroundColumn", "Date, 0 ,Close,1,", 0, 1, -1, -1, 1, ""},
                      ValidCase{"GapColumn", "Date,0,Close,3,", 0, 3, -1, -1, 3, ""},
                      ValidCase{"FixedTime", "Date,0,Text,1,TextField,HH:MM,Close,2,", 0, 2, -1, -1, 2, "00:00"},
                      ValidCase{"EqualsInFixedText", "Code,0,Text,1,TextField,a=b,Date,2,Close,3,", 2, 3, 0, -1, 3,
                                "a=b"},
                      // Field names count letter case: "date" and "CLOSE" are no fields.
                      ValidCase{"LowerCaseNameIsNoField", "date,0,Close,1,", -1, 1, -1, -1, 1, ""},
                      ValidCase{"UpperCaseNameIsNoField", "Date,0,CLOSE,1,Name,2,", 0, -1, -1, 2, 2, ""},
                      ValidCase{"BlankBeforeNameIsNoField", " Date,0,Close,1,", -1, 1, -1, -1, 1, ""},
                      ValidCase{"UnknownNameSkipped", "Bogus,x,Date,0,Close,1,", 0, 1, -1, -1, 1, ""},
                      // A field written twice: both columns, the first one counts for reading.
                      ValidCase{"FieldTwice", "Date,2,Close,1,Date,0,", 2, 1, -1, -1, 2, ""},
                      ValidCase{"OddItemAtEnd", "Date,0,Close,1,Volume", 0, 1, -1, -1, 1, ""},
                      ValidCase{"Empty", "", -1, -1, -1, -1, -1, ""},
                      ValidCase{"HighestColumn", "Date,0,Close,13,", 0, 13, -1, -1, 13, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct FaultCase {
    const char* name;
    const char* format;
    // Error number carried by both the fault and the thrown AppError: 13 for a column that is not
    // a number, 9 for one outside 0 to 13.
    int number;
    const char* text;
};

class LayoutFaultTest : public ::testing::TestWithParam<FaultCase> {};

// The same format goes through the non-throwing reading and the throwing QuoteFileLayoutOf, and
// both must give the same number and text.
TEST_P(LayoutFaultTest, IsToldWithItsField) {
    const FaultCase& c = GetParam();
    Settings settings;
    settings.strOutputFormat = c.format;
    const LayoutReading reading = ReadQuoteFileLayout(settings);
    EXPECT_FALSE(reading.layout);
    EXPECT_EQ(reading.fault.number, c.number);
    EXPECT_EQ(reading.fault.description, c.text);
    try {
        QuoteFileLayoutOf(settings);
        // Reached only if QuoteFileLayoutOf returns instead of throwing.
        ADD_FAILURE() << "no error thrown";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(std::string(e.what()), c.text);
    }
}

// FiveDigits shows that digits alone are not enough: "00001" is refused as not a number, while
// AboveThirteen and Negative are read as numbers and refused for their range.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutFaultTest,
    ::testing::Values(
        FaultCase{"Letters", "Date,x,Close,1,", 13,
                  "Type mismatch: the output format gives Date the column 'x', which is not a number"},
        FaultCase{"EmptyColumn", "Date,0,Close,,", 13,
                  "Type mismatch: the output format gives Close the column '', which is not a number"},
        FaultCase{"FiveDigits", "Date,0,Open,00001,", 13,
                  "Type mismatch: the output format gives Open the column '00001', which is not a number"},
        FaultCase{"AboveThirteen", "Date,0,Close,14,", 9,
                  "Subscript out of range: the output format gives Close the column 14; columns go from 0 to 13"},
        FaultCase{"Negative", "Date,-1,Close,0,", 9,
                  "Subscript out of range: the output format gives Date the column -1; columns go from 0 to 13"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(OutputLayout, TakesTheRestOfTheSettings) {
    Settings settings;
    settings.strOutputFormat = "Date,0,Open,1,Code,2,Volume,3,";
    settings.strOutputDateFormat = "dd-mmm-yyyy";  // the date format reads any letter case
    settings.strDelimiter = ";";
    settings.bDecimalDot = false;
    settings.language = "Nederlands";
    settings.bOneFilePerStock = false;
    settings.bAllInOne = false;
    const QuoteFileLayout layout = QuoteFileLayoutOf(settings);
    ASSERT_TRUE(layout.dateLayout);
    // The format is written as "mmm" but its month group comes back as "MMM", which is why the
    // existing comment says any letter case is read.
    EXPECT_EQ(layout.dateLayout->groups[1], "MMM");
    EXPECT_EQ(layout.monthNames, MonthNames::Dutch);
    EXPECT_EQ(layout.delimiter, ";");
    EXPECT_FALSE(layout.decimalDot);
    // With neither bOneFilePerStock nor bAllInOne set, the layout is one file per date.
    EXPECT_EQ(layout.files, FileLayout::OnePerDate);
    // Only Open (column 1) and Volume (column 3) are marked as number columns; Date and Code are
    // not.
    EXPECT_EQ(layout.numberColumn, (std::array<bool, kOutputColumns>{false, true, false, true}));

    settings.strOutputDateFormat = "no format";
    EXPECT_FALSE(QuoteFileLayoutOf(settings).dateLayout);  // dates then stay YYYY-MM-DD, as always
}

// ---- Typed dates: the same texts the text path gives ----

TEST(TypedQuoteDate, TakesOnlyRealFourDigitYearDates) {
    // 2024-02-29 is a real leap day, so it is taken and its day reads 29.
    EXPECT_TRUE(TypedQuoteDate("2024-03-07"));
    EXPECT_EQ(TypedQuoteDate("2024-02-29")->day, 29);
    // Refused: a non-leap 29 February, one-digit month and day, year 0999, surrounding blanks,
    // other separators, month 13, and non-date or empty text.
    for (const char* text : {"2023-02-29", "2024-3-7", "0999-01-01", " 2024-03-07", "2024-03-07 ", "N/A", "",
                             "2024/03/07", "2024-13-01"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TypedQuoteDate(text));
    }
}

// Every date format in both languages, around the two-digit year turns: the
// shown date, the sort key and the file date of a typed date are exactly
// what formatting the text and reading the written text back gave.
TEST(TypedQuoteDate, WritesAndSortsAsTheTextPath) {
    const char* dates[] = {"1975-01-05", "1979-12-31", "1980-01-01", "1980-06-15", "1981-02-28", "1999-12-31",
                           "2000-02-29", "2024-03-07", "2024-10-31", "2079-06-30", "2080-01-01", "2081-05-09"};
    for (const char* language : {"English", "Nederlands"}) {
        for (const auto format : kOutputDateFormats) {
            Settings settings;
            settings.strOutputDateFormat = std::string(format);
            settings.language = language;
            const QuoteFileLayout layout = QuoteFileLayoutOf(settings);
            // DateKeyReader gives the sort key the text path reads from a shown date; the typed
            // key must equal it written as a decimal string.
            const DateKeyReader keys(format);
            for (const char* iso : dates) {
                SCOPED_TRACE(std::string(language) + " " + std::string(format) + " " + iso);
                test::RecordingErrorSink errors;
                std::string shown;
                // The text path: the ISO date is formatted into the chosen format with the
                // layout's month names, giving the shown text to compare against.
                ASSERT_TRUE(ConvertDate("YYYY-MM-DD", format, iso, shown, errors, layout.monthNames));
                const CivilDate date = *TypedQuoteDate(iso);
                EXPECT_EQ(ShownDate(date, layout), shown);
                EXPECT_EQ(std::to_string(SortKeyOfDate(date, layout)), keys.Key(shown, errors));
                // The file date from the typed date must match the one read from the shown text
                // under the same settings.
                EXPECT_EQ(FileDateOfDate(date, layout), FileDateOfShownDate(shown, settings, errors));
                EXPECT_TRUE(errors.reports.empty());
            }
        }
    }
}

// ---- Write, then read back with the same layout ----

constexpr const char* kStandardText =
    "Berkshire Hathaway,BRK.B,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
    "2024-03-28,171.20,174.00,170.50,173.45,173.45,48000000\r\n"
    "2024-01-05,170.00,173.5,168.25,172.10,172.10,55123000\r\n"
    "Apple Inc,AAPL,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
    "2024-02-29,181.99,182.76,180.17,181.18,181.18,62303300";

// The quotes of kStandardText: date and close per fund, by date.
const std::vector<std::pair<std::string, std::string>> kQuotes = {
    {"2024-01-05", "172.10"}, {"2024-02-29", "181.18"}, {"2024-03-28", "173.45"}};

// Writes kStandardText as the settings say and reads every file back with
// the same typed layout; gives the (date, close) of every quote read.
std::vector<std::pair<std::string, std::string>> WriteAndReadBack(const Settings& settings) {
    DownloadRequest request;
    // The request spans 2024-01-01 to 2024-03-31, so all three sample quote dates fall inside it.
    request.source = kTiingoSource;
    request.bList = true;
    request.lStartDate = DateSerial(2024, 1, 1);
    request.lEndDate = DateSerial(2024, 3, 31);
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    const QuoteFileLayout layout = QuoteFileLayoutOf(settings);
    OutputText output;
    // The typed layout is passed in the context, so conversion writes with that layout and records
    // the dates of each piece.
    EXPECT_TRUE(ConvertToOutput(kStandardText, ConvertContext{settings, request, ui, errors, nullptr, nullptr, &layout},
                                output));
    // Copied before the text is moved out of output; index i of this vector is taken as the dates
    // of piece i.
    const std::vector<PieceDates> pieceDates = output.pieceDates;
    std::vector<std::pair<std::string, std::string>> read;
    ReadBackDates dates(layout);
    const auto pieces = SplitOutputPieces(std::move(output.text), settings);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string piece = pieces[i];
        // Per-date pieces are named by their shown date and cleaned up. Other pieces are sorted
        // with the typed layout, told whether they are the last piece, and given their piece dates
        // when there are that many.
        if (layout.files == FileLayout::OnePerDate) {
            PrepareQuotesOfOneDate(piece, settings);  // the shown date that names the file
            piece = CleanUpContent(std::move(piece), settings, errors);
        } else {
            PrepareStockPiece(piece, i + 1 == pieces.size(), layout, ui, errors, nullptr,
                              i < pieceDates.size() ? &pieceDates[i] : nullptr);
        }
        // The header is put in front as a written file would carry it, so the read-back must step
        // over it.
        if (layout.addHeader) piece = layout.headerText + "\r\n" + piece;
        const ReadBackResult back = ReadOutputFile(piece, layout, dates);
        EXPECT_TRUE(back.layoutReadable);
        EXPECT_EQ(back.unreadable, 0u) << piece;
        for (const auto& fund : back.funds)
            for (const auto& line : fund.lines) {
                std::vector<std::string_view> fields;
                SplitFields(line, ',', fields);
                // The lines read back are split on commas and compared with kQuotes. They must
                // therefore give an ISO date first and a dot-decimal close fifth, whatever
                // delimiter and date format were written.
                read.emplace_back(std::string(fields[0]), std::string(fields[4]));
            }
    }
    EXPECT_TRUE(errors.reports.empty());
    // Sorting drops the order of files, funds and lines; kQuotes is already in sorted order, so
    // equality means the same three quotes.
    std::sort(read.begin(), read.end());
    return read;
}

TEST(OutputLayout, EveryPresetReadsBackTheDatesAndValuesItWrote) {
    for (const auto& preset : OutputPresets()) {
        // Each preset runs twice: once as it is, and once forced to one file per date.
        for (const bool perDate : {false, true}) {
            SCOPED_TRACE(std::string(preset.name) + (perDate ? " per date" : ""));
            Settings settings;
            ASSERT_TRUE(ApplyOutputPreset(preset.name, settings));
            if (perDate) {
                settings.bOneFilePerStock = false;
                settings.bAllInOne = false;
            }
            EXPECT_EQ(WriteAndReadBack(settings), kQuotes);
        }
    }
}

TEST(OutputLayout, EveryDateFormatAndFileLayoutReadsBack) {
    for (const auto format : kOutputDateFormats) {
        // Every date format, each of the three file layouts, and both decimal marks; the integer
        // cast only labels the trace.
        for (const FileLayout files : {FileLayout::OnePerStock, FileLayout::AllInOne, FileLayout::OnePerDate}) {
            for (const bool decimalDot : {true, false}) {
                SCOPED_TRACE(std::string(format) + " layout " + std::to_string(static_cast<int>(files)) +
                             (decimalDot ? " dot" : " comma"));
                Settings settings;
                settings.strOutputDateFormat = std::string(format);
                settings.bOneFilePerStock = files == FileLayout::OnePerStock;
                settings.bAllInOne = files == FileLayout::AllInOne;
                settings.bDecimalDot = decimalDot;
                // With a decimal comma the delimiter becomes ";" so values and field separators
                // cannot collide.
                settings.strDelimiter = decimalDot ? "," : ";";
                settings.bAddHeader = true;
                settings.strHeaderText = "Code;Text;Date;Open;High;Low;Close;Volume";
                EXPECT_EQ(WriteAndReadBack(settings), kQuotes);
            }
        }
    }
}

// ---- Typed sort keys: the sorted piece is the one the text path gives ----

struct SortCase {
    const char* name;
    const char* format;
    const char* delimiter;
    const char* dateFormat;
    const char* fundName;
};

class TypedSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(TypedSortTest, SortsAsReadingTheWrittenDates) {
    const SortCase& c = GetParam();
    Settings settings;
    settings.strOutputFormat = c.format;
    settings.strDelimiter = c.delimiter;
    settings.strOutputDateFormat = c.dateFormat;
    settings.bAscendingDates = true;
    settings.bOneFilePerStock = true;
    settings.bAllInOne = false;
    DownloadRequest request;
    request.source = kTiingoSource;
    request.bList = false;  // both quotes of a date stay
    // The range reaches from 1975 to 2090, so the 1979 and 2085 rows are kept along with the rest.
    request.lStartDate = DateSerial(1975, 1, 1);
    request.lEndDate = DateSerial(2090, 1, 1);
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    // The rows are out of date order and 2024-01-05 appears twice, so the sort must reorder them
    // and keep both rows of that date in a stable way.
    const std::string text = std::string(c.fundName) +
                             ",X.Y,Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n"
                             "2024-03-28,1.5,2,1,1.5,1.5,100\r\n"
                             "1979-06-01,1.25,2,1,1.25,1.25,100\r\n"
                             "2085-01-02,3,4,2,3,3,100\r\n"
                             "2024-01-05,2,3,1,2,2,100\r\n"
                             "2024-01-05,2.5,3,1,2.5,2.5,100\r\n"
                             "1981-07-15,4,5,3,4,4,100\r\n";
    OutputText output;
    ASSERT_TRUE(ConvertToOutput(text, ConvertContext{settings, request, ui, errors}, output));
    const auto views = SplitOutputPieceViews(output.text, settings);
    // One fund written one file per stock gives exactly one piece.
    ASSERT_EQ(views.size(), 1u);
    // Two copies of the same piece: one sorted with the typed layout and the recorded piece dates,
    // the other sorted from the settings alone by reading the written dates; the results must
    // match byte for byte.
    std::string typed(views[0]), read(views[0]);
    PrepareStockPiece(typed, true, QuoteFileLayoutOf(settings), ui, errors, nullptr, &output.pieceDates.at(0));
    PrepareStockPiece(read, true, settings, ui, errors);
    EXPECT_EQ(typed, read);
    EXPECT_TRUE(errors.reports.empty());
}

// NoDateColumn checks that sorting a piece with no date column still agrees, and LongDelimiter
// uses a two-character delimiter.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedSortTest,
    ::testing::Values(SortCase{"FourDigitYears", "Code,0,Date,1,Close,2,", ",", "YYYY-MM-DD", "Fund"},
                      // Two-digit years sort as 1981 to 2080, as the written dates always sorted.
                      SortCase{"TwoDigitYears", "Code,0,Date,1,Close,2,", ",", "MM/DD/YY", "Fund"},
                      SortCase{"MonthNames", "Date,0,Close,1,", ";", "DD MMM YYYY", "Fund"},
                      // A name holding the delimiter moves the date column the sort reads.
                      SortCase{"NameHoldsDelimiter", "Name,0,Date,1,Close,2,", ";", "YYYYMMDD", "Fund;Inc"},
                      SortCase{"NameAfterDateMayHoldIt", "Date,0,Name,1,Close,2,", ";", "YYYYMMDD", "Fund;Inc"},
                      SortCase{"LongDelimiter", "Code,0,Date,1,Close,2,", "::", "YYYYMMDD", "Fund"},
                      SortCase{"NoDateColumn", "Code,0,Close,1,", ",", "YYYYMMDD", "Fund"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- A layout that cannot be used ----

// The run reads the layout once: its fault is told once, not once per fund.
TEST(OutputLayout, FaultIsToldOncePerRun) {
    test::ScratchDir dir;
    Settings settings;
    settings.storageFolder = dir.path().string() + "/";
    settings.bOneFilePerStock = true;
    settings.bAllInOne = false;
    // Close in column 14 is outside 0 to 13, which gives fault 9.
    settings.strOutputFormat = "Code,0,Date,1,Close,14,";
    DownloadRequest request;
    request.source = kTiingoSource;
    request.historical = true;
    request.bList = true;
    request.lStartDate = DateSerial(2024, 1, 1);
    request.lEndDate = DateSerial(2024, 12, 31);
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    OutputFilesReport report;
    {
        ConversionPipeline pipeline(settings, request, "Dow Jones", "2024-03-08", ui, errors, nullptr,
                                    PipelineOptions{2, 2});
        // Three funds are added, each with one Tiingo CSV row, so a per-fund report would give
        // three entries.
        for (const char* code : {"AAA", "BBB", "CCC"})
            pipeline.Add(std::string("Fund ") + code + "," + code,
                         "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,"
                         "splitFactor\n2024-01-02,10,11,9,10,100,10,11,9,10,100,0.0,1.0\n");
        // Finish fails because the layout cannot be read; the scope ends the pipeline before the
        // reports are counted.
        EXPECT_FALSE(pipeline.Finish("raw.csv", "Hist", report));
    }
    // Only one report for the three funds, filed under the historical conversion procedure.
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].procedure, "ConvertBas.ConvertHist");
    EXPECT_EQ(errors.reports[0].error.number, 9);
    EXPECT_NE(errors.reports[0].error.description.find("Close the column 14"), std::string::npos);
    // No file is written once the layout is refused.
    EXPECT_EQ(report.written, 0u);
}

}  // namespace
}  // namespace tv
