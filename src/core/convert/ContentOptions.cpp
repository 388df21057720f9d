#include "convert/ContentOptions.h"

namespace tv {

ContentOptions::ContentOptions(Settings& settings)
    : settings_(settings), perDate_(!settings.bOneFilePerStock && !settings.bAllInOne) {
    if (settings_.bOneFilePerStock) settings_.bAllInOne = false;
}

bool& ContentOptions::Box(Content content) {
    switch (content) {
        case Content::PerDate:
            return perDate_;
        case Content::PerStock:
            return settings_.bOneFilePerStock;
        case Content::AllInOne:
            break;
    }
    return settings_.bAllInOne;
}

void ContentOptions::SetAscendingDates(bool on) { settings_.bAscendingDates = on; }

void ContentOptions::SetAppendFiles(bool on) {
    if (settings_.bAppendFiles == on) return;
    settings_.bAppendFiles = on;
    if (!on) return;
    // Appending merges into the one file of each stock; its name must not change daily.
    SetOverwriteFiles(true);
    SetOneFilePerStock(true);
    SetDateInFileName(false);
    SetAllInOne(false);
}

void ContentOptions::SetOverwriteFiles(bool on) {
    if (settings_.bOverWriteFiles == on) return;
    settings_.bOverWriteFiles = on;
    if (!on) SetAppendFiles(false);
}

void ContentOptions::SetOneFilePerDate(bool on) {
    if (perDate_ == on) return;
    perDate_ = on;
    if (on) {
        SetOneFilePerStock(false);
        SetAllInOne(false);
        SetListNameInFileName(false);
        SetAddHeader(false);
        SetAppendFiles(false);
    } else {
        KeepOneContentOption(Content::PerDate);
    }
}

void ContentOptions::SetOneFilePerStock(bool on) {
    if (settings_.bOneFilePerStock == on) return;
    settings_.bOneFilePerStock = on;
    if (on) {
        SetOneFilePerDate(false);
        SetAllInOne(false);
        SetListNameInFileName(false);
    } else {
        KeepOneContentOption(Content::PerStock);
    }
}

void ContentOptions::SetAllInOne(bool on) {
    if (settings_.bAllInOne == on) return;
    settings_.bAllInOne = on;
    if (on) {
        if (settings_.bAutomaticFileName) SetListNameInFileName(true);
        SetAppendFiles(false);
    }
    KeepOneContentOption(Content::AllInOne);
}

void ContentOptions::KeepOneContentOption(Content changed) {
    const Content all[] = {Content::PerDate, Content::PerStock, Content::AllInOne};
    if (Box(changed)) {
        for (Content other : all)
            if (other != changed && Box(other)) {
                if (other == Content::PerDate)
                    SetOneFilePerDate(false);
                else if (other == Content::PerStock)
                    SetOneFilePerStock(false);
                else
                    SetAllInOne(false);
            }
        return;
    }
    for (Content other : all)
        if (other != changed && Box(other)) return;
    if (changed == Content::PerStock)
        SetOneFilePerDate(true);
    else
        SetOneFilePerStock(true);
}

void ContentOptions::SetListNameInFileName(bool on) {
    if (settings_.bDLlistFN == on) return;
    settings_.bDLlistFN = on;
    if (on) {
        savedFileNameParts_ = std::string(settings_.bCodeFN ? "1" : "0") + (settings_.bNameFN ? "1" : "0") +
                              (settings_.bDateFN ? "1" : "0");
        SetCodeInFileName(false);
        SetNameInFileName(false);
        SetDateInFileName(false);
        SetAllInOne(true);
    } else {
        SetAllInOne(false);
        if (!settings_.bCodeFN && !settings_.bNameFN && !settings_.bDateFN && savedFileNameParts_.size() == 3) {
            SetCodeInFileName(savedFileNameParts_[0] == '1');
            SetNameInFileName(savedFileNameParts_[1] == '1');
            SetDateInFileName(savedFileNameParts_[2] == '1');
        }
    }
}

void ContentOptions::SetCodeInFileName(bool on) {
    if (settings_.bCodeFN == on) return;
    settings_.bCodeFN = on;
    FileNamePartChanged(NamePart::Code, on);
}

void ContentOptions::SetNameInFileName(bool on) {
    if (settings_.bNameFN == on) return;
    settings_.bNameFN = on;
    FileNamePartChanged(NamePart::Name, on);
}

void ContentOptions::SetDateInFileName(bool on) {
    if (settings_.bDateFN == on) return;
    settings_.bDateFN = on;
    FileNamePartChanged(NamePart::Date, on);
}

void ContentOptions::FileNamePartChanged(NamePart part, bool on) {
    // An automatic file name needs at least one part.
    if (!settings_.bCodeFN && !settings_.bNameFN && !settings_.bDateFN && !settings_.bDLlistFN) {
        if (part == NamePart::Code)
            SetNameInFileName(true);
        else
            SetCodeInFileName(true);
    }
    if (!on) return;
    SetListNameInFileName(false);
    // A date in the name would start a new file every day: nothing to append to.
    if (part == NamePart::Date) SetAppendFiles(false);
}

void ContentOptions::SetAddHeader(bool on) {
    if (settings_.bAddHeader == on) return;
    settings_.bAddHeader = on;
    if (on) SetOneFilePerStock(true);
}

}  // namespace tv
