#pragma once
// The two interface languages. Each has a table of 294 numbered lines of
// interface text compiled into the program; windows and messages take their
// texts from named lines (TextId).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/TextIds.h"

namespace tv {

inline constexpr int kLanguageTableLines = 294;

// True for the Dutch interface language ("Nederlands"); every other name
// means English. The one place that knows how Dutch is spelled.
bool IsDutch(std::string_view language);

// The whole table of a language: the Dutch one when the language is exactly
// "Nederlands", the English one for anything else. An empty language means
// currentLanguage.
std::string_view LoadLanguageTable(std::string_view language, std::string_view currentLanguage = "English");

// The table split into its numbered lines (0 to 293).
class LanguageTable {
public:
    explicit LanguageTable(std::string_view language);
    // The text of one line; empty for a line outside the table.
    const std::string& Line(TextId id) const;
    std::size_t size() const { return lines_.size(); }

private:
    std::vector<std::string> lines_;
};

// The language of the user's locale: "Nederlands" when LC_ALL, LC_MESSAGES or
// LANG (the first one set, in that order) starts with "nl", else "English".
std::string DefaultLanguage(const std::function<const char*(const char*)>& environment);
std::string DefaultLanguage();

}  // namespace tv
