/*
 * Builds the in-memory settings with every service's account created and filled with its
 * missing-key values, and looks up accounts by source id and limits by settings key. The non-const
 * lookups insert an empty entry on first use; the const ones insert nothing and fall back to an
 * empty account or 0.
 */
#include "model/Settings.h"

#include "base/Numbers.h"
#include "base/SettingsValues.h"
#include "model/ServiceSettingsKeys.h"

namespace tv {
namespace {

// What a key reads as when settings.ini lacks it, for the rows of the
// accounts: their text, number or flag.
void TakeValueWhenMissing(const SettingsKey& key, Settings& settings) {
    // Only the first accessor present is used, text before number before flag; an unparsable value
    // reads as 0 or false.
    if (key.text != nullptr)
        key.text(settings) = std::string(key.whenMissing);
    else if (key.number != nullptr)
        key.number(settings) = ParseWholeNumber(key.whenMissing).value_or(0);
    else if (key.flag != nullptr)
        key.flag(settings) = TextToBool(key.whenMissing).value_or(false);
}

}  // namespace

Settings::Settings() : sourceSetting(FreshSourceSetting()) {
    for (const ServiceSettingsKey& row : ServiceSettingsKeys()) {
        Account(row.source);
        TakeValueWhenMissing(row.key, *this);
    }
}

ServiceAccount& Settings::Account(DownloadSource source) {
    const auto found = accounts.find(source.id);
    if (found != accounts.end()) return found->second;
    return accounts.emplace(std::string(source.id), ServiceAccount{}).first->second;
}

const ServiceAccount& Settings::Account(DownloadSource source) const {
    // One shared static account answers every miss, so the returned reference stays valid after
    // the call.
    static const ServiceAccount kNone;
    const auto found = accounts.find(source.id);
    return found != accounts.end() ? found->second : kNone;
}

long& ServiceAccount::Limit(std::string_view key) {
    const auto found = limits.find(key);
    if (found != limits.end()) return found->second;
    return limits.emplace(std::string(key), 0L).first->second;
}

long ServiceAccount::Limit(std::string_view key) const {
    const auto found = limits.find(key);
    return found != limits.end() ? found->second : 0;
}

}  // namespace tv
