#include "download/AnswerLayout.h"

#include <array>

#include "base/TextLines.h"
#include "download/ServiceProfiles.h"

namespace tv {
namespace {

std::string_view SkipLeadingBlanks(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimField(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '"')) field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '"' || field.back() == '\r'))
        field.remove_suffix(1);
    return field;
}

bool FirstLineHasTitle(std::string_view answer, const ServiceProfile& profile) {
    const std::string_view line = answer.substr(0, answer.find('\n'));
    if (line.find(',') == std::string_view::npos) return false;  // a table has columns
    std::size_t start = 0;
    while (start <= line.size()) {
        auto end = line.find(',', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string field = LowerAscii(TrimField(line.substr(start, end - start)));
        for (const auto title : profile.csvTitles)
            if (!title.empty() && field == LowerAscii(title)) return true;
        start = end + 1;
    }
    return false;
}

// "key" followed by a colon, blanks allowed between them.
bool HasJsonKey(std::string_view answer, std::string_view key) {
    if (answer.empty() || (answer.front() != '{' && answer.front() != '[')) return false;
    for (std::size_t at = answer.find(key); at != std::string_view::npos; at = answer.find(key, at + 1)) {
        if (at == 0 || answer[at - 1] != '"') continue;
        std::size_t i = at + key.size();
        if (i >= answer.size() || answer[i] != '"') continue;
        i = answer.find_first_not_of(" \t\r\n", i + 1);
        if (i != std::string_view::npos && answer[i] == ':') return true;
    }
    return false;
}

}  // namespace

bool LooksLikeJson(std::string_view answer) {
    const std::string_view text = SkipLeadingBlanks(answer);
    return !text.empty() && (text.front() == '{' || text.front() == '[');
}

bool HasExpectedLayout(std::string_view answer, DownloadSource source, AnswerFormat expected) {
    if (expected == AnswerFormat::CsvOrJson)
        return HasExpectedLayout(answer, source, true) || HasExpectedLayout(answer, source, false);
    return HasExpectedLayout(answer, source, expected == AnswerFormat::Csv);
}

bool HasExpectedLayout(std::string_view answer, DownloadSource source, bool expectsCsv) {
    const ServiceProfile* profile = OfferedProfileOf(source);
    if (profile == nullptr) return true;  // a source without known layouts (not offered) is not judged here
    const std::string_view text = SkipLeadingBlanks(answer);
    if (expectsCsv) return profile->csvTitles[0].empty() ? false : FirstLineHasTitle(text, *profile);
    return profile->jsonKey.empty() ? false : HasJsonKey(text, profile->jsonKey);
}

}  // namespace tv
