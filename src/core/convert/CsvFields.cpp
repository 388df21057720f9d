#include "convert/CsvFields.h"

#include "convert/TextScan.h"

namespace tv {

void CsvFieldSplitter::Split(std::string_view line, std::vector<std::string_view>& fields) {
    if (line.find('"') == std::string_view::npos) {
        SplitFields(line, ',', fields);  // the usual case: no quoting at all
        return;
    }
    fields.clear();
    // Unquoted text is never longer than the line, so the buffer does not
    // move while views into it are handed out.
    unquoted_.clear();
    unquoted_.reserve(line.size());
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // offset and length in unquoted_
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = unquoted_.size();
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        unquoted_.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;  // the closing quote
                    break;
                }
                unquoted_.push_back(line[i++]);
            }
        }
        // Unquoted text, or what stands between a closing quote and the comma.
        while (i < line.size() && line[i] != ',') unquoted_.push_back(line[i++]);
        spans.emplace_back(start, unquoted_.size() - start);
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    const std::string_view all(unquoted_);
    for (const auto& [offset, length] : spans) fields.push_back(all.substr(offset, length));
}

}  // namespace tv
