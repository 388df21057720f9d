#pragma once
// What a run did, fund by fund: its outcome and why, how many quote lines
// arrived, their first and last date, the file they went to and what the
// quote checks found; with totals and what the service says is left of the
// allowance. The window shows it as a table; an unattended run writes it as
// JSON (--report FILE) and prints its one-line summary.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/RunProgress.h"  // FundResult
#include "report/QuoteChecks.h"

namespace tv {

struct FundReport {
    std::string code;
    std::string name;
    FundResult result = FundResult::NoData;
    std::string reason;     // the explained service answer, for errors
    std::size_t lines = 0;  // quote lines written
    std::string firstDate;  // "YYYY-MM-DD", empty without quotes
    std::string lastDate;
    std::string file;  // the file the quotes went to
    std::vector<QuoteWarning> warnings;
    std::size_t linesLeftOut = 0;       // service lines whose numbers could not be written as quotes
    std::size_t duplicatesDropped = 0;  // service lines of a date the fund already had
};

struct RunReport {
    std::string source;             // the service's name
    std::string started;            // local time "YYYY-MM-DD hh:mm:ss"
    bool stopped = false;           // Stop, a signal, a full disk or a used-up allowance ended it early
    std::vector<FundReport> funds;  // list order
    std::string usage;              // the usage label after the run
    std::vector<std::pair<std::string, std::string>> remaining;  // the service's remaining-requests values
    std::vector<std::string> notes;                              // what the run says once, for all its funds

    std::size_t Count(FundResult result) const;
    std::size_t FundsWithWarnings() const;
};

// Fills lines, first and last date and the warnings of a fund from its
// standard quote lines (as read back from the file written).
void AddQuoteFacts(FundReport& fund, const std::vector<std::string>& standardLines);
// The same from views of the lines (into the text that holds them).
void AddQuoteFactsOfViews(FundReport& fund, const std::vector<std::string_view>& standardLines);

// The version of the JSON layout: 2 added the outcome "refused" (the key,
// the plan or the allowance), its total, and "retry" per fund.
inline constexpr int kRunReportVersion = 2;

// The report as JSON (the layout the README documents).
std::string RunReportJson(const RunReport& report, std::string_view language);

// "30 funds: 27 written, 2 without quotes, 1 service error; 3 with warnings."
std::string RunReportSummary(const RunReport& report, std::string_view language);

std::string_view FundResultName(FundResult result);  // "written", "no-data" ... (JSON)

// Whether running again later may bring the fund's quotes without the user
// changing anything: a service error, not requested, stopped, not written.
bool WorthRetrying(FundResult result);

}  // namespace tv
