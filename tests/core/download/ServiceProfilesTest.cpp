#include "download/ServiceProfiles.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/Registry.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "base/TextLines.h"
#include "download/SourceHosts.h"
#include "download/UrlTemplates.h"
#include "model/SettingsFile.h"
#include "model/SettingsKeys.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

std::vector<const ServiceProfile*> Offered() {
    std::vector<const ServiceProfile*> offered;
    for (const auto& profile : ServiceProfiles())
        if (profile.offered) offered.push_back(&profile);
    return offered;
}

// Every template a run may send for a row: latest, and historical (each
// choice by range and plan where the range decides).
std::vector<std::string_view> TemplatesOf(const ServiceProfile& profile) {
    std::vector<std::string_view> templates{profile.latestTemplate};
    if (profile.historicalTemplateByRange == nullptr) {
        templates.push_back(profile.historicalTemplate);
    } else {
        for (const bool full : {false, true})
            for (const bool paid : {false, true}) templates.push_back(profile.historicalTemplateByRange(full, paid));
    }
    return templates;
}

TEST(ServiceProfilesTest, EveryTemplateTakesTheCodeAndTheKeyOfItsOwnService) {
    for (const ServiceProfile* profile : Offered()) {
        SCOPED_TRACE(profile->displayName);
        for (const std::string_view url : TemplatesOf(*profile)) {
            SCOPED_TRACE(url);
            EXPECT_NE(url.find(kSymbolPlaceholder), std::string_view::npos);
            EXPECT_NE(url.find(profile->keyPlaceholder), std::string_view::npos);
            // Another service's placeholder would never be filled in.
            for (const ServiceProfile* other : Offered()) {
                if (other != profile) {
                    EXPECT_EQ(url.find(other->keyPlaceholder), std::string_view::npos);
                }
            }
        }
        EXPECT_NE(profile->historicalTemplateByRange == nullptr, profile->historicalTemplate.empty());
    }
}

TEST(ServiceProfilesTest, NoTwoServicesShareANameACodeAVariableOrAKey) {
    std::set<std::string_view> codes, settingValues, variables, buttons, placeholders;
    const Settings settings;
    std::set<const std::string*> keys;  // the fields, by their place in one settings object
    for (const auto& profile : ServiceProfiles()) {
        SCOPED_TRACE(profile.displayName);
        EXPECT_TRUE(codes.insert(profile.commandLineCode).second);
        EXPECT_TRUE(buttons.insert(profile.optionButton).second);
        if (!profile.offered) continue;
        EXPECT_TRUE(settingValues.insert(profile.settingValue).second);
        EXPECT_TRUE(variables.insert(profile.hostVariable).second);
        EXPECT_TRUE(placeholders.insert(profile.keyPlaceholder).second);
        EXPECT_TRUE(keys.insert(&settings.Account(profile.source).apiKey).second);
        EXPECT_FALSE(profile.settingValue.empty());
        EXPECT_FALSE(profile.hostVariable.empty());
    }
    EXPECT_EQ(Offered().size(), 5u);
}

// The markers are looked for in lowered text, and every answer format the
// requests ask for must have a mark to be recognised by.
TEST(ServiceProfilesTest, AnswersCanBeRecognised) {
    for (const ServiceProfile* profile : Offered()) {
        SCOPED_TRACE(profile->displayName);
        for (const bool latest : {true, false}) {
            if (ExpectsCsv(*profile, latest)) {
                EXPECT_FALSE(profile->csvTitles[0].empty());
            } else {
                EXPECT_FALSE(profile->jsonKey.empty());
            }
        }
        for (const std::string_view words : profile->usedUpWords) EXPECT_EQ(LowerAscii(words), words);
        EXPECT_EQ(LowerAscii(profile->usage.remainingHeader), profile->usage.remainingHeader);
        // The label shows either the program's count or what the service says is left.
        EXPECT_NE(profile->usage.ownCount, !profile->usage.remainingHeader.empty());
        EXPECT_EQ(profile->usage.remainingHeader.empty(), profile->usage.reportName.empty());
    }
}

// The wait message names the setting to change; it must be the setting
// that holds the limit the run paces itself by.
TEST(ServiceProfilesTest, LimitSettingsAreKeysOfTheSettingsFile) {
    for (const ServiceProfile* profile : Offered()) {
        SCOPED_TRACE(profile->displayName);
        const RateLimitKey* limit =
            profile->perMinuteLimit != nullptr ? profile->perMinuteLimit : profile->perHourLimit;
        EXPECT_FALSE(profile->perMinuteLimit != nullptr && profile->perHourLimit != nullptr);
        for (const RateLimitKey* each : {limit, profile->perDayLimit}) {
            if (each == nullptr) continue;
            const SettingsKey* key = FindSettingsKey(each->name);
            ASSERT_NE(key, nullptr) << each->name;
            ASSERT_NE(key->number, nullptr);
            Settings settings;
            EXPECT_EQ(&key->number(settings), &settings.Account(profile->source).Limit(each->name));
        }
    }
}

