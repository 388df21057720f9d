#pragma once
// settings.ini: reading it into the settings at start, writing the default
// file, and saving the last download choices at exit. The file holds API keys
// and a proxy password and is therefore always written owner-only.

#include <string>
#include <vector>

#include "base/Clock.h"
#include "model/DownloadRequest.h"
#include "base/Environment.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

// Screen and window sizes in twips, for centring the main window in the
// default file. Without a window these defaults stand in.
struct WindowPlacement {
    long screenWidth = 28800, screenHeight = 16200;  // 1920 x 1080 pixels
    long windowWidth = 9600, windowHeight = 8400;
    bool minimised = false;
};

// Everything reading and writing the settings needs.
struct SettingsContext {
    ProgramFolders& folders;
    Settings& settings;
    DownloadRequest& request;
    UserInterface& ui;
    ErrorSink& errors;
    Clock now = SystemClock();
    EnvironmentLookup environment = ProcessEnvironment();
    WindowPlacement window{};
};

// What happened while the settings were read.
struct SettingsReadOutcome {
    bool fileUsed = false;         // the keys came from the file
    bool corrected = false;        // a folder had to be replaced by its default
    bool defaultsWritten = false;  // the default file was written
    std::string movedAsideTo;      // where an unreadable file was moved, or empty
};

// The number formatting of the platform: a leading blank for non-negative numbers.
std::string NumberText(long value);

// The settings of a fresh file: the defaults of Settings, with the folders
// and the language of settings, the default preset and the window centred.
Settings DefaultSettings(const Settings& settings, const WindowPlacement& window);

// The default file's text (DefaultSettingsLines), lines joined by CR LF (the
// writer adds the last line end).
std::string ComposeDefaultSettings(const Settings& settings, const WindowPlacement& window);

// The whole settings text as the settings dialog saves it: every key the
// dialog owns from settings, in the dialog's order with "Last used list" on
// the ninth line (the download choices as bare names when "Remember last
// download" is off); the keys the program keeps for itself (source, usage
// counters, window position) and keys this program does not know are taken
// from existingLines as they stand.
std::string ComposeSettingsText(const Settings& settings, const std::vector<std::string>& existingLines);

// The settings dialog's save: writes ComposeSettingsText over the file at
// path, keeping what the file held that the dialog does not own. Atomic and
// owner-only; false (reported) when the file could not be written. Something
// at path that cannot be read is never written over: it is first kept as
// settings.ini.broken-<date>; when it cannot be moved aside, nothing is
// written and the result is false. notice, when given, receives what the
// user is to be told about that (in the settings' language), else empty.
bool SaveAllSettings(const std::string& path, const Settings& settings, ErrorSink& errors,
                     std::string* notice = nullptr);

// Writes the default settings file and puts its values into the settings.
bool WriteDefaultSettings(SettingsContext& context);

// Reads settings.ini into the settings, writing the default file when there
// is no usable file. An unreadable file is moved aside, never overwritten.
// The download source stays in sourceSetting as text: the service profiles
// select it in the request (SelectSourceBySettingValue).
SettingsReadOutcome ReadSettingsFile(SettingsContext& context);

// The start-up read: reads, tells the user about corrected or default settings.
SettingsReadOutcome ReadAndCorrectSettings(SettingsContext& context);

// Stores the last download choices and the usage counters in settings.ini at
// exit; nothing happens when "Remember last download" is off or the run came
// from the command line. The source is written as sourceSetting holds it; the
// caller sets it from the request (RememberedSettingValue).
void SaveDownloadChoices(SettingsContext& context);

// The lines of a settings text, whatever its line ends.
std::vector<std::string> SettingsLines(const std::string& text);

}  // namespace tv
