// The unattended run given inputs that are not what they seem: a long
// settings file, a run report target that is a pipe, a folder or a device,
// download lists that are not files, a service that sends the request on to
// another host. The run says what is wrong, and no scripted caller mistakes
// it for a good run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/TextLines.h"
#include "core/download/HttpTestServers.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

class UnusualInputs : public ::testing::Test {
protected:
    // servicesim, the default settings of a first start, and the Tiingo key
    // unless the test puts it somewhere itself.
    void StartService(bool withKey = true) {
        sim = std::make_unique<test::ServiceSimProcess>(
            std::vector<std::string>{"--today", "2024-03-08", "--key", "demo"});
        ASSERT_EQ(Run({}).exitCode, 0);
        if (withKey) SetSetting("Tiingo API key", "demo");
        WriteList("Two", {"AAPL,Apple Inc", "MSFT,Microsoft Corp"});
    }

    test::ProgramResult Run(const std::vector<std::string>& args, long long fileSizeLimit = 0) const {
        fs::create_directories(home.path() / "tmp");
        std::map<std::string, std::string> env = {{"HOME", home.path().string()},
                                                  {"PATH", "/usr/bin:/bin"},
                                                  {"LANG", "en_US.UTF-8"},
                                                  {"TMPDIR", (home.path() / "tmp").string()}};
        if (sim)
            for (const auto& [name, value] : sim->environment()) env[name] = value;
        for (const auto& [name, value] : extraEnvironment) env[name] = value;
        // The bound only keeps a fault (a read of a pipe) from hanging the suite.
        return test::RunProgramWith(TALLYVANE_PROGRAM, args, env, 60, {}, fileSizeLimit);
    }

    fs::path SettingsFile() const { return home.path() / ".config/Tallyvane/settings.ini"; }
    fs::path ListFolder() const { return home.path() / ".local/share/Tallyvane"; }
    fs::path Storage() const { return home.path() / "Documents/Tallyvane Downloads"; }
    fs::path Documents() const { return home.path() / "Documents"; }

    // Sets a key, adding the line when the file has none.
    void SetSetting(const std::string& key, const std::string& value) const {
        test::SetSettingLine(SettingsFile(), key, value);
    }

    void WriteList(const std::string& name, const std::vector<std::string>& funds) {
        test::WriteAll(ListFolder() / (name + " List.csv"), JoinCrLf(funds) + "\r\n");
    }

    std::string ErrorLogs() const {
        std::string logs;
        for (const char* name : {"TallyvaneError-Old.log", "TallyvaneError.log"})
            if (fs::exists(Documents() / name)) logs += test::ReadAll(Documents() / name);
        return logs;
    }

    test::ScratchDir home;
    std::unique_ptr<test::ServiceSimProcess> sim;
    std::map<std::string, std::string> extraEnvironment;
};

const std::vector<std::string> kLatestTwo = {"/src,tiingo", "/td", "/lst,Two"};

// Other tools' keys and comments make a settings file long; its keys count
// wherever they stand, and reading it changes nothing in it.
TEST_F(UnusualInputs, ALongSettingsFileIsReadToTheEnd) {
    StartService(/*withKey=*/false);
    std::string text;
    for (const auto& line : SplitLines(test::ReadAll(SettingsFile())))
        if (line.rfind("Tiingo API key=", 0) != 0) text += line + "\r\n";
    for (int i = 0; i < 600; ++i) text += "; a comment line of another tool " + std::to_string(i) + "\r\n";
    text += "Tiingo API key=demo\r\n";
    test::WriteAll(SettingsFile(), text);
    const auto result = Run(kLatestTwo);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("2 of 2 funds downloaded."), std::string::npos) << result.out;
    EXPECT_EQ(test::ReadAll(SettingsFile()), text);
}

