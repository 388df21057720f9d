#include "convert/SpilledTexts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/TextFile.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

std::string ReadWhole(const SpilledTexts& texts, std::size_t key, ErrorSink& errors) {
    std::string whole;
    EXPECT_TRUE(texts.Read(
        key, [&](std::string_view part) { whole.append(part); }, errors));
    return whole;
}

// Three texts filled in turns: whatever the budget, each reads back as it was
// appended, and what went to disk waits in one hidden file of the folder.
TEST(SpilledTexts, EachTextReadsBackInTheOrderAppended) {
    struct Case {
        const char* name;
        std::size_t budget;
        bool spills;
    };
    for (const Case& c : {Case{"every append spills", 0, true}, Case{"some appends spill", 25, true},
                          Case{"all in memory", 1 << 20, false}}) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        test::RecordingErrorSink errors;
        std::vector<std::string> expected(3);
        {
            SpilledTexts texts(c.budget);
            texts.SpillInto(dir.folder());
            for (int round = 0; round < 6; ++round)
                for (std::size_t key : {2u, 0u, 1u}) {
                    const std::string part = "date " + std::to_string(key) + " line " + std::to_string(round) + "\r\n";
                    texts.Append(key, part);
                    expected[key] += part;
                }
            EXPECT_EQ(texts.size(), 3u);
            EXPECT_EQ(texts.spilledBytes() > 0, c.spills);
            for (std::size_t key = 0; key < 3; ++key) EXPECT_EQ(ReadWhole(texts, key, errors), expected[key]);
            const auto files = FilesIn(dir.path());
            ASSERT_EQ(files.size(), c.spills ? 1u : 0u);
            if (c.spills) {
                // A name the leftover cleaner knows, readable by the user alone.
                EXPECT_TRUE(ParseTemporaryFileName(files[0].filename().string()).has_value());
                EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write);
            }
            texts.Release(1);  // a text written out frees its memory; the others stay whole
            EXPECT_EQ(ReadWhole(texts, 2, errors), expected[2]);
        }
        EXPECT_TRUE(FilesIn(dir.path()).empty());  // nothing of the run is left
        EXPECT_TRUE(errors.reports.empty());
    }
}

// Without a folder, or one where no file can be made, the texts stay in
// memory whole: nothing is lost.
TEST(SpilledTexts, WithoutAUsableFolderEverythingStaysInMemory) {
    test::ScratchDir dir;
    const fs::path locked = dir.path() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const bool rootIgnoresRights = ::access(locked.c_str(), W_OK) == 0;
    for (const std::string& folder : {std::string(), locked.string()}) {
        if (!folder.empty() && rootIgnoresRights) continue;
        SCOPED_TRACE(folder.empty() ? "no folder" : "read-only folder");
        test::RecordingErrorSink errors;
        SpilledTexts texts(0);
        if (!folder.empty()) texts.SpillInto(folder);
        texts.Append(0, "first\r\n");
        texts.Append(0, "second");
        EXPECT_EQ(texts.spilledBytes(), 0u);
        EXPECT_EQ(ReadWhole(texts, 0, errors), "first\r\nsecond");
        EXPECT_TRUE(texts.Empty(1));
    }
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace tv
