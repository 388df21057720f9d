/*
 * Loads one fund's quotes for the chart. It reads the file, parses it in the settings' layout with
 * ReadOutputFile, picks the fund with FindFund, and converts each line with ToChartQuote. It then
 * attaches the CheckQuotes findings by date and sorts the quotes by date. Each failing step
 * returns its own ChartLoad value, and out is reset first so nothing of an earlier load remains.
 */
#include "gui/report/ChartData.h"

#include <algorithm>
#include <map>

#include "base/TextFile.h"
#include "gui/common/UiTexts.h"
#include "report/OutputReader.h"

namespace tv::gui {
namespace {

// Quote files of a long history stay far below this; a larger file is not a
// quote file the chart could show.
constexpr std::size_t kLargestChartFile = std::size_t{256} << 20;

const FundQuotes* FindFund(const ReadBackResult& read, const std::string& code) {
    // A file holding exactly one fund without a code answers for whatever code is asked.
    if (read.funds.size() == 1 && read.funds.front().code.empty()) return &read.funds.front();
    const auto withCode = [&](std::string_view wanted) -> const FundQuotes* {
        for (const auto& fund : read.funds)
            if (!fund.code.empty() && fund.code == wanted) return &fund;
        return nullptr;
    };
    // An exact match is tried first and only then the part before the first dot. Funds with an
    // empty code never match by code.
    if (const auto* fund = withCode(code)) return fund;
    // "Remove the code extension" writes VOD.L as VOD.
    if (const auto dot = code.find('.'); dot != std::string::npos)
        if (const auto* fund = withCode(std::string_view(code).substr(0, dot))) return fund;
    return nullptr;
}

// A standard line ("YYYY-MM-DD,open,high,low,close,close,volume") in numbers;
// the reader has already refused lines with fields that are no numbers.
bool ToChartQuote(const std::string& line, ChartQuote& quote) {
    const QStringList fields = QString::fromStdString(line).split(u',');
    // Seven fields: close is read from index 4 and volume from index 6, and the field at index 5
    // is not read.
    if (fields.size() != 7) return false;
    bool ok[5] = {};
    quote.date = fields[0];
    quote.open = fields[1].toDouble(&ok[0]);  // QString::toDouble always reads a dot
    quote.high = fields[2].toDouble(&ok[1]);
    quote.low = fields[3].toDouble(&ok[2]);
    quote.close = fields[4].toDouble(&ok[3]);
    quote.volume = fields[6].toDouble(&ok[4]);
    quote.openText = fields[1];
    quote.highText = fields[2];
    quote.lowText = fields[3];
    quote.closeText = fields[4];
    quote.volumeText = fields[6];
    // False when any of the five numbers failed to parse; the date is not checked, and quote is
    // left partly filled.
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

}  // namespace

ChartLoad LoadChartData(const QString& file, const Settings& settings, const QString& code, ChartData& out) {
    out = {};
    std::string text;
    NullErrorSink quiet;
    // An empty path, or a file the reader refuses under kLargestChartFile, both count as
    // FileUnreadable.
    if (file.isEmpty() || !ReadFileFromDisk(file.toStdString(), text, quiet, /*includeHidden=*/true, kLargestChartFile))
        return ChartLoad::FileUnreadable;
    const ReadBackResult read = ReadOutputFile(text, settings);
    if (!read.layoutReadable) return ChartLoad::LayoutUnreadable;
    const FundQuotes* fund = FindFund(read, code.toStdString());
    if (fund == nullptr || fund->lines.empty()) return ChartLoad::NoQuotes;

    // The checks judge the lines in the order the file holds them.
    const std::vector<std::string_view> views(fund->lines.begin(), fund->lines.end());
    std::map<std::string, std::vector<QuoteProblem>, std::less<>> problemsOf;
    // Findings are grouped by their date text, and a date with several problems keeps them all in
    // the order CheckQuotes gave them.
    for (const auto& warning : CheckQuotes(views)) problemsOf[warning.date].push_back(warning.problem);

    for (const auto& line : fund->lines) {
        ChartQuote quote;
        // A line that fails to convert is skipped rather than failing the load; NoQuotes is
        // returned only when no line survives.
        if (!ToChartQuote(line, quote)) continue;
        if (const auto found = problemsOf.find(quote.date.toStdString()); found != problemsOf.end())
            quote.problems = found->second;
        out.quotes.push_back(std::move(quote));
    }
    if (out.quotes.empty()) return ChartLoad::NoQuotes;
    // "YYYY-MM-DD" dates order correctly as text, and stable_sort keeps quotes of the same date in
    // file order.
    std::stable_sort(out.quotes.begin(), out.quotes.end(),
                     [](const ChartQuote& a, const ChartQuote& b) { return a.date < b.date; });
    // When the fund was taken without a code, the code that was asked for is shown instead.
    out.code = fund->code.empty() ? code : QString::fromStdString(fund->code);
    out.name = QString::fromStdString(fund->name);
    return ChartLoad::Loaded;
}

QString ProblemsText(const std::vector<QuoteProblem>& problems) {
    QStringList reasons;
    for (const auto problem : problems) {
        const QString reason = QString::fromStdString(ProblemText(problem, InterfaceLanguage()));
        // Identical reason texts are listed once, in first-seen order.
        if (!reasons.contains(reason)) reasons << reason;
    }
    return reasons.join(u'\n');
}

}  // namespace tv::gui
