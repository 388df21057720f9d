/*
 * Builds a RunReport step by step. The constructor lists every fund as Stopped, SetOutcome and
 * SetConversion record each fund's answer and conversion by its index, and AddWrittenFiles fills
 * in the quote facts at the end. AddWrittenFiles takes those facts from one of three sources:
 * facts computed per fund while lines were handed to the WrittenFundsSink, file texts captured
 * through the WrittenTextsSink, or the files read back from disk. Only funds whose outcome is
 * Written get facts; those that find no quotes become NoData or NotWritten. AddConversionNotes
 * then adds what the conversion left out. Each sink shares its state with the builder through a
 * shared pointer.
 */
#include "report/RunReportBuilder.h"

#include <iterator>
#include <map>
#include <optional>
#include <set>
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

// All written pieces of one key across the files. parts point into the vectors of the
// WrittenQuotes being read, so that object must outlive the Gathered. quoteLines sums the pieces,
// so zero means the fund has no quotes. Each file is processed once, so its pieces are consecutive
// and files lists each file once.
struct Gathered {
    std::vector<const WrittenQuotes::Fund*> parts;  // in the order of the files
    std::size_t quoteLines = 0;
    std::vector<std::string> files;
};

}  // namespace

// Each text is split at its first comma: the part before it becomes the name and the rest the
// code, so "Apple,AAPL.US" gives name "Apple" and code "AAPL.US".
RunReportBuilder::RunReportBuilder(const std::vector<std::string>& fundTexts) {
    for (const auto& text : fundTexts) {
        FundReport fund;
        const auto comma = text.find(',');
        fund.name = text.substr(0, comma);
        if (comma != std::string::npos) fund.code = text.substr(comma + 1);
        fund.result = FundResult::Stopped;  // until its answer is handled
        report_.funds.push_back(std::move(fund));
    }
    // Every per-fund vector is sized to the fund list, so SetConversion, SetOutcome and the Add
    // methods can index them by fund.
    fetched_.assign(report_.funds.size(), false);
    notes_.resize(report_.funds.size());
    notWritten_.resize(report_.funds.size());
    factsOf_.resize(report_.funds.size());
    fileOf_.resize(report_.funds.size());
    severalFiles_.assign(report_.funds.size(), false);
}

// The facts of each fund as the writer told its lines, by the fund's number
// in the order handed over.
struct RunReportBuilder::FundFacts {
    // Without a readable layout, Add keeps nothing, and in AddFundFacts every fetched fund then
    // counts as without quotes.
    explicit FundFacts(const Settings& settings) : layout(ReadQuoteFileLayout(settings).layout) {
        if (layout) dates.emplace(*layout);
    }
    // The standard lines are kept in lines, and their views are used by AddQuoteFactsOfViews
    // before the next call clears them. Because lines and views are shared by every call, calls
    // must come one at a time.
    void Add(std::size_t fund, std::string_view text) {
        if (!layout) return;
        lines.Clear();
        ReadOutputLines(text, *layout, *dates,
                        [&](std::string_view, std::string_view, std::string_view line) { lines.Add(line); });
        views.clear();
        lines.Views(views);
        auto facts = std::make_unique<FundReport>();
        AddQuoteFactsOfViews(*facts, views);
        // byFund grows to the highest fund number seen; numbers never handed over leave null
        // entries.
        if (byFund.size() <= fund) byFund.resize(fund + 1);
        byFund[fund] = std::move(facts);
    }
    std::optional<QuoteFileLayout> layout;
    std::optional<ReadBackDates> dates;
    WrittenQuotes::Lines lines;  // serves fund after fund
    std::vector<std::string_view> views;
    std::vector<std::unique_ptr<FundReport>> byFund;
};

