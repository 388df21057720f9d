#pragma once
// Every persistent choice of the user, as read from settings.ini. The names
// are the ones the program has always used; the settings reader fills this
// struct, the settings dialog replaces it, every other unit reads it. The
// defaults here are those of a fresh settings file (app/SettingsKeys.cpp
// holds the one table of keys that reads and writes them).

#include <functional>
#include <map>
#include <string>

namespace tv {

inline constexpr const char* kDefaultOutputFormat =
    "Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,";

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

struct Settings {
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

    // Accounts.
    std::string sAvAPIkey, sTiingoAPIkey, sMktDataAPIkey, sMktStackAPIkey, sEodHdAPIkey;
    long lAlphaVantageRateLimit = 25;  // requests per minute
    long lTiingoHourLimit = 50;
    long lTiingoDayLimit = 1000;
    long lMarketDataRateLimit = 100;  // requests per minute
    long lEodHdRateLimit = 20;
    bool bAlphaVpaid = false;
    // The keys are kept in the desktop keyring instead of settings.ini ("Keys
    // in keyring"): the five key fields above then hold what the keyring
    // gave, and settings.ini is written with empty keys.
    bool bKeysInKeyring = false;
    // Keys found for this run in an environment variable or a systemd
    // credential, by the service's credential name. They come before the key
    // fields above and are never written to settings.ini.
    std::map<std::string, std::string, std::less<>> apiKeysFromOutside;
    long iParallelDownloads = 4;  // transfers at once ("Parallel downloads")
    long lConnectTimeOut = 15;    // seconds to connect ("Connect time-out")
    long lLowSpeedTimeOut = 30;   // seconds without data that end a transfer ("Low speed time-out")
    long lRequestTimeOut = 300;   // seconds a whole request may take ("Request time-out")
    // Trading days fetched again before the last date of a file when only
    // new days are fetched, so that late corrections arrive ("Update overlap days").
    long lUpdateOverlapDays = 5;

    // Usage counters: Tiingo, Alpha Vantage and EODHD count their own good
    // requests; Market Data and Market Stack keep the remaining figure the
    // service sends (first the whole header line, after a run only the value).
    std::string sMktDataRateLimitRemaining = "100";
    std::string sMktStackRemaining = "100";
    long iEodHdCount = 0;
    long iTiingoCount = 0;
    long iAvCount = 0;               // not stored
    std::string sTiingoTimeCounter;  // time of the last save, or empty

    std::string sourceSetting = "Tiingo";  // as stored

    // Window position; empty when the window is not to be moved.
    std::string sWindowX, sWindowY;
};

}  // namespace tv
