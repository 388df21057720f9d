/*
 * Tests startup cleanup of files left behind by runs that did not finish. RemoveLeftoversAtStart
 * scans the storage folder, its direct subfolders and a per-user folder inside the temporary
 * folder. It removes only entries that match a writer's temporary-name pattern or a raw download
 * name, are older than kLeftoverAge and, for temporary files, belong to a writer process that has
 * ended. Raw downloads stay while another registered instance runs. Dropping that instance's
 * outcome ends its registration, so the next start removes them. TemporaryFileName and
 * ParseTemporaryFileName must round-trip the names the writer produces.
 */
#include "app/Leftovers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/TextFile.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
long EndedProcessId() {
    // The child exits at once and waitpid reaps it, so the returned id names no running process,
    // barring reuse of the id.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class LeftoversTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths end in "/" because they are built by string concatenation; the DAX subfolder
        // gives the per-list level the cleanup must scan.
        settings.storageFolder = dir.folder() + "storage/";
        settings.temporaryFolder = dir.folder() + "tmp/";
        fs::create_directories(settings.storageFolder + "DAX");
        fs::create_directories(settings.temporaryFolder);
    }

    // A file with the given age.
    fs::path Make(const fs::path& path, std::chrono::minutes age) {
        fs::create_directories(path.parent_path());
        test::WriteAll(path, "x");
        // Backdating the modification time is what the cleanup compares with kLeftoverAge; a fresh
        // file keeps the current time.
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    }

    fs::path PrivateFolder() const {
        // The private folder's name carries the user id, so each user's raw downloads are apart
        // from the shared temporary folder.
        return fs::path(settings.temporaryFolder) / ("tallyvane-" + std::to_string(::getuid()));
    }

    test::ScratchDir dir;
    Settings settings;
};

TEST_F(LeftoversTest, RemovesOnlyOwnOldLeftoversInOwnFolders) {
    // Five minutes past the limit counts as old; zero minutes stays inside it.
    const auto old = kLeftoverAge + std::chrono::minutes(5);
    const auto fresh = std::chrono::minutes(0);
    const std::string ended = std::to_string(EndedProcessId());
    const std::string self = std::to_string(::getpid());
    const fs::path storage = settings.storageFolder;
    struct Case {
        fs::path path;
        std::chrono::minutes age;
        bool removed;
    };
    const std::vector<Case> cases = {
        {storage / (".AAPL.csv.tmp-" + ended + "-a1B2c3"), old, true},         // writer gone, old
        {storage / "DAX" / (".SAP.csv.tmp-" + ended + "-Zz9Yy8"), old, true},  // per-list subfolder
        {storage / ".MSFT.csv.tmp-Qw3Er4", old, true},                         // older name without a process id
        {storage / (".IBM.csv.tmp-" + ended + "-a1B2c3x"), old, false},        // not the writer's pattern
        {storage / (".KO.csv.tmp-" + self + "-a1B2c3"), old, false},           // its writer still runs
        {storage / (".PEP.csv.tmp-" + ended + "-a1B2c3"), fresh, false},       // may still be written
        {storage / "AAPL.csv", old, false},                                    // the user's files
        {storage / ".hidden-notes", old, false},
        {storage / "DAX" / "deep" / (".X.csv.tmp-" + ended + "-a1B2c3"), old, false},  // two levels down
        {PrivateFolder() / "20240305_14;07;09.csv", old, true},                        // raw download of a killed run
        {PrivateFolder() / "20240305_9;5;7.csv", old, true},
        {PrivateFolder() / "20240305_14;07;09.csv.bak", old, false},
        {PrivateFolder() / "20240305_14;07;09.csv2", old, false},
        {PrivateFolder() / "notes.txt", old, false},
        {fs::path(settings.temporaryFolder) / "20240305_14;07;09.csv", old, false},  // the shared temporary folder
    };
    for (const auto& c : cases) Make(c.path, c.age);
    // Sets the private folder to owner-only rights, replacing those create_directories gave it,
    // before cleanup runs.
    fs::permissions(PrivateFolder(), fs::perms::owner_all, fs::perm_options::replace);

    const LeftoverOutcome outcome = RemoveLeftoversAtStart(settings);
    EXPECT_TRUE(outcome.instance.registered());
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(c.path), c.removed) << c.path;
}

TEST_F(LeftoversTest, RawFilesStayWhileAnotherInstanceRuns) {
    // Held in a unique_ptr so that reset() can end the first instance's registration partway
    // through the test.
    auto first = std::make_unique<LeftoverOutcome>(RemoveLeftoversAtStart(settings));
    ASSERT_TRUE(first->instance.registered());
    // Made after the first start, so that start's cleanup never sees it.
    const fs::path raw = Make(PrivateFolder() / "20240305_14;07;09.csv", kLeftoverAge + std::chrono::minutes(60));
    {
        // The first instance may be waiting out an hourly limit with this file open.
        const LeftoverOutcome second = RemoveLeftoversAtStart(settings);
        EXPECT_TRUE(second.instance.registered());
        EXPECT_TRUE(fs::exists(raw));
    }
    // Once every other instance has ended, the next start removes it.
    first.reset();
    // No other instance is registered now, so the old raw file is removed.
    const LeftoverOutcome third = RemoveLeftoversAtStart(settings);
    EXPECT_FALSE(fs::exists(raw));
}

TEST(TemporaryFileName, TheWritersNamesAreKnownAgain) {
    const std::string name = TemporaryFileName("AAPL.csv", 4242, "a1B2c3");
    EXPECT_EQ(name, ".AAPL.csv.tmp-4242-a1B2c3");
    const auto parts = ParseTemporaryFileName(name);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->fileName, "AAPL.csv");
    EXPECT_EQ(parts->pid, 4242);
    // Rejected in turn: no leading dot, no ".tmp-" part, an empty base name, a five-character
    // suffix, a non-numeric pid, a negative pid, a non-alphanumeric suffix character, and a pid
    // too large to parse.
    for (const char* other : {"AAPL.csv", ".AAPL.csv", ".tmp-4242-a1B2c3", ".A.tmp-42-a1B2c", ".A.tmp-x2-a1B2c3",
                              ".A.tmp--1-a1B2c3", ".A.tmp-42-a1B2c!", ".A.tmp-99999999999999999999-a1B2c3"})
        EXPECT_FALSE(ParseTemporaryFileName(other)) << other;
}

}  // namespace
}  // namespace tv
