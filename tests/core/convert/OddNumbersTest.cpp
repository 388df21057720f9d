// Odd numbers in a service's prices and volumes (NaN, inf, 1e308, hex
// floats, thousands separators, blanks, empty fields) never reach a quote
// line: the line is left out and noted with its date and why. Quoted CSV
// fields are read with their quoting. Each value goes into each price field
// and the volume of every service layout, CSV and JSON.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "convert/CalendarDays.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "convert/Normalise.h"
#include "convert/TextScan.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

// One quote as the answer holds it: each value is the field's text in CSV or
// its token in JSON.
struct Bar {
    // UnixSeconds also reads this date to build the timestamps of the EODHD real-time layouts.
    std::string date;  // "YYYY-MM-DD"
    std::string open, high, low, close, volume;
};

// Seconds from the Unix epoch to midnight UTC of the date: the day-number difference times 86400,
// e.g. "1970-01-02" gives 86400.
long long UnixSeconds(const std::string& date) {
    return (*DayNumberOfIsoDate(date) - *DayNumberOfIsoDate("1970-01-01")) * 86400LL;
}

// The unadjusted close, high, low, open and volume columns are all 1. The bar's values go into
// adjClose, adjHigh, adjLow, adjOpen and adjVolume, which are the columns the Tiingo conversion
// reads.
std::string TiingoRaw(const std::vector<Bar>& bars) {
    std::string raw =
        "Fund X,XX,date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,"
        "splitFactor\r\n";
    for (const Bar& b : bars)
        raw += fmt::format("{},1,1,1,1,1,{},{},{},{},{},0.0,1.0\r\n", b.date, b.close, b.high, b.low, b.open, b.volume);
    return raw;
}

// A plain layout: the date, then open, high, low, close and volume under the given titles, after
// the fund name and code.
std::string OhlcvRaw(const char* titles, const std::vector<Bar>& bars) {
    std::string raw = fmt::format("Fund X,XX,{}\r\n", titles);
    for (const Bar& b : bars)
        raw += fmt::format("{},{},{},{},{},{}\r\n", b.date, b.open, b.high, b.low, b.close, b.volume);
    return raw;
}

// The code, the timestamp of the bar's date, gmtoffset 0 and the bar's values, then fixed
// previousClose, change and change_p.
std::string EodHdLiveCsvRaw(const std::vector<Bar>& bars) {
    std::string raw =
        "Fund X,XX.US,code,timestamp,gmtoffset,open,high,low,close,volume,previousClose,change,change_p\r\n";
    for (const Bar& b : bars)
        raw += fmt::format("XX.US,{},0,{},{},{},{},{},1,0,0\r\n", UnixSeconds(b.date), b.open, b.high, b.low, b.close,
                           b.volume);
    return raw;
}

// Adjusted_close is fixed at 10, while the bar's values fill open, high, low, close and volume.
std::string EodHdHistoryRaw(const std::vector<Bar>& bars) {
    std::string raw = "Fund X,XX.US,Date,Open,High,Low,Close,Adjusted_close,Volume\r\n";
    for (const Bar& b : bars)
        raw += fmt::format("{},{},{},{},{},10,{}\r\n", b.date, b.open, b.high, b.low, b.close, b.volume);
    return raw;
}

// Each token is inserted without quotes, so a JSON string must carry its own quotes, as the json
// column of kOddValues does. Doubled braces are literal braces in fmt.
std::string MktStackRaw(const std::vector<Bar>& bars) {
    std::string records;
    for (const Bar& b : bars) {
        if (!records.empty()) records += ",";
        records += fmt::format(R"({{"open":{},"high":{},"low":{},"close":{},"volume":{},"date":"{}T00:00:00+0000"}})",
                               b.open, b.high, b.low, b.close, b.volume, b.date);
    }
    // One raw line: name, code and the answer object, whose count and total both equal the number
    // of bars.
    return fmt::format(R"(Fund X,XX,{{"pagination":{{"limit":100,"offset":0,"count":{},"total":{}}},"data":[{}]}})",
                       bars.size(), bars.size(), records) +
           "\r\n";
}

// The EODHD real-time JSON answer is a bare array after the name and code.
std::string EodHdLiveJsonRaw(const std::vector<Bar>& bars) {
    std::string records;
    for (const Bar& b : bars) {
        if (!records.empty()) records += ",";
        records += fmt::format(R"({{"code":"XX.US","timestamp":{},"gmtoffset":0,"open":{},"high":{},"low":{},)"
                               R"("close":{},"volume":{}}})",
                               UnixSeconds(b.date), b.open, b.high, b.low, b.close, b.volume);
    }
    return "Fund X,XX.US,[" + records + "]\r\n";
}

// json chooses which spelling of an odd value goes into the answer; raw builds the answer text
// from the bars.
struct Layout {
    const char* name;
    DownloadSource source;
    bool latest;
    bool json;
    std::function<std::string(const std::vector<Bar>&)> raw;
};

