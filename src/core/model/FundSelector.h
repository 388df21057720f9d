#pragma once
// The fund selector as plain data: the lines of the selected download list,
// sorted the way the selector sorts them, and which one is selected.

#include <string>
#include <string_view>
#include <vector>

#include "model/DownloadRequest.h"

namespace tv {

// The fund lines of a list text in selector order: empty lines dropped,
// sorted by the whole line ignoring ASCII case. A text shorter than five
// characters counts as an empty list.
std::vector<std::string> FundSelectorLines(std::string_view listText);

// Refills request.fundSelectorItems from request.listText and selects the
// first item (or none when the list is empty).
void FillFundSelector(DownloadRequest& request);

// Adds a line to the selector, keeping it sorted.
void AddToFundSelector(DownloadRequest& request, const std::string& line);

// The code of a fund line: the text before its first comma (the whole line
// when there is none), not trimmed.
std::string_view FundCode(std::string_view line);

}  // namespace tv
