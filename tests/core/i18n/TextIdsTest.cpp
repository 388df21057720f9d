#include "i18n/TextIds.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "i18n/Language.h"

namespace tv {
namespace {

struct NamedLine {
    TextId id;
    const char* name;
};

constexpr NamedLine kAllTextIds[] = {
#define TALLYVANE_TEXT_ID_ROW(name, line) {TextId::name, #name},
    TALLYVANE_TEXT_IDS(TALLYVANE_TEXT_ID_ROW)
#undef TALLYVANE_TEXT_ID_ROW
};

bool BlankOnly(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// A name whose line is missing or empty in either table shows the user
// nothing, or English to a Dutch user.
TEST(TextIds, EveryNamedLineHasTextInBothTables) {
    for (const char* language : {"English", "Nederlands"}) {
        SCOPED_TRACE(language);
        const LanguageTable table(language);
        for (const auto& [id, name] : kAllTextIds) {
            EXPECT_FALSE(BlankOnly(table.Line(id))) << name << " (line " << static_cast<int>(id) << ")";
        }
    }
}

// Two names on one line mean one of them was given the wrong number.
TEST(TextIds, EachLineHasOneName) {
    std::map<int, const char*> named;
    for (const auto& [id, name] : kAllTextIds) {
        const auto [earlier, added] = named.emplace(static_cast<int>(id), name);
        EXPECT_TRUE(added) << name << " and " << earlier->second << " both name line " << static_cast<int>(id);
    }
}

}  // namespace
}  // namespace tv
