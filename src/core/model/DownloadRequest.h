#pragma once
// The download request: which source, latest or historical quotes, the dates,
// and whether a whole list or one fund is fetched. Filled from the window's
// choices or from the command line before every run; the run itself works
// on its fixed snapshot of it (RunRequest.h).

#include <string>
#include <vector>

#include "model/DownloadSource.h"

namespace tv {

struct DownloadRequest {
    bool latestQuotes = false;  // latest quotes
    bool historical = true;     // historical quotes over a date range
    bool bYesterday = false;    // historical quotes of the last trading day before today
    bool bList = true;          // whole list (true) or one fund (false)
    // Historical quotes from the end of each fund's existing file on
    // ("Only new days", --update), instead of the whole range.
    bool onlyNewDays = false;

    DownloadSource source = DownloadSource::None;  // the selected source

    // Date parts as text (years four digits, months and days two digits).
    std::string sStartYear, sStartMonth, sStartDay;
    std::string sEndYear, sEndMonth, sEndDay;
    long lStartDate = 0;  // day numbers (days since 1899-12-30)
    long lEndDate = 0;

    std::string sDList;    // list name from the command line (without " List.csv")
    std::string sFund;     // "CODE,NAME" from the command line, upper case
    std::string listText;  // text of the download list to fetch

    bool bCmdLine = false;  // unattended run from the command line
    bool skipReadingList = false;
    std::vector<std::string> aCmdParts;
    bool bHelpShown = false;

    // The last trading day (a day number) and the date the date boxes offer
    // as the latest one ("yyyy", "mm", "dd").
    long dLastTradingDay = 0;
    std::string sComboYear, sComboMonth, sComboDay;

    // The fund selector: the fund lines of the list in selector order, and
    // the selected one (-1 for none). "One fund" fetches the selected line.
    std::vector<std::string> fundSelectorItems;
    long fundSelectorIndex = -1;

    // The request URL template of the selected source, chosen afresh at every
    // run: dates filled in, the API key still a marker (the key is added as
    // each request is sent).
    std::string sUrlTemplate;
};

}  // namespace tv
