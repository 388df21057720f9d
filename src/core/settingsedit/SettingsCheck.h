#pragma once
// What the settings dialog checks before it hands the edited settings on:
// a fixed file name, the column layout, the delimiter, the fixed download
// time, texts that settings.ini could not hold, and the two folders. The
// first fault found names the page the dialog returns to and its message.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Settings.h"
#include "settingsedit/OutputLayoutRules.h"

namespace tv {

// The dialog's pages, in the order of its page buttons.
enum class SettingsPage { General = 0, OutputFormat = 1, Accounts = 2 };

enum class EditFaultKind {
    FixedNameEmpty,     // "Fixed" chosen, no name typed
    FixedNameTooShort,  // a name of one character
    InvalidLayout,      // see columns
    DelimiterEmpty,
    DelimiterIsDecimal,  // the delimiter is the decimal sign
    BadHour,             // fixed download time: hour not 0-23
    BadMinute,           // minute not 0-59
    UnsafeText,          // "=", a line break or another control character
    MissingFolder,       // storage or temporary folder does not exist
};

struct EditFault {
    EditFaultKind kind;
    SettingsPage page;
    ColumnCheck columns;  // for InvalidLayout
};

// True when the text can stand as a value in settings.ini: no "=" (the
// reader stops at it) and no control character (a line break would start a
// new key).
bool IsSettingsSafeText(std::string_view text);

// A typed or pasted key without the blanks, tabs and line ends around it.
std::string TrimKey(std::string_view key);

// "0" to "23" and "0" to "59", one or two digits.
bool IsValidHour(std::string_view text);
bool IsValidMinute(std::string_view text);

// The first fault of the edited settings, or nothing when they may be saved.
// folderExists tells whether a folder exists (the file system by default).
std::optional<EditFault> CheckEditedSettings(const Settings& settings,
                                             const std::function<bool(const std::string&)>& folderExists);

// The message for a fault in the language given. For an invalid layout this
// is the column fault; the dialog adds its "Invalid format" notice.
std::string EditFaultText(const EditFault& fault, std::string_view language);

}  // namespace tv
