#include "app/OnlyNewDays.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "base/TextFile.h"
#include "convert/FileNames.h"
#include "convert/Normalise.h"
#include "convert/OutputFiles.h"
#include "download/CorporateActions.h"
#include "i18n/OwnTexts.h"
#include "report/OutputReader.h"

namespace tv {
namespace {

template <typename... Args>
std::string Text(std::string_view id, std::string_view language, const Args&... args) {
    return fmt::format(fmt::runtime(OwnText(id, language)), args...);
}

std::string IsoOf(const CivilDate& date) { return FormatIsoDate(DayNumberFromCivil(date)); }

// The n-th field (0-based) of a standard line.
std::string_view FieldOf(std::string_view line, int n) {
    for (int i = 0; i < n; ++i) {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos) return {};
        line.remove_prefix(comma + 1);
    }
    return line.substr(0, line.find(','));
}

bool NumberOf(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The folder the files of one file per stock go to, as the conversion
// makes it (without making it).
std::string StockFolder(const Settings& settings, const DownloadRequest& request, const std::string& listName) {
    std::string folder = settings.storageFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
    if (settings.bSavePerDir) {
        const std::string list = SafeFileNamePart(request.bCmdLine ? request.sDList : listName);
        if (!list.empty()) folder += list + "/";
    }
    return folder;
}

// A split factor as the report names it: 4 becomes "4:1", 0.5 "1:2".
std::string SplitRatio(double factor) {
    if (factor >= 1) return fmt::format("{:g}:1", factor);
    return fmt::format("1:{:g}", 1 / factor);
}

}  // namespace

ExistingFile ReadExistingFile(const std::string& path, const QuoteFileLayout& layout, std::string_view language) {
    ExistingFile file;
    file.path = path;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return file;
    file.state = ExistingFile::State::Unreadable;
    std::string text;
    NullErrorSink quiet;
    if (!ReadFileFromDisk(path, text, quiet)) {
        file.why = Text("Update.FileNotRead", language, path);
        return file;
    }
    ReadBackDates dates(layout);
    const ReadBackResult read = ReadOutputFile(text, layout, dates);
    // A file the current layout cannot read whole was written another way:
    // its last date cannot be trusted, and the whole range is fetched.
    if (!read.layoutReadable || read.unreadable > 0 || read.funds.size() != 1 || read.funds.front().lines.empty()) {
        file.why = read.funds.size() > 1 ? Text("Update.FileHoldsSeveralFunds", language, path)
                                         : Text("Update.FileOtherLayout", language, path);
        return file;
    }
    for (const std::string& line : read.funds.front().lines) {
        const std::string date(FieldOf(line, 0));
        double close = 0;
        if (NumberOf(FieldOf(line, 4), close)) file.closes[date] = close;
        if (date > file.lastDate) file.lastDate = date;
    }
    file.state = ExistingFile::State::Read;
    return file;
}

CivilDate UpdateStart(std::string_view lastIsoDate, long overlapDays, const DateRange& range) {
    const long first = DayNumberFromCivil(range.first);
    const long last = DayNumberFromCivil(range.last);
    const std::optional<long> end = ParseIsoDate(lastIsoDate);
    if (!end) return range.first;
    long day = *end;
    for (long stepped = 0; stepped < overlapDays && day > first;) {
        --day;
        const int weekday = WeekdayOf(day);
        if (weekday != 0 && weekday != 6) ++stepped;
    }
    return CivilFromDayNumber(std::clamp(day, first, std::max(first, last)));
}

std::string WithFirstDate(std::string url, const CivilDate& from, const CivilDate& to) {
    const std::string old = IsoOf(from);
    if (const auto at = url.find(old); at != std::string::npos) url.replace(at, old.size(), IsoOf(to));
    return url;
}

Settings MergingSettings(Settings settings) {
    settings.bAppendFiles = true;
    settings.bOverWriteFiles = true;  // the file keeps its name: no numbered copy beside it
    return settings;
}

UpdatePlan PlanOnlyNewDays(RunPlan& plan, const RunRequest& request, const Settings& settings,
                           const DownloadRequest& downloadRequest, const std::string& listName,
                           const std::string& today) {
    UpdatePlan update;
    if (!request.onlyNewDays || request.latest()) return update;
    const std::string& language = settings.language;
    const LayoutReading layout = ReadQuoteFileLayout(settings);
    if (FileLayoutOf(settings) != FileLayout::OnePerStock) {
        update.note = OwnText("Update.NeedsFilePerStock", language);
        return update;
    }
    if (!layout.layout) {
        update.note = OwnText("Update.LayoutNotReadable", language);
        return update;
    }
    const Settings merging = MergingSettings(settings);
    NullErrorSink quiet;
    SilentUserInterface nobody;
    const OutputFilesContext context{merging, downloadRequest, nobody, quiet, nullptr, listName, today};
    const std::string folder = StockFolder(settings, downloadRequest, listName);
    // File names that hold the day of the run are new every day: there is
    // no file of an earlier run to continue.
    const OutputFilesContext otherDay{merging, downloadRequest, nobody, quiet, nullptr, listName, "0001-01-01"};
    if (!plan.funds.empty() && StockFileName(plan.funds.front().code, plan.funds.front().name, folder, context) !=
                                   StockFileName(plan.funds.front().code, plan.funds.front().name, folder, otherDay)) {
        update.note = OwnText("Update.DateInFileName", language);
        return update;
    }
    update.active = true;
    for (PlannedFund& fund : plan.funds) {
        FundUpdate& entry = update.funds.emplace_back();
        std::string& reason = update.reasons.emplace_back();
        entry.fullUrl = fund.url;
        entry.fullRange = fund.dates;
        if (fund.url.empty()) continue;
        entry.file = ReadExistingFile(StockFileName(fund.code, fund.name, folder, context), *layout.layout, language);
        if (entry.file.state == ExistingFile::State::Unreadable) reason = entry.file.why;
        if (entry.file.state != ExistingFile::State::Read) continue;
        const CivilDate start = UpdateStart(entry.file.lastDate, settings.lUpdateOverlapDays, fund.dates);
        fund.url = WithFirstDate(fund.url, fund.dates.first, start);
        fund.dates.first = start;
    }
    return update;
}

std::vector<std::string> StandardLinesOf(std::string_view fundText, std::string_view answer, const Settings& settings,
                                         const DownloadRequest& request) {
    std::string text;
    text.reserve(fundText.size() + answer.size() + 3);
    text.append(fundText).append(",").append(answer);
    NullErrorSink quiet;
    std::vector<std::string> lines;
    if (!ConvertToStandardFormat(text, settings, request, quiet)) return lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 2;
        // Quote lines begin with their date; the fund's header line does not.
        if (line.size() > 10 && ParseIsoDate(line.substr(0, 10)) && line[10] == ',') lines.emplace_back(line);
    }
    return lines;
}

