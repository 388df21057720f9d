#include "system/PlatformServices.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tv {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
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

// What the watcher of the opener reports through the pipe.
struct OpenerReport {
    int kind = 0;   // kNotStarted or kEnded
    int value = 0;  // errno, or the opener's exit status
};
constexpr int kNotStarted = 1;
constexpr int kEnded = 2;

// How long the program waits to learn whether the opener found a program
// for the link. An opener still busy after this has handed the link over.
constexpr int kOpenerVerdictMs = 2000;

// Starts the desktop opener with one argument without a thread of this
// program waiting for it: a short-lived middle child starts a watcher and
// exits at once, so the watcher belongs to init. The watcher starts the
// opener, waits for it and reports its exit status through a pipe. The
// program reads that report for a short while: an opener that failed (no
// program for the link) or could not start is "not opened"; one that still
// runs, or ended well, has handed the link over.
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
        // Only async-signal-safe calls from here on.
        ::close(report[0]);
        const pid_t watcher = ::fork();
        if (watcher == 0) {
            const pid_t opener = ::fork();
            if (opener == 0) {
                ::execve(program.c_str(), argv.data(), environ);
                const OpenerReport failed{kNotStarted, errno};
                [[maybe_unused]] const auto written = ::write(report[1], &failed, sizeof failed);
                ::_exit(127);
            }
            OpenerReport result{kNotStarted, 0};
            if (opener > 0) {
                int status = 0;
                pid_t waited = 0;
                do {
                    waited = ::waitpid(opener, &status, 0);
                } while (waited < 0 && errno == EINTR);
                result = {kEnded, waited == opener && WIFEXITED(status) ? WEXITSTATUS(status) : 128};
            } else {
                result.value = errno;
            }
            [[maybe_unused]] const auto written = ::write(report[1], &result, sizeof result);
            ::_exit(0);
        }
        if (watcher < 0) {
            const OpenerReport failed{kNotStarted, errno};
            [[maybe_unused]] const auto written = ::write(report[1], &failed, sizeof failed);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    // The middle child exits at once; waiting for it never waits for the opener.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    // The first report wins: an opener that could not start reports before its watcher.
    OpenerReport heard;
    ssize_t got = -1;
    pollfd wait{report[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenerVerdictMs);
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // still busy: handed over
        do {
            got = ::read(report[0], &heard, sizeof heard);
        } while (got < 0 && errno == EINTR);
        break;
    }
    ::close(report[0]);
    if (got != static_cast<ssize_t>(sizeof heard)) return true;
    return heard.kind == kEnded && heard.value == 0;
}

}  // namespace

bool IsOpenableLink(const std::string& url) {
    const bool knownScheme = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
                             StartsWithNoCase(url, "mailto:") || StartsWithNoCase(url, "file://");
    const bool hasControl =
        std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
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
