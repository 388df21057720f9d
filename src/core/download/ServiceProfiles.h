#pragma once
// Everything the program knows about each data service, one row per service:
// how it is named and chosen, which settings hold its key and its limits,
// where it is reached, which requests it takes, what its answers look like
// and what they mean, and how the use of its allowance is known. The rest of
// the program reads these rows instead of asking which service it is.
// The rows themselves stand in the service folders (download/services/); the
// service registry there answers ServiceProfiles(), so this layer never names
// a service.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "download/CorporateActions.h"
#include "model/DownloadRequest.h"
#include "model/DownloadSource.h"
#include "model/RateLimits.h"
#include "model/Settings.h"

namespace tv {

// The span of time an allowance or a limit covers.
enum class AllowanceWindow { Minute, Hour, Day, Month };

// CsvOrJson: the service may answer in either layout, whatever was asked.
enum class AnswerFormat { Csv, Json, CsvOrJson };

// Latest quotes of many funds of one group (for example one exchange) in a
// single request, for a service where that costs less than one request per
// fund. The answer is split into one answer per fund, each as the fund's own
// request would have been answered, so that everything after the fetch
// treats them alike.
struct SharedLatestRequest {
    std::size_t moreThan = 0;  // used for a group of more funds than this
    long cost = 1;             // what the service counts against the allowance for it
    // The group of a fund's code; empty: the fund has none.
    std::string (*groupOf)(std::string_view code) = nullptr;
    // Path and query after the base for the group, with the key placeholder.
    std::string (*path)(std::string_view group) = nullptr;
    // The answer split by code: one answer per code, in the order of the
    // codes, as the code's own latest-quotes request would have been
    // answered (a code the answer lacks gets the answer for no quotes).
    // Empty when the answer is not one of these.
    std::vector<std::string> (*split)(std::string_view answer, const std::vector<std::string>& codes) = nullptr;
};

// How the use of a service's allowance is known and shown.
struct UsageRule {
    // The program counts its own good requests in the account's count;
    // false when the service reports what is left instead.
    bool ownCount = false;
    bool countWithBlank = false;  // the label shows the count with a leading blank for non-negative values
    // The service reports what is left in an answer header: the header's
    // name (lower case; empty: none), kept in the account's remaining
    // figure, and the name of that figure in the run report.
    std::string_view remainingHeader{};
    bool trimRemaining = false;  // blanks around the header's value are dropped
    std::string_view reportName{};
};

struct ServiceProfile {
    DownloadSource source;
    bool offered;  // false: known, but not available in this program

    // Names.
    std::string_view displayName;      // as the windows and messages show it
    std::string_view settingValue;     // value of DlSource; empty when not offered
    std::string_view commandLineCode;  // "av" in /src,av
    std::string_view optionButton;     // object name of its option button in the main window

    // The account (Settings::Account(source)): an offered service has a key.
    std::string_view keyPlaceholder;   // stands for the key in the URL templates
    std::string_view webPage;          // where an account is opened
    std::string_view paidPlanWebPage;  // for a paid plan; empty: the same page
    // Where an unattended or careful user keeps the key instead: an
    // environment variable, and the name of a systemd credential (also the
    // key's name in the desktop keyring). Empty when not offered.
    std::string_view keyVariable;
    std::string_view credentialName;

    // Where it is reached: the built-in base and the environment variable
    // that replaces it.
    std::string_view defaultBase;
    std::string_view hostVariable;

    // The requests: path and query after the base, with SYMBOL, the key
    // placeholder and (historical) startDTM and sEndDTM.
    std::string_view latestTemplate;
    std::string_view historicalTemplate;  // empty when chosen by the range (below)
    // The historical template by the range asked for (full series or the
    // latest points) and the plan; nullptr for a service with one template.
    std::string_view (*historicalTemplateByRange)(bool fullSeries, bool paidPlan);
    // The account may have a paid plan (ServiceAccount::paidPlan).
    bool hasPaidPlan;
    // Whether a range from firstDate to today (day numbers) needs the full
    // series; nullptr for a service with one template.
    bool (*needsFullSeries)(long firstDate, long today);
    AnswerFormat latestFormat;
    AnswerFormat historicalFormat;

    // What a usable answer holds: a CSV title line with one of these column
    // titles ("" ends the list), or JSON with this key (empty: none expected).
    std::array<std::string_view, 2> csvTitles;
    std::string_view jsonKey;

    // Answers that say the account's allowance is used up: this status (0:
    // none) or any of these words (lower case, "" ends the list).
    long usedUpStatus;
    std::array<std::string_view, 2> usedUpWords;

    // The limit a run paces itself by, per minute or per hour (nullptr:
    // none); its value is the account's under the limit's key.
    const RateLimitKey* perMinuteLimit;
    const RateLimitKey* perHourLimit;

    UsageRule usage;

    // The allowance per day the account's settings hold (nullptr: none); the
    // program's own count (usage.ownCount) says what was used of it.
    const RateLimitKey* perDayLimit = nullptr;
    // The span the remaining figure the service reports covers.
    AllowanceWindow remainingWindow = AllowanceWindow::Day;
    // Latest quotes of many funds in one request; nullptr: one per fund.
    const SharedLatestRequest* sharedLatest = nullptr;
    // The splits and dividends a daily answer names; nullptr: its answers
    // name none.
    std::vector<CorporateAction> (*corporateActions)(std::string_view answer) = nullptr;
};

// Every row, in the order the program tests the sources: the registered
// services, then the known ones that are not offered. Defined by the service
// registry (download/services/Registry.cpp).
std::span<const ServiceProfile> ServiceProfiles();

// The offered rows in the order of their names, as the windows list them.
std::vector<const ServiceProfile*> OfferedProfilesByName();

// The row of a source; nullptr for None.
const ServiceProfile* ProfileOf(DownloadSource source);
// The row of an offered source; nullptr for None and sources not offered.
const ServiceProfile* OfferedProfileOf(DownloadSource source);
// By command-line code (trimmed, any case); also a source not offered.
const ServiceProfile* FindProfileByCommandLineCode(std::string_view code);
// By DlSource value (exact); offered sources only.
const ServiceProfile* FindProfileBySettingValue(std::string_view value);

// Selects the source named by the DlSource setting; any other value selects
// nothing and leaves the request alone. True when a source was selected.
bool SelectSourceBySettingValue(std::string_view value, DownloadRequest& request);

// The DlSource value remembered for a selected source; the first offered
// source's value when none (or one not offered) is selected.
std::string_view RememberedSettingValue(DownloadSource source);

// The API key of a row from the settings; empty for a row without one.
const std::string& ApiKeyOf(const ServiceProfile& profile, const Settings& settings);
// The value of one of a row's limits in the settings; 0 for none.
long LimitOf(const ServiceProfile& profile, const RateLimitKey* limit, const Settings& settings);
// True when the account of the row has a paid plan.
bool HasPaidPlan(const ServiceProfile& profile, const Settings& settings);
// True when any offered service has a key.
bool AnyApiKey(const Settings& settings);
// The secrets of the settings that never appear in logs or messages: every
// API key and the proxy password.
std::vector<std::string> SettingsSecrets(const Settings& settings);

// The layout the source answers the request in.
AnswerFormat AnswerFormatOf(const ServiceProfile& profile, bool latestQuotes);
// Whether the source answers the request in CSV only.
bool ExpectsCsv(const ServiceProfile& profile, bool latestQuotes);

}  // namespace tv
