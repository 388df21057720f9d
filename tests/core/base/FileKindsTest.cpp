/*
 * Tests how a path is sorted into kinds (KindOfFile), how reading refuses anything but a regular
 * file (ReadFileFromDisk), and how a path is checked before writing (CheckWriteTarget and
 * WriteTargetReason). The fixture builds a file, a folder, a named pipe, and symbolic links to the
 * file, the pipe, a device and a missing name, so each kind is met both directly and through a
 * link. The write checks are also shown to create nothing and change nothing in the folder.
 */
#include "base/FileKinds.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "base/TextFile.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// The names in a folder, to see that looking leaves nothing behind.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A folder in which no file can be created, also for root (whom the owner's
// rights do not hold back): empty when this machine has none.
std::string FolderRefusingFiles(const fs::path& scratch) {
    const fs::path readOnly = scratch / "read-only";
    fs::create_directories(readOnly);
    // Only read and search rights for the owner, so an ordinary user cannot create files there.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // Root ignores those rights, so /sys, where root cannot create files either, is tried next.
    for (const fs::path& folder : {readOnly, fs::path("/sys")}) {
        std::string probe = (folder / "probe-XXXXXX").string();
        const int fd = ::mkstemp(probe.data());
        // mkstemp failing proves no file can be made there; otherwise the probe file is closed and
        // removed again.
        if (fd < 0) return folder.string();
        ::close(fd);
        ::unlink(probe.c_str());
    }
    // Empty when both folders took a file; the check that needs such a folder is then skipped.
    return {};
}

class FileKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteAll(dir.path() / "file.json", "old");
        fs::create_directory(dir.path() / "folder");
        // Opening a FIFO for reading would block until a writer came, which is what reading must
        // avoid.
        ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
        fs::create_symlink(dir.path() / "file.json", dir.path() / "link-to-file");
        fs::create_symlink(dir.path() / "pipe", dir.path() / "link-to-pipe");
        fs::create_symlink("/dev/zero", dir.path() / "link-to-zero");
        // The target never exists, which gives a dangling link.
        fs::create_symlink(dir.path() / "gone", dir.path() / "link-to-nothing");
    }
    // Rights are given back so the scratch folder can be removed. The error code absorbs the case
    // where the read-only folder was never made.
    void TearDown() override { fs::permissions(dir.path() / "read-only", fs::perms::owner_all, ec); }
    std::string At(const char* name) const { return (dir.path() / name).string(); }

    test::ScratchDir dir;
    std::error_code ec;
};

TEST_F(FileKindsTest, SaysWhatAPathNames) {
    struct Case {
        std::string path;
        FileKind kind;
    };
    // Links are followed to what they name. A dangling link is told apart from a missing path, and
    // a path through a regular file counts as missing.
    const Case cases[] = {
        {At("file.json"), FileKind::Regular},
        {At("folder"), FileKind::Folder},
        {At("pipe"), FileKind::Pipe},
        {"/dev/null", FileKind::Device},
        {At("link-to-file"), FileKind::Regular},
        {At("link-to-pipe"), FileKind::Pipe},
        {At("link-to-zero"), FileKind::Device},
        {At("link-to-nothing"), FileKind::LinkToNothing},
        {At("missing"), FileKind::Missing},
        {At("file.json/below"), FileKind::Missing},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfFile(c.path), c.kind) << c.path;
}

// None of these is ever opened: a pipe would wait for a writer, /dev/zero
// would never end.
TEST_F(FileKindsTest, ReadingWhatIsNotAFileGivesNothingAtOnce) {
    test::RecordingErrorSink errors;
    for (const char* name : {"pipe", "link-to-pipe", "link-to-zero", "folder", "link-to-nothing"}) {
        // The preset text shows that a failed read empties it rather than keeping the old content.
        std::string text = "stale";
        EXPECT_FALSE(ReadFileFromDisk(At(name), text, errors)) << name;
        EXPECT_EQ(text, "") << name;
    }
    std::string text;
    EXPECT_TRUE(ReadFileFromDisk(At("link-to-file"), text, errors));
    EXPECT_EQ(text, "old");
}

TEST_F(FileKindsTest, AWriteTargetIsAFileOrNothingInAFolderThatTakesFiles) {
    using Problem = WriteTarget::Problem;
    const std::string refusing = FolderRefusingFiles(dir.path());
    struct Case {
        std::string path;
        Problem problem;
        std::string writePath;
        std::string reason;
    };
    // A link to a regular file is written through to its target, while a link to anything else
    // keeps its own path. A trailing slash marks a folder even when nothing exists there, and a
    // parent that is a file counts as a missing folder.
    const Case cases[] = {
        {At("new.json"), Problem::None, At("new.json"), ""},
        {At("file.json"), Problem::None, At("file.json"), ""},
        {At("link-to-file"), Problem::None, At("file.json"), ""},
        {At("pipe"), Problem::NotAFile, At("pipe"), "it is a named pipe (FIFO), not a file"},
        {At("link-to-pipe"), Problem::NotAFile, At("link-to-pipe"), "it is a named pipe (FIFO), not a file"},
        {At("folder"), Problem::NotAFile, At("folder"), "it is a folder, not a file"},
        {At("new-folder/"), Problem::NotAFile, At("new-folder/"), "it is a folder, not a file"},
        {"/dev/null", Problem::NotAFile, "/dev/null", "it is a device, not a file"},
        {"/dev/full", Problem::NotAFile, "/dev/full", "it is a device, not a file"},
        {At("link-to-nothing"), Problem::NotAFile, At("link-to-nothing"),
         "it is a link to something that does not exist"},
        {At("no-folder/report.json"), Problem::FolderMissing, At("no-folder/report.json"),
         "the folder " + At("no-folder") + " does not exist"},
        {At("file.json/report.json"), Problem::FolderMissing, At("file.json/report.json"),
         "the folder " + At("file.json") + " does not exist"},
    };
    const auto before = NamesIn(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const WriteTarget target = CheckWriteTarget(c.path);
        EXPECT_EQ(target.problem, c.problem);
        EXPECT_EQ(target.writePath, c.writePath);
        EXPECT_EQ(WriteTargetReason(target, "English"), c.reason);
    }
    if (!refusing.empty()) {
        const WriteTarget target = CheckWriteTarget(refusing + "/report.json");
        EXPECT_EQ(target.problem, Problem::FolderNotWritable);
        EXPECT_EQ(WriteTargetReason(target, "English"), "no file can be created in the folder " + refusing);
    }
    // The checks left no probe file behind, and the pipe and the link are unchanged.
    EXPECT_EQ(NamesIn(dir.path()), before);
    EXPECT_EQ(KindOfFile(At("pipe")), FileKind::Pipe);
    EXPECT_EQ(fs::read_symlink(At("link-to-file")), dir.path() / "file.json");
}

}  // namespace
}  // namespace tv