TEST(ServiceProfilesTest, EveryKeyFieldIsKeptInTheSettingsFile) {
    test::ScratchDir dir;
    ProgramFolders folders;
    folders.dataFolder = dir.folder();
    folders.sSettingsPath = dir.folder() + "settings.ini";
    folders.sDocumentsFolder = dir.folder();
    folders.sSystemTempFolder = dir.folder();
    folders.sDownloadListPath = dir.folder();
    test::RecordingErrorSink errors;
    test::RecordingUserInterface ui;

    Settings saved;
    saved.storageFolder = saved.temporaryFolder = dir.folder();
    for (const ServiceProfile* profile : Offered())
        saved.Account(profile->source).apiKey = "key-of-" + std::string(profile->commandLineCode);
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, saved, errors));

    Settings settings;
    DownloadRequest request;
    SettingsContext context{folders, settings, request, ui, errors};
    ReadSettingsFile(context);
    for (const ServiceProfile* profile : Offered())
        EXPECT_EQ(ApiKeyOf(*profile, settings), "key-of-" + std::string(profile->commandLineCode));
    EXPECT_TRUE(AnyApiKey(settings));
    EXPECT_FALSE(AnyApiKey(Settings{}));
}

TEST(ServiceProfilesTest, CodesAndSettingValuesSelectTheirSource) {
    for (const ServiceProfile* profile : Offered()) {
        SCOPED_TRACE(profile->displayName);
        ASSERT_EQ(FindProfileByCommandLineCode(profile->commandLineCode), profile);
        DownloadRequest request;
        request.source = kMarketWatchSource;  // whatever was selected before
        EXPECT_TRUE(SelectSourceBySettingValue(profile->settingValue, request));
        EXPECT_EQ(request.source, profile->source);
        EXPECT_EQ(RememberedSettingValue(profile->source), profile->settingValue);
    }
    EXPECT_EQ(FindProfileByCommandLineCode(" EODHD ")->source, kEodhdSource);
    // Nothing selected is remembered as the first source.
    EXPECT_EQ(RememberedSettingValue(DownloadSource::None), "AlphaV");
}

TEST(ServiceProfilesTest, UnknownNamesAndMarketWatchSelectNothing) {
    DownloadRequest request;
    request.source = kTiingoSource;
    for (const char* name : {"", "tiingo", "MarketWatch", "Yahoo"})
        EXPECT_FALSE(SelectSourceBySettingValue(name, request));
    EXPECT_EQ(request.source, kTiingoSource);
    ASSERT_NE(FindProfileByCommandLineCode("mktwatch"), nullptr);
    EXPECT_FALSE(FindProfileByCommandLineCode("mktwatch")->offered);
    EXPECT_EQ(OfferedProfileOf(kMarketWatchSource), nullptr);
    EXPECT_EQ(FindProfileByCommandLineCode("yahoo"), nullptr);
}

class SourceHostsTest : public ::testing::Test {
protected:
    EnvironmentLookup Environment() {
        return [this](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
    }
    std::map<std::string, std::string> variables;
    std::vector<std::string> notices;
};

TEST_F(SourceHostsTest, DefaultsAreThePublicHttpsAddresses) {
    const ServiceBases bases = ServiceBasesFromEnvironment(Environment(), notices);
    for (const auto source :
         {kAlphaVantageSource, kTiingoSource, kMarketDataSource, kMarketstackSource, kEodhdSource}) {
        const std::string base = bases.BaseFor(source);
        EXPECT_TRUE(base.starts_with("https://")) << base;
        EXPECT_EQ(base.find('/', 8), std::string::npos) << base;  // no path
    }
    EXPECT_EQ(bases.BaseFor(kTiingoSource), "https://api.tiingo.com");
    EXPECT_EQ(bases.BaseFor(kMarketWatchSource), "");
    EXPECT_TRUE(notices.empty());
}

TEST_F(SourceHostsTest, EnvironmentVariablesReplaceTheHosts) {
    variables = {{"TALLYVANE_TIINGO_URL", "http://127.0.0.1:8081"},
                 {"TALLYVANE_ALPHAVANTAGE_URL", "HTTP://localhost:8082/"},
                 {"TALLYVANE_MARKETDATA_URL", "https://[::1]:8443"},
                 {"TALLYVANE_MARKETSTACK_URL", " http://127.0.0.1:9000 "},
                 {"TALLYVANE_EODHD_URL", "http://servicesim"}};
    const ServiceBases bases = ServiceBasesFromEnvironment(Environment(), notices);
    EXPECT_EQ(bases.BaseFor(kTiingoSource), "http://127.0.0.1:8081");
    EXPECT_EQ(bases.BaseFor(kAlphaVantageSource), "http://localhost:8082");
    EXPECT_EQ(bases.BaseFor(kMarketDataSource), "https://[::1]:8443");
    EXPECT_EQ(bases.BaseFor(kMarketstackSource), "http://127.0.0.1:9000");
    EXPECT_EQ(bases.BaseFor(kEodhdSource), "http://servicesim");
    EXPECT_TRUE(notices.empty());
}

TEST_F(SourceHostsTest, InvalidOverridesAreIgnoredWithAMessage) {
    const char* bad[] = {"ftp://127.0.0.1:21",
                         "127.0.0.1:8081",
                         "http://",
                         "http://127.0.0.1:8081/api",
                         "http://h/?x=1",
                         "http://user:pw@127.0.0.1",
                         "http://127.0.0.1:0",
                         "http://127.0.0.1:99999",
                         "http://127.0.0.1:80a",
                         "http://a b",
                         "file:///etc/passwd",
                         ""};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        notices.clear();
        variables = {{"TALLYVANE_TIINGO_URL", value}};
        const ServiceBases bases = ServiceBasesFromEnvironment(Environment(), notices);
        EXPECT_EQ(bases.BaseFor(kTiingoSource), "https://api.tiingo.com");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("TALLYVANE_TIINGO_URL"), std::string::npos);
        EXPECT_NE(notices[0].find("ignored"), std::string::npos);
    }
}

}  // namespace
}  // namespace tv
