#include "download/services/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "download/UrlTemplates.h"
#include "model/ServiceSettingsKeys.h"
#include "model/SettingsKeys.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Every registered service brings every part: its profile row, its request
// templates, its converters and its command-line code.
TEST(ServiceRegistry, EveryServiceHasEveryPart) {
    ASSERT_FALSE(RegisteredServices().empty());
    for (const Service* service : RegisteredServices()) {
        const ServiceProfile& p = service->profile;
        SCOPED_TRACE(std::string(p.displayName));
        EXPECT_TRUE(p.offered);
        EXPECT_NE(p.source, DownloadSource::None);
        EXPECT_FALSE(p.displayName.empty());
        EXPECT_FALSE(p.settingValue.empty());
        EXPECT_FALSE(p.commandLineCode.empty());
        EXPECT_FALSE(p.optionButton.empty());
        EXPECT_FALSE(p.source.id.empty());
        EXPECT_FALSE(p.webPage.empty());
        EXPECT_TRUE(p.defaultBase.starts_with("https://"));
        EXPECT_TRUE(p.hostVariable.starts_with("TALLYVANE_"));
        // Requests: the code and the key go into every template; historical
        // templates carry both dates, whether fixed or chosen by the range.
        ASSERT_FALSE(p.keyPlaceholder.empty());
        EXPECT_TRUE(Holds(p.latestTemplate, kSymbolPlaceholder));
        EXPECT_TRUE(Holds(p.latestTemplate, p.keyPlaceholder));
        if (p.historicalTemplateByRange != nullptr) {
            EXPECT_NE(p.needsFullSeries, nullptr);
            for (const bool full : {false, true})
                for (const bool paid : {false, true})
                    EXPECT_TRUE(Holds(p.historicalTemplateByRange(full, paid), p.keyPlaceholder));
        } else {
            EXPECT_TRUE(Holds(p.historicalTemplate, kSymbolPlaceholder));
            EXPECT_TRUE(Holds(p.historicalTemplate, p.keyPlaceholder));
            EXPECT_TRUE(Holds(p.historicalTemplate, kStartDatePlaceholder));
            EXPECT_TRUE(Holds(p.historicalTemplate, kEndDatePlaceholder));
        }
        // Answers: what a usable answer holds is known for each layout it may come in.
        for (const bool latest : {true, false}) {
            const AnswerFormat format = AnswerFormatOf(p, latest);
            if (format != AnswerFormat::Json) {
                EXPECT_FALSE(p.csvTitles[0].empty());
            }
            if (format != AnswerFormat::Csv) {
                EXPECT_FALSE(p.jsonKey.empty());
            }
        }
        // Converters, and the look-ups of the lower layers find this service's parts.
        EXPECT_NE(service->converters.latest, nullptr);
        EXPECT_NE(service->converters.historical, nullptr);
        EXPECT_FALSE(service->converters.fundHeaderMark.empty());
        EXPECT_EQ(ConvertersOf(p.source), &service->converters);
        ASSERT_NE(ProfileOf(p.source), nullptr);
        EXPECT_EQ(ProfileOf(p.source)->commandLineCode, p.commandLineCode);
        EXPECT_EQ(FindProfileByCommandLineCode(p.commandLineCode)->source, p.source);
        EXPECT_EQ(FindProfileBySettingValue(p.settingValue)->source, p.source);
    }
}

// No two services share what tells them apart: the source, the command-line
// code, the settings value, the host variable, the key field or its
// placeholder, the option button or the name. Known sources that are not
// offered keep their codes too.
TEST(ServiceRegistry, NoTwoServicesShareAnIdentity) {
    std::set<DownloadSource> sources;
    std::set<std::string_view> codes, settingValues, hosts, placeholders, buttons, names;
    std::set<std::string_view> keySettings;
    const auto add = [](auto& seen, auto value) {
        EXPECT_TRUE(seen.insert(value).second) << "shared: " << testing::PrintToString(value);
    };
    for (const Service* service : RegisteredServices()) {
        const ServiceProfile& p = service->profile;
        add(sources, p.source);
        add(codes, p.commandLineCode);
        add(settingValues, p.settingValue);
        add(hosts, p.hostVariable);
        add(placeholders, p.keyPlaceholder);
        add(buttons, p.optionButton);
        add(names, p.displayName);
        add(keySettings, service->accounts.keySettingName);
    }
    for (const ServiceProfile& p : KnownNotOfferedProfiles()) {
        EXPECT_FALSE(p.offered);
        add(sources, p.source);
        add(codes, p.commandLineCode);
        add(buttons, p.optionButton);
        EXPECT_EQ(OfferedProfileOf(p.source), nullptr);
        EXPECT_EQ(ConvertersOf(p.source), nullptr);
    }
    // A key placeholder inside another's would fill the wrong key.
    for (const auto a : placeholders) {
        for (const auto b : placeholders) {
            if (a != b) {
                EXPECT_FALSE(Holds(a, b)) << a << " holds " << b;
            }
        }
    }
}