// Seven layouts, five CSV and two JSON; only the two EODHD real-time layouts are latest quotes.
std::vector<Layout> Layouts() {
    return {
        {"Tiingo daily CSV", kTiingoSource, false, false, TiingoRaw},
        {"Alpha Vantage daily CSV", kAlphaVantageSource, false, false,
         [](const std::vector<Bar>& b) { return OhlcvRaw("timestamp,open,high,low,close,volume", b); }},
        {"Market Data CSV", kMarketDataSource, false, false,
         [](const std::vector<Bar>& b) { return OhlcvRaw("Date,Open,High,Low,Close,Volume", b); }},
        {"EODHD real-time CSV", kEodhdSource, true, false, EodHdLiveCsvRaw},
        {"EODHD end-of-day CSV", kEodhdSource, false, false, EodHdHistoryRaw},
        {"Market Stack end-of-day JSON", kMarketstackSource, false, true, MktStackRaw},
        {"EODHD real-time JSON", kEodhdSource, true, true, EodHdLiveJsonRaw},
    };
}

struct OddValue {
    const char* csv;   // the field as it stands in a CSV line
    const char* json;  // the token in a JSON answer
    // None means the value is taken and written; any other problem must appear in the notes.
    NumberProblem problem;
    double written;  // the value written when it is taken
};

// NaN, inf and the hex float are JSON strings because they are not JSON numbers. A quoted
// "1,234.5" stays one CSV field and is rejected as not a decimal, not split into two columns.
// Spaces around 12 are accepted quoted or bare, while a lone space counts as missing. 1.5e3 is
// written as 1500. written is only read for values that are taken.
const OddValue kOddValues[] = {
    {"NaN", R"("NaN")", NumberProblem::NotADecimal, 0},
    {"inf", R"("inf")", NumberProblem::NotADecimal, 0},
    {"-inf", R"("-inf")", NumberProblem::NotADecimal, 0},
    {"1e308", "1e308", NumberProblem::OutOfRange, 0},
    {"-1e308", "-1e308", NumberProblem::OutOfRange, 0},
    {"1e-320", "1e-320", NumberProblem::OutOfRange, 0},
    {"0x1p3", R"("0x1p3")", NumberProblem::NotADecimal, 0},
    {"1.2.3", R"("1.2.3")", NumberProblem::NotADecimal, 0},
    {R"("1,234.5")", R"("1,234.5")", NumberProblem::NotADecimal, 0},
    {R"("")", R"("")", NumberProblem::Missing, 0},
    {" ", R"(" ")", NumberProblem::Missing, 0},
    {R"(" 12 ")", R"(" 12 ")", NumberProblem::None, 12},
    {" 12 ", "12", NumberProblem::None, 12},
    {"1.5e3", "1.5e3", NumberProblem::None, 1500},
};

// The fields of the standard quote line of date, or empty when there is none.
std::vector<std::string> StandardLineOf(const std::string& text, const std::string& date) {
    // Only a line starting with the date and a comma matches, so a header never does. The fields
    // are copied to strings before they are returned.
    LineReader reader(text);
    std::string_view line;
    while (reader.Next(line))
        if (line.starts_with(date + ",")) {
            std::vector<std::string_view> fields;
            SplitFields(line, ',', fields);
            return {fields.begin(), fields.end()};
        }
    return {};
}

TEST(OddNumbers, AreLeftOutWithTheirDateAndWhyInEveryFieldOfEveryService) {
    // standardIndex maps each field to its column in the seven-field standard line: date 0, open
    // 1, high 2, low 3, close 4, close again 5, volume 6.
    const char* fieldNames[] = {"open", "high", "low", "close", "volume"};
    const std::size_t standardIndex[] = {1, 2, 3, 4, 6};
    for (const Layout& layout : Layouts()) {
        for (const OddValue& odd : kOddValues) {
            // 7 layouts × 14 values × 5 fields give 490 cases.
            for (int field = 0; field < 5; ++field) {
                const std::string value = layout.json ? odd.json : odd.csv;
                SCOPED_TRACE(fmt::format("{}: {} = '{}'", layout.name, fieldNames[field], value));
                // The 2 January bar is always valid and must survive; the 3 January bar carries
                // the odd value in a single field.
                Bar good{"2024-01-02", "10", "11", "9", "10.5", "1000"};
                Bar bad{"2024-01-03", "10", "11", "9", "10.5", "1000"};
                std::string* target[] = {&bad.open, &bad.high, &bad.low, &bad.close, &bad.volume};
                *target[field] = value;
                std::string text = layout.raw({good, bad});

                DownloadRequest request;
                request.source = layout.source;
                request.latestQuotes = layout.latest;
                request.historical = !layout.latest;
                request.lStartDate = *DayNumberOfIsoDate("2024-01-01");
                request.lEndDate = *DayNumberOfIsoDate("2024-12-31");
                Settings settings;
                test::RecordingErrorSink errors;
                ConversionNotes notes;
                // Passing notes collects the lines left out and why. Odd numbers must not make the
                // conversion fail or reach the error sink.
                ASSERT_TRUE(ConvertToStandardFormat(text, settings, request, errors, &notes));
                EXPECT_TRUE(errors.reports.empty());

                EXPECT_FALSE(StandardLineOf(text, "2024-01-02").empty()) << text;
                const auto written = StandardLineOf(text, "2024-01-03");
                // A taken value gives a seven-field line whose parsed number equals written, e.g.
                // "12.00" read back as 12, and nothing is left out.
                if (odd.problem == NumberProblem::None) {
                    ASSERT_EQ(written.size(), 7u) << text;
                    EXPECT_EQ(std::stod(written[standardIndex[field]]), odd.written) << text;
                    EXPECT_EQ(notes.linesLeftOut, 0u);
                    continue;
                }
                EXPECT_TRUE(written.empty()) << text;
                // No "nan" or "inf" text may appear anywhere in the output; the search is for
                // lower case only.
                EXPECT_EQ(text.find("nan"), std::string::npos) << text;
                EXPECT_EQ(text.find("inf"), std::string::npos) << text;
                // Exactly one line is left out, noted with its date, the field's name as in
                // fieldNames, and the expected problem.
                ASSERT_EQ(notes.linesLeftOut, 1u);
                ASSERT_EQ(notes.leftOut.size(), 1u);
                EXPECT_EQ(notes.leftOut[0].date, "2024-01-03");
                EXPECT_EQ(notes.leftOut[0].field, fieldNames[field]);
                EXPECT_EQ(notes.leftOut[0].problem, odd.problem);
            }
        }
    }
}

