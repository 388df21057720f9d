/*
 * Exercises the raw download file through its life: a free name is picked from a moment and a
 * clock, the file is created in a private per-user folder under the given folder, records are
 * appended, and the file is closed, deleted or copied to the storage folder. The clock is a
 * lambda, so each test freezes or moves time itself. Errors go to a recording sink, so tests count
 * reports instead of seeing dialogs.
 */
#include "download/RawDownloadFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <filesystem>

#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// 2024-03-05 09:05:07 local time.
std::chrono::system_clock::time_point Moment() {
    std::tm parts{};
    // tm_year counts from 1900 and tm_mon from 0; tm_isdst of -1 lets mktime decide daylight
    // saving, so the instant follows the test machine's zone.
    parts.tm_year = 124;
    parts.tm_mon = 2;
    parts.tm_mday = 5;
    parts.tm_hour = 9;
    parts.tm_min = 5;
    parts.tm_sec = 7;
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

TEST(RawFileName, PaddedThenUnpaddedInTheSameSecond) {
    test::ScratchDir dir;
    const Clock frozen = [] { return Moment(); };
    // With the clock frozen, the zero-padded name comes first; once that file exists, the unpadded
    // spelling of the same second is tried.
    EXPECT_EQ(GetFileName_yymmdd(dir.folder(), Moment(), frozen), "20240305_09;05;07.csv");
    test::WriteAll(dir.path() / "20240305_09;05;07.csv", "");
    EXPECT_EQ(GetFileName_yymmdd(dir.folder(), Moment(), frozen), "20240305_9;5;7.csv");
    // Both taken while the clock stands still: no name, and no endless loop.
    test::WriteAll(dir.path() / "20240305_9;5;7.csv", "");
    EXPECT_EQ(GetFileName_yymmdd(dir.folder(), Moment(), frozen), "");
    // The clock moves on: a later second is free.
    int calls = 0;
    // calls++ > 2 is false for calls 0, 1 and 2, so the first three readings give the same second
    // and the fourth and later give one second more; the expected name is the unpadded spelling of
    // that later second.
    const Clock moving = [&] { return Moment() + std::chrono::seconds(calls++ > 2 ? 1 : 0); };
    EXPECT_EQ(GetFileName_yymmdd(dir.folder(), Moment(), moving), "20240305_9;5;8.csv");
}

TEST(RawDownloadFile, RecordsArePrivateAndInFundOrder) {
    test::ScratchDir dir;
    test::RecordingErrorSink errors;
    RawDownloadFile raw;
    ASSERT_TRUE(raw.Create(
        dir.folder(), Moment(), [] { return Moment(); }, errors));
    EXPECT_EQ(raw.sRawFileName(), "20240305_09;05;07.csv");
    // The file sits in its own folder directly under the scratch folder; that folder must be
    // owner-only (0700) and the file owner read-write (0600).
    const fs::path folder = fs::path(raw.path()).parent_path();
    EXPECT_EQ(folder.parent_path(), dir.path());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(raw.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_TRUE(raw.AppendRecord("Apple Inc,AAPL", "date,close\r\n2024-03-04,175.1\r\n", errors));
    EXPECT_TRUE(raw.AppendRecord("Microsoft,MSFT", "date,close\n2024-03-04,415.5", errors));
    raw.Close();
    // Each record is the fund line, a comma, then the answer; an answer without a final line end
    // gets CRLF added after 415.5, while its inner bare LF is kept as it is.
    EXPECT_EQ(test::ReadAll(raw.path()),
              "Apple Inc,AAPL,date,close\r\n2024-03-04,175.1\r\nMicrosoft,MSFT,date,close\n2024-03-04,415.5\r\n");

    // A second run in the same second gets a file of its own.
    RawDownloadFile second;
    ASSERT_TRUE(second.Create(
        dir.folder(), Moment(), [] { return Moment(); }, errors));
    EXPECT_EQ(second.sRawFileName(), "20240305_9;5;7.csv");

    DeleteTempFile(second);
    EXPECT_FALSE(fs::exists(second.path()));
    EXPECT_TRUE(errors.reports.empty());
}

// A full disk: the record that does not fit leaves no trace, so the
// conversion never reads a cut-off answer as quotes.
TEST(RawDownloadFile, ARecordThatDoesNotFitIsNotHalfWritten) {
    test::ScratchDir dir;
    test::RecordingErrorSink errors;
    RawDownloadFile raw;
    ASSERT_TRUE(raw.Create(
        dir.folder(), Moment(), [] { return Moment(); }, errors));
    ASSERT_TRUE(raw.AppendRecord("Apple Inc,AAPL", "date,close\r\n2024-03-04,175.1\r\n", errors));
    const auto before = fs::file_size(raw.path());

    // Files of this process may grow to 100 bytes past the first record.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that passing RLIMIT_FSIZE makes the write fail instead of ending the
    // process; limit and handler are restored right after the append, before the checks.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = before + 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 400 bytes of answer plus the fund line cannot fit in the 100 bytes allowed, so this append
    // must fail, report once and leave the size at before.
    const bool fitted = raw.AppendRecord("Microsoft,MSFT", std::string(400, '7'), errors);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(fitted);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(fs::file_size(raw.path()), before);
    // The file takes further records after the failed one.
    EXPECT_TRUE(raw.AppendRecord("Nike,NKE", "date,close\r\n2024-03-04,95.2\r\n", errors));
    raw.Close();
    EXPECT_EQ(test::ReadAll(raw.path()),
              "Apple Inc,AAPL,date,close\r\n2024-03-04,175.1\r\nNike,NKE,date,close\r\n2024-03-04,95.2\r\n");
}

TEST(RawDownloadFile, RefusesAPrivateFolderThatIsALink) {
    test::ScratchDir dir;
    test::ScratchDir elsewhere;
    // The link takes the name of the per-user folder Create would make, built from the user id;
    // Create must refuse it, report one error and put nothing in the link target.
    fs::create_directory_symlink(elsewhere.path(), dir.path() / ("tallyvane-" + std::to_string(::getuid())));
    test::RecordingErrorSink errors;
    RawDownloadFile raw;
    EXPECT_FALSE(raw.Create(
        dir.folder(), Moment(), [] { return Moment(); }, errors));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(RawDownloadFile, CopyKeptInTheStorageFolderWithTheOutputExtension) {
    test::ScratchDir dir;
    test::RecordingErrorSink errors;
    const std::string raw = dir.folder() + "20240305_14;07;09.csv";
    test::WriteAll(raw, "A,B,x\ny\n");
    Settings settings;
    settings.storageFolder = dir.folder() + "store/";
    settings.strFileExtension = "txt";
    fs::create_directory(settings.storageFolder);
    // The copy keeps the raw file's stem but takes its extension from strFileExtension, and bare
    // LF line ends become CRLF, so "A,B,x\ny\n" turns into "A,B,x\r\ny\r\n".
    ASSERT_TRUE(SaveRawDataToStorageFolder(raw, settings, errors));
    EXPECT_EQ(test::ReadAll(settings.storageFolder + "20240305_14;07;09.txt"), "A,B,x\r\ny\r\n");
}

}  // namespace
}  // namespace tv
