/*
 * Tests the text file reader and writer in a scratch folder; a recording sink collects error
 * reports. Output replaces a file through a temporary file and a rename, Append adds a line, and
 * Binary overwrites bytes in place. Output and Append end the text with CR LF. ReadFileFromDisk
 * quietly refuses folders, missing and hidden files, reports a read limit, and turns non-UTF-8
 * text into UTF-8.
 */
#include "base/TextFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/TextLines.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

using test::ReadAll;
using test::WriteAll;

class TextFileTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    test::RecordingErrorSink errors;
    std::string At(const std::string& name) const { return (dir.path() / name).string(); }
};

TEST_F(TextFileTest, WriteModesGiveTheBytesTheyPromise) {
    struct Case {
        const char* name;
        std::string before;
        WriteMode mode;
        std::string text;
        std::string after;
    };
    // Binary writes from the start without truncating, so 'abc' over ten bytes leaves
    // 'abc3456789'. Output drops longer old text, and Append adds CR LF after the new text only.
    const Case cases[] = {
        {"output new", "", WriteMode::Output, "abc", "abc\r\n"},
        {"output replaces", "a much longer old text", WriteMode::Output, "abc", "abc\r\n"},
        {"append adds a line end", "first\r\n", WriteMode::Append, "second", "first\r\nsecond\r\n"},
        {"append creates", "", WriteMode::Append, "x", "x\r\n"},
        {"binary keeps the old tail", "0123456789", WriteMode::Binary, "abc", "abc3456789"},
        {"binary adds no line end", "", WriteMode::Binary, "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = At("file.txt");
        // Removing the file first makes an empty 'before' mean no file at all, so Append and
        // Binary must create it.
        std::filesystem::remove(file);
        if (!c.before.empty()) WriteAll(file, c.before);
        EXPECT_TRUE(WriteTextFile(file, c.mode, c.text, errors));
        EXPECT_EQ(ReadAll(file), c.after);
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(TextFileTest, ReadsBackWhatOutputWrote) {
    const std::string file = At("abc.txt");
    ASSERT_TRUE(WriteTextFile(file, WriteMode::Output, "abc", errors));
    std::string text;
    ASSERT_TRUE(ReadFileFromDisk(file, text, errors));
    EXPECT_EQ(text, "abc\r\n");
}

TEST_F(TextFileTest, RefusesFoldersMissingAndHiddenFilesWithoutReport) {
    WriteAll(At(".hidden"), "secret");
    std::string text = "stale";
    // The text is cleared even when the read is refused. None of these refusals, nor a target
    // ending in a backslash, adds a report.
    EXPECT_FALSE(ReadFileFromDisk(dir.folder(), text, errors));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadFileFromDisk(At("missing.txt"), text, errors));
    EXPECT_FALSE(ReadFileFromDisk(At(".hidden"), text, errors));
    EXPECT_FALSE(ReadFileFromDisk("", text, errors));
    EXPECT_TRUE(ReadFileFromDisk(At(".hidden"), text, errors, /*includeHidden=*/true));
    EXPECT_FALSE(WriteTextFile(dir.folder(), WriteMode::Output, "x", errors));
    EXPECT_FALSE(WriteTextFile(At("sub") + "\\", WriteMode::Output, "x", errors));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(TextFileTest, FailedOutputKeepsTheOldFileAndReports) {
    // A folder where the file should be cannot be replaced: the rename fails.
    const std::string target = At("settings.ini");
    // The rename onto a folder fails. The old content must stay, and exactly one report names the
    // procedure.
    std::filesystem::create_directory(target);
    WriteAll(At("settings.ini/keep"), "old");
    EXPECT_FALSE(WriteTextFile(target, WriteMode::Output, "new", errors));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].procedure, "DiskRWBas.WriteTextFile");
    EXPECT_EQ(ReadAll(At("settings.ini/keep")), "old");
    // No temporary file is left behind.
    int entries = 0;
    // Only the folder named settings.ini may remain, so the temporary file was deleted.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(TextFileTest, WriteIntoMissingFolderReports) {
    EXPECT_FALSE(WriteTextFile(At("no/such/folder.txt"), WriteMode::Output, "x", errors));
    EXPECT_FALSE(WriteTextFile(At("no/such/folder.txt"), WriteMode::Append, "x", errors));
    EXPECT_EQ(errors.reports.size(), 2u);
}

TEST_F(TextFileTest, OwnerOnlyFilesAreNotReadableByOthers) {
    const std::string file = At("settings.ini");
    WriteAll(file, "old");
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(WriteTextFile(file, WriteMode::Output, "Tiingo API key=abc", errors, {.ownerOnly = true}));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // ownerOnly gives 0600 although the replaced file had 0644, so a written key is not readable
    // by group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TextFileTest, ReplacedFileKeepsItsRights) {
    const std::string file = At("out.csv");
    WriteAll(file, "old");
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(WriteTextFile(file, WriteMode::Output, "new", errors));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Without ownerOnly, the new file takes the old file's 0640 rather than a default.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Another thread creating a file while settings or output files are written
// must get the rights the process's file-creation mask gives, never more:
// the writer gives its temporary file its rights at creation instead of
// switching the mask off and on.
TEST_F(TextFileTest, WritingNeverChangesTheFileCreationMask) {
    // Under mask 027, a file opened with 0666 should get 0640. The main thread keeps creating such
    // files while the writer runs, so any moment with the mask changed would show up as other
    // rights.
    const mode_t before = ::umask(027);
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < 400; ++i) {
            WriteTextFile(At("new-" + std::to_string(i) + ".csv"), WriteMode::Output, "x", errors);
            WriteTextFile(At("settings.ini"), WriteMode::Output, "x", errors, {.ownerOnly = true});
        }
        writing = false;
    });
    int created = 0;
    std::vector<mode_t> wrong;
    // At least 50 files are made, so there are samples even if the writer finishes first.
    while (writing || created < 50) {
        const std::string path = At("other-" + std::to_string(created++));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A failed create is recorded as the mode 07777 so that it fails the test as well.
            wrong.push_back(07777);
            continue;
        }
        struct stat info {};
        ::fstat(fd, &info);
        ::close(fd);
        ::unlink(path.c_str());
        if ((info.st_mode & 0777) != 0640) wrong.push_back(info.st_mode & 0777);
    }
    writer.join();
    const mode_t after = ::umask(before);
    EXPECT_EQ(after, 027u);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " files got other rights, e.g. " << std::oct << wrong.front();

    // The writer's own new files follow the mask as well.
    struct stat info {};
    ASSERT_EQ(::stat(At("new-0.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // ownerOnly gives 0600, which lies within what mask 027 allows.
    ASSERT_EQ(::stat(At("settings.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(TextFileTest, ReadLimitIsReported) {
    const std::string file = At("big.txt");
    WriteAll(file, std::string(100, 'x'));
    std::string text;
    // A 99-byte limit on a 100-byte file refuses the whole read, with empty text and one report.
    EXPECT_FALSE(ReadFileFromDisk(file, text, errors, false, 99));
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].procedure, "DiskRWBas.ReadFileFromDisk");
}

TEST_F(TextFileTest, NonUtf8TextIsReadAsWindows1252) {
    const std::string file = At("list.csv");
    // Non-UTF-8 bytes come back as multi-byte UTF-8 forms. Text that is already valid UTF-8 is
    // returned unchanged.
    WriteAll(file, "NESN,Nestl\xE9 \x80\r\n");
    std::string text;
    ASSERT_TRUE(ReadFileFromDisk(file, text, errors));
    EXPECT_EQ(text, "NESN,Nestl\xC3\xA9 \xE2\x82\xAC\r\n");
    WriteAll(file, "NESN,Nestl\xC3\xA9\r\n");
    ASSERT_TRUE(ReadFileFromDisk(file, text, errors));
    EXPECT_EQ(text, "NESN,Nestl\xC3\xA9\r\n");
}

TEST(Utf8Check, AcceptsAndRefuses) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true}, {"\xC3\xA9", true},  {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true}, {"\xE9", false},
        {"\xC3", false}, {"\xE2\x82", false}, {"\xC0\x80", false},    {"\xED\xA0\x80", false},    {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(TextLines, SplitsAnyLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF, LF and lone CR each end a line, but LF followed by CR is two line ends. A final line
    // end adds no empty line, and empty text gives no lines.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    // JoinCrLf puts CR LF only between lines, not after the last.
    EXPECT_EQ(ToCrLf("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(JoinCrLf({"a", "b"}), "a\r\nb");
}

}  // namespace
}  // namespace tv
