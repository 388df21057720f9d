#pragma once
// Line handling for text from outside: files written by other tools may end
// their lines in CR LF, LF or CR; the program itself writes CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr std::string_view kCrLf = "\r\n";

// Splits at CR LF, LF or lone CR. A line end at the very end gives no extra
// empty line; empty lines in between are kept.
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into the text, for a long text not to be copied.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// The same text with every line end made CR LF.
std::string ToCrLf(std::string_view text);

// Joins lines with CR LF between them (no line end after the last).
std::string JoinCrLf(const std::vector<std::string>& lines);

// Blanks (spaces and tabs) removed from both ends.
std::string_view TrimBlanks(std::string_view text);

// ASCII letters in lower or upper case; other bytes stay (codes, keywords
// and service texts compare only their ASCII letters).
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// Where word first stands in text at or after from, ASCII letters compared
// without case; npos when nowhere. Searches a long answer without making a
// lowered copy of it.
std::size_t FindIgnoringCase(std::string_view text, std::string_view word, std::size_t from = 0);
inline bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    return FindIgnoringCase(text, word) != std::string_view::npos;
}

}  // namespace tv
