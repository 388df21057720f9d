/*
 * Summarises a finished run. It derives the quote facts of a fund from its standard lines, counts
 * outcomes, and renders the report two ways: as a JSON document and as a one-line summary in the
 * interface language. AddQuoteFacts and AddQuoteFactsOfViews fill the FundReport fields that both
 * renderings later read. Both renderings take their outcome totals from Count, so their numbers
 * agree.
 */
#include "report/RunReport.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "i18n/OwnTexts.h"

namespace tv {

// Counts the funds whose result equals the given one, in a linear pass over funds.
std::size_t RunReport::Count(FundResult result) const {
    return static_cast<std::size_t>(
        std::count_if(funds.begin(), funds.end(), [&](const FundReport& f) { return f.result == result; }));
}

// A fund counts once however many warnings it has.
std::size_t RunReport::FundsWithWarnings() const {
    return static_cast<std::size_t>(
        std::count_if(funds.begin(), funds.end(), [](const FundReport& f) { return !f.warnings.empty(); }));
}

// Builds views into the caller's strings so that one code path serves both forms; the views are
// used only during the call.
void AddQuoteFacts(FundReport& fund, const std::vector<std::string>& standardLines) {
    AddQuoteFactsOfViews(fund, std::vector<std::string_view>(standardLines.begin(), standardLines.end()));
}

// Replaces any earlier facts of the fund, warnings included, rather than adding to them.
void AddQuoteFactsOfViews(FundReport& fund, const std::vector<std::string_view>& standardLines) {
    fund.warnings = CheckQuotes(standardLines);
    fund.lines = 0;
    fund.firstDate.clear();
    fund.lastDate.clear();
    std::string_view first, last;
    for (const std::string_view line : standardLines) {
        // A line shorter than ten characters is neither counted nor dated, though CheckQuotes
        // still reports it as unreadable unless it is empty.
        if (line.size() < 10) continue;
        const std::string_view date = line.substr(0, 10);
        ++fund.lines;
        // "YYYY-MM-DD" text compares like the calendar, so the earliest and latest dates are found
        // whichever direction the file runs.
        if (first.empty() || date < first) first = date;
        if (last.empty() || date > last) last = date;
    }
    fund.firstDate = first;
    fund.lastDate = last;
}

// The JSON spelling of each outcome; a value outside the listed enumerators gives an empty name.
std::string_view FundResultName(FundResult result) {
    switch (result) {
        case FundResult::Written:
            return "written";
        case FundResult::NoData:
            return "no-data";
        case FundResult::ServiceError:
            return "service-error";
        case FundResult::Refused:
            return "refused";
        case FundResult::NotRequested:
            return "not-requested";
        case FundResult::Stopped:
            return "stopped";
        case FundResult::NotWritten:
            return "not-written";
    }
    return "";
}

// Only ServiceError, NotRequested, Stopped and NotWritten give true. The value becomes each fund's
// "retry" field in the JSON.
bool WorthRetrying(FundResult result) {
    switch (result) {
        case FundResult::ServiceError:
        case FundResult::NotRequested:
        case FundResult::Stopped:
        case FundResult::NotWritten:
            return true;
        case FundResult::Written:
        case FundResult::NoData:
        case FundResult::Refused:
            return false;
    }
    return false;
}

// Each warning becomes its date and its problem text, with the detail appended in parentheses, as
// in the LeftOutNotANumber text followed by " (high: inf)".
std::string RunReportJson(const RunReport& report, std::string_view language) {
    using nlohmann::json;
    json funds = json::array();
    for (const auto& f : report.funds) {
        json warnings = json::array();
        for (const auto& w : f.warnings) {
            std::string problem = ProblemText(w.problem, language);
            if (!w.detail.empty()) problem += " (" + w.detail + ")";
            warnings.push_back({{"date", w.date}, {"problem", problem}});
        }
        json fund = {{"code", f.code},
                     {"name", f.name},
                     {"outcome", FundResultName(f.result)},
                     {"retry", WorthRetrying(f.result)},
                     {"lines", f.lines},
                     {"linesLeftOut", f.linesLeftOut},
                     {"duplicatesDropped", f.duplicatesDropped},
                     {"warnings", warnings}};
        // Optional keys are written only when they hold a value, not as empty strings.
        if (!f.reason.empty()) fund["reason"] = f.reason;
        if (!f.firstDate.empty()) fund["firstDate"] = f.firstDate;
        if (!f.lastDate.empty()) fund["lastDate"] = f.lastDate;
        if (!f.file.empty()) fund["file"] = f.file;
        funds.push_back(std::move(fund));
    }
    json remaining = json::object();
    // A repeated name keeps its last value. The keys come out in the sorted order of nlohmann's
    // default object map, not in the vector's order.
    for (const auto& [name, value] : report.remaining) remaining[name] = value;
    // The "funds" total counts every fund whatever its outcome; each other total is Count of one
    // outcome.
    json root = {
        {"version", kRunReportVersion},
        {"source", report.source},
        {"started", report.started},
        {"stoppedEarly", report.stopped},
        {"totals",
         {{"funds", report.funds.size()},
          {"written", report.Count(FundResult::Written)},
          {"noData", report.Count(FundResult::NoData)},
          {"serviceError", report.Count(FundResult::ServiceError)},
          {"refused", report.Count(FundResult::Refused)},
          {"notRequested", report.Count(FundResult::NotRequested)},
          {"stopped", report.Count(FundResult::Stopped)},
          {"notWritten", report.Count(FundResult::NotWritten)},
          {"withWarnings", report.FundsWithWarnings()}}},
        {"usage", report.usage},
        {"remaining", remaining},
        {"funds", funds},
    };
    // The key is written only when the run left notes.
    if (!report.notes.empty()) root["notes"] = report.notes;
    // Names and service texts may hold bytes that are no UTF-8: replace them
    // rather than fail to write the report.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Starts with the fund count and the written count, adds a part for each other outcome only when
// it occurred, and always ends with the number of funds with warnings. Each OwnText entry is a fmt
// format string taking its numbers in order. Under fmt::runtime, placeholders that do not fit the
// arguments fail only at run time, with an exception.
std::string RunReportSummary(const RunReport& report, std::string_view language) {
    std::string text = fmt::format(fmt::runtime(OwnText("Report.SummaryFunds", language)), report.funds.size(),
                                   report.Count(FundResult::Written));
    const std::pair<FundResult, const char*> parts[] = {
        {FundResult::NoData, "Report.SummaryNoData"},   {FundResult::ServiceError, "Report.SummaryServiceError"},
        {FundResult::Refused, "Report.SummaryRefused"}, {FundResult::NotRequested, "Report.SummaryNotRequested"},
        {FundResult::Stopped, "Report.SummaryStopped"}, {FundResult::NotWritten, "Report.SummaryNotWritten"},
    };
    for (const auto& [result, id] : parts)
        if (const auto n = report.Count(result); n > 0) text += fmt::format(fmt::runtime(OwnText(id, language)), n);
    text += fmt::format(fmt::runtime(OwnText("Report.SummaryWarnings", language)), report.FundsWithWarnings());
    return text;
}

}  // namespace tv
