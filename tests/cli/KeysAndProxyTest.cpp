// Where an unattended run finds its API key (environment variable, systemd
// credential, settings.ini), that the key shows up in no command line, file,
// log or report, and that every request goes through the user's proxy with
// the account of the settings' Proxy Server frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/TextLines.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Key that the simulator is started with and that each test hands to the program in a different
// way. The tests search output, command lines and files for this exact text.
const std::string kKey = "Zq7-unattended-k3y-5150";

// Standard Base64 with '=' padding, used only to build the expected Proxy-Authorization value.
// Example: "ab" skips the loop and gives n = 0x616200, whose 6-bit groups 24, 22 and 8 make "YWI",
// padded to "YWI=".
std::string Base64(const std::string& text) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Encodes whole three-byte groups only. The condition i + 2 < size stops before a tail of one
    // or two bytes.
    for (; i + 2 < text.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) | static_cast<unsigned char>(text[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += digits[(n >> shift) & 63];
    }
    // A tail of one byte gives two digits and "=="; a tail of two bytes gives three digits and
    // "=".
    if (i < text.size()) {
        unsigned n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < text.size() ? digits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// send may write only part of the text, so it is called again for the rest. MSG_NOSIGNAL makes a
// closed peer return an error instead of raising SIGPIPE in the test process. Returns false on an
// error or on a zero-length send.
bool SendAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A forward proxy on 127.0.0.1 that asks for Basic proxy authentication,
// passes authenticated requests on to the (loopback) server named in the
// request line and records what it saw.
class LoopbackProxy {
public:
    // expected_ holds the whole header value, for example "Basic " plus
    // Base64("ann:right-password"). Serve compares it byte for byte, so any other user name,
    // password or scheme is refused.
    LoopbackProxy(const std::string& user, const std::string& password)
        : expected_("Basic " + Base64(user + ":" + password)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays 0, so bind lets the kernel pick a free port. getsockname then reads that
        // port back into port_.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 64);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The accept thread starts only after port_ is set, so url() is valid as soon as the
        // constructor returns.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    // Setting stopping_ and shutting the listener down make the blocking accept fail, so
    // AcceptLoop returns. The acceptor is joined before the workers because only it adds to
    // workers_.
    ~LoopbackProxy() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (auto& worker : workers_) worker.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy taken under the lock, since worker threads may still be appending.
    std::vector<std::string> forwarded() {
        const std::lock_guard lock(mutex_);
        return forwarded_;
    }
    int refused() {
        const std::lock_guard lock(mutex_);
        return refused_;
    }

private:
    // Starts one worker thread per connection and ends when accept fails, which is how the
    // destructor stops it.
    void AcceptLoop() {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            workers_.emplace_back([this, client] { Serve(client); });
        }
    }

    void Serve(int client) {
        std::string head;
        char buffer[4096];
        // Reads until the blank line that ends the header block, or until 64 KiB have been read,
        // or until the client closes or fails.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        const auto lines = SplitLines(head.substr(0, head.find("\r\n\r\n")));
        if (lines.empty()) {
            ::close(client);
            return;
        }
        std::string authorization;
        std::string passed;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string lower = LowerAscii(lines[i]);
            if (lower.rfind("proxy-authorization:", 0) == 0)
                authorization = TrimBlanks(lines[i].substr(lines[i].find(':') + 1));
            else if (lower.rfind("proxy-", 0) != 0 && lower.rfind("connection:", 0) != 0 &&
                     lower.rfind("host:", 0) != 0)
                passed += lines[i] + "\r\n";
        }
        // "GET http://127.0.0.1:PORT/path HTTP/1.1"
        const std::string& requestLine = lines[0];
        const std::size_t hostStart = requestLine.find("://");
        // A missing or wrong Proxy-Authorization, or a request line without an absolute URL,
        // counts one refusal. The proxy then answers 407 with a Basic challenge and closes the
        // connection.
        if (authorization != expected_ || hostStart == std::string::npos) {
            {
                const std::lock_guard lock(mutex_);
                ++refused_;
            }
            SendAll(client,
                    "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n");
            ::close(client);
            return;
        }
        const std::size_t pathStart = requestLine.find('/', hostStart + 3);
        const std::string host = requestLine.substr(hostStart + 3, pathStart - hostStart - 3);
        const std::string rest = requestLine.substr(pathStart);
        {
            const std::lock_guard lock(mutex_);
            // The request line is recorded before connecting upstream, so forwarded() counts every
            // authenticated request even if the upstream connect fails.
            forwarded_.push_back(requestLine);
        }
        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Only the port is taken from the URL, as the digits after the first ':'. The connection
        // always goes to 127.0.0.1.
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(host.substr(host.find(':') + 1))));
        // Rebuilds the request in origin form, "GET /q HTTP/1.1", adds the Host header and the
        // passed headers, and asks for Connection: close.
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            SendAll(upstream, requestLine.substr(0, requestLine.find(' ') + 1) + rest + "\r\nHost: " + host +
                                  "\r\nConnection: close\r\n" + passed + "\r\n")) {
            // Relays the response until the upstream closes. The Connection: close sent above is
            // what lets this loop end.
            for (ssize_t n; (n = ::recv(upstream, buffer, sizeof buffer, 0)) > 0;)
                if (!SendAll(client, std::string(buffer, static_cast<std::size_t>(n)))) break;
        }
        ::close(upstream);
        ::close(client);
    }

    std::string expected_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::vector<std::string> forwarded_;
    // Number of refused requests; it is guarded by mutex_ together with forwarded_.
    int refused_ = 0;
};

