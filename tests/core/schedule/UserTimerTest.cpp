/*
 * Tests the unattended download schedule. It covers the command line of a scheduled run, how its
 * arguments are quoted for systemd units and for a crontab, and where the unit and credential
 * folders lie. It also covers UserTimer, which installs, reads back and removes the schedule: as a
 * systemd user timer when systemctl works, otherwise as a crontab line. FakeTools replaces the
 * system tools, so each test sets what systemctl and crontab answer, then checks both the files
 * written and the commands called. Two tests run real tools: systemd-analyze, when present, checks
 * the generated units, and SystemCommandRunner runs ordinary shell commands.
 */
#include "schedule/UserTimer.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Stands in for systemctl and crontab: records every call, keeps a crontab in
// memory and answers with the exit codes a test sets.
class FakeTools : public CommandRunner {
public:
    // When false, every systemctl call fails with exit code 1, which the tests use to force the
    // crontab path.
    bool systemdRunning = true;
    bool crontabPresent = true;
    // Whether crontab -l finds a table; when false it answers exit 1 with a no-crontab message.
    bool hasCrontab = false;
    std::string crontab;
    int enableExitCode = 0;
    std::vector<std::string> calls;

    CommandResult Run(const std::vector<std::string>& argv, const std::string& input) override {
        std::string call;
        // Each call is recorded as one space-joined line, which the tests match as whole strings.
        for (const std::string& arg : argv) call += (call.empty() ? "" : " ") + arg;
        calls.push_back(call);
        if (argv[0] == "systemctl") {
            if (!systemdRunning) return {1, "Failed to connect to bus"};
            // Only the enable step answers with the chosen exit code; every other systemctl call
            // succeeds.
            if (argv.size() > 2 && argv[2] == "enable") return {enableExitCode, "enable refused"};
            return {0, {}};
        }
        if (argv[0] == "crontab") {
            // 127 is the shell's code for a command that was not found.
            if (!crontabPresent) return {127, {}};
            if (argv[1] == "-l")
                return hasCrontab ? CommandResult{0, crontab} : CommandResult{1, "no crontab for me\n"};
            // Any other crontab call, such as the install's crontab -, replaces the stored table
            // with the given input.
            crontab = input;
            hasCrontab = true;
            return {0, {}};
        }
        return {127, {}};
    }
};

ScheduledDownload Download(ClockTime time, std::string list = "AEX") {
    // Fields in order: start time, list name, source code, whether the latest quotes are wanted,
    // the program's absolute path, and no credentials.
    return {time, std::move(list), "tiingo", true, "/opt/tallyvane/bin/tallyvane", {}};
}

TEST(UnattendedArguments, CommandLineOfTheDownload) {
    ScheduledDownload download = Download({22, 45}, "CAC 40");
    // Latest quotes give /td and otherwise /yst. The source is trimmed and lowercased, the list
    // travels as /lst,<name> with its spaces intact, and --resume comes last.
    EXPECT_EQ(*UnattendedArguments(download), (std::vector<std::string>{"/opt/tallyvane/bin/tallyvane", "/td",
                                                                        "/lst,CAC 40", "/src,tiingo", "--resume"}));
    download.latestQuotes = false;
    download.sourceCode = " EODHD ";
    EXPECT_EQ(*UnattendedArguments(download), (std::vector<std::string>{"/opt/tallyvane/bin/tallyvane", "/yst",
                                                                        "/lst,CAC 40", "/src,eodhd", "--resume"}));
}

