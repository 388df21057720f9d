// Time from starting the window program to its main window painted, on an
// X server (Xvfb, the xcb platform) and on the offscreen platform. Each start
// runs the real program with TALLYVANE_GUI_QUIT_WHEN_SHOWN=1, which prints the
// monotonic clock at its first paint and quits; the clock read just before
// the process was started is subtracted. The home is a fresh one, prepared by
// a terminal start (settings and the default list); the first window start
// in it is shown apart, then the repeated starts.
//
//   build/bench/window_start_bench [starts] [xcb|offscreen|both]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the program prints

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A child process whose standard output is read through a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envText;
    for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    for (auto& line : envText) envp.push_back(line.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    child.out = pipeEnds[0];
    return child;
}

// The first whole line the child prints, or nothing within the time.
std::optional<std::string> ReadLine(const Child& child, int timeoutMs) {
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        pollfd fd{child.out, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0) continue;
        char buffer[256];
        const ssize_t got = ::read(child.out, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (const auto end = text.find('\n'); end != std::string::npos) return text.substr(0, end);
    }
    return std::nullopt;
}

void Finish(Child& child, bool kill) {
    if (child.pid > 0) {
        if (kill) ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
    }
    if (child.out >= 0) ::close(child.out);
    child = {};
}

// An X server of its own, on the display number it picks.
class Xvfb {
public:
    bool Start() {
        server_ = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                        {{"PATH", "/usr/bin:/bin"}});
        if (server_.pid <= 0) return false;
        const auto line = ReadLine(server_, 20000);
        if (!line || line->empty()) return false;
        display_ = ":" + *line;
        return true;
    }
    ~Xvfb() {
        if (server_.pid > 0) ::kill(server_.pid, SIGTERM);
        Finish(server_, false);
    }
    const std::string& display() const { return display_; }

private:
    Child server_;
    std::string display_;
};

// Milliseconds from the start of the program to its first paint; negative when it failed.
double OneStart(const std::map<std::string, std::string>& environment) {
    const long long before = NowNs();
    Child child = Spawn({TALLYVANE_PROGRAM}, environment);
    if (child.pid <= 0) return -1;
    const auto line = ReadLine(child, 30000);
    long long shown = 0;
    const bool ok = line && std::sscanf(line->c_str(), "shown %lld", &shown) == 1;
    Finish(child, !ok);
    return ok ? static_cast<double>(shown - before) / 1e6 : -1;
}

bool Measure(const std::string& platform, const std::map<std::string, std::string>& base, int starts) {
    tv::test::ScratchDir home;
    fs::create_directories(home.path() / "tmp");
    std::map<std::string, std::string> environment = base;
    environment["HOME"] = home.path().string();
    environment["XDG_CONFIG_HOME"] = (home.path() / ".config").string();
    environment["XDG_DATA_HOME"] = (home.path() / ".local/share").string();
    environment["TMPDIR"] = (home.path() / "tmp").string();
    environment["PATH"] = "/usr/bin:/bin";
    environment["LANG"] = "C.UTF-8";

    // A first start without a display makes the settings and the default
    // list, as a person's first start would after reading its notices.
    std::map<std::string, std::string> terminal = environment;
    terminal.erase("DISPLAY");
    terminal.erase("QT_QPA_PLATFORM");
    Child prepare = Spawn({TALLYVANE_PROGRAM}, terminal);
    Finish(prepare, false);
    if (!fs::exists(home.path() / ".config/Tallyvane/settings.ini")) {
        std::printf("%-9s the first start made no settings\n", platform.c_str());
        return false;
    }

    environment["TALLYVANE_GUI_QUIT_WHEN_SHOWN"] = "1";
    const double first = OneStart(environment);
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
        const double ms = OneStart(environment);
        if (ms < 0) {
            std::printf("%-9s start %d failed (no first paint within 30 s)\n", platform.c_str(), i + 1);
            return false;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median =
        times.size() % 2 != 0 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf(
        "%-9s first window start %7.1f ms; %d starts: median %7.1f ms, best %7.1f ms, worst %7.1f ms  (goal < 300 ms: "
        "%s)\n",
        platform.c_str(), first, starts, median, times.front(), times.back(), times.back() < 300 ? "met" : "NOT met");
    return first >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string which = argc > 2 ? argv[2] : "both";
    bool ok = true;
    if (which == "both" || which == "xcb") {
        Xvfb server;
        if (!fs::exists("/usr/bin/Xvfb") || !server.Start()) {
            std::printf("xcb       skipped: Xvfb did not start\n");
        } else {
            ok = Measure("xcb", {{"DISPLAY", server.display()}, {"QT_QPA_PLATFORM", "xcb"}}, starts) && ok;
        }
    }
    if (which == "both" || which == "offscreen")
        ok = Measure("offscreen",
                     {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu"}},
                     starts) &&
             ok;
    return ok ? 0 : 1;
}
