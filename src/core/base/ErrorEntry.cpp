/*
 * Builds the pieces of an error log entry as text whose lines each end in CRLF. The error lines
 * come from an ErrorReport, the version, source and state lines from an ErrorContext, and there is
 * a long date line. Numbers pass through WithSignPlace, so a checkpoint of 5 prints as "iPos =  5"
 * and -1 as "iPos = -1". The context lines close with the settings title, and the caller appends
 * the settings text itself.
 */
#include "base/ErrorEntry.h"

#include <ctime>

#include <fmt/format.h>

namespace tv {
namespace {

constexpr const char* kCrLf = "\r\n";

// A number with a blank in front when it is not negative, as the log has
// always written numbers.
std::string WithSignPlace(long number) { return number >= 0 ? fmt::format(" {}", number) : fmt::format("{}", number); }

}  // namespace

std::string ProgramVersion::Number() const { return fmt::format("{}.{}.{}", major, minor, revision); }

std::chrono::year_month_day LocalCalendarDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// Returns an empty string for an invalid date such as 31 February. Otherwise the weekday comes
// from the date's sys_days, and c_encoding indexes kDays from 0 for Sunday; the day is printed
// without a leading zero.
std::string FormatLongDate(std::chrono::year_month_day date) {
    static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    if (!date.ok()) return {};
    const std::chrono::weekday weekday{std::chrono::sys_days{date}};
    return fmt::format("{}, {} {} {}", kDays[weekday.c_encoding()], static_cast<unsigned>(date.day()),
                       kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()));
}

std::string MakeErrorText(const ErrorReport& report) {
    std::string text =
        fmt::format("Sub-procedure: {}{}Error: {}; {}{}iPos = {}{}", report.procedure, kCrLf, report.error.number,
                    report.error.description, kCrLf, WithSignPlace(report.checkpoint), kCrLf);
    // The details line is left out entirely when details are empty, so the text then has three
    // lines.
    if (!report.details.empty()) text += report.details + kCrLf;
    return text;
}

std::string MakeVersionLine(const ProgramVersion& version) {
    return fmt::format("{}  release: {} {}", version.executableName, version.Number(), version.comment);
}

std::string MakeSourceLine(const ErrorContext& context) {
    if (context.sourceName.empty()) return "Source=unknown";
    return "Source = " + context.sourceName;
}

std::string MakeContextLines(const ErrorContext& context, const ProgramVersion& version) {
    std::string text;
    const auto line = [&text](std::string_view content) { text.append(content).append(kCrLf); };
    line("--- ---");
    line(MakeVersionLine(version));
    line(context.sWindowsVersion);
    line("--- ---");
    line(fmt::format("Today={}", context.todayChecked ? 1 : 0));
    line(fmt::format("Historic={}", context.historicChecked ? 1 : 0));
    // Start and End lines appear only for historical quotes; the date parts are printed as the
    // selectors hold them, without padding.
    if (context.historicChecked) {
        line(fmt::format("Start={}-{}-{}", context.startYear, context.startMonth, context.startDay));
        line(fmt::format("End ={}-{}-{}", context.endYear, context.endMonth, context.endDay));
    }
    line("--- ---");
    if (context.completeListChecked)
        line(fmt::format("Downloading complete list with {} items.", WithSignPlace(context.listCount)));
    else
        line("Downloading one fund: " + context.selectedFund);
    line(MakeSourceLine(context));
    line("--- ---");
    line(fmt::format("Command line = {}", context.bCmdLine ? "True" : "False"));
    // This writes a lone CRLF, an empty line between the command-line flag and the settings title.
    line("");
    line(kSettingsTitleLine);
    return text;
}

}  // namespace tv
