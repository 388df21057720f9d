/*
 * Tests the resume file, which holds one entry per list and source with the funds a run still
 * owes. Entries are written as JSON and read back, and writing no entries deletes the file. A file
 * that does not parse as a resume file is moved aside under the next free ".unreadable" name, with
 * a message in the person's language. UpdateResumeEntry and FundsToRetry decide which funds stay,
 * from each fund's result. ArgumentsWithSavedChoices and ArgumentsWithSource rebuild a command
 * line from a saved entry.
 */
#include "app/ResumeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/TextFile.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Fills every field a run saves, so a round trip can compare each one.
ResumeEntry Entry(std::vector<std::string> funds) {
    ResumeEntry entry;
    entry.list = "Dow";
    entry.source = "demo";
    entry.first = "2024-03-04";
    entry.last = "2024-03-08";
    entry.onlyNewDays = true;
    entry.funds = std::move(funds);
    entry.made = "2024-03-08 06:30:00";
    return entry;
}

FundReport Fund(const std::string& code, FundResult result) {
    FundReport fund;
    fund.code = code;
    fund.name = "Name " + code;
    fund.result = result;
    return fund;
}

TEST(ResumeFile, WrittenAndReadBack) {
    test::ScratchDir folder;
    const std::string path = (folder.path() / "resume.json").string();
    NullErrorSink errors;
    ASSERT_TRUE(WriteResumeFile(path, {Entry({"A,Alpha", "B,Beta"})}, errors));
    const ResumeFileContents read = ReadResumeFile(path, "English");
    EXPECT_TRUE(read.problem.empty()) << read.problem;
    ASSERT_EQ(read.entries.size(), 1u);
    const ResumeEntry& entry = read.entries.front();
    EXPECT_EQ(entry.list, "Dow");
    EXPECT_EQ(entry.first, "2024-03-04");
    EXPECT_TRUE(entry.onlyNewDays);
    EXPECT_FALSE(entry.latest);
    EXPECT_EQ(entry.funds, (std::vector<std::string>{"A,Alpha", "B,Beta"}));
    // The lookup matches both list and source and returns a pointer into the vector it was given.
    EXPECT_EQ(FindResumeEntry(read.entries, "Dow", "demo"), &entry);
    EXPECT_EQ(FindResumeEntry(read.entries, "Dow", "other"), nullptr);
    // No entries left: no file.
    ASSERT_TRUE(WriteResumeFile(path, {}, errors));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(ReadResumeFile(path, "English").entries.empty());
}

TEST(ResumeFile, AFileThatIsNoResumeFileIsKeptAside) {
    // Not a resume file, in turn: empty text, a JSON array, an entry missing its fields, and a
    // fund line without a comma.
    const char* texts[] = {"", "[1,2]", R"({"version":1,"entries":[{"list":"Dow"}]})",
                           R"({"version":1,"entries":[{"list":"Dow","source":"demo","quotes":"historical",)"
                           R"("first":"2024-03-04","last":"2024-03-08","funds":["no comma"]}]})"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        test::ScratchDir folder;
        const fs::path path = folder.path() / "resume.json";
        test::WriteAll(path, text);
        // An earlier set-aside file already takes the plain name, so the new one must go to "-2"
        // and leave the earlier one untouched.
        test::WriteAll(folder.path() / "resume.json.unreadable", "an earlier one");
        const ResumeFileContents read = ReadResumeFile(path.string(), "Nederlands");
        EXPECT_TRUE(read.entries.empty());
        EXPECT_NE(read.problem.find("resume.json.unreadable-2"), std::string::npos) << read.problem;
        EXPECT_NE(read.problem.find("bewaard"), std::string::npos) << read.problem;  // in the person's language
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(test::ReadAll(folder.path() / "resume.json.unreadable-2"), text);
        EXPECT_EQ(test::ReadAll(folder.path() / "resume.json.unreadable"), "an earlier one");
    }
}

// Written, NoData and Refused take a fund out; ServiceError and NotRequested keep it. Funds
// outside the run stay. The return value tells whether any fund is left.
TEST(ResumeFile, ARunTakesOutWhatItAnsweredAndAddsWhatItLeft) {
    struct Case {
        const char* what;
        std::vector<std::string> kept;
        std::vector<std::string> run;
        std::vector<FundResult> results;
        std::vector<std::string> left;  // empty: the entry is removed
    };
    const Case cases[] = {
        {"a first run leaves the funds that did not fit",
         {},
         {"A,a", "B,b", "C,c"},
         {FundResult::Written, FundResult::NotRequested, FundResult::NotRequested},
         {"B,b", "C,c"}},
        {"a resume that completes", {"B,b", "C,c"}, {"B,b", "C,c"}, {FundResult::Written, FundResult::NoData}, {}},
        {"a resume cut short again",
         {"B,b", "C,c", "D,d"},
         {"B,b", "C,c", "D,d"},
         {FundResult::Written, FundResult::NotRequested, FundResult::NotRequested},
         {"C,c", "D,d"}},
        {"a service error keeps the fund, a refusal ends it",
         {"B,b", "C,c"},
         {"B,b", "C,c"},
         {FundResult::ServiceError, FundResult::Refused},
         {"B,b"}},
        {"a run of one fund leaves the others waiting", {"B,b", "C,c"}, {"C,c"}, {FundResult::Written}, {"B,b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResumeEntry entry = Entry(c.kept);
        RunReport report;
        for (std::size_t i = 0; i < c.run.size(); ++i)
            report.funds.push_back(Fund(c.run[i].substr(0, 1), c.results[i]));
        EXPECT_EQ(UpdateResumeEntry(entry, c.run, report), !c.left.empty());
        EXPECT_EQ(entry.funds, c.left);
    }
}

TEST(ResumeFile, TheFundsToRetryOfAReport) {
    RunReport report;
    for (const FundResult result :
         {FundResult::Written, FundResult::ServiceError, FundResult::Refused, FundResult::NotRequested,
          FundResult::NoData, FundResult::Stopped, FundResult::NotWritten})
        report.funds.push_back(Fund("C" + std::to_string(report.funds.size()), result));
    // Of the seven results, only ServiceError, NotRequested and Stopped (indexes 1, 3 and 5) are
    // retried, each as "code,name".
    EXPECT_EQ(FundsToRetry(report), (std::vector<std::string>{"C1,Name C1", "C3,Name C3", "C5,Name C5"}));
}

// Saved choices drop the command line's /src, /yst and /date arguments in any case, even one
// argument holding both dates. The rest comes first; then /src with the saved source, and either
// the saved dates or /td when the entry asks for the latest day. ArgumentsWithSource replaces only
// /src.
TEST(ResumeFile, TheSavedChoicesReplaceTheCommandLines) {
    ResumeEntry entry = Entry({"A,a"});
    EXPECT_EQ(ArgumentsWithSavedChoices({"/src,other", "/yst", "/lst,Dow Jones"}, entry),
              (std::vector<std::string>{"/lst,Dow Jones", "/src,demo", "/date1,2024-03-04", "/date2,2024-03-08"}));
    entry.latest = true;
    EXPECT_EQ(ArgumentsWithSavedChoices({"/DATE1,2024-01-01 /date2,2024-01-31", "/fnd,X,Y"}, entry),
              (std::vector<std::string>{"/fnd,X,Y", "/src,demo", "/td"}));
    EXPECT_EQ(ArgumentsWithSource({"/src,a", "/td", "/lst,L"}, "b"),
              (std::vector<std::string>{"/td", "/lst,L", "/src,b"}));
}

}  // namespace
}  // namespace tv