// Reads the command lines of a process and all its descendants, over and
// over, until stopped.
class CommandLineWatch {
public:
    // Samples from a background thread every 2 ms until Stop, because short-lived child processes
    // may exist only briefly. Each pass rebuilds the process tree from root.
    void Start(pid_t root) {
        thread_ = std::thread([this, root] {
            while (!stop_) {
                std::set<pid_t> family{root};
                // A process joins the tree only if its parent was already added earlier in the
                // same /proc pass.
                for (const auto& entry : fs::directory_iterator("/proc")) {
                    const std::string name = entry.path().filename().string();
                    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                    const std::string stat = test::ReadAll(entry.path() / "stat");
                    // The command name inside "(...)" may itself contain ')' or spaces. Searching
                    // from the end finds the real close.
                    const std::size_t close = stat.rfind(')');
                    if (close == std::string::npos) continue;
                    // Skips ") " and the one-letter state plus its space, which lands on the
                    // parent pid field.
                    const pid_t parent = std::atoi(stat.c_str() + close + 4);  // ") S <ppid>"
                    if (family.count(parent)) family.insert(std::stoi(name));
                }
                for (pid_t pid : family) {
                    // cmdline holds the arguments separated by NUL bytes. The raw string is
                    // stored, and a substring search still finds the key inside any single
                    // argument.
                    const std::string line = test::ReadAll(fs::path("/proc") / std::to_string(pid) / "cmdline");
                    const std::lock_guard lock(mutex_);
                    if (!line.empty()) seen_.insert(line);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // Can be called more than once; after the first join the thread is no longer joinable. Returns
    // every distinct command line seen.
    std::set<std::string> Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        const std::lock_guard lock(mutex_);
        return seen_;
    }
    // Joins the sampling thread even when a test ends before calling Stop.
    ~CommandLineWatch() { Stop(); }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::set<std::string> seen_;
};

class KeysAndProxy : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator gets the fixed day and kKey. Each test decides whether and how the program
        // gets the key.
        sim =
            std::make_unique<test::ServiceSimProcess>(std::vector<std::string>{"--today", "2024-03-08", "--key", kKey});
        // Run with no arguments just creates the settings file, which SetSetting needs to already
        // exist.
        ASSERT_EQ(Run({}).exitCode, 0);  // the first start writes the default settings
        // Three funds with CRLF line ends; the tests expect two of them to download.
        test::WriteAll(ListFolder() / "Keys List.csv", "AAPL,Apple Inc\r\nMSFT,Microsoft\r\nUNKNOWNX,Unknown\r\n");
    }

    std::map<std::string, std::string> Environment() const {
        // Merges the simulator's environment with extra. Tests fill extra before calling Run.
        return test::ScratchHomeEnvironment(home.path(), {sim->environment(), extra});
    }

    // onStart receives the program's pid, which lets CommandLineWatch follow it while it runs.
    test::ProgramResult Run(const std::vector<std::string>& args, const std::function<void(pid_t)>& onStart = {}) {
        return test::RunProgramWith(TALLYVANE_PROGRAM, args, Environment(), 120, onStart);
    }

    test::ProgramResult RunList() {
        return Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Keys", "--report",
                    (home.path() / "report.json").string()});
    }

