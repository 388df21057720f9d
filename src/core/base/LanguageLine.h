#pragma once
// One line of the compiled-in language table of the interface language, for
// the few messages the list and command-line code shows.

#include <string>
#include <string_view>

namespace tv {

// Line `number` (counted from 0) of the Dutch table when strTaal is
// "Nederlands", else of the English one; empty when there is no such line.
std::string LanguageLine(std::string_view strTaal, int number);

// Line numbers of the messages used here.
inline constexpr int kMsgDefaultListCreated = 69;
inline constexpr int kMsgNothingDownloaded = 78;
inline constexpr int kMsgParametersWritten = 93;
inline constexpr int kMsgListRepaired = 249;

}  // namespace tv
