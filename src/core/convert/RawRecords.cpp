/*
 * Scans text that may mix CSV lines with JSON records. JsonStartOfRecord recognises a line of the
 * form name,code followed by "{" or "[", and returns where the JSON begins. FindJsonEnd finds
 * where a JSON value that starts at a bracket closes.
 */
#include "convert/RawRecords.h"

#include <algorithm>

namespace tv {

// Braces and brackets are counted alike outside strings. A backslash inside a string skips the
// next character, so an escaped quote does not end the string. The result is npos when the text
// ends before the depth returns to zero.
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

}  // namespace

std::size_t JsonStartOfRecord(std::string_view text, std::size_t lineStart, std::size_t lineEnd, std::string_view& name,
                              std::string_view& code) {
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return std::string_view::npos;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return std::string_view::npos;
    // The bracket first: it rules out every CSV line at one look.
    std::size_t at = lineStart + second + 1;
    while (at < text.size() && IsBlankOrBreak(text[at])) ++at;
    // The search for the bracket may run past lineEnd over blank lines, so the JSON can start on a
    // following line. name and code are set only when a position is returned.
    if (at >= text.size() || (text[at] != '{' && text[at] != '[')) return std::string_view::npos;
    const std::string_view nameField = line.substr(0, first);
    if (nameField.find_first_of("{[\"") != std::string_view::npos) return std::string_view::npos;
    name = nameField;
    code = line.substr(first + 1, second - first - 1);
    return at;
}

}  // namespace tv