    fs::path SettingsFile() const { return home.path() / ".config/Tallyvane/settings.ini"; }
    fs::path ListFolder() const { return home.path() / ".local/share/Tallyvane"; }

    // Sets a key, adding the line when the file has none.
    void SetSetting(const std::string& key, const std::string& value) const {
        test::SetSettingLine(SettingsFile(), key, value);
    }

    // Every file the program wrote under the home folder holds none of the secrets.
    void ExpectNoFileHolds(const std::string& secret) {
        // Walks every regular file under the scratch home, so a new file that leaks the secret is
        // caught without being listed here.
        for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
            if (entry.is_regular_file()) {
                EXPECT_THAT(test::ReadAll(entry.path()), Not(HasSubstr(secret))) << entry.path();
            }
        }
    }

    test::ScratchDir home;
    std::unique_ptr<test::ServiceSimProcess> sim;
    std::map<std::string, std::string> extra;
};

// The key from the environment is used; it appears in no command line of the
// program or its children, in no file it writes (settings.ini, logs, the
// report, the quote files) and not in what it prints.
TEST_F(KeysAndProxy, KeyFromTheEnvironmentIsUsedAndShownNowhere) {
    // The key reaches the program only through this environment variable; settings.ini keeps its
    // default.
    extra["TALLYVANE_TIINGO_API_KEY"] = kKey;
    CommandLineWatch watch;
    const auto run = Run({"/src,tiingo", "/date1,2024-03-04", "/date2,2024-03-08", "/lst,Keys", "--report",
                          (home.path() / "report.json").string()},
                         [&](pid_t pid) { watch.Start(pid); });
    const std::set<std::string> commandLines = watch.Stop();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("2 of 3 funds downloaded")) << run.out << run.err;
    // Guards against a watch that sampled nothing, which would pass the check below vacuously.
    EXPECT_FALSE(commandLines.empty());
    for (const std::string& line : commandLines) EXPECT_THAT(line, Not(HasSubstr(kKey)));
    EXPECT_THAT(run.out + run.err, Not(HasSubstr(kKey)));
    EXPECT_TRUE(fs::exists(home.path() / "report.json"));
    // Either log is enough here: the run must have logged somewhere for the file scan below to
    // mean anything.
    EXPECT_TRUE(fs::exists(home.path() / "Documents" / "TallyvaneError.log") ||
                fs::exists(home.path() / "Documents" / "Tallyvane-Hist.log"));
    // The key was not copied into the settings; its line keeps an empty value.
    EXPECT_THAT(test::ReadAll(SettingsFile()), HasSubstr("Tiingo API key=\r\n"));
    ExpectNoFileHolds(kKey);
}

