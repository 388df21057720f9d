/*
 * Builds the dates and URL templates of one download run in a DownloadRequest. PrepareRequestDates
 * finds the last trading day, takes dates from command-line parts or from the remembered date-box
 * indexes (DatesFromRememberedChoices), then chooses URL templates and, for historical quotes,
 * turns the text parts into day numbers. Date parts are kept as zero-padded text and checked
 * through PartValue and IsValidCivilDate. Bad dates raise AppError 1006 inside Guarded, so callers
 * only see false.
 */
#include "app/TradingDayRequest.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/DayNumber.h"
#include "model/TradingDay.h"
#include "download/ServiceProfiles.h"
#include "download/UrlTemplates.h"

namespace tv {
namespace {

constexpr int kDateError = 1006;
constexpr const char* kDateErrorText = "There is an error in the date(s). Please select a valid date.";

// The numeric value of a date part; 0 for anything but plain digits.
int PartValue(const std::string& text) {
    // More than four characters or any non-digit gives 0: "0007" gives 7, "12a" and "12345" give
    // 0.
    if (text.empty() || text.size() > 4) return 0;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

void SetParts(const CivilDate& date, std::string& year, std::string& month, std::string& day) {
    year = fmt::format("{:04}", date.year);
    month = fmt::format("{:02}", date.month);
    day = fmt::format("{:02}", date.day);
}

long DayNumberOfParts(const std::string& year, const std::string& month, const std::string& day) {
    const int y = PartValue(year), m = PartValue(month), d = PartValue(day);
    // Zero values from PartValue fail here too, so blank or non-numeric parts give error 1006.
    if (!IsValidCivilDate(y, m, d)) throw AppError(kDateError, kDateErrorText);
    return DayNumberFromCivil(y, m, d);
}

CivilDate RememberedDate(long dayIndex, long monthIndex, long yearIndex, int latestYear) {
    // The year boxes hold the nineteen years up to the latest; index 18 is the latest.
    if (yearIndex < 0 || yearIndex > 18) yearIndex = 18;
    // An out-of-range month index falls back to 11, December.
    if (monthIndex < 0 || monthIndex > 11) monthIndex = 11;
    CivilDate date;
    // Index 18 is latestYear itself, so index 16 is two years earlier.
    date.year = latestYear - 18 + static_cast<int>(yearIndex);
    date.month = static_cast<int>(monthIndex) + 1;
    const int lastDay = DaysInMonth(date.year, date.month);
    // A day index past the month's end, or a negative one, becomes the last day: index 30 in
    // February gives 28 or 29.
    date.day = (dayIndex < 0 || dayIndex >= lastDay) ? lastDay : static_cast<int>(dayIndex) + 1;
    return date;
}

}  // namespace

void ApplyRememberedChoices(const Settings& settings, DownloadRequest& request) {
    // The source comes from settings.sourceSetting, not from the DlSource text used when reading
    // the file.
    SelectSourceBySettingValue(settings.sourceSetting, request);
    request.latestQuotes = settings.choices.today;
    request.historical = !settings.choices.today;
    request.bYesterday = false;
    request.bList = settings.choices.completeList;
}

bool DatesFromRememberedChoices(const Settings& settings, DownloadRequest& request, ErrorSink& errors) {
    Trap trap{"frmTallyvane.calcNormalParms"};
    return Guarded(errors, trap, false, [&] {
        // The combo parts hold the latest selectable date, so FindLastTradingDay must have filled
        // them.
        const int latestYear = PartValue(request.sComboYear);
        const long latest = DayNumberOfParts(request.sComboYear, request.sComboMonth, request.sComboDay);
        trap.checkpoint = 5;
        long start = latest, end = latest;
        if (settings.bRememberDownloadSettings) {
            const auto& c = settings.choices;
            start = DayNumberFromCivil(RememberedDate(c.dayStart, c.monthStart, c.yearStart, latestYear));
            end = DayNumberFromCivil(RememberedDate(c.dayEnd, c.monthEnd, c.yearEnd, latestYear));
            // Both dates are capped at the latest date and the start at the end, so a remembered
            // future or reversed range collapses onto valid days.
            start = std::min(start, latest);
            end = std::min(end, latest);
            start = std::min(start, end);
        }
        trap.checkpoint = 10;
        SetParts(CivilFromDayNumber(start), request.sStartYear, request.sStartMonth, request.sStartDay);
        SetParts(CivilFromDayNumber(end), request.sEndYear, request.sEndMonth, request.sEndDay);
        for (const std::string* part : {&request.sStartDay, &request.sStartMonth, &request.sStartYear, &request.sEndDay,
                                        &request.sEndMonth, &request.sEndYear})
            if (PartValue(*part) == 0) throw AppError(kDateError, kDateErrorText);
        if (request.latestQuotes) {
            request.historical = false;
        } else {
            request.historical = true;
        }
        return true;
    });
}

bool PrepareRequestDates(const Settings& settings, const ProgramFolders& folders, DownloadRequest& request,
                         UserInterface& ui, ErrorSink& errors, long today, CommandLineEffects& effects) {
    Trap trap{"frmTallyvane.MakeDatums"};
    return Guarded(errors, trap, false, [&] {
        FindLastTradingDay(request, today);
        bool windowDates = true;
        if (request.bCmdLine) {
            trap.checkpoint = 5;
            ApplyCommandLineParts(settings, folders, request, ui, errors, effects);
            // ApplyCommandLineParts may clear bCmdLine, in which case the window's remembered
            // dates are used instead.
            windowDates = !request.bCmdLine;
        }
        if (windowDates && !DatesFromRememberedChoices(settings, request, errors)) return false;
        // Latest or historical may have changed, and with it the latest selectable date.
        FindLastTradingDay(request, today);

        trap.checkpoint = 10;
        ChooseUrlTemplates(settings, request);
        if (request.latestQuotes) {
            request.historical = false;
            // Latest quotes use the last trading day for both day numbers; no dates go into the
            // URLs.
            request.lStartDate = request.lEndDate = request.dLastTradingDay;
            return true;
        }
        if (request.bYesterday) {
            trap.checkpoint = 15;
            // bYesterday is a command-line-only choice; it fetches the trading day before today as
            // a one-day historical range.
            const long day = LastTradingDayBeforeTodayNumber(today);
            const std::string text = FormatIsoDate(day);
            FillDatesIntoUrls(text, text, request);
            // The short-range template is chosen after the dates are filled in, replacing the
            // template ChooseUrlTemplates picked.
            ChooseShortRangeTemplate(settings, request);
            request.historical = true;
            request.lStartDate = request.lEndDate = day;
            SetParts(CivilFromDayNumber(day), request.sStartYear, request.sStartMonth, request.sStartDay);
            SetParts(CivilFromDayNumber(day), request.sEndYear, request.sEndMonth, request.sEndDay);
            return true;
        }
        trap.checkpoint = 20;
        trap.details = fmt::format("start={}-{}-{} end={}-{}-{}", request.sStartYear, request.sStartMonth,
                                   request.sStartDay, request.sEndYear, request.sEndMonth, request.sEndDay);
        request.historical = true;
        request.lStartDate = DayNumberOfParts(request.sStartYear, request.sStartMonth, request.sStartDay);
        request.lEndDate = DayNumberOfParts(request.sEndYear, request.sEndMonth, request.sEndDay);
        // The template depends on how far the start lies from today; the end is not considered.
        ChooseTemplateByRange(request.lStartDate, today, settings, request);
        // The dates go into the URLs as YYYY-MM-DD, built from the zero-padded parts.
        FillDatesIntoUrls(request.sStartYear + "-" + request.sStartMonth + "-" + request.sStartDay,
                          request.sEndYear + "-" + request.sEndMonth + "-" + request.sEndDay, request);
        return true;
    });
}

}  // namespace tv
