#pragma once
// One line of the compiled-in language table of the interface language, for
// the few messages the list and command-line code shows.

#include <string>
#include <string_view>

#include "i18n/TextIds.h"

namespace tv {

// The line of the Dutch table when language is "Nederlands", else of the
// English one; empty when there is no such line.
std::string LanguageLine(std::string_view language, TextId id);

}  // namespace tv
