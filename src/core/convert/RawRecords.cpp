#include "convert/RawRecords.h"

#include <algorithm>

namespace tv {

std::size_t FindJsonEnd(std::string_view text, std::size_t start) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '{':
            case '[':
                ++depth;
                break;
            case '}':
            case ']':
                if (--depth == 0) return i + 1;
                break;
            default:
                break;
        }
    }
    return std::string_view::npos;
}

namespace {

bool IsBlankOrBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// When the line at lineStart opens a JSON record ("name,code," and then, on
// this line or after line breaks, '{' or '['), the offset of that bracket.
std::size_t JsonStartOfRecord(std::string_view text, std::size_t lineStart, std::size_t lineEnd, std::string_view& name,
                              std::string_view& code) {
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return std::string_view::npos;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return std::string_view::npos;
    const std::string_view nameField = line.substr(0, first);
    if (nameField.find_first_of("{[\"") != std::string_view::npos) return std::string_view::npos;
    std::size_t at = lineStart + second + 1;
    while (at < text.size() && IsBlankOrBreak(text[at])) ++at;
    if (at >= text.size() || (text[at] != '{' && text[at] != '[')) return std::string_view::npos;
    name = nameField;
    code = line.substr(first + 1, second - first - 1);
    return at;
}

}  // namespace

void WalkRawText(std::string_view text, const std::function<void(const JsonRecord&)>& onJson,
                 const std::function<void(std::string_view line)>& onLine) {
    // Lines end at CR LF, LF or CR; a run of them is one line end, so no
    // line is empty. The next CR and the next LF are remembered, so finding
    // line ends stays one pass over the text.
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    auto lineEndFrom = [&](std::size_t at) {
        if (nextCr < at) nextCr = text.find('\r', at);
        if (nextLf < at) nextLf = text.find('\n', at);
        return std::min({nextCr, nextLf, text.size()});
    };
    auto skipBreaks = [&](std::size_t at) {
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
        return at;
    };
    std::size_t pos = skipBreaks(0);
    while (pos < text.size()) {
        const std::size_t lineEnd = lineEndFrom(pos);
        const std::size_t next = skipBreaks(lineEnd);

        std::string_view name, code;
        const std::size_t jsonStart = JsonStartOfRecord(text, pos, lineEnd, name, code);
        if (jsonStart != std::string_view::npos) {
            const std::size_t jsonEnd = FindJsonEnd(text, jsonStart);
            if (jsonEnd != std::string_view::npos) {
                onJson(JsonRecord{name, code, text.substr(jsonStart, jsonEnd - jsonStart)});
                // Whatever follows the JSON value on its last line belongs to it.
                pos = skipBreaks(lineEndFrom(jsonEnd));
                continue;
            }
            pos = next;  // an unclosed answer: its first line is dropped, the rest read as lines
            continue;
        }
        onLine(text.substr(pos, lineEnd - pos));
        pos = next;
    }
}

}  // namespace tv
