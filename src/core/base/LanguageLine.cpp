/*
 * Looks up one interface line, treating an empty language as English.
 */
#include "base/LanguageLine.h"

#include "i18n/Language.h"

namespace tv {

std::string LanguageLine(std::string_view language, TextId id) {
    return LanguageTable(language.empty() ? std::string_view("English") : language).Line(id);
}

}  // namespace tv
