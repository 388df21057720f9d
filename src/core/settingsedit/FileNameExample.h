#pragma once
// The example file name the settings dialog shows under the file-name parts.

#include <optional>
#include <string>
#include <string_view>

namespace tv {

// "MCD - McDonald", "2024-03-06 - MCD", the list name ("Amsterdam" when no
// list is selected) ... for the ticked parts; nothing for a combination that
// has no example (the list name together with other parts). today is
// "YYYY-MM-DD".
std::optional<std::string> FileNameExample(bool code, bool name, bool date, bool listName, std::string_view today,
                                           std::string_view selectedList);

}  // namespace tv
