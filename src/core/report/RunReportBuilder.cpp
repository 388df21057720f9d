#include "report/RunReportBuilder.h"

#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "base/TextFile.h"
#include "base/Guarded.h"
#include "base/ParallelFor.h"
#include "i18n/OwnTexts.h"
#include "report/OutputReader.h"

namespace tv {
namespace {

// The code without its exchange extension ("AAPL.US" -> "AAPL"), as files
// written with "Remove the code extension" hold it.
std::string WithoutExtension(const std::string& code) {
    const auto dot = code.find('.');
    return dot == std::string::npos ? code : code.substr(0, dot);
}

struct Gathered {
    std::vector<std::string> lines;
    std::vector<std::string> files;
};

}  // namespace

RunReportBuilder::RunReportBuilder(const std::vector<std::string>& fundTexts) {
    for (const auto& text : fundTexts) {
        FundReport fund;
        const auto comma = text.find(',');
        fund.name = text.substr(0, comma);
        if (comma != std::string::npos) fund.code = text.substr(comma + 1);
        fund.result = FundResult::Stopped;  // until its answer is handled
        report_.funds.push_back(std::move(fund));
    }
    fetched_.assign(report_.funds.size(), false);
    notes_.resize(report_.funds.size());
    notWritten_.resize(report_.funds.size());
}

namespace {

QuoteProblem LeftOutProblem(NumberProblem problem) {
    switch (problem) {
        case NumberProblem::Missing:
            return QuoteProblem::LeftOutMissing;
        case NumberProblem::OutOfRange:
            return QuoteProblem::LeftOutOutOfRange;
        case NumberProblem::None:
        case NumberProblem::NotADecimal:
            break;
    }
    return QuoteProblem::LeftOutNotANumber;
}

}  // namespace

void RunReportBuilder::SetConversion(std::size_t index, const FundConversion& conversion, std::string_view language) {
    if (index >= report_.funds.size()) return;
    notes_[index] = conversion.notes;
    notWritten_[index].clear();
    if (!conversion.notWritten) return;
    switch (conversion.why) {
        case OutputFilesReport::Stop::DiskFull:
            notWritten_[index] = OwnText("Report.NotWrittenDiskFull", language);
            break;
        case OutputFilesReport::Stop::NotWritable:
            notWritten_[index] = OwnText("Report.NotWrittenFolder", language);
            break;
        case OutputFilesReport::Stop::None:
            notWritten_[index] = OwnText("Report.NotWrittenFile", language);
            break;
    }
}

void RunReportBuilder::SetOutcome(std::size_t index, FundResult result, std::string reason) {
    if (index >= report_.funds.size()) return;
    report_.funds[index].result = result;
    report_.funds[index].reason = std::move(reason);
    fetched_[index] = result == FundResult::Written;
}

void RunReportBuilder::AddWrittenFiles(const std::vector<std::string>& files, const Settings& settings,
                                       bool converted) {
    // Every file is read and parsed on its own, a few at once.
    std::vector<ReadBackResult> reads(files.size());
    const LayoutReading layout = ReadQuoteFileLayout(settings);  // read once for every file
    std::vector<std::optional<ReadBackDates>> dates(ParallelThreads());
    ParallelFor(files.size(), [&](std::size_t i, std::size_t worker) {
        NullErrorSink quiet;
        std::string text;
        if (!layout.layout) {
            reads[i].layoutReadable = false;
            return;
        }
        if (!dates[worker]) dates[worker].emplace(*layout.layout);
        if (ReadFileFromDisk(files[i], text, quiet)) reads[i] = ReadOutputFile(text, *layout.layout, *dates[worker]);
    });

    // Quotes per code (and per name, for layouts without a code column).
    std::map<std::string, Gathered, std::less<>> byKey;
    std::vector<Gathered> keyless;  // one per file without code or name column
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        for (auto& fund : reads[i].funds) {
            const std::string key = !fund.code.empty() ? fund.code : fund.name;
            Gathered& into = key.empty() ? keyless.emplace_back() : byKey[key];
            if (into.lines.empty())
                into.lines = std::move(fund.lines);
            else
                into.lines.insert(into.lines.end(), std::make_move_iterator(fund.lines.begin()),
                                  std::make_move_iterator(fund.lines.end()));
            if (into.files.empty() || into.files.back() != file) into.files.push_back(file);
        }
    }
    reads.clear();

    std::vector<std::pair<FundReport*, const std::vector<std::string>*>> checks;
    std::size_t nextKeyless = 0;
    for (std::size_t i = 0; i < report_.funds.size(); ++i) {
        if (!fetched_[i]) continue;
        FundReport& fund = report_.funds[i];
        if (!converted) {
            fund.result = FundResult::Stopped;
            continue;
        }
        const Gathered* found = nullptr;
        for (const std::string& key : {fund.code, WithoutExtension(fund.code), fund.name})
            if (const auto at = byKey.find(key); !key.empty() && at != byKey.end()) {
                found = &at->second;
                break;
            }
        // Files without a code or name column: one file per fund, in list order.
        if (found == nullptr && nextKeyless < keyless.size()) found = &keyless[nextKeyless++];
        if (found == nullptr || found->lines.empty()) {
            // Quotes that a full disk or a folder kept out are not "no data".
            if (!notWritten_[i].empty()) {
                fund.result = FundResult::NotWritten;
                fund.reason = notWritten_[i];
            } else {
                fund.result = FundResult::NoData;
            }
            continue;
        }
        checks.emplace_back(&fund, &found->lines);
        fund.file = found->files.size() == 1 ? found->files.front() : settings.storageFolder;
    }
    // The quote checks of the funds are independent too.
    ParallelFor(checks.size(), [&](std::size_t i, std::size_t) { AddQuoteFacts(*checks[i].first, *checks[i].second); });

    // What the conversion left out of each answer, with its date and why.
    for (std::size_t i = 0; i < report_.funds.size(); ++i) {
        if (!fetched_[i]) continue;
        FundReport& fund = report_.funds[i];
        const ConversionNotes& notes = notes_[i];
        fund.linesLeftOut = notes.linesLeftOut;
        fund.duplicatesDropped = notes.duplicatesDropped;
        for (const LeftOutLine& line : notes.leftOut) {
            std::string detail = line.field;
            if (!line.value.empty()) detail += ": " + line.value;
            fund.warnings.push_back(QuoteWarning{line.date, LeftOutProblem(line.problem), std::move(detail)});
        }
    }
}

}  // namespace tv
