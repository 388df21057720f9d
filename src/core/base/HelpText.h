#pragma once
// The command-line help: a compiled-in text per interface language that
// lists the parameters with examples and ends with the line
// "available lists (with parameter):" (the parameter file appends the lists).

#include <string>
#include <string_view>

namespace tv {

// The whole help text, CR LF line ends: Dutch for the Dutch language, else English.
std::string HelpTextResource(std::string_view language);

// The text as shown: cut after the last CR LF that lies before its last four
// characters (so its last line goes), and every run of three or more blanks
// shortened to two.
std::string PrepareHelpTextForDisplay(std::string_view text);

// The help text of the language as shown for /help and /?.
std::string HelpTextForDisplay(std::string_view language);

}  // namespace tv
