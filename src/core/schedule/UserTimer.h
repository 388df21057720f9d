#pragma once
// A daily download on weekdays without the program's window: a systemd user
// timer (tallyvane-download.timer and .service in the user's systemd folder)
// or, where no systemd user manager runs, one line in the user's crontab.
// Both start the program's unattended command line for one list and source.
// Only these two files and the one marked crontab line are ever written or
// removed; everything else of the user's set-up stays as it is.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Environment.h"
#include "schedule/CommandRunner.h"
#include "schedule/StartTime.h"

namespace tv {

struct ScheduledDownload {
    ClockTime time;
    std::string listName;      // without " List.csv"
    std::string sourceCode;    // command-line code of the source (/src,<code>)
    bool latestQuotes = true;  // "/td"; otherwise the last trading day before today, "/yst"
    std::string programPath;   // absolute path of the program
    // API keys the run is given as systemd credentials (credential name and
    // key): written to owner-only files in the credential folder and named
    // by LoadCredential=, never put into a unit file or a command line.
    std::vector<std::pair<std::string, std::string>> credentials;
};

// The program's arguments for the download (with --resume, so that a list
// larger than a day's allowance completes over the days), or nothing when the list name or
// source cannot travel on the command line (it is split at "/" and ",").
std::optional<std::vector<std::string>> UnattendedArguments(const ScheduledDownload& download);

// One argument quoted for ExecStart of a systemd unit: in double quotes, with
// "\" and "\"" escaped and "%" and "$" doubled so systemd takes them literally.
std::string QuoteForSystemd(const std::string& argument);

// One argument quoted for a crontab line: in single quotes for the shell,
// with "%" escaped, which cron would otherwise turn into a line break.
std::string QuoteForCrontab(const std::string& argument);

enum class TimerMethod { None, Systemd, Crontab };

struct TimerState {
    TimerMethod method = TimerMethod::None;  // None: not installed
    std::optional<ClockTime> time;           // when it could be read back
    bool installed() const { return method != TimerMethod::None; }
};

struct TimerChange {
    bool ok = false;
    std::string detail;  // the tool's own words when it failed
};

inline constexpr const char* kTimerUnitName = "tallyvane-download.timer";
inline constexpr const char* kServiceUnitName = "tallyvane-download.service";
inline constexpr const char* kCrontabMarker = "# tallyvane-download";

// The user's systemd unit folder: $XDG_CONFIG_HOME/systemd/user, else
// $HOME/.config/systemd/user. Empty when neither is set.
std::filesystem::path UserUnitFolder(const EnvironmentLookup& environment);

// Where the timer's credential files are kept, owner-only:
// $XDG_CONFIG_HOME/Tallyvane/credentials, else $HOME/.config/Tallyvane/credentials.
// Empty when neither is set.
std::filesystem::path UserCredentialFolder(const EnvironmentLookup& environment);

class UserTimer {
public:
    UserTimer(std::filesystem::path unitFolder, CommandRunner& runner, std::filesystem::path credentialFolder = {});

    // Which way a new timer is installed: systemd when its user manager
    // answers, else crontab when that tool is there.
    TimerMethod AvailableMethod();

    TimerState State();
    TimerChange Install(const ScheduledDownload& download);
    TimerChange Remove();

    // The two unit texts (public for tests and for checking with systemd-analyze).
    static std::string ServiceUnitText(const std::vector<std::string>& commandLine,
                                       const std::vector<std::string>& credentialLines = {});
    static std::string CredentialLine(const std::string& name, const std::filesystem::path& file);
    static std::string TimerUnitText(ClockTime time);
    static std::string CrontabLine(ClockTime time, const std::vector<std::string>& commandLine);

private:
    TimerChange InstallSystemd(const ScheduledDownload& download, const std::vector<std::string>& commandLine);
    TimerChange InstallCrontab(const ScheduledDownload& download, const std::vector<std::string>& commandLine);
    std::optional<std::string> ReadCrontab();
    TimerChange RemoveSystemd();
    bool WriteCredentials(const ScheduledDownload& download, std::vector<std::string>& lines);
    void RemoveCredentials();
    TimerChange RemoveCrontab();

    std::filesystem::path unitFolder_;
    CommandRunner& runner_;
    std::filesystem::path credentialFolder_;
};

}  // namespace tv
