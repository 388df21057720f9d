/*
 * Installs, inspects and removes a weekday download schedule, either as a pair of systemd user
 * units or as one marked line in the user's crontab, and probes the two tools through the command
 * runner to choose between them. Install checks the arguments first, then picks the method, clears
 * a schedule of the other kind through State and Remove, and then writes credential files and
 * units or rewrites the crontab. Each unit or credential file is written to a temporary file that
 * is renamed over the target. The crontab is read before any change and rewritten whole, keeping
 * every line except the marked one. Both methods share the owner-only credential files, and the
 * remove paths clear them.
 */
#include "schedule/UserTimer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "download/ServiceProfiles.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Bytes below 0x20 and DEL are refused because a line break or similar byte inside a key or path
// would end a unit line or a crontab line early.
bool HasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Whole-file write through a temporary file in the same folder, so an old
// unit is never left half-written.
bool WriteWholeFile(const fs::path& target, const std::string& text, mode_t mode = 0644) {
    // mkstemp replaces the six X's with a unique suffix. The temporary file sits beside the
    // target, so the rename stays on one file system and replaces the target in one step.
    std::string pattern = (target.parent_path() / (target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    // write may accept only part of the text, so the loop continues from where it stopped. A
    // return of 0 or -1 ends the loop as a failure.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            ok = false;
    }
    // The mode is set and the data flushed to disk before the rename, so the target never appears
    // with the wrong mode or with unflushed content.
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close runs even after an earlier failure so the descriptor is not leaked, and its own result
    // counts too.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(pattern.c_str(), target.c_str()) == 0) return true;
    ::unlink(pattern.c_str());
    return false;
}

std::string ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // The file is read in binary mode, so line ends come back unchanged.
    text << in.rdbuf();
    return text.str();
}

// Each part is quoted by the given function and the parts are joined with single spaces. An empty
// list gives an empty string.
std::string Join(const std::vector<std::string>& parts, std::string (*quote)(const std::string&)) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += ' ';
        joined += quote(part);
    }
    return joined;
}

// Trailing blanks, tabs and a carriage return are ignored, so a line saved with CRLF still
// matches. The marker must end the line; a line that only mentions it in the middle is not treated
// as ours.
bool IsOurCrontabLine(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    const std::string_view marker = kCrontabMarker;
    return line.size() >= marker.size() && line.substr(line.size() - marker.size()) == marker;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n'; a last line without a line end is still read, and an empty text
    // gives no lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Reads back the time that TimerUnitText wrote. The five characters after the key must look like
// "hh:mm", so "*-*-* 22:45:00" gives 22 and 45. An unreadable or hand-edited file gives nothing.
std::optional<ClockTime> TimeFromTimerText(const std::string& text) {
    const std::string key = "OnCalendar=Mon..Fri *-*-* ";
    const auto at = text.find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::string clock = text.substr(at + key.size(), 5);
    if (clock.size() != 5 || clock[2] != ':') return std::nullopt;
    return ClockTime{BoxValue(clock.substr(0, 2)), BoxValue(clock.substr(3, 2))};
}

std::optional<ClockTime> TimeFromCrontabLine(const std::string& line) {
    int minute = -1, hour = -1;
    if (std::sscanf(line.c_str(), "%d %d", &minute, &hour) != 2) return std::nullopt;
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23) return std::nullopt;
    return ClockTime{hour, minute};
}

TimerChange Failed(std::string detail) { return {false, std::move(detail)}; }

}  // namespace

