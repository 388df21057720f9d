#include "base/TextLines.h"

#include <algorithm>

namespace tv {

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
    const std::vector<std::string_view> views = SplitLineViews(text);
    return {views.begin(), views.end()};
}

std::string ToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += kCrLf;
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += kCrLf;
        out += lines[i];
    }
    return out;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::size_t FindIgnoringCase(std::string_view text, std::string_view word, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    if (word.empty()) return from;
    if (word.size() > text.size() - from) return std::string_view::npos;
    // Jumps with memchr from one place of an anchor byte to the next: the
    // first letter of word in either case (quote answers hold few letters),
    // or its first byte when it has none. Each answer is searched for a
    // handful of words, so this runs over every byte downloaded.
    std::size_t anchor = 0;
    while (anchor < word.size() && LowerLetter(word[anchor]) == UpperLetter(word[anchor])) ++anchor;
    if (anchor == word.size()) anchor = 0;
    const char lower = LowerLetter(word[anchor]);
    const char upper = UpperLetter(word[anchor]);
    const std::size_t last = text.size() - word.size();  // the last place word can start
    std::size_t nextLower = text.find(lower, from + anchor);
    std::size_t nextUpper = lower == upper ? nextLower : text.find(upper, from + anchor);
    while (true) {
        const std::size_t at = std::min(nextLower, nextUpper);
        if (at == std::string_view::npos || at - anchor > last) return std::string_view::npos;
        const std::size_t start = at - anchor;
        std::size_t k = 0;
        while (k < word.size() && LowerLetter(text[start + k]) == LowerLetter(word[k])) ++k;
        if (k == word.size()) return start;
        if (at == nextLower) nextLower = text.find(lower, at + 1);
        if (at == nextUpper) nextUpper = lower == upper ? nextLower : text.find(upper, at + 1);
    }
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace tv
