/*
 * Steps back from a day number over Saturdays and Sundays, using only WeekdayOf, to the latest
 * weekday on or strictly before it, and fills a download request with that day and the year, month
 * and day texts of the date offered.
 */
#include "model/TradingDay.h"

#include <fmt/format.h>

#include "base/DayNumber.h"

namespace tv {
namespace {

constexpr int kSunday = 0;
constexpr int kMonday = 1;
constexpr int kSaturday = 6;

}  // namespace

long LastTradingDay(long today) {
    switch (WeekdayOf(today)) {
        case kSaturday:
            return today - 1;
        case kSunday:
            return today - 2;
        default:
            return today;
    }
}

long LastTradingDayBeforeTodayNumber(long today) {
    switch (WeekdayOf(today)) {
        case kSunday:
            return today - 2;
        case kMonday:
            return today - 3;
        default:
            return today - 1;
    }
}

std::string LastTradingDayBeforeToday(long today) { return FormatIsoDate(LastTradingDayBeforeTodayNumber(today)); }

void FindLastTradingDay(DownloadRequest& request, long today) {
    request.dLastTradingDay = LastTradingDay(today);
    // For latest quotes this is one calendar day earlier: a Monday offers the Sunday before.
    const CivilDate combo =
        CivilFromDayNumber(request.latestQuotes ? request.dLastTradingDay - 1 : request.dLastTradingDay);
    request.sComboYear = fmt::format("{:04}", combo.year);
    request.sComboMonth = fmt::format("{:02}", combo.month);
    request.sComboDay = fmt::format("{:02}", combo.day);
}

}  // namespace tv