// A service that offers a ticker search brings its request and a way to read
// its answers; the list editor's buttons run from 0 without gaps or doubles.
TEST(ServiceRegistry, SearchPartsAreCompleteAndTheirButtonsDistinct) {
    std::set<int> buttons;
    for (const Service* service : RegisteredServices()) {
        if (service->search == nullptr) continue;
        const TickerSearchParts& search = *service->search;
        SCOPED_TRACE(std::string(service->profile.displayName));
        ASSERT_NE(search.makeUrl, nullptr);
        EXPECT_TRUE(Holds(search.makeUrl("TEXT", "KEY", false), "TEXT"));
        EXPECT_TRUE(Holds(search.makeUrl("TEXT", "KEY", false), "KEY"));
        EXPECT_TRUE(!search.csvCodeTitle.empty() || search.readJsonMatches != nullptr);
        EXPECT_TRUE(buttons.insert(search.editorButton).second);
    }
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(*buttons.begin(), 0);
    EXPECT_EQ(*buttons.rbegin(), static_cast<int>(buttons.size()) - 1);
}

// Each service's fields on the Accounts page: every place on the page taken
// once from the top, control names that no other service uses, and settings
// keys that hold the very fields the profile names (the key, the limits the
// run paces itself by).
TEST(ServiceRegistry, AccountFieldsAreCompleteAndTheirNamesDistinct) {
    std::set<int> positions;
    std::set<std::string_view> controls, settingKeys;
    const auto add = [](auto& seen, auto value) {
        EXPECT_TRUE(seen.insert(value).second) << "shared: " << testing::PrintToString(value);
    };
    for (const Service* service : RegisteredServices()) {
        const ServiceProfile& p = service->profile;
        const AccountFields& a = service->accounts;
        SCOPED_TRACE(std::string(p.displayName));
        add(positions, a.position);
        for (const char* name : {a.frameName, a.keyBoxName, a.showKeyName, a.webButtonName}) {
            ASSERT_NE(name, nullptr);
            add(controls, std::string_view(name));
        }
        ASSERT_NE(a.title, nullptr);
        EXPECT_TRUE(a.webButtonText.line || a.webButtonText.own != nullptr);
        // The plan choice goes with a paid-plan setting.
        EXPECT_EQ(a.freePlanName != nullptr, p.hasPaidPlan);
        EXPECT_EQ(a.paidPlanName != nullptr, p.hasPaidPlan);
        if (a.freePlanName != nullptr) {
            add(controls, std::string_view(a.freePlanName));
            add(controls, std::string_view(a.paidPlanName));
        }

        // The key box's settings key writes the profile's key field.
        add(settingKeys, a.keySettingName);
        const SettingsKey* key = FindSettingsKey(a.keySettingName);
        ASSERT_NE(key, nullptr) << a.keySettingName;
        Settings settings;
        settings.Account(p.source).apiKey = "MARKER";
        EXPECT_EQ(SettingsKeyValue(*key, {.settings = settings}), "MARKER");

        // Every limit box has its unit; an editable one its settings key.
        std::vector<std::string_view> limitNames;
        for (const AccountLimitField& limit : a.limits) {
            add(controls, std::string_view(limit.boxName));
            add(controls, std::string_view(limit.unitName));
            if (limit.limit == nullptr) {
                ASSERT_NE(limit.fixedValue, nullptr);
                continue;
            }
            add(settingKeys, limit.limit->name);
            const SettingsKey* limitKey = FindSettingsKey(limit.limit->name);
            ASSERT_NE(limitKey, nullptr) << limit.limit->name;
            settings.Account(p.source).Limit(limit.limit->name) = 4321;
            EXPECT_EQ(SettingsKeyValue(*limitKey, {.settings = settings}), "4321");
            limitNames.push_back(limit.limit->name);
        }
        // The limits a run paces itself by can be set on the page.
        for (const RateLimitKey* paced : {p.perMinuteLimit, p.perHourLimit, p.perDayLimit}) {
            if (paced != nullptr) {
                EXPECT_NE(std::find(limitNames.begin(), limitNames.end(), paced->name), limitNames.end());
            }
        }
    }
    ASSERT_EQ(positions.size(), RegisteredServices().size());
    EXPECT_EQ(*positions.begin(), 0);
    EXPECT_EQ(*positions.rbegin(), static_cast<int>(positions.size()) - 1);
}

