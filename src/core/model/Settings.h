#pragma once
// Every persistent choice of the user, as read from settings.ini. The names
// are the ones the program has always used; the settings reader fills this
// struct, the settings dialog replaces it, every other unit reads it. The
// defaults here are those of a fresh settings file (app/SettingsKeys.cpp
// holds the one table of keys that reads and writes them).

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "model/DownloadSource.h"

namespace tv {

inline constexpr const char* kDefaultOutputFormat =
    "Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,";

// The DlSource value of a fresh settings file. Defined by the service
// registry (download/services/Registry.cpp), which knows the services.
std::string_view FreshSourceSetting();

// The remembered download choices (indexes into the window's boxes).
struct DownloadChoices {
    bool today = false;  // "Latest quotes" ticked
    long dayStart = 1, monthStart = 1, yearStart = 18;
    long dayEnd = 1, monthEnd = 1, yearEnd = 18;
    bool completeList = true;  // "Complete list" ticked
    long fund = 0;
    std::string lastUsedList = "0";
    bool onlyNewDays = false;  // "Only new days": historical runs fetch from the end of each fund's file
};

// One data service's account: its API key, its request limits, what was
// used of its allowance and its plan. Which of these a service has, and
// under which settings.ini keys they are kept, its folder declares
// (model/ServiceSettingsKeys.h).
struct ServiceAccount {
    std::string apiKey;
    // The request limits by their settings key ("requests per hour" ...).
    std::map<std::string, long, std::less<>> limits;
    long count = 0;         // the program's own count of good requests
    std::string remaining;  // what is left, as the service last reported it
    bool paidPlan = false;

    long& Limit(std::string_view key);
    long Limit(std::string_view key) const;  // 0 for a limit the account does not have
};

struct Settings {
    // A fresh settings file's values, the services' accounts included.
    Settings();

    // Folders (validated when read).
    std::string storageFolder;    // storage folder, trailing separator
    std::string temporaryFolder;  // temporary folder, trailing separator
    bool bSavePerDir = false;     // one subfolder per download list

    // Output layout.
    std::string strOutputFormat = kDefaultOutputFormat;
    std::string strOutputDateFormat = "MM/DD/YY";
    std::string strDelimiter = ",";
    bool bDecimalDot = true;
    std::string strTaProgram;               // preset label
    std::string removeCodeExtension = "0";  // "1": remove the code extension

    std::string language = "English";

    // Proxy account (stored only).
    std::string strUsername;
    std::string strPassword;

    // File names and file layout.
    bool bAutomaticFileName = true;
    std::string strFixedFilename;
    std::string strFileExtension = "csv";
    bool bCodeFN = true, bNameFN = true, bDateFN = true, bDLlistFN = false;
    bool bOneFilePerStock = true;  // false: one file per date
    bool bAllInOne = false;
    bool bOverWriteFiles = false;
    bool bAscendingDates = false;
    bool bAddHeader = false;
    std::string strHeaderText = "Add header, separated by commas";
    bool bAppendFiles = false;

    // Behaviour.
    bool bRememberDownloadSettings = true;
    DownloadChoices choices;
    bool bFixedDLtime = false;
    std::string sDLtime = "22,45";  // hour and minute
    bool bAutoStart = false;
    bool bShutSystemDown = false;
    bool bShowNotif = true;
    bool bShowNoQuotes = false;
    bool bSaveRawData = false;
    bool bIncludeToday = false;    // "Include today in 'Historical'", kept for the settings dialog
    bool bCheckForUpdates = true;  // "Check for updates": stored and written back, nothing acts on it

    // Accounts, by the id of their service (DownloadSource).
    std::map<std::string, ServiceAccount, std::less<>> accounts;
    ServiceAccount& Account(DownloadSource source);
    // An empty account for a source without one.
    const ServiceAccount& Account(DownloadSource source) const;
    // The keys are kept in the desktop keyring instead of settings.ini ("Keys
    // in keyring"): the accounts' keys then hold what the keyring gave, and
    // settings.ini is written with empty keys.
    bool bKeysInKeyring = false;
    // Keys found for this run in an environment variable or a systemd
    // credential, by the service's credential name. They come before the
    // accounts' keys and are never written to settings.ini.
    std::map<std::string, std::string, std::less<>> apiKeysFromOutside;
    long iParallelDownloads = 4;  // transfers at once ("Parallel downloads")
    long lConnectTimeOut = 15;    // seconds to connect ("Connect time-out")
    long lLowSpeedTimeOut = 30;   // seconds without data that end a transfer ("Low speed time-out")
    long lRequestTimeOut = 300;   // seconds a whole request may take ("Request time-out")
    // Trading days fetched again before the last date of a file when only
    // new days are fetched, so that late corrections arrive ("Update overlap days").
    long lUpdateOverlapDays = 5;

    // When the usage counters were last saved, or empty: a count kept per
    // hour or per day no longer counts once its hour or day is over.
    std::string countersSavedAt;

    std::string sourceSetting;  // DlSource as stored; a fresh file's is the registry's first choice

    // Window position; empty when the window is not to be moved.
    std::string sWindowX, sWindowY;
};

}  // namespace tv