// A quoted field with a comma stays one field: the columns after it keep
// their place, so the next fields are not read as prices.
TEST(OddNumbers, QuotedCommaDoesNotShiftTheColumns) {
    // The first bar's quoted "1,0" close stays one field and makes that line left out. The second
    // bar's quoted values are read without their quotes, giving 10.50, 11.25 and 2000.
    std::string text = OhlcvRaw("Date,Open,High,Low,Close,Volume",
                                {{"2024-01-02", R"("10.5")", "11", "9", R"("1,0")", "1000"},
                                 {"2024-01-03", R"("10.5")", R"("11.25")", "9", "10", R"("2000")"}});
    // latestQuotes and historical keep their default values here.
    DownloadRequest request;
    request.source = kMarketDataSource;
    request.lStartDate = *DayNumberOfIsoDate("2024-01-01");
    request.lEndDate = *DayNumberOfIsoDate("2024-12-31");
    Settings settings;
    test::RecordingErrorSink errors;
    ConversionNotes notes;
    ASSERT_TRUE(ConvertToStandardFormat(text, settings, request, errors, &notes));
    EXPECT_EQ(text, "Fund X,XX,Date,Open,High,Low,Close,Close,Volume\r\n2024-01-03,10.50,11.25,9,10,10,2000");
    EXPECT_EQ(notes.linesLeftOut, 1u);
}

// An answer that holds a date many times keeps the first line of each date,
// as the date filter of a list download does, and counts the others.
TEST(RepeatedDates, KeepTheFirstLineOfEachDateAndAreCounted) {
    // Tiingo lines are rebuilt from their columns, while EODHD history lines keep their text, so
    // both paths are checked for repeated dates.
    struct Case {
        const char* name;
        DownloadSource source;
        std::function<std::string(const std::vector<Bar>&)> raw;
    };
    const Case cases[] = {
        {"converted lines", kTiingoSource, TiingoRaw},
        {"lines that keep their text", kEodhdSource, EodHdHistoryRaw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bar> bars;
        // The 1000 bars cycle through three dates, and bar i has close 20+i. The first bar of each
        // date is i = 0, 1 and 2, with closes 20, 21 and 22. The other 997 bars are repeats.
        for (int i = 0; i < 1000; ++i) {
            const std::string close = std::to_string(20 + i);
            bars.push_back({i % 3 == 0 ? "2024-01-02" : (i % 3 == 1 ? "2024-01-03" : "2024-01-04"), "10", "30000", "1",
                            close, "100"});
        }
        std::string text = c.raw(bars);
        DownloadRequest request;
        request.source = c.source;
        request.historical = true;
        request.lStartDate = *DayNumberOfIsoDate("2024-01-01");
        request.lEndDate = *DayNumberOfIsoDate("2024-12-31");
        Settings settings;
        test::RecordingErrorSink errors;
        ConversionNotes notes;
        ASSERT_TRUE(ConvertToStandardFormat(text, settings, request, errors, &notes));
        // The header and three quote lines with no trailing break contain three LFs.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;  // the header and three dates
        // Column 4 of the standard line is the close.
        EXPECT_EQ(StandardLineOf(text, "2024-01-02").at(4), "20");
        EXPECT_EQ(StandardLineOf(text, "2024-01-03").at(4), "21");
        EXPECT_EQ(StandardLineOf(text, "2024-01-04").at(4), "22");
        EXPECT_EQ(notes.duplicatesDropped, 997u);
    }
}

}  // namespace
}  // namespace tv
