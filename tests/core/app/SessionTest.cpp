// The session that the window and the unattended run share: the date-range
// rules, taking back usage counters after the settings dialog and after a
// run, the request limits' fallbacks, and setting up a run from the
// window's choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Session.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "base/DayNumber.h"
#include "core/diag/DiagFakes.h"
#include "model/RateLimits.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- dates

// One pick in the date range: which part of which date, and the value shown.
struct Pick {
    DateChange part;
    int value;  // year, month or day as the selector shows it
};

void Apply(DateRangeChoice& dates, const Pick& pick) {
    switch (pick.part) {
        case DateChange::StartYear:
        case DateChange::EndYear:
            dates.ChangeYear(pick.part == DateChange::EndYear, pick.value - dates.FirstYear());
            break;
        case DateChange::StartMonth:
        case DateChange::EndMonth:
            dates.ChangeMonth(pick.part == DateChange::EndMonth, pick.value - 1);
            break;
        case DateChange::StartDay:
        case DateChange::EndDay:
            dates.ChangeDay(pick.part == DateChange::EndDay, pick.value - 1);
            break;
    }
}

std::string Text(const SelectedDate& date) {
    return std::to_string(date.year) + "-" + (date.month < 10 ? "0" : "") + std::to_string(date.month) + "-" +
           (date.day < 10 ? "0" : "") + std::to_string(date.day);
}

struct DateCase {
    const char* name;
    std::vector<Pick> picks;
    const char* start;
    const char* end;
};

constexpr auto SY = DateChange::StartYear, SM = DateChange::StartMonth, SD = DateChange::StartDay;
constexpr auto EY = DateChange::EndYear, EM = DateChange::EndMonth, ED = DateChange::EndDay;

class DateRangeRules : public testing::TestWithParam<DateCase> {};

