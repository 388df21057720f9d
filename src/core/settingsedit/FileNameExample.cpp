/*
 * Builds the example file name from the ticked parts, joining date, code and name in that order
 * with " - ".
 */
#include "settingsedit/FileNameExample.h"

namespace tv {

std::optional<std::string> FileNameExample(bool code, bool name, bool date, bool listName, std::string_view today,
                                           std::string_view selectedList) {
    if (listName) {
        // The list name stands alone, so if it is ticked together with any other part there is no
        // example.
        if (code || name || date) return std::nullopt;
        return std::string(selectedList.empty() ? "Amsterdam" : selectedList);
    }
    std::string example;
    auto add = [&example](std::string_view part) {
        if (!example.empty()) example += " - ";
        example += part;
    };
    if (date) add(today);
    if (code) add("MCD");
    if (name) add("McDonald");
    if (example.empty()) return std::nullopt;
    return example;
}

}  // namespace tv
