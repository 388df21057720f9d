// The program started for the first time on a fresh account, without a
// display: it writes the default settings and creates its folders.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "model/SettingsKeys.h"
#include "base/TextFile.h"
#include "base/TextLines.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Runs the program with no arguments under a scratch HOME and a short PATH, then checks the files
// and folders it created.
TEST(FirstRun, EmptyHomeGetsDefaultSettingsAndFolders) {
    test::ScratchDir home;
    const auto result =
        test::RunProgramWith(TALLYVANE_PROGRAM, {}, {{"HOME", home.path().string()}, {"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;

    const fs::path settings = home.path() / ".config/Tallyvane/settings.ini";
    ASSERT_TRUE(fs::is_regular_file(settings));
    const auto lines = SplitLines(test::ReadAll(settings));
    // The file has exactly as many lines as the defaults for an empty Settings.
    ASSERT_EQ(lines.size(), DefaultSettingsLines(Settings{}).size());
    // The storage path is written with a trailing slash.
    EXPECT_EQ(lines[0], "OpslagPad=" + (home.path() / "Documents/Tallyvane Downloads/").string());
    EXPECT_EQ(lines[8], "Last used list=0");
    // Only the owner can read or write the settings file.
    EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_TRUE(fs::is_directory(home.path() / ".local/share/Tallyvane"));
    EXPECT_TRUE(fs::is_directory(home.path() / "Documents/Tallyvane Downloads"));
    EXPECT_NE(result.out.find("Created the default settings: " + settings.string()), std::string::npos) << result.out;

    // The second start reads the file it wrote and changes nothing.
    const std::string written = test::ReadAll(settings);
    // A second start without PATH must still exit with 0 and leave the file byte for byte
    // unchanged.
    const auto again = test::RunProgramWith(TALLYVANE_PROGRAM, {}, {{"HOME", home.path().string()}});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out.find("Created"), std::string::npos);
    EXPECT_EQ(test::ReadAll(settings), written);
}

// A first run creates the folders; files are then planted, and a second run must delete only the
// leftovers.
TEST(FirstRun, LeftoversOfAKilledRunAreRemovedAtTheNextStart) {
    test::ScratchDir home;
    const std::map<std::string, std::string> environment = {
        {"HOME", home.path().string()}, {"PATH", "/usr/bin:/bin"}, {"TMPDIR", (home.path() / "tmp").string()}};
    fs::create_directories(home.path() / "tmp");
    ASSERT_EQ(test::RunProgramWith(TALLYVANE_PROGRAM, {}, environment).exitCode, 0);

    // What a run killed an hour ago left: a half-written output file and its raw download.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const fs::path storage = home.path() / "Documents/Tallyvane Downloads";
    const fs::path half = storage / TemporaryFileName("AAPL.csv", child, "a1B2c3");
    // The raw download sits in a per-user folder under TMPDIR, named with the user id.
    const fs::path raw = home.path() / "tmp" / ("tallyvane-" + std::to_string(::getuid())) / "20240305_14;07;09.csv";
    const fs::path mine = storage / "AAPL.csv";
    for (const auto& file : {half, raw, mine}) {
        fs::create_directories(file.parent_path());
        test::WriteAll(file, "x");
        // All three files are dated an hour back, so age alone does not decide which ones go.
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    EXPECT_EQ(test::RunProgramWith(TALLYVANE_PROGRAM, {}, environment).exitCode, 0);
    EXPECT_FALSE(fs::exists(half));
    EXPECT_FALSE(fs::exists(raw));
    // An ordinary output file with the same age must survive.
    EXPECT_TRUE(fs::exists(mine));
}

}  // namespace
}  // namespace tv
