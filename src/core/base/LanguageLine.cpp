#include "base/LanguageLine.h"

#include "i18n/Language.h"

namespace tv {

std::string LanguageLine(std::string_view strTaal, TextId id) {
    return LanguageTable(strTaal.empty() ? std::string_view("English") : strTaal).Line(id);
}

}  // namespace tv