// Both dates start at the latest selectable date, 2026-06-15; then the picks.
TEST_P(DateRangeRules, PicksFollowTheRules) {
    test::RecordingUserInterface ui;
    Session session(ui);
    DateRangeChoice& dates = session.dates();
    dates.SetLatestSelectable(2026, 6, 15);
    dates.Fill();
    dates.Restore({}, false);
    for (const Pick& pick : GetParam().picks) Apply(dates, pick);
    EXPECT_EQ(Text(dates.Start()), GetParam().start);
    EXPECT_EQ(Text(dates.End()), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Session, DateRangeRules,
    testing::Values(
        DateCase{"NothingPicked", {}, "2026-06-15", "2026-06-15"},
        DateCase{"LeapDay", {{SY, 2024}, {SM, 2}, {SD, 29}}, "2024-02-29", "2026-06-15"},
        DateCase{"The31stBecomesThe30thInApril", {{SY, 2024}, {SM, 1}, {SD, 31}, {SM, 4}}, "2024-04-30", "2026-06-15"},
        DateCase{"February29BecomesThe28thInACommonYear",
                 {{SY, 2024}, {SM, 2}, {SD, 29}, {SY, 2023}},
                 "2023-02-28",
                 "2026-06-15"},
        DateCase{"EndAfterTheLatestDateIsLimited", {{EM, 12}}, "2026-06-15", "2026-06-15"},
        DateCase{"StartAfterTheLatestDateIsLimited", {{SD, 20}}, "2026-06-15", "2026-06-15"},
        DateCase{"EndDayBeforeTheStartTakesTheStartsMonthAndYear",
                 {{SY, 2024}, {SM, 3}, {SD, 10}, {EY, 2024}, {EM, 3}, {ED, 20}, {ED, 5}},
                 "2024-03-05",
                 "2024-03-05"},
        DateCase{"StartYearAfterTheEndTakesTheEndsDayAndMonth",
                 {{SY, 2024}, {SM, 5}, {SD, 1}, {EY, 2024}, {EM, 6}, {ED, 1}, {SY, 2025}},
                 "2025-06-01",
                 "2025-06-01"},
        DateCase{
            "ACopiedDayTheMonthLacksBecomesItsLastDay",
            {{SY, 2024}, {SM, 1}, {SD, 31}, {EY, 2024}, {EM, 3}, {ED, 1}, {EM, 2}, {SM, 4}, {SM, 1}, {SD, 31}, {EM, 1}},
            "2024-01-31",
            "2024-01-31"},
        DateCase{"AnEqualizedDateAfterTheLatestDateIsLimited",
                 {{SY, 2025}, {SD, 20}, {EY, 2025}, {ED, 25}, {SY, 2026}},
                 "2026-06-15",
                 "2026-06-15"},
        DateCase{"AStartBeforeTheEndStaysAsPicked",
                 {{SY, 2020}, {SM, 7}, {SD, 4}, {EY, 2021}, {EM, 1}, {ED, 2}},
                 "2020-07-04",
                 "2021-01-02"}),
    [](const testing::TestParamInfo<DateCase>& row) { return std::string(row.param.name); });

TEST(SessionDates, RememberedIndexesOrTheLatestDate) {
    test::RecordingUserInterface ui;
    Session session(ui);
    DateRangeChoice& dates = session.dates();
    dates.SetLatestSelectable(2026, 6, 15);
    DownloadChoices remembered;
    remembered.dayStart = 4;    // the 5th
    remembered.monthStart = 2;  // March
    remembered.yearStart = 16;  // 2024
    remembered.dayEnd = -1;     // the last day
    remembered.monthEnd = 3;    // April
    remembered.yearEnd = 16;
    dates.Restore(remembered, true);
    EXPECT_EQ(Text(dates.Start()), "2024-03-05");
    EXPECT_EQ(Text(dates.End()), "2024-04-30");
    // A remembered start after the end: the start's day, the end's month and year.
    remembered.dayStart = 19;
    remembered.monthStart = 4;  // May
    dates.Restore(remembered, true);
    EXPECT_EQ(Text(dates.Start()), "2024-04-20");
    EXPECT_EQ(Text(dates.End()), "2024-04-20");
    // Not remembered: both at the latest date.
    dates.Restore(remembered, false);
    EXPECT_EQ(Text(dates.Start()), "2026-06-15");
    EXPECT_EQ(Text(dates.End()), "2026-06-15");
    // The indexes that are remembered at exit give the same dates again.
    dates.ChangeYear(false, 10);  // 2018
    DownloadChoices stored;
    dates.StoreIndexes(stored);
    DateRangeChoice again;
    again.SetLatestSelectable(2026, 6, 15);
    again.Restore(stored, true);
    EXPECT_EQ(Text(again.Start()), "2018-06-15");
    EXPECT_EQ(Text(again.End()), "2026-06-15");
}

TEST(SessionDates, WhileLoadingAPickIsOnlyTaken) {
    test::RecordingUserInterface ui;
    Session session(ui);
    DateRangeChoice& dates = session.dates();
    dates.SetLatestSelectable(2026, 6, 15);
    dates.Fill();
    dates.Restore({}, false);
    dates.SetLoading(true);
    dates.ChangeYear(true, 0);  // 2008: the end before the start, and no rule runs
    EXPECT_EQ(Text(dates.End()), "2008-06-15");
    EXPECT_EQ(Text(dates.Start()), "2026-06-15");
    dates.SetLoading(false);
    // Now the rules run: the end's day stays, the start's month and year follow.
    dates.ChangeDay(true, 0);
    EXPECT_EQ(Text(dates.End()), "2026-06-01");
    EXPECT_EQ(Text(dates.Start()), "2026-06-01");
}

// Latest quotes offer up to the day before the last trading day (weekends
// not skipped); historical quotes up to the last trading day.
TEST(SessionDates, LatestSelectableDateFollowsLatestOrHistorical) {
    struct Case {
        const char* today;
        bool historical;
        const char* latest;
    };
    const Case cases[] = {
        {"2026-06-17", true, "2026-06-17"},   // a Wednesday
        {"2026-06-17", false, "2026-06-16"},  //
        {"2026-06-14", true, "2026-06-12"},   // a Sunday: the Friday before
        {"2026-06-14", false, "2026-06-11"},  //
        {"2026-06-15", false, "2026-06-14"},  // a Monday: the Sunday before
    };
    for (const Case& c : cases) {
        test::RecordingUserInterface ui;
        Session session(ui);
        const long today = *ParseIsoDate(c.today);
        session.SetToday([today] { return today; });
        session.ChooseHistorical(c.historical);
        const CivilDate latest = session.dates().LatestSelectable();
        EXPECT_EQ(Text({latest.year, latest.month, latest.day}), c.latest) << c.today << " " << c.historical;
        EXPECT_EQ(session.request().historical, c.historical);
        EXPECT_EQ(session.request().latestQuotes, !c.historical);
    }
}

// ---------------------------------------------------------------- counters

// A home of its own: settings, lists, documents and the temporary folder in
// a scratch folder, through the environment the folders are read from.
class SessionHome : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "tmp");
        fs::create_directories(dir.path() / "bin");
        Set("HOME", dir.path().string());
        Set("XDG_CONFIG_HOME", (dir.path() / ".config").string());
        Set("XDG_DATA_HOME", (dir.path() / ".local/share").string());
        Set("TMPDIR", (dir.path() / "tmp").string());
        Set("XDG_DOCUMENTS_DIR", std::nullopt);
    }
    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* before = std::getenv(name.c_str());
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::string ProgramFolder() const { return (dir.path() / "bin").string(); }

    test::ScratchDir dir;
    test::RecordingUserInterface ui;
    test::RecordingPlatformServices platform;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The settings dialog worked on a copy: its keys and options are taken, the