// Each service declares its own keys in settings.ini: its API key and every
// limit it paces or counts by have a row, the table holds every row once,
// and each row reads and writes a field of its own service's account and
// of no other (a row copied from another service and not changed would
// write that service's account).
TEST(ServiceRegistry, EachServiceKeepsItsSettingsInItsOwnAccount) {
    std::set<std::string_view> names;
    std::set<std::pair<SettingsBlock, int>> places;
    std::set<int> freshPlaces;
    Settings settings;
    std::set<const void*> fields;
    for (const Service* service : RegisteredServices()) {
        const ServiceProfile& p = service->profile;
        SCOPED_TRACE(std::string(p.displayName));
        std::set<std::string_view> own;
        for (const ServiceSettingsKey& row : service->settingsKeys) {
            SCOPED_TRACE(std::string(row.key.name));
            EXPECT_EQ(row.source, p.source);
            EXPECT_TRUE(names.insert(row.key.name).second) << "two rows share the key";
            EXPECT_TRUE(places.insert({row.block, row.order}).second) << "two rows share a place in the file";
            if (row.freshOrder > 0) {
                EXPECT_TRUE(freshPlaces.insert(row.freshOrder).second);
            }
            EXPECT_NE(FindSettingsKey(row.key.name), nullptr);
            own.insert(row.key.name);

            // The field the row fills, seen through the account of its service.
            const ServiceAccount& account = settings.Account(p.source);
            const void* field = nullptr;
            if (row.key.number != nullptr) {
                field = &row.key.number(settings);
                const bool ownField =
                    field == &account.count || std::any_of(account.limits.begin(), account.limits.end(),
                                                           [&](const auto& limit) { return field == &limit.second; });
                EXPECT_TRUE(ownField);
            } else if (row.key.flag != nullptr) {
                field = &row.key.flag(settings);
                EXPECT_EQ(field, &account.paidPlan);
            } else if (row.key.text != nullptr) {
                field = &row.key.text(settings);
                EXPECT_TRUE(field == &account.apiKey || field == &account.remaining ||
                            field == &settings.countersSavedAt);
            }
            if (field != nullptr) {
                EXPECT_TRUE(fields.insert(field).second) << "two rows fill one field";
            }
        }
        EXPECT_TRUE(own.contains(service->accounts.keySettingName));
        for (const RateLimitKey* limit : {p.perMinuteLimit, p.perHourLimit, p.perDayLimit})
            if (limit != nullptr) {
                EXPECT_TRUE(own.contains(limit->name)) << limit->name;
            }
    }
}

// The rows the download layer reads are the registry's: registered services
// first, in their order, then the known ones that are not offered.
TEST(ServiceRegistry, ProfileRowsComeFromTheRegistry) {
    const auto rows = ServiceProfiles();
    const auto services = RegisteredServices();
    const auto known = KnownNotOfferedProfiles();
    ASSERT_EQ(rows.size(), services.size() + known.size());
    for (std::size_t i = 0; i < services.size(); ++i) EXPECT_EQ(rows[i].source, services[i]->profile.source);
    for (std::size_t i = 0; i < known.size(); ++i) EXPECT_EQ(rows[services.size() + i].source, known[i].source);
    EXPECT_EQ(ConvertersOf(DownloadSource::None), nullptr);
}

// Every converter reads an empty download and a download of service notices
// without failing: what the frame gives them is enough for any text.
TEST(ServiceRegistry, EveryConverterReadsEmptyAndNoticeDownloads) {
    for (const Service* service : RegisteredServices()) {
        SCOPED_TRACE(std::string(service->profile.displayName));
        for (const bool latest : {true, false}) {
            for (const std::string& raw : {std::string(), std::string("Fund,CODE,{\"Note\":\"Thank you\"}\r\n")}) {
                Settings settings;
                DownloadRequest request;
                request.source = service->profile.source;
                request.latestQuotes = latest;
                test::RecordingErrorSink errors;
                std::string text = raw;
                (latest ? service->converters.latest : service->converters.historical)(text, settings, request, errors,
                                                                                       nullptr);
                EXPECT_TRUE(errors.reports.empty());
                EXPECT_FALSE(Holds(text, "Thank you"));
            }
        }
    }
}

}  // namespace
}  // namespace tv
