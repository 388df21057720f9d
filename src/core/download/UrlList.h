#pragma once
// The request path of a fund line: the chosen template with "SYMBOL"
// replaced by the fund's code, percent-encoded. The run plan puts the
// source's base before it.

#include <string>
#include <string_view>

namespace tv {

// The request path of one fund line: empty for a line whose code (the text
// before its first comma) is empty, else the template with every "SYMBOL"
// replaced by the code with its blanks removed and percent-encoded.
std::string FundRequestPath(std::string_view urlTemplate, std::string_view fundLine);

}  // namespace tv
