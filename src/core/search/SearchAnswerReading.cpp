/*
 * Turns the raw texts of search answers into usable pieces. SplitCsvLine breaks one CSV line into
 * fields, and ReadCsvTable uses it for every line, keying each row by the lower-cased column
 * titles of its first non-blank line. PlainExcerpt shortens any text to one line for a message.
 */
#include "search/SearchAnswerReading.h"

#include "base/TextLines.h"

namespace tv {

std::vector<std::string> SplitCsvLine(std::string_view line) {
    // Starts with one empty field, so an empty line gives one empty field and "a," gives "a" and
    // "".
    std::vector<std::string> fields(1);
    bool quoted = false;
    // Quotes are dropped and may open anywhere in a field. Example: a,"b,""c""",d gives a | b,"c"
    // | d. A line that ends inside quotes keeps the rest as its last field.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    fields.back() += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

CsvTable ReadCsvTable(std::string_view text) {
    CsvTable table;
    bool haveTitles = false;
    for (const std::string& line : SplitLines(text)) {
        if (TrimBlanks(line).empty()) continue;
        std::vector<std::string> fields = SplitCsvLine(line);
        if (!haveTitles) {
            for (auto& title : fields) table.titles.push_back(LowerAscii(TrimBlanks(title)));
            haveTitles = true;
            continue;
        }
        std::map<std::string, std::string> row;
        // Fields beyond the titles are dropped, and columns missing from a short row are absent
        // from its map. With a repeated title, the later column wins.
        for (std::size_t i = 0; i < fields.size() && i < table.titles.size(); ++i)
            row[table.titles[i]] = std::string(TrimBlanks(fields[i]));
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string PlainExcerpt(std::string_view text, std::size_t maxLength) {
    std::string plain;
    plain.reserve(std::min(text.size(), maxLength));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        plain += (byte < 0x20 || byte == 0x7f) ? ' ' : c;
    }
    std::string trimmed(TrimBlanks(plain));
    // maxLength counts bytes, and "..." comes after the cut. Example: "aaaa" followed by a
    // two-byte letter, cut at 5, leaves the lead byte last; it is removed, giving "aaaa...".
    if (trimmed.size() > maxLength) {
        trimmed.resize(maxLength);
        // Do not leave half of a UTF-8 sequence at the end.
        while (!trimmed.empty() && (static_cast<unsigned char>(trimmed.back()) & 0xC0) == 0x80) trimmed.pop_back();
        if (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) >= 0xC0) trimmed.pop_back();
        trimmed += "...";
    }
    return trimmed;
}

}  // namespace tv
