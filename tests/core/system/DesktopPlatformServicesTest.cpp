// Handing a link to the desktop's opener: the opener runs with the link as
// its one argument, and the program neither waits for it nor keeps a thread
// or a child process for it while it runs.

#include "system/PlatformServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// PATH points at a folder with a stand-in opener for the length of a test.
class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        ::setenv("PATH", dir.path().c_str(), 1);
    }
    void TearDown() override {
        test::WriteAll(dir.path() / "release", "");  // lets a waiting opener end
        ::setenv("PATH", savedPath.c_str(), 1);
    }

    // An opener that notes its argument, then stays until the test releases it.
    void InstallWaitingOpener() {
        const fs::path opener = dir.path() / "xdg-open";
        test::WriteAll(opener,
                       "#!/bin/sh\n"
                       "PATH=/usr/bin:/bin\n"
                       "here=$(dirname \"$0\")\n"
                       "printf '%s' \"$1\" > \"$here/opened.part\" && mv \"$here/opened.part\" \"$here/opened\"\n"
                       // Ends too when the folder is gone, so no opener outlives its test.
                       "while [ ! -e \"$here/release\" ] && [ -d \"$here\" ]; do sleep 0.05; done\n");
        fs::permissions(opener, fs::perms::owner_all);
    }

    // The bound only keeps a broken test from hanging.
    bool WaitForFile(const fs::path& file) {
        for (int i = 0; i < 400 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::exists(file);
    }

    test::ScratchDir dir;
    std::string savedPath;
    DesktopPlatformServices platform;
};

TEST_F(OpenerTest, OpenerRunsWithoutAThreadOrChildLeftWaitingForIt) {
    InstallWaitingOpener();
    const int threadsBefore = ThreadsOfThisProcess();
    ASSERT_TRUE(platform.OpenUrl("https://example.org/a b?x=1&y=2"));
    ASSERT_TRUE(WaitForFile(dir.path() / "opened"));
    EXPECT_EQ(test::ReadAll(dir.path() / "opened"), "https://example.org/a b?x=1&y=2");
    // The opener still runs, and nothing of this process waits for it.
    EXPECT_FALSE(fs::exists(dir.path() / "release"));
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(OpenerTest, FolderIsHandedOverTheSameWay) {
    InstallWaitingOpener();
    ASSERT_TRUE(platform.OpenFolder("/tmp/Tallyvane Downloads"));
    ASSERT_TRUE(WaitForFile(dir.path() / "opened"));
    EXPECT_EQ(test::ReadAll(dir.path() / "opened"), "/tmp/Tallyvane Downloads");
}

TEST_F(OpenerTest, RefusedWithoutAnOpenerOrForAnythingButALink) {
    EXPECT_FALSE(platform.OpenUrl("https://example.org/"));  // no opener on PATH
    InstallWaitingOpener();
    for (const char* refused : {"-x", "/usr/bin/xterm", "javascript:alert(1)", "https://a\nb"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(platform.OpenUrl(refused));
    }
    EXPECT_FALSE(platform.OpenFolder("relative/folder"));
    EXPECT_FALSE(fs::exists(dir.path() / "opened"));
}

TEST_F(OpenerTest, AnOpenerThatCannotBeStartedIsReported) {
    const fs::path opener = dir.path() / "xdg-open";
    test::WriteAll(opener, "#!/nonexistent/interpreter\n");
    fs::permissions(opener, fs::perms::owner_all);
    EXPECT_FALSE(platform.OpenUrl("https://example.org/"));
}

// xdg-open ends with 3 or 4 when no program could open the link: the
// program must say so instead of pretending it opened.
TEST_F(OpenerTest, AnOpenerThatFindsNoProgramIsReported) {
    const fs::path opener = dir.path() / "xdg-open";
    for (const char* exitCode : {"3", "4"}) {
        SCOPED_TRACE(exitCode);
        test::WriteAll(opener, std::string("#!/bin/sh\nexit ") + exitCode + "\n");
        fs::permissions(opener, fs::perms::owner_all);
        EXPECT_FALSE(platform.OpenUrl("https://example.org/"));
        EXPECT_FALSE(platform.OpenFolder("/tmp"));
    }
    test::WriteAll(opener, "#!/bin/sh\nexit 0\n");
    fs::permissions(opener, fs::perms::owner_all);
    EXPECT_TRUE(platform.OpenUrl("https://example.org/"));
}

}  // namespace
}  // namespace tv
