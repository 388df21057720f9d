/*
 * Turns the JSON text of a run report back into a RunReport. The whole text is rejected, with the
 * reason in problem, when the root is not an object, lacks an integer version from 1 to
 * kRunReportVersion or a funds array, or has a fund that is not an object or has no known outcome.
 * Every other field is lenient: a missing or mistyped text reads as empty and a count as zero.
 * Non-string notes and remaining values and non-object warnings are skipped.
 */
#include "report/RunReportReader.h"

#include <array>

#include <nlohmann/json.hpp>

#include "i18n/OwnTexts.h"

namespace tv {
namespace {

using nlohmann::json;

// The outcomes a name can be read back as, matched through FundResultName; any other name makes
// the fund's outcome unknown.
constexpr std::array kResults = {FundResult::Written,   FundResult::NoData,       FundResult::ServiceError,
                                 FundResult::Refused,   FundResult::NotRequested, FundResult::Stopped,
                                 FundResult::NotWritten};

// Warning texts are matched against these problems in this order, and the first name that fits
// wins.
constexpr std::array kProblems = {
    QuoteProblem::Unreadable,        QuoteProblem::HighBelowLow,     QuoteProblem::OpenOutsideRange,
    QuoteProblem::CloseOutsideRange, QuoteProblem::PriceNotPositive, QuoteProblem::NegativeVolume,
    QuoteProblem::DuplicateDate,     QuoteProblem::OutOfOrder,       QuoteProblem::Gap,
    QuoteProblem::PossibleSplit,     QuoteProblem::LeftOutMissing,   QuoteProblem::LeftOutNotANumber,
    QuoteProblem::LeftOutOutOfRange};

// A refusal read from version 1 yields nothing here, so RunReportFromJson rejects the whole report
// as having an unknown outcome.
std::optional<FundResult> ResultNamed(std::string_view name, int version) {
    for (const FundResult result : kResults)
        if (FundResultName(result) == name) {
            // Version 1 had no refusals: a refusal was a service error then.
            if (version < 2 && result == FundResult::Refused) return std::nullopt;
            return result;
        }
    return std::nullopt;
}

// A warning as written: the problem in the report's language, and a detail
// in brackets. An unknown text is kept as an unreadable line with the text.
QuoteWarning WarningOf(const std::string& date, const std::string& text) {
    // English names are tried before Dutch ones.
    for (const char* language : {"English", "Nederlands"})
        for (const QuoteProblem problem : kProblems) {
            const std::string name = ProblemText(problem, language);
            if (text == name) return {date, problem};
            // Example: if a problem's name were "Gap", the text "Gap (5 days)" would give a detail
            // starting at 3 + 2 = 5 with length 12 - 3 - 3 = 6, which is "5 days".
            if (text.rfind(name + " (", 0) == 0 && text.back() == ')')
                return {date, problem, text.substr(name.size() + 2, text.size() - name.size() - 3)};
        }
    return {date, QuoteProblem::Unreadable, text};
}

std::string TextOf(const json& object, const char* key) {
    const auto found = object.find(key);
    // A missing key or a value of another type reads as an empty string.
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::size_t CountOf(const json& object, const char* key) {
    const auto found = object.find(key);
    // Only non-negative integers are stored as unsigned by the parser, so a negative number, a
    // fraction or a string all read as zero.
    return found != object.end() && found->is_number_unsigned() ? found->get<std::size_t>() : 0;
}

}  // namespace

std::optional<RunReport> RunReportFromJson(std::string_view text, std::string& problem) {
    // Parsing runs with exceptions off, so a syntax error gives a discarded value and is reported
    // as "not JSON".
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        problem = "not JSON";
        return std::nullopt;
    }
    const auto version = root.find("version");
    // A fractional or string version is rejected like one out of range.
    if (version == root.end() || !version->is_number_integer() || version->get<int>() < 1 ||
        version->get<int>() > kRunReportVersion) {
        problem = "not a run report of version 1 or 2";
        return std::nullopt;
    }
    const int readVersion = version->get<int>();
    RunReport report;
    report.source = TextOf(root, "source");
    report.started = TextOf(root, "started");
    report.stopped = root.value("stoppedEarly", false);
    report.usage = TextOf(root, "usage");
    if (const auto remaining = root.find("remaining"); remaining != root.end() && remaining->is_object())
        for (const auto& [name, value] : remaining->items())
            if (value.is_string()) report.remaining.emplace_back(name, value.get<std::string>());
    if (const auto notes = root.find("notes"); notes != root.end() && notes->is_array())
        for (const auto& note : *notes)
            if (note.is_string()) report.notes.push_back(note.get<std::string>());
    const auto funds = root.find("funds");
    if (funds == root.end() || !funds->is_array()) {
        problem = "no funds";
        return std::nullopt;
    }
    // One bad entry rejects the report as a whole; no fund is dropped on its own.
    for (const auto& entry : *funds) {
        if (!entry.is_object()) {
            problem = "a fund that is no object";
            return std::nullopt;
        }
        const auto result = ResultNamed(TextOf(entry, "outcome"), readVersion);
        if (!result) {
            // The code is read here only for the message and is empty when the entry has none.
            problem = "a fund without a known outcome: " + TextOf(entry, "code");
            return std::nullopt;
        }
        FundReport fund;
        fund.code = TextOf(entry, "code");
        fund.name = TextOf(entry, "name");
        fund.result = *result;
        fund.reason = TextOf(entry, "reason");
        fund.lines = CountOf(entry, "lines");
        fund.firstDate = TextOf(entry, "firstDate");
        fund.lastDate = TextOf(entry, "lastDate");
        fund.file = TextOf(entry, "file");
        fund.linesLeftOut = CountOf(entry, "linesLeftOut");
        fund.duplicatesDropped = CountOf(entry, "duplicatesDropped");
        if (const auto warnings = entry.find("warnings"); warnings != entry.end() && warnings->is_array())
            for (const auto& warning : *warnings)
                if (warning.is_object())
                    fund.warnings.push_back(WarningOf(TextOf(warning, "date"), TextOf(warning, "problem")));
        report.funds.push_back(std::move(fund));
    }
    return report;
}

}  // namespace tv
