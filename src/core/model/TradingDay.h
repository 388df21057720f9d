#pragma once
// The last trading day, from the local calendar only: Monday to Friday are
// trading days; holidays, the time of day and time zones are not considered.

#include <string>

#include "model/DownloadRequest.h"

namespace tv {

// Today on a weekday, else the Friday before (Saturday: today - 1, Sunday: today - 2).
long LastTradingDay(long today);

// The trading day before today: Sunday today - 2, Monday today - 3, any
// other day today - 1; as "yyyy-mm-dd".
std::string LastTradingDayBeforeToday(long today);
long LastTradingDayBeforeTodayNumber(long today);

// Sets dLastTradingDay and the date the date boxes offer as the latest:
// the day before the last trading day for latest quotes (weekends not
// skipped), the last trading day itself for historical quotes.
void FindLastTradingDay(DownloadRequest& request, long today);

}  // namespace tv
