#pragma once
// Finding the records of the raw download file. Every record starts with the
// fund's name, a comma, its code and a comma, followed by the service's answer
// as it came: CSV lines, or one JSON value that may be written compactly or
// spread over many lines. JSON is found by its brackets, so its layout does
// not matter.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

// One JSON answer inside the raw text.
struct JsonRecord {
    std::string_view name;
    std::string_view code;
    std::string_view json;  // the whole JSON value, from its first to its last bracket
};

// Offset just past the JSON object or array that starts at text[start]
// ('{' or '['), or npos when it is not closed before the end of the text.
std::size_t FindJsonEnd(std::string_view text, std::size_t start);

// When the line text[lineStart, lineEnd) opens a JSON record ("name,code,"
// and then, on this line or after line breaks, '{' or '['), the offset of
// that bracket, with name and code; npos otherwise.
std::size_t JsonStartOfRecord(std::string_view text, std::size_t lineStart, std::size_t lineEnd, std::string_view& name,
                              std::string_view& code);

// Walks the raw text line by line. Lines may end in CR LF, LF or CR; a run
// of line ends counts as one, so empty lines never reach the callers. A
// record whose answer is JSON goes whole to onJson; every other line goes to
// onLine. A JSON answer that never closes is skipped line by line as text
// nobody can read. The callers are called directly, once per line of a
// large text, so they are template arguments.
template <typename OnJson, typename OnLine>
void WalkRawText(std::string_view text, OnJson&& onJson, OnLine&& onLine) {
    // The next CR and the next LF are remembered, so finding line ends stays
    // one pass over the text.
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    auto lineEndFrom = [&](std::size_t at) {
        if (nextCr < at) nextCr = text.find('\r', at);
        if (nextLf < at) nextLf = text.find('\n', at);
        return std::min(std::min(nextCr, nextLf), text.size());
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
