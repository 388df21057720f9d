/*
 * Tests how a request's start and end dates come from remembered window choices on Monday
 * 2024-03-04. The fixture calls FindLastTradingDay in its constructor, so each test starts from a
 * request whose date lists and latest date are filled. Remember stores six indexes in the
 * settings. DatesFromRememberedChoices turns them into year, month and day strings, and
 * PrepareRequestDates also sets day numbers and a source-specific URL template. Latest quotes
 * asked for on a Saturday fall back to Friday.
 */
#include "app/TradingDayRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include "base/DayNumber.h"
#include "model/TradingDay.h"
#include "support/RecordingUserInterface.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

// Joins the request's date strings as stored, for example "2024-02-29", so a whole date is
// compared at once.
std::string Start(const DownloadRequest& r) { return r.sStartYear + "-" + r.sStartMonth + "-" + r.sStartDay; }
std::string End(const DownloadRequest& r) { return r.sEndYear + "-" + r.sEndMonth + "-" + r.sEndDay; }

// Window dates on Monday 2024-03-04, historical quotes.
class WindowDatesTest : public ::testing::Test {
protected:
    WindowDatesTest() {
        settings.Account(kTiingoSource).apiKey = "TIKEY";
        settings.Account(kAlphaVantageSource).apiKey = "AVKEY";
        FindLastTradingDay(request, today);
    }
    // Remembering is switched on here, so each call of Remember makes the stored indexes count.
    void Remember(long dayStart, long monthStart, long yearStart, long dayEnd, long monthEnd, long yearEnd) {
        settings.bRememberDownloadSettings = true;
        settings.choices.dayStart = dayStart;
        settings.choices.monthStart = monthStart;
        settings.choices.yearStart = yearStart;
        settings.choices.dayEnd = dayEnd;
        settings.choices.monthEnd = monthEnd;
        settings.choices.yearEnd = yearEnd;
    }
    const long today = DayNumberFromCivil(2024, 3, 4);
    Settings settings;
    ProgramFolders folders;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
};

TEST_F(WindowDatesTest, RememberedIndexesGiveTheDates) {
    struct Case {
        const char* name;
        long ds, ms, ys, de, me, ye;
        const char* start;
        const char* end;
    };
    // As the cases show, a day index is the day minus one, a month index is the month minus one,
    // and a year index is the year minus 2006. So (0,0,17) is 2023-01-01 and (9,5,0) is
    // 2006-06-10. Day 31 of February 2024 becomes 2024-02-29. A start of 2024-03-01 after an end
    // of 2024-01-01 is moved to the end date. Index -1 takes the last entry and is then held to
    // 2024-03-04.
    const Case cases[] = {
        {"plain", 0, 0, 17, 14, 1, 18, "2023-01-01", "2024-02-15"},
        {"day beyond the month", 30, 1, 18, 30, 1, 18, "2024-02-29", "2024-02-29"},
        {"year index counts back from the latest", 9, 5, 0, 9, 5, 1, "2006-06-10", "2007-06-10"},
        {"negative means the last entry, then no later than the latest", -1, -1, -1, -1, -1, -1, "2024-03-04",
         "2024-03-04"},
        {"start after end", 0, 2, 18, 0, 0, 18, "2024-01-01", "2024-01-01"},
        {"defaults of the settings file", 1, 1, 18, 1, 1, 18, "2024-02-02", "2024-02-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Remember(c.ds, c.ms, c.ys, c.de, c.me, c.ye);
        ASSERT_TRUE(DatesFromRememberedChoices(settings, request, errors));
        EXPECT_EQ(Start(request), c.start);
        EXPECT_EQ(End(request), c.end);
        EXPECT_TRUE(request.historical);
    }
    // No case may report an error, including the clamped ones.
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(WindowDatesTest, WithoutRememberingBothDatesAreTheLatestSelectable) {
    settings.bRememberDownloadSettings = false;
    ASSERT_TRUE(DatesFromRememberedChoices(settings, request, errors));
    EXPECT_EQ(Start(request), "2024-03-04");
    EXPECT_EQ(End(request), "2024-03-04");
}

// Clearing sComboYear after the constructor filled it leaves no latest date to choose from.
TEST_F(WindowDatesTest, NoLatestDateIsError1006) {
    request.sComboYear.clear();
    EXPECT_FALSE(DatesFromRememberedChoices(settings, request, errors));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].error.number, 1006);
    EXPECT_EQ(errors.reports[0].error.description, "There is an error in the date(s). Please select a valid date.");
    EXPECT_EQ(errors.reports[0].procedure, "frmTallyvane.calcNormalParms");
}

TEST_F(WindowDatesTest, PrepareRequestDatesBuildsAHistoricalRequestFromTheWindow) {
    struct Case {
        DownloadSource source;
        const char* url;
    };
    const Case cases[] = {
        {kTiingoSource,
         "/tiingo/daily/SYMBOL/prices?startDate=2024-01-21&endDate=2024-02-29&format=csv&token={apikey}"},
        {kAlphaVantageSource,
         "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=compact&apikey={apikey}&datatype=csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Indexes (20,0,18) give 2024-01-21 and (28,1,18) give 2024-02-29. Only the Tiingo
        // template carries these dates; the Alpha Vantage template has none.
        Remember(20, 0, 18, 28, 1, 18);
        request.source = c.source;
        CommandLineEffects effects;
        ASSERT_TRUE(PrepareRequestDates(settings, folders, request, ui, errors, today, effects));
        EXPECT_EQ(request.lStartDate, DayNumberFromCivil(2024, 1, 21));
        EXPECT_EQ(request.lEndDate, DayNumberFromCivil(2024, 2, 29));
        EXPECT_EQ(request.sUrlTemplate, c.url);
    }
}

TEST_F(WindowDatesTest, PrepareRequestDatesForLatestQuotesOnASaturday) {
    // Saturday 2024-03-09 has no trading, so the last trading day is Friday 2024-03-08, and both
    // start and end are set to it.
    const long saturday = DayNumberFromCivil(2024, 3, 9);
    request.latestQuotes = true;
    request.source = kTiingoSource;
    CommandLineEffects effects;
    ASSERT_TRUE(PrepareRequestDates(settings, folders, request, ui, errors, saturday, effects));
    EXPECT_EQ(request.dLastTradingDay, DayNumberFromCivil(2024, 3, 8));
    EXPECT_EQ(request.lStartDate, request.dLastTradingDay);
    EXPECT_EQ(request.lEndDate, request.dLastTradingDay);
    // sComboDay is "07", one less than day 8, matching the day-index rule of the cases above.
    EXPECT_EQ(request.sComboDay, "07");
    EXPECT_EQ(request.sUrlTemplate, "/iex/?tickers=SYMBOL&format=csv&token={apikey}");
}

}  // namespace
}  // namespace tv
