#pragma once
// The settings.ini rows a service's account needs, made for one service:
// each row reads and writes that service's account (Settings::Account).
// A service folder lists its rows with these and its own special ones
// (model/ServiceSettingsKeys.h says where they stand in the file).

#include <string>

#include "base/SettingsValues.h"
#include "model/RateLimits.h"
#include "model/ServiceSettingsKeys.h"

namespace tv {

// The API key. It leaves settings.ini when the keys are kept in the desktop
// keyring.
template <const DownloadSource& source>
constexpr SettingsKey ApiKeySetting(std::string_view name) {
    return {.name = name,
            .kind = SettingKind::Text,
            .writers = kOwnedByDialog,
            .text = [](Settings& s) -> std::string& { return s.Account(source).apiKey; },
            .write =
                [](const SettingsWriteState& state) {
                    return state.settings.bKeysInKeyring ? std::string() : state.settings.Account(source).apiKey;
                }};
}

// A request limit, with the value read when the key is missing.
template <const DownloadSource& source, const RateLimitKey& limit>
constexpr SettingsKey LimitSetting() {
    return {.name = limit.name,
            .kind = SettingKind::Number,
            .writers = kOwnedByDialog,
            .number = [](Settings& s) -> long& { return s.Account(source).Limit(limit.name); },
            .whenMissing = limit.whenMissing};
}

// The program's own count of good requests, kept by the program itself.
template <const DownloadSource& source>
constexpr SettingsKey CountSetting(std::string_view name) {
    return {.name = name,
            .kind = SettingKind::Number,
            .writers = kSavedAtExit | kAddedAtExit,
            .number = [](Settings& s) -> long& { return s.Account(source).count; },
            .whenMissing = "0"};
}

// The paid-plan choice, written "True" or "False"; an empty or unreadable
// value is the free plan.
template <const DownloadSource& source>
constexpr SettingsKey PaidPlanSetting(std::string_view name) {
    return {.name = name,
            .kind = SettingKind::Special,
            .writers = kOwnedByDialog,
            .flag = [](Settings& s) -> bool& { return s.Account(source).paidPlan; },
            .whenMissing = "False",
            .boolText = BoolText::TrueFalse,
            .read =
                [](const std::optional<std::string>& value, SettingsReadState& state) {
                    state.settings.Account(source).paidPlan =
                        value && !value->empty() && TextToBool(*value).value_or(false);
                }};
}

}  // namespace tv