std::string WhyFetchAgain(const std::vector<std::string>& answerLines, std::string_view answer, DownloadSource source,
                          const ExistingFile& file, std::string_view language) {
    if (file.state != ExistingFile::State::Read) return {};
    for (const CorporateAction& action : CorporateActionsIn(source, answer)) {
        // One on a day the file already holds came with an earlier run: the
        // file was written after it (a late correction shows in the closes).
        if (action.date <= file.lastDate) continue;
        if (action.splitFactor != 1)
            return Text("Update.SplitRefetch", language, SplitRatio(action.splitFactor), action.date);
        if (action.dividend != 0) return Text("Update.DividendRefetch", language, action.date);
    }
    for (const std::string& line : answerLines) {
        const std::string_view date = FieldOf(line, 0);
        const auto old = file.closes.find(date);
        double close = 0;
        if (old == file.closes.end() || old->second <= 0 || !NumberOf(FieldOf(line, 4), close)) continue;
        if (std::fabs(close - old->second) / old->second > 0.005)
            return Text("Update.CloseChangedRefetch", language, date, fmt::format("{:g}", old->second),
                        fmt::format("{:g}", close));
    }
    return {};
}

std::vector<std::string> DatesMissingFromAnswer(const std::vector<std::string>& answerLines, const ExistingFile& file,
                                                const DateRange& range) {
    std::vector<std::string> missing;
    if (file.state != ExistingFile::State::Read) return missing;
    std::set<std::string, std::less<>> answered;
    for (const std::string& line : answerLines) answered.emplace(FieldOf(line, 0));
    const std::string first = IsoOf(range.first), last = IsoOf(range.last);
    for (auto at = file.closes.lower_bound(first); at != file.closes.end() && at->first <= last; ++at)
        if (!answered.contains(at->first)) missing.push_back(at->first);
    return missing;
}

}  // namespace tv
