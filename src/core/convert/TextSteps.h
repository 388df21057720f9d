#pragma once
// The small text steps every converter shares: line ends, blank lines,
// price decimals and line order.

#include <string>
#include <string_view>

#include "base/Guarded.h"

namespace tv {

// Makes every line end CR LF (from CR LF, LF or CR), drops empty lines and
// line ends at both ends of the text. Lines of blanks are not empty and stay.
// False (reported as "ConvertBas.Unix2DOS") only when the text could not be
// rebuilt; the text is then unchanged.
bool Unix2DOS(std::string& text, ErrorSink& errors);

// Collapses runs of CR LF into one CR LF, and optionally removes CR LF pairs
// at the end and at the start of the text.
void TrimBlankLines(std::string& text, bool trimEnd, bool trimStart);

// A price with a decimal point keeps its significant decimals but at least
// two: 12.500000 -> 12.50, 3.000 -> 3.00, 0.1234500 -> 0.12345, "7." -> 7.00.
// A price without a point stays as it came ("7" -> "7").
std::string NormaliseDecimals(std::string_view number);
void AppendNormalisedDecimals(std::string& out, std::string_view number);

// Reverses the order of CR LF separated lines; a text without CR LF stays.
// The result has no line break at either end.
bool ReverseLineOrder(std::string& text);

}  // namespace tv
