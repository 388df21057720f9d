// With "Overwrite existing files" off a file that is there is never
// replaced, also when it appeared after the run chose its name: the new
// file is not put in place, no error is logged, and the caller learns why.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/TextFile.h"
#include "convert/StagedFiles.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// No temporary file of a write may stay behind.
bool OnlyFiles(const fs::path& folder, std::size_t count) {
    std::size_t found = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++found;
    return found == count;
}

TEST(KeepExistingFiles, AWholeFileWriteKeepsAFileThatIsThere) {
    test::ScratchDir dir;
    const std::string path = (dir.path() / "AAPL.csv").string();
    test::WriteAll(path, "theirs\r\n");
    test::RecordingErrorSink errors;
    WriteFailure failure = WriteFailure::None;
    WriteOptions options;
    options.failure = &failure;
    options.keepExisting = true;
    EXPECT_FALSE(WriteTextFile(path, WriteMode::Output, "ours", errors, options));
    EXPECT_EQ(failure, WriteFailure::Exists);
    EXPECT_EQ(test::ReadAll(path), "theirs\r\n");
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_TRUE(OnlyFiles(dir.path(), 1));

    // A new name is written as usual.
    const std::string fresh = (dir.path() / "AAPL (1).csv").string();
    EXPECT_TRUE(WriteTextFile(fresh, WriteMode::Output, "ours", errors, options));
    EXPECT_EQ(failure, WriteFailure::None);
    EXPECT_EQ(test::ReadAll(fresh), "ours\r\n");
}

TEST(KeepExistingFiles, AStagedFileIsNotPutOverAFileThatAppearedMeanwhile) {
    test::ScratchDir dir;
    const std::string appeared = (dir.path() / "AAPL.csv").string();
    const std::string free = (dir.path() / "MSFT.csv").string();
    const std::string replaced = (dir.path() / "IBM.csv").string();
    test::WriteAll(replaced, "old\r\n");
    test::RecordingErrorSink errors;
    {
        StagedFiles staged;
        ASSERT_TRUE(staged.Stage(appeared, "ours", errors, nullptr, true));
        ASSERT_TRUE(staged.Stage(free, "ours", errors, nullptr, true));
        ASSERT_TRUE(staged.Stage(replaced, "new", errors, nullptr, false));  // overwriting on: replaced
        test::WriteAll(appeared, "theirs\r\n");  // another program wrote it after the name was chosen

        std::vector<std::string> kept;
        const std::vector<std::string> failed = staged.Commit(errors, &kept);
        EXPECT_EQ(failed, std::vector<std::string>{appeared});
        EXPECT_EQ(kept, std::vector<std::string>{appeared});
    }
    EXPECT_EQ(test::ReadAll(appeared), "theirs\r\n");
    EXPECT_EQ(test::ReadAll(free), "ours\r\n");
    EXPECT_EQ(test::ReadAll(replaced), "new\r\n");
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_TRUE(OnlyFiles(dir.path(), 3));
}

}  // namespace
}  // namespace tv
