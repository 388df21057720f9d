/*
 * Keeps the fund selector's items in a DownloadRequest in one order: FundSelectorLines drops empty
 * lines and stable-sorts them with SelectorLess, FillFundSelector stores the result, and
 * AddToFundSelector inserts by the same comparison, so the items stay sorted without a re-sort.
 */
#include "model/FundSelector.h"

#include <algorithm>

#include "base/TextLines.h"

namespace tv {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The selector's order: case-insensitive, then byte order so it is total.
bool SelectorLess(const std::string& a, const std::string& b) {
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
        // Lowered bytes compare as unsigned, so bytes from 0x80 up sort after ASCII; on a tie the
        // shorter text comes first, then byte order decides, so "ABC" precedes "abc".
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

std::vector<std::string> FundSelectorLines(std::string_view listText) {
    std::vector<std::string> lines;
    if (listText.size() < 5) return lines;
    for (auto& line : SplitLines(listText))
        if (!line.empty()) lines.push_back(std::move(line));
    std::stable_sort(lines.begin(), lines.end(), SelectorLess);
    return lines;
}

void FillFundSelector(DownloadRequest& request) {
    request.fundSelectorItems = FundSelectorLines(request.listText);
    // -1 means no item is selected.
    request.fundSelectorIndex = request.fundSelectorItems.empty() ? -1 : 0;
}

void AddToFundSelector(DownloadRequest& request, const std::string& line) {
    auto& items = request.fundSelectorItems;
    // upper_bound puts the new line after any equal ones, the place a stable sort would give it.
    items.insert(std::upper_bound(items.begin(), items.end(), line, SelectorLess), line);
}

std::string_view FundCode(std::string_view line) {
    const auto comma = line.find(',');
    return comma == std::string_view::npos ? line : line.substr(0, comma);
}

}  // namespace tv
