#pragma once
// Text that enters a request URL from outside (fund codes, API keys) is
// percent-encoded, so that a "&", "?", "#" or "/" in it cannot change the
// request: it stays inside its query parameter or path segment.

#include <string>
#include <string_view>

namespace tv {

// Every byte except A-Z a-z 0-9 "-" "." "_" "~" becomes %XX (upper-case
// hex). A text made of dots only ("." or "..") has its dots encoded too, so
// it cannot act as a path step.
std::string EncodeUrlComponent(std::string_view text);

// Blanks removed first (the transfer removes every blank from a URL, so "BRK
// B" asks for BRKB), then encoded.
std::string EncodeUrlValue(std::string_view text);

// Every occurrence of `from` in text replaced by `to`, case-sensitive.
void ReplaceAllText(std::string& text, std::string_view from, std::string_view to);

}  // namespace tv
