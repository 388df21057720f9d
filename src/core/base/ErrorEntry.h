#pragma once
// The error log entry: what failed, where, and the context needed to
// diagnose it without asking the user anything.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/Guarded.h"

namespace tv {

// The program's version as the error log and the mail subject show it.
struct ProgramVersion {
    std::string executableName = "tallyvane";  // program file name without extension
    int major = TALLYVANE_VERSION_MAJOR;
    int minor = TALLYVANE_VERSION_MINOR;
    int revision = TALLYVANE_VERSION_PATCH;
    std::string comment;  // version comment, may be empty

    std::string Number() const;  // "major.minor.revision"
};

// A snapshot of the program's state at the moment of an error. The core has
// no window: whoever owns the state (the main window, the unattended run)
// fills this when asked.
struct ErrorContext {
    std::string sDocumentsFolder;  // the log folder, with a trailing separator
    std::string sSettingsPath;     // settings.ini, copied (masked) into the entry
    std::string sWindowsVersion;   // operating system name and version
    std::string language = "English";

    bool todayChecked = false;     // box for latest quotes
    bool historicChecked = false;  // box for historical quotes
    // Date parts as the date selectors show them.
    std::string startYear, startMonth, startDay;
    std::string endYear, endMonth, endDay;

    bool completeListChecked = true;
    long listCount = 0;        // funds in the selected list
    std::string selectedFund;  // "AAPL,Apple Inc" when one fund is fetched

    std::string sourceName;  // the selected download source's name; empty when none is selected
    bool bCmdLine = false;

    // API keys and the proxy password in use: hidden wherever they turn up
    // in the error text (a URL in a description, a value in the details).
    std::vector<std::string> secrets;
};

using ErrorContextProvider = std::function<ErrorContext()>;

// Today's date in the local time zone.
std::chrono::year_month_day LocalCalendarDate();

// "Sunday, 13 December 2026".
std::string FormatLongDate(std::chrono::year_month_day date);

// Lines 3 to 6 of an entry: procedure, error, checkpoint, details.
std::string MakeErrorText(const ErrorReport& report);

// "<name>  release: <major.minor.revision> <comment>".
std::string MakeVersionLine(const ProgramVersion& version);

// The download source line: "Source = <name>", or "Source=unknown" when no
// source is selected.
std::string MakeSourceLine(const ErrorContext& context);

// The lines after the error text (lines 7 to 18), without the settings text.
std::string MakeContextLines(const ErrorContext& context, const ProgramVersion& version);

inline constexpr std::string_view kEntrySeparatorLine = "========================================";
inline constexpr std::string_view kSettingsTitleLine = "= = = = = = = S = E = T = T = I = N = G = S = = = = = = =";

}  // namespace tv