// counters and the download choices that changed meanwhile are kept.
TEST_F(SessionHome, SavedSettingsKeepTheSessionsCountersAndChoices) {
    Session session(ui);
    session.StartUp(ProgramFolder(), platform);
    const Settings dialogCopy = session.settings();
    Settings& now = session.settings();
    now.Account(kTiingoSource).count = 7;
    now.Account(kEodhdSource).count = 3;
    now.Account(kMarketstackSource).remaining = "42";
    now.Account(kMarketDataSource).remaining = "x-api-ratelimit-remaining: 88";
    now.countersSavedAt = "2026-06-15 10:00";
    now.choices.fund = 3;

    Settings saved = dialogCopy;
    saved.Account(kTiingoSource).apiKey = "new key";
    saved.Account(kTiingoSource).Limit(kTiingoHourLimit.name) = 60;
    saved.choices.fund = 0;
    session.TakeSavedSettings(saved);

    EXPECT_EQ(now.Account(kTiingoSource).apiKey, "new key");
    EXPECT_EQ(now.Account(kTiingoSource).Limit(kTiingoHourLimit.name), 60);
    EXPECT_EQ(now.Account(kTiingoSource).count, 7);
    EXPECT_EQ(now.Account(kEodhdSource).count, 3);
    EXPECT_EQ(now.Account(kMarketstackSource).remaining, "42");
    EXPECT_EQ(now.Account(kMarketDataSource).remaining, "x-api-ratelimit-remaining: 88");
    EXPECT_EQ(now.countersSavedAt, "2026-06-15 10:00");
    EXPECT_EQ(now.choices.fund, 3);
}

// A run counts from the counters it started with: ticker searches made while
// it went count on top of what it brings back, and only once.
TEST_F(SessionHome, RunChangesAndSearchesDuringTheRunAddUp) {
    Session session(ui);
    session.StartUp(ProgramFolder(), platform);
    session.settings().Account(kTiingoSource).count = 10;
    session.CountSearch(SearchServiceOf(kTiingoSource), false);  // before the run: 11
    std::vector<std::string> notices;
    RunSetup run = session.SetUpRun(WindowChoices{}, "Five", notices);
    session.CountSearch(SearchServiceOf(kTiingoSource), true);  // during the run
    session.CountSearch(SearchServiceOf(kEodhdSource), true);
    EXPECT_EQ(session.settings().Account(kTiingoSource).count, 12);

    run.settings.Account(kTiingoSource).count += 5;  // the run's own requests
    run.settings.Account(kMarketstackSource).remaining = "95";
    run.missing.bDontShowFailures = true;
    session.ApplyRunChanges(RunChangesOf(run.settings, run.missing));
    EXPECT_EQ(session.settings().Account(kTiingoSource).count, 17);
    EXPECT_EQ(session.settings().Account(kEodhdSource).count, 1);
    EXPECT_EQ(session.settings().Account(kMarketstackSource).remaining, "95");
    EXPECT_TRUE(session.missing().bDontShowFailures);

    // The next run's searches start from nothing.
    RunSetup next = session.SetUpRun(WindowChoices{}, "Five", notices);
    session.ApplyRunChanges(RunChangesOf(next.settings, next.missing));
    EXPECT_EQ(session.settings().Account(kTiingoSource).count, 17);
    EXPECT_EQ(session.settings().Account(kEodhdSource).count, 1);
}

// ---------------------------------------------------------------- limits

// A settings file without the limit keys reads each limit's fallback.
TEST_F(SessionHome, MissingLimitKeysReadTheirFallbacks) {
    Session session(ui);
    session.OpenFolders(ProgramFolder(), platform);
    fs::create_directories(fs::path(session.folders().sSettingsPath).parent_path());
    test::WriteAll(session.folders().sSettingsPath, "Taal=English\r\nTiingo API key=abc\r\n");
    session.ReadSettings();
    const Settings& s = session.settings();
    EXPECT_EQ(s.Account(kTiingoSource).apiKey, "abc");
    EXPECT_EQ(s.Account(kTiingoSource).Limit(kTiingoHourLimit.name), 50);
    EXPECT_EQ(s.Account(kTiingoSource).Limit(kTiingoDayLimit.name), 1000);
    EXPECT_EQ(s.Account(kAlphaVantageSource).Limit(kAlphaVantageRateLimit.name), 25);
    EXPECT_EQ(s.Account(kMarketDataSource).Limit(kMarketDataRateLimit.name), 100);
    EXPECT_EQ(s.Account(kEodhdSource).Limit(kEodHdRateLimit.name), 20);
}

