#pragma once
// The one table of the keys of settings.ini. Each row names a key, the
// field of Settings it fills, how its text is read, what is used when it is
// missing, and who writes it. The reading sequence, the default file, the
// full writer of the settings dialog and the save at exit all walk this
// table, so a key cannot be read one way and written another.

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Environment.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/Guarded.h"

namespace tv {

enum class SettingKind {
    Text,     // the value as it stands
    Bool,     // "True"/"False" or a number; an unreadable text is reported and the value kept
    Number,   // the leading number; one that does not fit is reported and the default used
    Special,  // its own reading and writing rule
};

// How a Boolean is written.
enum class BoolText { TrueFalse, OneZero };

// Who writes a key. The default file and the full writer write every key;
// the full writer takes a key it does not own from the file as it stands.
enum SettingsWriter : unsigned {
    kOwnedByDialog = 1,  // the full writer writes it from the settings
    kSavedAtExit = 2,    // the save at exit updates its line
    kAddedAtExit = 4,    // the save at exit adds it when the file lacks it
};

// What a reading rule may use besides the settings.
struct SettingsReadState {
    Settings& settings;
    const ProgramFolders& folders;
    ErrorSink& errors;
    const EnvironmentLookup& environment;
    bool corrected = false;  // a folder had to be replaced by its default
};

// What a writing rule may use.
struct SettingsWriteState {
    const Settings& settings;
    bool atExit = false;        // the save at exit, rather than a full write
    std::string counterTime{};  // the time stamp written at exit
    bool minimised = false;     // the window is minimised: its position is not kept
};

struct SettingsKey {
    std::string_view name;
    SettingKind kind;
    unsigned writers;
    // The field, for the plain kinds.
    std::string& (*text)(Settings&) = nullptr;
    bool& (*flag)(Settings&) = nullptr;
    long& (*number)(Settings&) = nullptr;
    std::string_view whenMissing{};  // the text read when the key is absent
    bool keepWhenMissing = false;    // an absent key leaves the field as it was
    BoolText boolText = BoolText::OneZero;
    long minimum = LONG_MIN, maximum = LONG_MAX;  // numbers are kept within these
    bool downloadChoice = false;                  // written as a bare name when "Remember last download" is off
    // The rules of a special key.
    void (*read)(const std::optional<std::string>& value, SettingsReadState& state) = nullptr;
    std::string (*write)(const SettingsWriteState& state) = nullptr;
};

// Every key, in the order of the file: the settings dialog's order ("Last
// used list" the ninth line), then the keys the program keeps for itself.
std::span<const SettingsKey> SettingsKeys();

// The row of a key name (exact, case-sensitive); nullptr for an unknown key.
const SettingsKey* FindSettingsKey(std::string_view name);

// Reads one key into the settings; value is empty when the key is absent.
void ReadSettingsKey(const SettingsKey& key, const std::optional<std::string>& value, SettingsReadState& state);

// The text one key is written with (control characters removed, so that no
// value can start a line of its own).
std::string SettingsKeyValue(const SettingsKey& key, const SettingsWriteState& state);

// The lines of a fresh settings file ("key=value"), in the order such a file
// has always had. It names fewer keys than the table (the others read as
// missing and take their defaults) and one the table does not read,
// "Grouping". The folders, the language, the preset and the window position
// come from defaults; every other value is fixed.
std::vector<std::string> DefaultSettingsLines(const Settings& defaults);

}  // namespace tv