TEST_F(KeysAndProxy, KeyFromASystemdCredential) {
    const fs::path credentials = home.path() / "credentials";
    fs::create_directories(credentials);
    // The trailing newline checks that the program strips it before use.
    test::WriteAll(credentials / "tiingo-api-key", kKey + "\n");
    extra["CREDENTIALS_DIRECTORY"] = credentials.string();
    const auto run = RunList();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("2 of 3 funds downloaded"));
    // Only settings.ini is checked, because the credential file written above holds the key
    // itself.
    EXPECT_THAT(test::ReadAll(SettingsFile()), Not(HasSubstr(kKey)));
}

// Without a key anywhere the run says where it looked and how to give one,
// and sends no request.
TEST_F(KeysAndProxy, NoKeyAnywhereSaysWhereItLooked) {
    // Turning the keyring on makes the program try it, so the message must also name the keyring
    // and DBUS_SESSION_BUS_ADDRESS.
    SetSetting("Keys in keyring", "True");
    const auto run = RunList();
    EXPECT_NE(run.exitCode, 0);
    const std::string said = run.out + run.err;
    for (const std::string& part : {std::string("TALLYVANE_TIINGO_API_KEY"), std::string("tiingo-api-key"),
                                    std::string("CREDENTIALS_DIRECTORY is not set"), std::string("keyring"),
                                    std::string("DBUS_SESSION_BUS_ADDRESS"), SettingsFile().string()})
        EXPECT_THAT(said, HasSubstr(part));
    // With no key the list is not read into requests at all: zero funds, not zero of three.
    EXPECT_THAT(said, HasSubstr("0 of 0 funds downloaded"));
}

// Every request of the run goes through the proxy named by http_proxy, with
// the user name and password of the settings; the password is logged nowhere.
TEST_F(KeysAndProxy, EveryRequestGoesThroughTheProxyWithItsAccount) {
    const std::string password = "pr0xy-Pa55-7781";
    LoopbackProxy proxy("ann", password);
    // Every URL the program fetches over http should go to the proxy at this address.
    extra["http_proxy"] = proxy.url();
    SetSetting("Tiingo API key", kKey);
    SetSetting("Username", "ann");
    SetSetting("Password", password);
    const auto run = RunList();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("2 of 3 funds downloaded"));
    const auto forwarded = proxy.forwarded();
    // Exactly three: one request per fund, including the one that does not download.
    EXPECT_EQ(forwarded.size(), 3u);
    for (const char* code : {"AAPL", "MSFT", "UNKNOWNX"})
        EXPECT_TRUE(std::any_of(forwarded.begin(), forwarded.end(), [&](const std::string& line) {
            return line.find(code) != std::string::npos;
        })) << code;
    // No 407 at all means each first request already carried the credentials, with no challenge
    // round trip.
    EXPECT_EQ(proxy.refused(), 0);
    EXPECT_THAT(run.out + run.err, Not(HasSubstr(password)));
    for (const char* log : {"TallyvaneError.log", "Tallyvane-Hist.log"})
        EXPECT_THAT(test::ReadAll(home.path() / "Documents" / log), Not(HasSubstr(password)));
}

TEST_F(KeysAndProxy, ProxyRefusesWithoutThePassword) {
    LoopbackProxy proxy("ann", "right-password");
    extra["http_proxy"] = proxy.url();
    SetSetting("Tiingo API key", kKey);
    SetSetting("Username", "ann");
    SetSetting("Password", "wrong-password");
    const auto run = RunList();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(proxy.forwarded().empty());
    // At least one refusal per fund; repeated attempts may add more.
    EXPECT_GE(proxy.refused(), 3);
    EXPECT_THAT(run.out, HasSubstr("0 of 3 funds downloaded"));
    // The wrong password must not appear in the error log that reports the refusals.
    EXPECT_THAT(test::ReadAll(home.path() / "Documents" / "TallyvaneError.log"), Not(HasSubstr("wrong-password")));
}

}  // namespace
}  // namespace tv
