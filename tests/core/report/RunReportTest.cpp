/*
 * Builds one sample run of three funds and checks three things: the facts taken from written quote
 * lines, the report's JSON form, and its one-line summary in English and Dutch. SampleReport
 * passes its lines through AddQuoteFacts, and the tests then read lines, dates and warnings back.
 */
#include "report/RunReport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tv {
namespace {

FundReport Fund(std::string code, std::string name, FundResult result, std::string reason = {}) {
    FundReport fund;
    fund.code = std::move(code);
    fund.name = std::move(name);
    fund.result = result;
    fund.reason = std::move(reason);
    return fund;
}

RunReport SampleReport() {
    RunReport report;
    report.source = "Tiingo";
    report.started = "2024-03-08 18:00:00";
    FundReport good = Fund("AAPL", "Apple Inc", FundResult::Written);
    // Three lines that repeat one date. The duplicate still counts as a written line, the dates
    // span the two distinct days, and exactly one warning results.
    AddQuoteFacts(good, {"2024-03-08,10,11,9,10,10,5", "2024-03-07,10,11,9,10,10,5", "2024-03-08,10,11,9,10,10,5"});
    good.file = "/data/AAPL Apple Inc.csv";
    // The name holds a byte that is not valid UTF-8, yet the JSON built from this report must
    // still parse.
    FundReport failed = Fund("XYZ", "Caf\xE9 (not UTF-8)", FundResult::ServiceError, "Error: Ticker 'XYZ' not found");
    report.funds = {good, failed, Fund("MSFT", "Microsoft", FundResult::NotRequested)};
    report.remaining = {{"x-api-ratelimit-remaining", "97"}};
    return report;
}

TEST(RunReport, QuoteFactsFromTheLinesWritten) {
    const RunReport report = SampleReport();
    const FundReport& good = report.funds[0];
    EXPECT_EQ(good.lines, 3u);
    EXPECT_EQ(good.firstDate, "2024-03-07");
    EXPECT_EQ(good.lastDate, "2024-03-08");
    ASSERT_EQ(good.warnings.size(), 1u);  // the same date twice
    EXPECT_EQ(good.warnings[0].problem, QuoteProblem::DuplicateDate);
    EXPECT_EQ(report.FundsWithWarnings(), 1u);
}

TEST(RunReport, JsonHoldsEveryFundWithItsOutcomeAndTotals) {
    const auto json = nlohmann::json::parse(RunReportJson(SampleReport(), "English"));
    EXPECT_EQ(json["version"], 2);
    EXPECT_EQ(json["source"], "Tiingo");
    EXPECT_EQ(json["totals"]["funds"], 3);
    EXPECT_EQ(json["totals"]["written"], 1);
    EXPECT_EQ(json["totals"]["serviceError"], 1);
    EXPECT_EQ(json["totals"]["notRequested"], 1);
    EXPECT_EQ(json["totals"]["withWarnings"], 1);
    ASSERT_EQ(json["funds"].size(), 3u);
    EXPECT_EQ(json["funds"][0]["outcome"], "written");
    EXPECT_EQ(json["funds"][0]["warnings"][0]["problem"], "the same date twice");
    EXPECT_EQ(json["funds"][1]["reason"], "Error: Ticker 'XYZ' not found");
    // A fund without a written file gets no file key at all.
    EXPECT_FALSE(json["funds"][1].contains("file"));
    EXPECT_EQ(json["remaining"]["x-api-ratelimit-remaining"], "97");
}

TEST(RunReport, SummaryNamesOnlyWhatHappenedInBothLanguages) {
    // Results with a count of zero, such as no data or stopped, are left out, so only the three
    // results that occurred are named.
    EXPECT_EQ(RunReportSummary(SampleReport(), "English"),
              "3 funds: 1 written, 1 with a service error, 1 not requested; 1 with warnings.");
    EXPECT_EQ(RunReportSummary(SampleReport(), "Nederlands"),
              "3 fondsen: 1 geschreven, 1 met een fout van de dienst, 1 niet opgevraagd; 1 met waarschuwingen.");
}

}  // namespace
}  // namespace tv