namespace {

// Missing and OutOfRange have problems of their own. Every other value, None included, gives
// LeftOutNotANumber.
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

// handedOver is the fund's number in the order it was handed to the writer, and the value −1 (all
// bits set) means the same as index. The facts are moved out of fundFacts_, so a second call with
// the same handedOver finds none and the fund then counts as without quotes.
void RunReportBuilder::SetConversion(std::size_t index, const FundConversion& conversion, std::string_view language,
                                     std::size_t handedOver) {
    if (index >= report_.funds.size()) return;
    if (handedOver == static_cast<std::size_t>(-1)) handedOver = index;
    notes_[index] = conversion.notes;
    fileOf_[index] = conversion.file;
    severalFiles_[index] = conversion.severalFiles;
    if (fundFacts_ && handedOver < fundFacts_->byFund.size())
        factsOf_[index] = std::move(fundFacts_->byFund[handedOver]);
    // Clearing first lets a later call without notWritten drop an earlier reason.
    notWritten_[index].clear();
    if (!conversion.notWritten) return;
    // The reason follows why writing stopped: a full disk, a folder that cannot be written, or
    // neither, which means the file itself.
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

// Only Written marks a fund as fetched, and a later call with another result clears that mark
// again. Only fetched funds get quote facts and conversion notes.
void RunReportBuilder::SetOutcome(std::size_t index, FundResult result, std::string reason) {
    if (index >= report_.funds.size()) return;
    report_.funds[index].result = result;
    report_.funds[index].reason = std::move(reason);
    fetched_[index] = result == FundResult::Written;
}

// Each call replaces written_ with a new capture; the returned sink adds each written file's text
// to it.
std::function<void(const std::string&, std::string_view)> RunReportBuilder::WrittenTextsSink(const Settings& settings) {
    written_ = std::make_shared<WrittenQuotes>(settings);
    return [written = written_](const std::string& file, std::string_view text) { written->Add(file, text); };
}

std::function<void(std::size_t, std::string_view)> RunReportBuilder::WrittenFundsSink(const Settings& settings) {
    // Each call replaces fundFacts_ with a new object that reads the layout of these settings
    // once.
    fundFacts_ = std::make_shared<FundFacts>(settings);
    return [facts = fundFacts_](std::size_t fund, std::string_view lines) { facts->Add(fund, lines); };
}

void RunReportBuilder::AddWrittenFiles(const std::vector<std::string>& files, const Settings& settings,
                                       bool converted) {
    // Per-fund facts take precedence over captured texts, which take precedence over reading the
    // files back. When per-fund facts exist, files is not used.
    if (fundFacts_)
        AddFundFacts(settings, converted);
    else if (written_)
        AddWrittenQuotes(*written_, files, settings, converted);
    else
        AddFilesReadBack(files, settings, converted);
}

void RunReportBuilder::AddFilesReadBack(const std::vector<std::string>& files, const Settings& settings,
                                        bool converted) {
    WrittenQuotes read(settings);
    // A file listed twice is read once. Unreadable files are skipped silently and later leave
    // their funds without quotes.
    if (read.layoutReadable())
        for (const std::string& file : files) {
            NullErrorSink quiet;
            std::string text;
            if (read.FundsOf(file) == nullptr && ReadFileFromDisk(file, text, quiet)) read.Add(file, text);
        }
    AddWrittenQuotes(read, files, settings, converted);
}

namespace {

// The facts of quotes that stand in several files, each summarised on its
// own: the counts and dates add up; the checks are those of each file.
void MergeFacts(FundReport& fund, const std::vector<const WrittenQuotes::Fund*>& parts) {
    // Every part must carry facts. Two parts of 100 and 50 lines give 150 lines, with the earlier
    // first date and the later last date of the two. Warnings are only concatenated, so
    // duplicates, order and gaps across the file boundary are not checked.
    fund.lines = 0;
    fund.warnings.clear();
    std::string first, last;
    for (const WrittenQuotes::Fund* part : parts) {
        const FundReport& facts = *part->facts;
        fund.lines += facts.lines;
        if (!facts.firstDate.empty() && (first.empty() || facts.firstDate < first)) first = facts.firstDate;
        if (!facts.lastDate.empty() && (last.empty() || facts.lastDate > last)) last = facts.lastDate;
        fund.warnings.insert(fund.warnings.end(), facts.warnings.begin(), facts.warnings.end());
    }
    fund.firstDate = first;
    fund.lastDate = last;
}

}  // namespace

void RunReportBuilder::AddWrittenQuotes(const WrittenQuotes& written, const std::vector<std::string>& files,
                                        const Settings& settings, bool converted) {
    // Quotes per code (and per name, for layouts without a code column),
    // each written file once, in the order written.
    std::map<std::string, Gathered, std::less<>> byKey;
    std::vector<Gathered> keyless;  // one per file without code or name column
    std::set<std::string_view> seenFiles;
    for (const std::string& file : files) {
        // A file listed twice is gathered once. seenFiles holds views into files, which lives
        // through the loop.
        if (!seenFiles.insert(file).second) continue;
        const std::vector<WrittenQuotes::Fund>* funds = written.FundsOf(file);
        if (funds == nullptr) continue;
        for (const WrittenQuotes::Fund& fund : *funds) {
            const std::string& key = !fund.code.empty() ? fund.code : fund.name;
            // Every keyless piece gets an entry of its own, even two pieces from one file.
            Gathered& into = key.empty() ? keyless.emplace_back() : byKey[key];
            into.parts.push_back(&fund);
            into.quoteLines += fund.quoteLines;
            if (into.files.empty() || into.files.back() != file) into.files.push_back(file);
        }
    }

    std::vector<std::pair<FundReport*, const Gathered*>> checks;
    std::size_t nextKeyless = 0;
    for (std::size_t i = 0; i < report_.funds.size(); ++i) {
        if (!GetsQuoteFacts(i, converted)) continue;
        FundReport& fund = report_.funds[i];
        const Gathered* found = nullptr;
        // Tried in order: the code as given, the code without its extension, then the name. An
        // empty key is passed over, as for a fund listed without a name.
        for (const std::string& key : {fund.code, WithoutExtension(fund.code), fund.name})
            if (const auto at = byKey.find(key); !key.empty() && at != byKey.end()) {
                found = &at->second;
                break;
            }
        // Files without a code or name column: one file per fund, in list order.
        if (found == nullptr && nextKeyless < keyless.size()) found = &keyless[nextKeyless++];
        // An entry with zero quote lines counts as without quotes, just as no entry does.
        if (found == nullptr || found->quoteLines == 0) {
            MarkWithoutQuotes(i);
            continue;
        }
        checks.emplace_back(&fund, found);
        // Quotes spread over several files name the storage folder instead of a single file.
        fund.file = found->files.size() == 1 ? found->files.front() : settings.storageFolder;
    }
    // The quote checks of the funds are independent too.
    ParallelFor(checks.size(), [&](std::size_t i, std::size_t) {
        FundReport& fund = *checks[i].first;
        const std::vector<const WrittenQuotes::Fund*>& parts = checks[i].second->parts;
        // One part with facts copies them, and several parts with facts merge their per-file
        // summaries. Parts without facts are checked afresh from all their lines together, so
        // those checks do span the files.
        if (parts.size() == 1 && parts.front()->facts) {
            const FundReport& facts = *parts.front()->facts;
            fund.lines = facts.lines;
            fund.firstDate = facts.firstDate;
            fund.lastDate = facts.lastDate;
            fund.warnings = facts.warnings;
        } else if (parts.front()->facts) {
            MergeFacts(fund, parts);
        } else {
            std::vector<std::string_view> lines;
            for (const WrittenQuotes::Fund* part : parts) part->lines.Views(lines);
            AddQuoteFactsOfViews(fund, lines);
        }
    });

    AddConversionNotes();
}

// When the run was not converted, a fetched fund is turned into Stopped here as a side effect and
// gets no facts.
bool RunReportBuilder::GetsQuoteFacts(std::size_t index, bool converted) {
    if (!fetched_[index]) return false;
    // Fetched but not saved: its quotes were never written.
    if (!converted) report_.funds[index].result = FundResult::Stopped;
    return converted;
}

// Without a recorded reason the fund is NoData.
void RunReportBuilder::MarkWithoutQuotes(std::size_t index) {
    FundReport& fund = report_.funds[index];
    // Quotes that a full disk or a folder kept out are not "no data".
    if (!notWritten_[index].empty()) {
        fund.result = FundResult::NotWritten;
        fund.reason = notWritten_[index];
    } else {
        fund.result = FundResult::NoData;
    }
}

void RunReportBuilder::AddFundFacts(const Settings& settings, bool converted) {
    for (std::size_t i = 0; i < report_.funds.size(); ++i) {
        if (!GetsQuoteFacts(i, converted)) continue;
        FundReport& fund = report_.funds[i];
        const FundReport* facts = factsOf_[i].get();
        // A fund needs facts with at least one line and a file recorded by SetConversion;
        // otherwise it counts as without quotes.
        if (facts == nullptr || facts->lines == 0 || fileOf_[i].empty()) {
            MarkWithoutQuotes(i);
            continue;
        }
        fund.lines = facts->lines;
        fund.firstDate = facts->firstDate;
        fund.lastDate = facts->lastDate;
        fund.warnings = facts->warnings;
        // severalFiles_ comes from SetConversion; quotes written to several files name the storage
        // folder.
        fund.file = severalFiles_[i] ? settings.storageFolder : fileOf_[i];
    }
    AddConversionNotes();
}

// Runs after the facts, so left-out warnings follow the check warnings. The counts are set for
// every fetched fund, including those marked without quotes or turned into Stopped.
void RunReportBuilder::AddConversionNotes() {
    // What the conversion left out of each answer, with its date and why.
    for (std::size_t i = 0; i < report_.funds.size(); ++i) {
        if (!fetched_[i]) continue;
        FundReport& fund = report_.funds[i];
        const ConversionNotes& notes = notes_[i];
        fund.linesLeftOut = notes.linesLeftOut;
        fund.duplicatesDropped = notes.duplicatesDropped;
        for (const LeftOutLine& line : notes.leftOut) {
            std::string detail = line.field;
            // Field "high" with value "inf" gives "high: inf"; an empty value leaves only the
            // field name.
            if (!line.value.empty()) detail += ": " + line.value;
            fund.warnings.push_back(QuoteWarning{line.date, LeftOutProblem(line.problem), std::move(detail)});
        }
    }
}

}  // namespace tv
