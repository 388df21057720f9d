#include "system/PlatformServices.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tv {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The opener's full path from PATH, found before any fork: between fork and
// exec a child of a threaded program may only make async-signal-safe calls.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            std::string candidate = std::string(folder) + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

// Starts the desktop opener with one argument, without waiting for it (some
// openers hand the link to a program and wait for that) and without a thread
// to wait for it: a short-lived middle child starts the opener and exits at
// once, so the opener belongs to init, which reaps it. A pipe that closes on
// exec tells whether the opener started.
bool SpawnOpener(const std::string& argument) {
    const std::string program = FindOnPath("xdg-open");
    if (program.empty()) return false;
    std::string name = "xdg-open";
    std::string arg = argument;
    std::array<char*, 3> argv{name.data(), arg.data(), nullptr};

    std::array<int, 2> report{};
    if (::pipe2(report.data(), O_CLOEXEC) != 0) return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::close(report[0]);
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::execve(program.c_str(), argv.data(), environ);
            const int error = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (opener < 0) {
            const int error = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    // The middle child exits at once; waiting for it never waits for the opener.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // End of file: the opener was started (its copy closed on exec).
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0;
}

}  // namespace

bool IsOpenableLink(const std::string& url) {
    const bool knownScheme = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
                             StartsWithNoCase(url, "mailto:") || StartsWithNoCase(url, "file://");
    const bool hasControl = std::any_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    return knownScheme && !hasControl;
}

bool DesktopPlatformServices::OpenUrl(const std::string& url) {
    // Anything else (an option such as "-x", a local program) is never started.
    if (!IsOpenableLink(url)) return false;
    return SpawnOpener(url);
}

bool DesktopPlatformServices::OpenFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/') return false;
    return SpawnOpener(folder);
}

}  // namespace tv
