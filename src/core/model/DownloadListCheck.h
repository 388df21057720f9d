#pragma once
// The check and repair every download list undergoes each time it is loaded:
// a list holds one "code,name" line per fund, with exactly one comma, no
// double quote and none of the characters <>:/\|?* (they would end up in file
// names). Defects are repaired in place; the file is rewritten only when
// something was repaired.

#include <string>
#include <string_view>

#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

// The characters a list line must not hold besides the double quote.
inline constexpr std::string_view kForbiddenListChars = "<>:/\\|?*";

// Counts the delimiter in the text from the left, resuming one character
// after the start of each match (so "aaa" holds "aa" twice). An empty
// delimiter counts 0. False only on an error, which goes to errors.
bool CountDelimters(std::string_view text, std::string_view delimiter, long& count, ErrorSink& errors);

// True when the line holds neither a double quote nor any of <>:/\|?*.
// Otherwise false, and index is 0 for a double quote (tested first), else the
// position (1 to 8) in <>:/\|?* of the first of those characters, in that
// order, that the line holds.
bool CheckForbiddenChars(std::string_view line, int& index);

// Checks and repairs the text of the list file `fileName` (a name in the
// download list folder). Lines may end in CR LF, LF or CR; the text comes back
// with CR LF line ends, repaired. When something was repaired the list file is
// rewritten and, with notifications on, the user is told. False when the text
// or the file name is empty (nothing done) or on an error.
bool CheckDownloadList(std::string& text, const std::string& fileName, const Settings& settings,
                       const ProgramFolders& folders, UserInterface& ui, ErrorSink& errors);

}  // namespace tv
