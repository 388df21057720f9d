#pragma once
// Texts the program added to the numbered language tables (messages about a
// full disk, a used-up allowance, waiting for a limit, window captions of new
// controls ...). They live in resources/lang/own-english.txt and
// own-dutch.txt as "Id=Text" lines, so every text exists in both languages
// under a name instead of a line number.

#include <string>
#include <string_view>

namespace tv {

// The text with this id in the interface language (Dutch for a Dutch
// language, English otherwise). An id missing from the Dutch file falls back
// to English; an unknown id gives the id itself, so a slip shows up instead of
// an empty message. "\n" in the file becomes a line break.
std::string OwnText(std::string_view id, std::string_view language);

// Every id of one language file, in file order (for tests).
std::string OwnTextIds(std::string_view language);

}  // namespace tv