// A report target that cannot take a file is refused before anything is
// downloaded, and left as it was; a link to a file is written through.
TEST_F(UnusualInputs, ReportTargets) {
    StartService();
    const fs::path at = home.path() / "targets";
    fs::create_directories(at);
    ASSERT_EQ(::mkfifo((at / "pipe").c_str(), 0600), 0);
    fs::create_directory(at / "folder");
    test::WriteAll(at / "file.json", "old");
    fs::create_symlink(at / "file.json", at / "link-to-file");
    fs::create_symlink(at / "pipe", at / "link-to-pipe");
    // A device is named through a link of the test's own: should the program
    // ever replace what it names, the link goes, not the device itself.
    fs::create_symlink("/dev/null", at / "link-to-device");
    fs::path refusing = at / "read-only";
    fs::create_directory(refusing);
    fs::permissions(refusing, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() == 0) refusing = "/sys";  // the owner's rights do not hold back root

    struct Case {
        const char* name;
        fs::path target;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"a named pipe", at / "pipe", 2, "it is a named pipe (FIFO), not a file"},
        {"a folder", at / "folder", 2, "it is a folder, not a file"},
        {"a device", at / "link-to-device", 2, "it is a device, not a file"},
        {"a link to a named pipe", at / "link-to-pipe", 2, "it is a named pipe (FIFO), not a file"},
        {"a folder that takes no files", refusing / "report.json", 2, "no file can be created in the folder"},
        {"a folder that does not exist", at / "missing" / "report.json", 2, "does not exist"},
        {"a link to a file", at / "link-to-file", 0, "The run report was written to"},
        {"a new file", at / "new.json", 0, "The run report was written to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto args = kLatestTwo;
        args.insert(args.end(), {"--report", c.target.string()});
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        EXPECT_NE((result.out + result.err).find(c.says), std::string::npos) << result.out << result.err;
        if (c.exitCode == 2) {
            EXPECT_NE(result.err.find("The run report cannot be written to " + c.target.string()), std::string::npos)
                << result.err;
            EXPECT_EQ(result.out.find("funds downloaded"), std::string::npos) << result.out;
        }
    }
    EXPECT_EQ(fs::symlink_status(at / "pipe").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(at / "link-to-pipe").type(), fs::file_type::symlink);
    EXPECT_TRUE(fs::is_empty(at / "folder"));
    EXPECT_EQ(fs::symlink_status(at / "link-to-device").type(), fs::file_type::symlink);
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
    EXPECT_EQ(fs::symlink_status(at / "link-to-file").type(), fs::file_type::symlink);
    EXPECT_EQ(nlohmann::json::parse(test::ReadAll(at / "file.json"))["totals"]["funds"], 2);
    EXPECT_EQ(nlohmann::json::parse(test::ReadAll(at / "new.json"))["totals"]["funds"], 2);
    fs::permissions(at / "read-only", fs::perms::owner_all);
}

// A report that cannot be written when the run ends (here: the file would
// pass the process's file size limit) makes the exit code 5, whatever the
// run itself came to, so a script never reads an old report for this run's.
TEST_F(UnusualInputs, AReportNotWrittenAtTheEndGivesExitCode5) {
    StartService();
    // Long names: they stand in the report twice (name and file), in the
    // raw download once, so the report is the largest file the run writes.
    const std::string longName(150, 'n');
    WriteList("Long", {"AAPL,Apple " + longName, "MSFT,Microsoft " + longName});
    const fs::path report = home.path() / "report.json";
    std::vector<std::string> args = {"/src,tiingo", "/td", "/lst,Long", "--report", report.string()};
    const auto whole = Run(args);
    ASSERT_EQ(whole.exitCode, 0) << whole.out << whole.err;
    const auto reportSize = static_cast<long long>(fs::file_size(report));
    fs::remove(report);
    const auto result = Run(args, reportSize - 1);
    EXPECT_EQ(result.exitCode, 5) << result.out << result.err;
    EXPECT_NE(result.out.find("2 of 2 funds downloaded."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("The run report could not be written to " + report.string()), std::string::npos)
        << result.out;
    EXPECT_FALSE(fs::exists(report));
}

// A list that is not a file is refused with the reason: it is never opened,
// so a pipe cannot hold the run and /dev/zero cannot fill the memory.
TEST_F(UnusualInputs, AListThatCannotBeReadIsRefusedWithTheReason) {
    StartService();
    ASSERT_EQ(::mkfifo((ListFolder() / "Pipe List.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", ListFolder() / "Zero List.csv");
    fs::create_directory(ListFolder() / "Folder List.csv");
    struct Case {
        const char* list;
        const char* reason;
    };
    const Case cases[] = {
        {"Pipe", "it is a named pipe (FIFO), not a file"},
        {"Zero", "it is a device, not a file"},
        {"Folder", "it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto result = Run({"/src,tiingo", "/td", std::string("/lst,") + c.list});
        EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
        EXPECT_NE(result.err.find(std::string("The download list ") + c.list + " List.csv cannot be read: " + c.reason +
                                  ". Nothing is downloaded."),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.out.find("funds downloaded"), std::string::npos) << result.out;
    }
    EXPECT_EQ(fs::symlink_status(ListFolder() / "Pipe List.csv").type(), fs::file_type::fifo);
}

// The service's host answers with a redirect to another host: the request,
// with its key, does not go there; the fund's failure says why, and the
// error log has it.
TEST_F(UnusualInputs, ARedirectToAnotherHostIsNotFollowed) {
    StartService();
    test::LoopbackHttpServer service;
    // The same servicesim, but under another host name: another host all the same.
    const std::string elsewhere = "http://localhost:" + std::to_string(sim->port());
    service.server().Get(".*", [elsewhere](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(elsewhere + req.target);
    });
    service.Start();
    extraEnvironment["TALLYVANE_TIINGO_URL"] = service.Url("");
    const auto result = Run(kLatestTwo);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("0 of 2 funds downloaded"), std::string::npos) << result.out;
    const std::string logs = ErrorLogs();
    EXPECT_NE(logs.find("redirected to another host, " + elsewhere), std::string::npos) << logs;
    EXPECT_EQ(logs.find("demo"), std::string::npos) << "the key is masked";
    const std::string missing = test::ReadAll(Documents() / "Tallyvane-Day.log");
    EXPECT_NE(missing.find("The service sent the request on to another host"), std::string::npos) << missing;
}

}  // namespace
}  // namespace tv