// The list name must not be empty or all blanks, and must hold no '/', ',' or control characters.
// The source must be a known, offered profile, and the program an absolute path. For list "Dax"
// with the latest quotes, the result is {program, "/td", "/lst,Dax", "/src,<code>", "--resume"}.
std::optional<std::vector<std::string>> UnattendedArguments(const ScheduledDownload& download) {
    const std::string& list = download.listName;
    if (list.empty() || HasControlCharacter(list) || list.find_first_of("/,") != std::string::npos) return std::nullopt;
    if (list.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    const ServiceProfile* source = FindProfileByCommandLineCode(download.sourceCode);
    if (source == nullptr || !source->offered) return std::nullopt;
    const std::string& program = download.programPath;
    if (program.empty() || program.front() != '/' || HasControlCharacter(program)) return std::nullopt;
    return std::vector<std::string>{program, download.latestQuotes ? "/td" : "/yst", "/lst," + list,
                                    "/src," + std::string(source->commandLineCode), "--resume"};
}

// Example: a%b$"c becomes "a%%b$$\"c". The surrounding double quotes keep an argument that holds
// blanks together as one argument.
std::string QuoteForSystemd(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        switch (c) {
            case '\\':
                quoted += "\\\\";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '%':
                quoted += "%%";
                break;
            case '$':
                quoted += "$$";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

// Example: it's 5% becomes 'it'\''s 5\%'. The single quote is written as: close the quotes, an
// escaped quote, reopen the quotes.
std::string QuoteForCrontab(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else if (c == '%')
            quoted += "\\%";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Only absolute values are used, so a relative XDG_CONFIG_HOME falls back to HOME. An empty result
// makes InstallSystemd fail with the detail "HOME".
fs::path UserUnitFolder(const EnvironmentLookup& environment) {
    const char* config = environment("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return fs::path(config) / "systemd" / "user";
    const char* home = environment("HOME");
    if (home != nullptr && home[0] == '/') return fs::path(home) / ".config" / "systemd" / "user";
    return {};
}

// Same fallback. With an empty folder, WriteCredentials refuses any download that has keys.
fs::path UserCredentialFolder(const EnvironmentLookup& environment) {
    const char* config = environment("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return fs::path(config) / "Tallyvane" / "credentials";
    const char* home = environment("HOME");
    if (home != nullptr && home[0] == '/') return fs::path(home) / ".config" / "Tallyvane" / "credentials";
    return {};
}

// The runner is held by reference and must outlive this object.
UserTimer::UserTimer(fs::path unitFolder, CommandRunner& runner, fs::path credentialFolder)
    : unitFolder_(std::move(unitFolder)), runner_(runner), credentialFolder_(std::move(credentialFolder)) {}

std::string UserTimer::ServiceUnitText(const std::vector<std::string>& commandLine,
                                       const std::vector<std::string>& credentialLines) {
    // Static, so tests can compare the exact text. Each credential line comes before ExecStart,
    // and Type=oneshot runs the download once per start.
    std::string text =
        "# Written by Tallyvane for its daily download; removed when that is switched off.\n"
        "[Unit]\n"
        "Description=Tallyvane: unattended download of quotes\n"
        "\n"
        "[Service]\n"
        "Type=oneshot\n";
    // The keys travel as credentials: the unit names their files, never the keys.
    for (const std::string& line : credentialLines) text += line + "\n";
    return text + "ExecStart=" + Join(commandLine, QuoteForSystemd) + "\n";
}

std::string UserTimer::CredentialLine(const std::string& name, const fs::path& file) {
    // Example: name K with its file in the credential folder gives "LoadCredential=K:<folder>/K".
    return "LoadCredential=" + name + ":" + file.string();
}

// Collects one LoadCredential line per written file. It returns false at the first problem and may
// leave earlier files behind; the callers then run RemoveCredentials. A download without keys
// succeeds with no lines, even without a folder.
bool UserTimer::WriteCredentials(const ScheduledDownload& download, std::vector<std::string>& lines) {
    lines.clear();
    if (download.credentials.empty()) return true;
    if (credentialFolder_.empty()) return false;
    std::error_code error;
    fs::create_directories(credentialFolder_, error);
    // Owner-only, whatever the umask made of a folder that was there before.
    if (error || ::chmod(credentialFolder_.c_str(), 0700) != 0) return false;
    for (const auto& [name, key] : download.credentials) {
        // A name is one of the services' credential names: no path in it.
        if (name.empty() || name.find('/') != std::string::npos || HasControlCharacter(key)) return false;
        const fs::path file = credentialFolder_ / name;
        // The key is stored exactly as given, readable by the owner only (0600).
        if (!WriteWholeFile(file, key, 0600)) return false;
        lines.push_back(CredentialLine(name, file));
    }
    return true;
}

// Files are removed by the credential name of every service profile, not only by what the last
// install wrote, so a key written for a source chosen earlier goes too. Errors are ignored.
void UserTimer::RemoveCredentials() {
    if (credentialFolder_.empty()) return;
    std::error_code error;
    for (const auto& profile : ServiceProfiles())
        if (!profile.credentialName.empty()) fs::remove(credentialFolder_ / profile.credentialName, error);
}

std::string UserTimer::TimerUnitText(ClockTime time) {
    // Persistent: a computer that was off or asleep at the time downloads
    // when it comes back.
    return fmt::format(
        "# Written by Tallyvane for its daily download; removed when that is switched off.\n"
        "[Unit]\n"
        "Description=Tallyvane: download quotes every weekday at {0}\n"
        "\n"
        "[Timer]\n"
        "OnCalendar=Mon..Fri *-*-* {0}:00\n"
        "Persistent=true\n"
        "Unit={1}\n"
        "\n"
        "[Install]\n"
        "WantedBy=timers.target\n",
        FormatClockTime(time), kServiceUnitName);
}

std::string UserTimer::CrontabLine(ClockTime time, const std::vector<std::string>& commandLine) {
    // For 22:45 this gives "45 22 * * 1-5 '<program>' '/td' ... # tallyvane-download"; 1-5 are
    // Monday to Friday. The trailing marker is what IsOurCrontabLine looks for.
    return fmt::format("{} {} * * 1-5 {} {}", time.minute, time.hour, Join(commandLine, QuoteForCrontab),
                       kCrontabMarker);
}

TimerMethod UserTimer::AvailableMethod() {
    // show-environment succeeds only when a user manager answers.
    if (runner_.Run({"systemctl", "--user", "show-environment"}).exitCode == 0) return TimerMethod::Systemd;
    // Any exit code except 127 (the usual "command not found") counts as crontab being present,
    // including the code for a user who has no crontab yet.
    if (runner_.Run({"crontab", "-l"}).exitCode != 127) return TimerMethod::Crontab;
    return TimerMethod::None;
}

TimerState UserTimer::State() {
    std::error_code error;
    const fs::path timer = unitFolder_ / kTimerUnitName;
    // If either unit file exists, the method is systemd. With the timer file gone, the time comes
    // back as nothing. Only when neither file exists is the crontab read, and its first marked
    // line wins. An unreadable crontab reports nothing installed.
    if (!unitFolder_.empty() && (fs::exists(timer, error) || fs::exists(unitFolder_ / kServiceUnitName, error))) {
        return {TimerMethod::Systemd, TimeFromTimerText(ReadWholeFile(timer))};
    }
    if (const auto crontab = ReadCrontab()) {
        for (const std::string& line : SplitLines(*crontab)) {
            if (IsOurCrontabLine(line)) return {TimerMethod::Crontab, TimeFromCrontabLine(line)};
        }
    }
    return {};
}

TimerChange UserTimer::Install(const ScheduledDownload& download) {
    const auto commandLine = UnattendedArguments(download);
    // Arguments are checked before any tool runs, so a refused list changes nothing. The empty
    // detail marks this case.
    if (!commandLine) return Failed({});
    const TimerMethod method = AvailableMethod();
    if (method == TimerMethod::None) return Failed("systemctl --user, crontab");
    // One daily download at a time: a timer of the other kind goes first.
    const TimerState before = State();
    // A schedule of the same kind is not removed first: the install rewrites the units or replaces
    // the marked line in place.
    if (before.installed() && before.method != method) {
        const TimerChange removed = Remove();
        if (!removed.ok) return removed;
    }
    return method == TimerMethod::Systemd ? InstallSystemd(download, *commandLine)
                                          : InstallCrontab(download, *commandLine);
}

TimerChange UserTimer::InstallSystemd(const ScheduledDownload& download, const std::vector<std::string>& commandLine) {
    if (unitFolder_.empty()) return Failed("HOME");
    std::error_code error;
    // A failure to create the folder is not checked here; it shows up as a failed write below.
    fs::create_directories(unitFolder_, error);
    std::vector<std::string> credentialLines;
    // The credentials are written before the units because the service unit names their files.
    if (!WriteCredentials(download, credentialLines)) {
        RemoveCredentials();
        return Failed(credentialFolder_.string());
    }
    if (!WriteWholeFile(unitFolder_ / kServiceUnitName, ServiceUnitText(commandLine, credentialLines)) ||
        !WriteWholeFile(unitFolder_ / kTimerUnitName, TimerUnitText(download.time))) {
        RemoveSystemd();
        return Failed(unitFolder_.string());
    }
    // Each systemctl step runs only when the previous one succeeded, so result holds the output of
    // the first failing step. daemon-reload makes systemd read the new files before enable and
    // restart.
    CommandResult result = runner_.Run({"systemctl", "--user", "daemon-reload"});
    if (result.exitCode == 0) {
        // "restart" as well, so a timer that was already on takes the new time.
        result = runner_.Run({"systemctl", "--user", "enable", kTimerUnitName});
        if (result.exitCode == 0) result = runner_.Run({"systemctl", "--user", "restart", kTimerUnitName});
    }
    if (result.exitCode != 0) {
        // Rolling back removes the units and the credentials, leaving no half-installed timer.
        RemoveSystemd();
        return Failed(result.output);
    }
    return {true, {}};
}

std::optional<std::string> UserTimer::ReadCrontab() {
    const CommandResult result = runner_.Run({"crontab", "-l"});
    // Exit code 0 gives the listing. Any other failure gives nothing, which makes the callers
    // refuse to rewrite.
    if (result.exitCode == 0) return result.output;
    // Someone without a crontab yet: cron says so and that counts as empty.
    if (result.exitCode == 1 && result.output.find("no crontab") != std::string::npos) return std::string{};
    return std::nullopt;
}

TimerChange UserTimer::InstallCrontab(const ScheduledDownload& download, const std::vector<std::string>& commandLine) {
    // A crontab that could not be read is never replaced: its lines would be lost.
    const auto current = ReadCrontab();
    if (!current) return Failed("crontab -l");
    std::string updated;
    // Every line except the marked one is kept in order, so a second install replaces the old line
    // instead of adding another.
    for (const std::string& line : SplitLines(*current)) {
        if (!IsOurCrontabLine(line)) updated += line + "\n";
    }
    // cron has no credentials of its own: the run is pointed at the same
    // owner-only files through CREDENTIALS_DIRECTORY.
    std::vector<std::string> credentialLines;
    if (!WriteCredentials(download, credentialLines)) {
        RemoveCredentials();
        return Failed(credentialFolder_.string());
    }
    std::vector<std::string> command = commandLine;
    if (!credentialLines.empty())
        command.insert(command.begin(), {"/usr/bin/env", "CREDENTIALS_DIRECTORY=" + credentialFolder_.string()});
    updated += CrontabLine(download.time, command) + "\n";
    // "crontab -" replaces the whole crontab with the text given as input.
    const CommandResult result = runner_.Run({"crontab", "-"}, updated);
    if (result.exitCode != 0) return Failed(result.output);
    return {true, {}};
}

TimerChange UserTimer::Remove() {
    // Only the kind that State finds is removed. Nothing installed counts as success.
    const TimerState state = State();
    if (state.method == TimerMethod::Systemd) return RemoveSystemd();
    if (state.method == TimerMethod::Crontab) return RemoveCrontab();
    return {true, {}};
}

TimerChange UserTimer::RemoveSystemd() {
    // Switching the timer off may fail where no user manager runs; the files
    // go all the same, which leaves nothing to start.
    runner_.Run({"systemctl", "--user", "disable", "--now", kTimerUnitName});
    std::error_code error;
    bool ok = true;
    // Both files are tried even if the first removal fails. A file that is already gone gives no
    // error.
    for (const char* name : {kTimerUnitName, kServiceUnitName}) {
        fs::remove(unitFolder_ / name, error);
        if (error) ok = false;
    }
    RemoveCredentials();
    // Reloading after the deletion lets systemd drop the units it had loaded.
    runner_.Run({"systemctl", "--user", "daemon-reload"});
    if (!ok) return Failed(unitFolder_.string());
    return {true, {}};
}

TimerChange UserTimer::RemoveCrontab() {
    const auto current = ReadCrontab();
    // An unreadable crontab is left untouched and the credentials stay.
    if (!current) return Failed("crontab -l");
    std::string kept;
    bool found = false;
    for (const std::string& line : SplitLines(*current)) {
        if (IsOurCrontabLine(line))
            found = true;
        else
            kept += line + "\n";
    }
    RemoveCredentials();
    // The credentials are removed even when no marked line was found, but the crontab is rewritten
    // only when one was.
    if (!found) return {true, {}};
    const CommandResult result = runner_.Run({"crontab", "-"}, kept);
    if (result.exitCode != 0) return Failed(result.output);
    return {true, {}};
}

}  // namespace tv