TEST(UnattendedArguments, RefusesWhatCannotTravelOnTheCommandLine) {
    struct Case {
        const char* what;
        ScheduledDownload download;
    };
    // Each case must be refused: an empty or blank list, or one holding a slash, a comma or a line
    // break. The same goes for a source that is unknown or not offered, and for a program path
    // that is not absolute.
    const Case cases[] = {
        {"empty list", Download({1, 0}, "")},
        {"blank list", Download({1, 0}, "  ")},
        {"slash in list", Download({1, 0}, "a/b")},
        {"comma in list", Download({1, 0}, "a,b")},
        {"line break in list", Download({1, 0}, "a\nExecStartPost=/bin/rm")},
        {"unknown source", {{1, 0}, "AEX", "yahoo", true, "/usr/bin/tallyvane", {}}},
        {"source not offered", {{1, 0}, "AEX", "mktwatch", true, "/usr/bin/tallyvane", {}}},
        {"relative program", {{1, 0}, "AEX", "av", true, "tallyvane", {}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(UnattendedArguments(c.download)) << c.what;
}

TEST(Quoting, ArgumentsReachTheProgramLiterally) {
    struct Case {
        const char* argument;
        const char* systemd;
        const char* crontab;
    };
    // In a systemd unit each argument is double-quoted, with % and $ doubled and with backslash
    // and double quote escaped by a backslash. In a crontab it is single-quoted, % is escaped as
    // \% since cron turns a bare % into a line break, and a single quote becomes '\''. $ needs no
    // escape there, because single quotes stop the shell from expanding it.
    const Case cases[] = {
        {"/lst,AEX", R"("/lst,AEX")", R"('/lst,AEX')"},
        {"/lst,S&P 500", R"("/lst,S&P 500")", R"('/lst,S&P 500')"},
        {"/lst,100% tech", R"("/lst,100%% tech")", R"('/lst,100\% tech')"},
        {"/lst,$HOME", R"("/lst,$$HOME")", R"('/lst,$HOME')"},
        {"/lst,Joe's \"best\"", R"("/lst,Joe's \"best\"")", R"('/lst,Joe'\''s "best"')"},
        {R"(/lst,back\slash)", R"("/lst,back\\slash")", R"('/lst,back\slash')"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteForSystemd(c.argument), c.systemd);
        EXPECT_EQ(QuoteForCrontab(c.argument), c.crontab);
    }
}

TEST(UserUnitFolder, FollowsTheConfigFolder) {
    std::map<std::string, std::string> vars{{"HOME", "/home/ann"}};
    const EnvironmentLookup lookup = [&vars](const char* name) -> const char* {
        const auto found = vars.find(name);
        return found == vars.end() ? nullptr : found->second.c_str();
    };
    // XDG_CONFIG_HOME is used when set, otherwise HOME with .config added; with neither, the
    // result is an empty path.
    EXPECT_EQ(UserUnitFolder(lookup), fs::path("/home/ann/.config/systemd/user"));
    vars["XDG_CONFIG_HOME"] = "/home/ann/cfg";
    EXPECT_EQ(UserUnitFolder(lookup), fs::path("/home/ann/cfg/systemd/user"));
    vars.clear();
    EXPECT_TRUE(UserUnitFolder(lookup).empty());
}

class UserTimerTest : public ::testing::Test {
protected:
    // Declaration order matters: members are built in that order, and timer takes both the units
    // folder and the tools.
    test::ScratchDir home;
    fs::path units = home.path() / ".config" / "systemd" / "user";
    FakeTools tools;
    UserTimer timer{units, tools};
};

TEST_F(UserTimerTest, SystemdTimerInstalledAndRemovedAlone) {
    // Units of the user's own stay untouched.
    fs::create_directories(units);
    test::WriteAll(units / "backup.timer", "[Timer]\nOnCalendar=daily\n");

    // A systemd install writes a service whose ExecStart quotes every argument and a timer firing
    // Monday to Friday at the chosen time, then enables the timer. The crontab stays untouched.
    ASSERT_TRUE(timer.Install(Download({7, 5})).ok);
    const std::string service = test::ReadAll(units / kServiceUnitName);
    EXPECT_THAT(
        service,
        HasSubstr("\nExecStart=\"/opt/tallyvane/bin/tallyvane\" \"/td\" \"/lst,AEX\" \"/src,tiingo\" \"--resume\"\n"));
    EXPECT_THAT(test::ReadAll(units / kTimerUnitName), HasSubstr("\nOnCalendar=Mon..Fri *-*-* 07:05:00\n"));
    EXPECT_THAT(tools.calls, ::testing::Contains("systemctl --user enable tallyvane-download.timer"));

    const TimerState state = timer.State();
    EXPECT_EQ(state.method, TimerMethod::Systemd);
    EXPECT_EQ(state.time, (ClockTime{7, 5}));
    EXPECT_FALSE(tools.hasCrontab);

    // Removal disables and stops the timer and deletes only this program's two units. The user's
    // backup.timer keeps every byte.
    ASSERT_TRUE(timer.Remove().ok);
    EXPECT_FALSE(fs::exists(units / kServiceUnitName));
    EXPECT_FALSE(fs::exists(units / kTimerUnitName));
    EXPECT_EQ(test::ReadAll(units / "backup.timer"), "[Timer]\nOnCalendar=daily\n");
    EXPECT_THAT(tools.calls, ::testing::Contains("systemctl --user disable --now tallyvane-download.timer"));
    EXPECT_FALSE(timer.State().installed());
    // Only our files were ever in the folder besides the user's one.
    EXPECT_EQ(std::distance(fs::directory_iterator(units), fs::directory_iterator{}), 1);
}

TEST_F(UserTimerTest, RefusedEnableLeavesNoFilesBehind) {
    tools.enableExitCode = 1;
    // When enable fails, the tool's output becomes the detail and the unit files already written
    // are removed again.
    const TimerChange change = timer.Install(Download({7, 5}));
    EXPECT_FALSE(change.ok);
    EXPECT_EQ(change.detail, "enable refused");
    EXPECT_FALSE(fs::exists(units / kServiceUnitName));
    EXPECT_FALSE(fs::exists(units / kTimerUnitName));
}

TEST_F(UserTimerTest, CrontabLineWithoutSystemd) {
    tools.systemdRunning = false;
    tools.hasCrontab = true;
    tools.crontab = "MAILTO=ann\n0 3 * * * /usr/bin/backup # nightly\n";

    // The line holds minute, hour, any day of the month, any month, weekdays 1-5, the quoted
    // command and a marker comment. The marker lets a later install or removal find the line. The
    // second install replaces it, the user's own lines stay, and no unit folder is created.
    ASSERT_TRUE(timer.Install(Download({22, 45}, "100% tech")).ok);
    ASSERT_TRUE(timer.Install(Download({6, 30}, "100% tech")).ok);  // a second install replaces the line
    EXPECT_EQ(tools.crontab,
              "MAILTO=ann\n0 3 * * * /usr/bin/backup # nightly\n"
              "30 6 * * 1-5 '/opt/tallyvane/bin/tallyvane' '/td' '/lst,100\\% tech' '/src,tiingo' '--resume' # "
              "tallyvane-download\n");
    EXPECT_FALSE(fs::exists(units));

    const TimerState state = timer.State();
    EXPECT_EQ(state.method, TimerMethod::Crontab);
    EXPECT_EQ(state.time, (ClockTime{6, 30}));

    ASSERT_TRUE(timer.Remove().ok);
    // Removal gives back the user's table exactly as it was.
    EXPECT_EQ(tools.crontab, "MAILTO=ann\n0 3 * * * /usr/bin/backup # nightly\n");
    EXPECT_FALSE(timer.State().installed());
}

TEST_F(UserTimerTest, UnreadableCrontabIsNeverReplaced) {
    class BrokenCrontab : public FakeTools {
    public:
        CommandResult Run(const std::vector<std::string>& argv, const std::string& input) override {
            // This returns the same exit code 1 as a missing table, and only the message differs.
            // UserTimer must therefore tell the two apart by the output and install nothing here.
            if (argv[0] == "crontab" && argv[1] == "-l") return {1, "crontab: permission denied\n"};
            return FakeTools::Run(argv, input);
        }
    } broken;
    broken.systemdRunning = false;
    broken.crontab = "0 3 * * * /usr/bin/backup\n";
    UserTimer brokenTimer(units, broken);
    EXPECT_FALSE(brokenTimer.Install(Download({1, 0})).ok);
    EXPECT_EQ(broken.crontab, "0 3 * * * /usr/bin/backup\n");
    // No crontab - call was made, so the user's table was never overwritten.
    EXPECT_THAT(broken.calls, ::testing::Not(::testing::Contains("crontab -")));
}

TEST_F(UserTimerTest, NoSchedulerAtAll) {
    tools.systemdRunning = false;
    tools.crontabPresent = false;
    // With neither tool working no method is offered, installing fails and nothing is written.
    EXPECT_EQ(timer.AvailableMethod(), TimerMethod::None);
    EXPECT_FALSE(timer.Install(Download({1, 0})).ok);
    EXPECT_FALSE(fs::exists(units));
}

TEST_F(UserTimerTest, SwitchingToSystemdRemovesTheCrontabLine) {
    tools.hasCrontab = true;
    tools.crontab =
        "0 3 * * * /usr/bin/backup\n"
        "0 4 * * 1-5 'x' # tallyvane-download\n";
    // With systemd working, an old line carrying the marker is taken out of the crontab, so the
    // download is not scheduled twice.
    ASSERT_TRUE(timer.Install(Download({7, 0})).ok);
    EXPECT_EQ(tools.crontab, "0 3 * * * /usr/bin/backup\n");
    EXPECT_EQ(timer.State().method, TimerMethod::Systemd);
}

// The timer's run gets its key as a systemd credential: the unit names an
// owner-only file in an owner-only folder, never the key itself; switching
// the timer off removes the file.
class UserTimerCredentials : public UserTimerTest {
protected:
    fs::path credentials = home.path() / ".config" / "Tallyvane" / "credentials";
    // Given a credential folder, unlike timer, which has none and so refuses downloads that carry
    // credentials.
    UserTimer keyedTimer{units, tools, credentials};
    const std::string key = "k3y-0f-the-user-9f8e7d";

    ScheduledDownload Keyed(ClockTime time) {
        ScheduledDownload download = Download(time);
        // A credential pairs a name with the key, and the name becomes the file name in the
        // folder.
        download.credentials.emplace_back("tiingo-api-key", key);
        return download;
    }

    static mode_t Mode(const fs::path& path) {
        struct stat info {};
        // Keeps the permission and special mode bits, or gives 0 when stat fails.
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }
};

TEST_F(UserTimerCredentials, SystemdUnitLoadsTheKeyFromAnOwnerOnlyFile) {
    ASSERT_TRUE(keyedTimer.Install(Keyed({22, 45})).ok);
    const std::string unit = test::ReadAll(units / kServiceUnitName);
    // The unit points at the key's file through LoadCredential name:path. The key itself must
    // appear in neither unit nor in any command line. The file must hold exactly the key, and only
    // the owner may read the file or enter the folder.
    EXPECT_THAT(unit, HasSubstr("LoadCredential=tiingo-api-key:" + (credentials / "tiingo-api-key").string() + "\n"));
    EXPECT_THAT(unit, ::testing::Not(HasSubstr(key)));
    EXPECT_THAT(test::ReadAll(units / kTimerUnitName), ::testing::Not(HasSubstr(key)));
    for (const std::string& call : tools.calls) EXPECT_THAT(call, ::testing::Not(HasSubstr(key)));
    EXPECT_EQ(test::ReadAll(credentials / "tiingo-api-key"), key);
    EXPECT_EQ(Mode(credentials / "tiingo-api-key"), 0600u);
    EXPECT_EQ(Mode(credentials), 0700u);

    ASSERT_TRUE(keyedTimer.Remove().ok);
    EXPECT_FALSE(fs::exists(credentials / "tiingo-api-key"));
}

TEST_F(UserTimerCredentials, CrontabLinePointsAtTheFolderNotTheKey) {
    tools.systemdRunning = false;
    ASSERT_TRUE(keyedTimer.Install(Keyed({6, 30})).ok);
    // Without systemd, the crontab line passes the folder as an environment assignment, quoted
    // like the other arguments. The key file still has owner-only rights.
    EXPECT_THAT(tools.crontab, HasSubstr("'CREDENTIALS_DIRECTORY=" + credentials.string() + "'"));
    EXPECT_THAT(tools.crontab, ::testing::Not(HasSubstr(key)));
    EXPECT_EQ(Mode(credentials / "tiingo-api-key"), 0600u);
    EXPECT_EQ(keyedTimer.State().time, (ClockTime{6, 30}));
    ASSERT_TRUE(keyedTimer.Remove().ok);
    EXPECT_FALSE(fs::exists(credentials / "tiingo-api-key"));
}

TEST_F(UserTimerCredentials, WithoutACredentialFolderNothingIsInstalled) {
    // timer was built without a credential folder, so a download carrying a key is refused before
    // any unit is written.
    EXPECT_FALSE(timer.Install(Keyed({7, 0})).ok);
    EXPECT_FALSE(fs::exists(units / kServiceUnitName));
}

TEST(UserCredentialFolder, BesideTheSettings) {
    std::map<std::string, std::string> vars = {{"HOME", "/home/ann"}};
    const EnvironmentLookup lookup = [&](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
    // The credential folder lies under the same configuration base as the units, with
    // XDG_CONFIG_HOME taking precedence over HOME/.config.
    EXPECT_EQ(UserCredentialFolder(lookup), fs::path("/home/ann/.config/Tallyvane/credentials"));
    vars["XDG_CONFIG_HOME"] = "/home/ann/cfg";
    EXPECT_EQ(UserCredentialFolder(lookup), fs::path("/home/ann/cfg/Tallyvane/credentials"));
}

// systemd's own parser reads the units as meant, where the tool is present.
TEST(UserTimerUnits, SystemdAcceptsTheUnits) {
    if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
    test::ScratchDir folder;
    ScheduledDownload download = Download({22, 45}, "Joe's \"100%\" $tech");
    // ExecStart names the running test binary, a file that exists. The list name carries a single
    // quote, double quotes, % and $, to test the quoting against systemd's own parser.
    download.programPath = fs::canonical("/proc/self/exe").string();
    const auto commandLine = UnattendedArguments(download);
    ASSERT_TRUE(commandLine);
    test::WriteAll(folder.path() / "tiingo-api-key", "key");
    test::WriteAll(folder.path() / kServiceUnitName,
                   UserTimer::ServiceUnitText(
                       *commandLine, {UserTimer::CredentialLine("tiingo-api-key", folder.path() / "tiingo-api-key")}));
    test::WriteAll(folder.path() / kTimerUnitName, UserTimer::TimerUnitText(download.time));
    SystemCommandRunner runner;
    const CommandResult result =
        runner.Run({"systemd-analyze", "verify", "--man=no", (folder.path() / kServiceUnitName).string(),
                    (folder.path() / kTimerUnitName).string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Any message naming the units counts as a complaint about them, even with exit code 0.
    EXPECT_THAT(result.output, ::testing::Not(HasSubstr("tallyvane-download")));
}

TEST(SystemCommandRunner, FeedsInputAndCollectsOutput) {
    SystemCommandRunner runner;
    const std::string input(200'000, 'x');  // more than a pipe holds
    // Input must be written while output is read, or both sides stall on full pipes.
    const CommandResult cat = runner.Run({"cat"}, input);
    EXPECT_EQ(cat.exitCode, 0);
    EXPECT_EQ(cat.output, input);
    EXPECT_EQ(runner.Run({"sh", "-c", "exit 3"}).exitCode, 3);
    // A tool that cannot be started gives 127, as a shell would.
    EXPECT_EQ(runner.Run({"no-such-tool-of-tallyvane"}).exitCode, 127);
    // A tool that stops reading early ends normally, and so does this program.
    EXPECT_EQ(runner.Run({"true"}, input).exitCode, 0);
}

}  // namespace
}  // namespace tv