// What a limit box on the Accounts page stands for.
TEST(SessionLimits, ALimitBoxWithoutANumberStandsForItsFallback) {
    struct Case {
        const RateLimitKey* key;
        const char* text;
        long value;
    };
    const Case cases[] = {
        {&kTiingoHourLimit, "", 50},
        {&kTiingoDayLimit, "", 1000},
        {&kAlphaVantageRateLimit, "", 25},
        {&kEodHdRateLimit, "", 20},
        {&kMarketDataRateLimit, "", 0},  // an emptied Market Data box is 0
        {&kTiingoHourLimit, "75", 75},
        {&kMarketDataRateLimit, " 7 ", 7},
        {&kEodHdRateLimit, "+30", 30},
        {&kAlphaVantageRateLimit, "5x", 25},
        {&kTiingoDayLimit, "99999999999999999999", 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RateLimitFromBox(*c.key, c.text), c.value) << c.key->name << " '" << c.text << "'";
}

// ---------------------------------------------------------------- a run

TEST_F(SessionHome, RunSetUpFromTheWindowsChoices) {
    Session session(ui);
    session.StartUp(ProgramFolder(), platform);
    session.SetToday([] { return *ParseIsoDate("2026-06-17"); });
    session.settings().Account(kTiingoSource).apiKey = "abc";
    session.settings().bRememberDownloadSettings = false;
    session.ChooseHistorical(true);
    session.dates().Fill();
    session.dates().Restore({}, false);
    session.dates().ChangeYear(false, 16);  // 2024

    WindowChoices choices;
    choices.source = kTiingoSource;
    choices.historical = true;
    choices.completeList = false;
    choices.fund = 2;
    choices.list = -1;
    session.TakeChoices(choices);
    EXPECT_TRUE(session.ChosenSourceHasKey());
    std::vector<std::string> notices;
    const RunSetup run = session.SetUpRun(choices, "Five", notices);

    EXPECT_EQ(run.request.source, kTiingoSource);
    EXPECT_TRUE(run.request.historical);
    EXPECT_FALSE(run.request.bList);
    EXPECT_EQ(run.request.fundSelectorIndex, 2);
    EXPECT_FALSE(run.request.bCmdLine);
    EXPECT_EQ(run.listName, "Five");
    EXPECT_EQ(run.today, *ParseIsoDate("2026-06-17"));
    EXPECT_FALSE(run.userAgent.empty());
    // The run takes its dates from the remembered indexes, whatever the setting.
    EXPECT_TRUE(run.settings.bRememberDownloadSettings);
    EXPECT_EQ(run.settings.choices.yearStart, 16);
    EXPECT_EQ(run.settings.choices.yearEnd, 18);
    EXPECT_EQ(run.settings.choices.fund, 2);
    EXPECT_FALSE(run.settings.choices.completeList);
    EXPECT_EQ(run.settings.choices.lastUsedList, "0");
    EXPECT_EQ(run.settings.sourceSetting, "Tiingo");
    // The session's own settings stay as they were.
    EXPECT_FALSE(session.settings().bRememberDownloadSettings);
    EXPECT_NE(session.settings().choices.yearStart, 16);
}

TEST_F(SessionHome, TheChosenSourceNeedsAKey) {
    Session session(ui);
    session.StartUp(ProgramFolder(), platform);
    Settings& s = session.settings();
    s.Account(kAlphaVantageSource).apiKey = s.Account(kMarketDataSource).apiKey = s.Account(kMarketstackSource).apiKey =
        s.Account(kEodhdSource).apiKey = "";
    s.Account(kTiingoSource).apiKey = "abc";
    const std::pair<DownloadSource, bool> cases[] = {
        {kTiingoSource, true}, {kAlphaVantageSource, false}, {DownloadSource::None, false}};
    for (const auto& [source, hasKey] : cases) {
        WindowChoices choices;
        choices.source = source;
        session.TakeChoices(choices);
        EXPECT_EQ(session.ChosenSourceHasKey(), hasKey) << source.id;
    }
}

}  // namespace
}  // namespace tv
