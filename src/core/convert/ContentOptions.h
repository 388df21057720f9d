#pragma once
// The file-content and file-name options hang together: exactly one of "One
// file for each date", "Separate file per stock" and "All in one file" is
// on; appending works only per stock; a file named after the download list
// holds everything. Changing one option through this class changes the
// others as the settings dialog does, so a preset leaves a consistent set.

#include <string>

#include "model/Settings.h"

namespace tv {

class ContentOptions {
public:
    explicit ContentOptions(Settings& settings);

    void SetAscendingDates(bool on);
    void SetAppendFiles(bool on);
    void SetOverwriteFiles(bool on);
    void SetOneFilePerDate(bool on);
    void SetOneFilePerStock(bool on);
    void SetAllInOne(bool on);
    void SetCodeInFileName(bool on);
    void SetNameInFileName(bool on);
    void SetDateInFileName(bool on);
    void SetListNameInFileName(bool on);
    void SetAddHeader(bool on);

private:
    enum class Content { PerDate, PerStock, AllInOne };
    enum class NamePart { Code, Name, Date };

    bool& Box(Content content);
    void KeepOneContentOption(Content changed);
    void FileNamePartChanged(NamePart part, bool on);

    Settings& settings_;
    bool perDate_;                    // neither of the two others; kept apart while options change
    std::string savedFileNameParts_;  // code, name, date as "0"/"1", while the list name is used
};

}  // namespace tv
