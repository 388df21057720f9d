// servicesim: answers the requests of the five data services on 127.0.0.1,
// in each service's own layout, for tests, the demo and the benchmarks.
// See README.md for the options, the paths and the fault symbols.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "Server.h"

namespace {

// The fault symbols and paths are not listed here. Only the option syntax and the service names
// accepted by --limit are.
constexpr const char* kUsage =
    "usage: servicesim [--port N] [--key KEY] [--latency-ms N] [--connect-latency-ms N] [--log FILE]\n"
    "                  [--today yyyy-mm-dd] [--limit SERVICE=N]... [--free-plan] [--split-day yyyy-mm-dd] "
    "[--refuse-bulk] [--tally FILE] [--stall-seconds N] [--slow-ms N] "
    "[--trickle-seconds N] [--print-env]\n"
    "Services for --limit: tiingo, alphavantage, marketdata, marketstack, eodhd.\n";

// Accepts one to nine decimal digits and nothing else, so signs, spaces and "1000000000" are
// refused. Any accepted value stays below 10^9, which fits the int casts below. On refusal, value
// is left untouched.
bool ParseCount(const std::string& text, long& value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stol(text);
    return true;
}

// Exit status 2 marks a usage error, so a caller can tell it apart from status 1, which means the
// server could not listen.
int Fail(const std::string& message) {
    std::cerr << "servicesim: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace servicesim;
    SimConfig config;
    config.today = TodayUtc();
    int port = 0;
    bool printEnv = false;
    std::string logPath;
    // The services are built before the options are read, because --limit checks its name against
    // them.
    const std::vector<Service> services = {Tiingo(), AlphaVantage(), MarketData(), MarketStack(), Eodhd()};

    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Consumes the next argument by advancing i. At the end of argv it returns an empty
        // string, so an option given last without its value fails the check that follows.
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        long number = 0;
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (option == "--port") {
            // Port 0 is allowed and lets Bind pick any free port.
            if (!ParseCount(value(), number) || number > 65535) return Fail("--port needs a port number");
            port = static_cast<int>(number);
        } else if (option == "--key") {
            config.key = value();
            if (config.key.empty()) return Fail("--key needs a key");
        } else if (option == "--latency-ms") {
            if (!ParseCount(value(), number)) return Fail("--latency-ms needs milliseconds");
            config.latencyMs = static_cast<int>(number);
        } else if (option == "--connect-latency-ms") {
            if (!ParseCount(value(), number)) return Fail("--connect-latency-ms needs milliseconds");
            config.connectLatencyMs = static_cast<int>(number);
        } else if (option == "--log") {
            logPath = value();
            if (logPath.empty()) return Fail("--log needs a file name");
        } else if (option == "--today") {
            const auto day = ParseIsoDate(value());
            if (!day) return Fail("--today needs a date as yyyy-mm-dd");
            config.today = *day;
        } else if (option == "--limit") {
            const std::string text = value();
            const auto equals = text.find('=');
            // Without '=', name is the whole text. The npos check below then refuses it, even if
            // the name is known.
            const std::string name = text.substr(0, equals);
            bool known = false;
            for (const auto& service : services) known = known || service.name == name;
            if (equals == std::string::npos || !known || !ParseCount(text.substr(equals + 1), number))
                return Fail("--limit needs SERVICE=N with a known service");
            // If --limit repeats a service, the last value wins.
            config.limits[name] = number;
        } else if (option == "--refuse-bulk") {
            config.refuseBulk = true;
        } else if (option == "--tally") {
            config.tallyPath = value();
            if (config.tallyPath.empty()) return Fail("--tally needs a file name");
        } else if (option == "--split-day") {
            const auto day = ParseIsoDate(value());
            if (!day) return Fail("--split-day needs a date as yyyy-mm-dd");
            config.splitDay = *day;
        } else if (option == "--free-plan") {
            config.freePlan = true;
        } else if (option == "--stall-seconds") {
            if (!ParseCount(value(), number)) return Fail("--stall-seconds needs seconds");
            config.stallSeconds = static_cast<int>(number);
        } else if (option == "--trickle-seconds") {
            if (!ParseCount(value(), number)) return Fail("--trickle-seconds needs seconds");
            config.trickleSeconds = static_cast<int>(number);
        } else if (option == "--slow-ms") {
            if (!ParseCount(value(), number)) return Fail("--slow-ms needs milliseconds");
            config.slowMs = static_cast<int>(number);
        } else if (option == "--print-env") {
            printEnv = true;
        } else {
            return Fail("unknown option " + option);
        }
    }

    // SIGINT and SIGTERM end the server from a thread of its own.
    sigset_t signals;
    // The signals are blocked before the server exists, so every thread started afterwards
    // inherits the mask. SIGINT and SIGTERM then reach only the sigwait below instead of ending
    // the process at once.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Server server(config, services, logPath);
    const int bound = server.Bind(port);
    // Bind returns -1 on failure. A result of 0 is refused as well.
    if (bound <= 0) {
        std::cerr << "servicesim: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // The bound port is the first line on stdout, then the optional environment lines. They are
    // flushed before Serve blocks, so a parent process reading the pipe can learn the port.
    std::cout << bound << "\n";
    if (printEnv)
        for (const auto& service : services)
            std::cout << service.environmentVariable << "=http://127.0.0.1:" << bound << "\n";
    std::cout.flush();

    // After either signal arrives, Stop makes Serve return. The thread is detached, so main never
    // joins it.
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    });
    waiter.detach();
    server.Serve();
    // The tally is written only after Serve has returned, so it covers every request answered.
    server.WriteTally();
    return 0;
}
