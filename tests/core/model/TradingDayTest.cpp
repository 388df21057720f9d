#include "model/TradingDay.h"

#include <gtest/gtest.h>

#include "base/DayNumber.h"

namespace tv {
namespace {

// The week of Monday 2024-03-04.
long Day(int d) { return DayNumberFromCivil(2024, 3, d); }

TEST(TradingDayTest, LastTradingDayIsTodayOnWeekdaysElseFriday) {
    struct Case {
        int today;
        int last;
        const char* before;
    };
    const Case cases[] = {
        {3, 1, "2024-03-01"},  // Sunday: Friday two days before, and the same for the day before today
        {4, 4, "2024-03-01"},  // Monday: the Friday three days before
        {5, 5, "2024-03-04"},  // Tuesday
        {6, 6, "2024-03-05"}, {7, 7, "2024-03-06"}, {8, 8, "2024-03-07"},  // Friday
        {9, 8, "2024-03-08"},                                              // Saturday: Friday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        EXPECT_EQ(LastTradingDay(Day(c.today)), Day(c.last));
        EXPECT_EQ(LastTradingDayBeforeToday(Day(c.today)), c.before);
    }
}

TEST(TradingDayTest, ComboDateIsTheDayBeforeForLatestQuotes) {
    DownloadRequest request;
    request.latestQuotes = true;
    FindLastTradingDay(request, Day(9));  // Saturday
    EXPECT_EQ(request.dLastTradingDay, Day(8));
    EXPECT_EQ(request.sComboYear + "-" + request.sComboMonth + "-" + request.sComboDay, "2024-03-07");  // Thursday

    request.latestQuotes = false;
    FindLastTradingDay(request, Day(9));
    EXPECT_EQ(request.sComboYear + "-" + request.sComboMonth + "-" + request.sComboDay, "2024-03-08");

    request.latestQuotes = true;
    FindLastTradingDay(request, DayNumberFromCivil(2024, 1, 1));  // a Monday: weekends are not skipped
    EXPECT_EQ(request.sComboYear + "-" + request.sComboMonth + "-" + request.sComboDay, "2023-12-31");
}

}  // namespace
}  // namespace tv
