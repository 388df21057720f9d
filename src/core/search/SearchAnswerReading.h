#pragma once
// Small readers for the search answers: a CSV text with a title line, read
// by column title, and the first line of a text for messages.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The fields of one CSV line: commas separate, double quotes enclose a field
// that may hold commas, and "" inside quotes stands for one quote.
std::vector<std::string> SplitCsvLine(std::string_view line);

// A CSV text read as rows of title -> value. Titles are compared without
// regard to case (they are stored in lower case). Blank lines are skipped.
struct CsvTable {
    std::vector<std::string> titles;
    std::vector<std::map<std::string, std::string>> rows;
};
CsvTable ReadCsvTable(std::string_view text);

// The text reduced to something a message may show: control characters and
// line ends become blanks, blanks are trimmed, and the text is cut at
// maxLength characters.
std::string PlainExcerpt(std::string_view text, std::size_t maxLength = 240);

}  // namespace tv
