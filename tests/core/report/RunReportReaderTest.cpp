// Run reports read back: version 2 as written now, and version 1 as earlier
// versions of the program wrote it.

#include "report/RunReportReader.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// A report of version 1, as an unattended run of the previous version wrote it.
constexpr std::string_view kVersion1 = R"json({
  "version": 1,
  "source": "Tiingo",
  "started": "2024-03-08 18:00:00",
  "stoppedEarly": false,
  "totals": {"funds": 3, "written": 1, "noData": 0, "serviceError": 2, "notRequested": 0, "stopped": 0,
             "notWritten": 0, "withWarnings": 1},
  "usage": "(Used:  3x this session)",
  "remaining": {"Market Data Credits": "97"},
  "funds": [
    {"code": "AAPL", "name": "Apple Inc", "outcome": "written", "lines": 2, "linesLeftOut": 1,
     "duplicatesDropped": 0,
     "warnings": [{"date": "2024-03-07", "problem": "the same date twice"},
                  {"date": "2024-03-06", "problem": "line left out: a price or the volume is missing (high: )"}],
     "firstDate": "2024-03-07", "lastDate": "2024-03-08", "file": "/data/AAPL Apple Inc.csv"},
    {"code": "UNKNOWNX", "name": "Unknown", "outcome": "service-error", "lines": 0, "linesLeftOut": 0,
     "duplicatesDropped": 0, "warnings": [], "reason": "No data found for this ticker."},
    {"code": "FAULT-500", "name": "Broken", "outcome": "service-error", "lines": 0, "linesLeftOut": 0,
     "duplicatesDropped": 0, "warnings": [], "reason": "Internal Server Error"}
  ]
})json";

// The reader maps a version-1 report's outcome names and problem texts back onto the enums.
// "service-error" becomes ServiceError and "the same date twice" becomes DuplicateDate. The text
// of a left-out line becomes LeftOutMissing, and the part inside its brackets is kept as detail.
TEST(RunReportReader, ReadsAVersion1Report) {
    std::string problem;
    const auto report = RunReportFromJson(kVersion1, problem);
    ASSERT_TRUE(report.has_value()) << problem;
    EXPECT_EQ(report->source, "Tiingo");
    EXPECT_EQ(report->started, "2024-03-08 18:00:00");
    // The JSON field stoppedEarly is read into stopped.
    EXPECT_FALSE(report->stopped);
    EXPECT_EQ(report->usage, "(Used:  3x this session)");
    ASSERT_EQ(report->remaining.size(), 1u);
    // Remaining values are kept as name/value pairs, so the value sits in second.
    EXPECT_EQ(report->remaining[0].second, "97");
    ASSERT_EQ(report->funds.size(), 3u);
    const FundReport& apple = report->funds[0];
    EXPECT_EQ(apple.result, FundResult::Written);
    EXPECT_EQ(apple.lines, 2u);
    EXPECT_EQ(apple.linesLeftOut, 1u);
    EXPECT_EQ(apple.file, "/data/AAPL Apple Inc.csv");
    ASSERT_EQ(apple.warnings.size(), 2u);
    EXPECT_EQ(apple.warnings[0].problem, QuoteProblem::DuplicateDate);
    EXPECT_EQ(apple.warnings[1].problem, QuoteProblem::LeftOutMissing);
    EXPECT_EQ(apple.warnings[1].detail, "high: ");
    EXPECT_EQ(report->funds[1].result, FundResult::ServiceError);
    EXPECT_EQ(report->funds[1].reason, "No data found for this ticker.");
    EXPECT_EQ(report->Count(FundResult::ServiceError), 2u);
}

// Writes one fund for each result, with the result's name as its code, then reads it back for both
// report languages. Each outcome must come back unchanged whatever language the texts were written
// in. That includes Refused, which only version 2 knows.
TEST(RunReportReader, ReadsBackWhatIsWrittenNow) {
    RunReport written;
    written.source = "EODHD";
    written.started = "2024-03-08 18:00:00";
    written.stopped = true;
    const FundResult results[] = {FundResult::Written,   FundResult::NoData,       FundResult::ServiceError,
                                  FundResult::Refused,   FundResult::NotRequested, FundResult::Stopped,
                                  FundResult::NotWritten};
    for (const FundResult result : results) {
        FundReport fund;
        fund.code = std::string(FundResultName(result));
        fund.name = "Fund";
        fund.result = result;
        written.funds.push_back(fund);
    }
    for (const char* language : {"English", "Nederlands"}) {
        std::string problem;
        // The writer's output goes straight into the reader, so the two must agree on every field
        // name and outcome name.
        const auto read = RunReportFromJson(RunReportJson(written, language), problem);
        ASSERT_TRUE(read.has_value()) << problem;
        EXPECT_TRUE(read->stopped);
        ASSERT_EQ(read->funds.size(), written.funds.size());
        for (std::size_t i = 0; i < written.funds.size(); ++i)
            EXPECT_EQ(read->funds[i].result, written.funds[i].result);
    }
}

// Each text must fail with no report and a non-empty problem. The texts are: not JSON at all, an
// unknown version, no version, an unknown outcome name, and a refusal inside a version-1 report.
TEST(RunReportReader, RefusesWhatIsNoRunReportItCanRead) {
    const std::string_view texts[] = {
        "not json",
        R"({"version": 3, "funds": []})",
        R"({"funds": []})",
        R"({"version": 2, "funds": [{"code": "A", "outcome": "vanished"}]})",
        // Version 1 had no refusals.
        R"({"version": 1, "funds": [{"code": "A", "outcome": "refused"}]})",
    };
    for (const auto text : texts) {
        SCOPED_TRACE(text);
        std::string problem;
        EXPECT_FALSE(RunReportFromJson(text, problem).has_value());
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace
}  // namespace tv
