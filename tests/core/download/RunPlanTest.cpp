// The run plan derived from a request: per fund the code, the name, the
// service, the URL (with the key marker, never the key), the days and the
// cost against the account's limit; and the plan printed as JSON.

#include "download/RunPlan.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "download/UrlTemplates.h"

namespace tv {
namespace {

// TestBases sets every service base to this one host, so the expected URLs below are written as
// the part after it.
constexpr std::string_view kBase = "http://svc.test";
// A code with a name, a name without a code, a bare code, and a code holding a blank with two more
// fields; the whole-list cases expect three funds from these lines, AAPL, an empty code and BRK B,
// with VOD.L not planned.
const std::vector<std::string> kList = {"AAPL,Apple Inc", ",No code", "VOD.L", "BRK B,Berkshire,B"};

// Each service gets a different key so the leak test can search for every one; three services get
// a rate limit, and the plan cases expect no cost entry for the other two.
Settings KeyedSettings() {
    Settings settings;
    settings.Account(kAlphaVantageSource).apiKey = "AVKEY";
    settings.Account(kTiingoSource).apiKey = "TIKEY";
    settings.Account(kMarketDataSource).apiKey = "MDKEY";
    settings.Account(kMarketstackSource).apiKey = "MSKEY";
    settings.Account(kEodhdSource).apiKey = "EODKEY";
    settings.Account(kTiingoSource).Limit(kTiingoHourLimit.name) = 50;
    settings.Account(kAlphaVantageSource).Limit(kAlphaVantageRateLimit.name) = 5;
    settings.Account(kMarketDataSource).Limit(kMarketDataRateLimit.name) = 60;
    return settings;
}

ServiceBases TestBases() {
    ServiceBases bases;
    for (const auto& profile : ServiceProfiles()) bases.SetBase(profile.source, std::string(kBase));
    return bases;
}

// The request as the window or the command line leaves it for a run.
DownloadRequest FilledRequest(DownloadSource source, bool latest, bool wholeList, long selected, long first, long last,
                              long today, const Settings& settings) {
    DownloadRequest request;
    request.source = source;
    request.latestQuotes = latest;
    // historical is set as the opposite of latest, so a filled request is one kind or the other.
    request.historical = !latest;
    request.bList = wholeList;
    request.fundSelectorItems = kList;
    request.fundSelectorIndex = selected;
    // listText mirrors the selector items with CRLF line ends; a test that clears it gets no funds
    // even though the selector still lists them.
    for (const auto& line : kList) request.listText += line + "\r\n";
    request.lStartDate = first;
    request.lEndDate = last;
    ChooseUrlTemplates(settings, request);
    // Latest runs skip the date steps; historical runs first pick a template from how far first
    // lies before today, and only then fill the ISO dates into the chosen URLs.
    if (!latest) {
        ChooseTemplateByRange(first, today, settings, request);
        FillDatesIntoUrls(FormatIsoDate(first), FormatIsoDate(last), request);
    }
    return request;
}

// One row of the table test; allowed and requests are checked against the single plan-wide cost
// entry when limit is not empty.
struct PlanCase {
    const char* name;
    DownloadSource source;
    bool latest;
    bool wholeList;
    long selected;
    std::vector<std::string> codes;  // planned funds, in list order
    std::vector<std::string> urls;   // their URLs after the base ("" when skipped)
    std::string limit;               // the limit's settings name; "" for none
    long allowed;
    long requests;
};

// Each case builds a request as the window would, plans it and checks every fund. In list cases
// the fund without a code gets an empty URL and costs nothing, so requests is 2 from three funds
// (1 + 0 + 1). The code BRK B goes into the URL without its blank, as BRKB. Selector index 3 in
// the Alpha Vantage case counts every list line, so it reaches BRK B.
TEST(RunPlanTest, PlanFollowsTheRequest) {
    const long first = *ParseIsoDate("2019-01-21");
    const long last = *ParseIsoDate("2019-01-29");
    const long today = *ParseIsoDate("2019-02-01");
    // With today at 2019-02-01, the range starts 11 days back, which the Alpha Vantage case
    // answers with the compact series.
    const std::vector<PlanCase> cases = {
        {"Tiingo historical list",
         kTiingoSource,
         false,
         true,
         0,
         {"AAPL", "", "BRK B"},
         {"/tiingo/daily/AAPL/prices?startDate=2019-01-21&endDate=2019-01-29&format=csv&token={apikey}", "",
          "/tiingo/daily/BRKB/prices?startDate=2019-01-21&endDate=2019-01-29&format=csv&token={apikey}"},
         "Tiingo Hour Limit",
         50,
         2},
        {"Tiingo latest one fund",
         kTiingoSource,
         true,
         false,
         0,
         {"AAPL"},
         {"/iex/?tickers=AAPL&format=csv&token={apikey}"},
         "Tiingo Hour Limit",
         50,
         1},
        {"Alpha Vantage historical one fund, short range: compact series",
         kAlphaVantageSource,
         false,
         false,
         3,
         {"BRK B"},
         {"/query?function=TIME_SERIES_DAILY&symbol=BRKB&outputsize=compact&apikey={apikey}&datatype=csv"},
         "Alpha Vantage Rate Limit",
         5,
         1},
        {"Market Data historical list",
         kMarketDataSource,
         false,
         true,
         0,
         {"AAPL", "", "BRK B"},
         {"/v1/stocks/candles/D/AAPL/?format=csv&from=2019-01-21&to=2019-01-29&adjustsplits=true&adjustdividends=true"
          "&dateformat=timestamp&human=true&token={apikey}",
          "",
          "/v1/stocks/candles/D/BRKB/?format=csv&from=2019-01-21&to=2019-01-29&adjustsplits=true&adjustdividends=true"
          "&dateformat=timestamp&human=true&token={apikey}"},
         "Market Data Rate Limit",
         60,
         2},
        {"Market Stack latest one fund",
         kMarketstackSource,
         true,
         false,
         0,
         {"AAPL"},
         {"/v2/intraday?access_key={apikey}&symbols=AAPL&limit=16&interval=30min"},
         "",
         0,
         0},
        {"EODHD historical one fund",
         kEodhdSource,
         false,
         false,
         0,
         {"AAPL"},
         {"/api/eod/AAPL?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv"},
         "",
         0,
         0},
    };
    const Settings settings = KeyedSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadRequest filled =
            FilledRequest(c.source, c.latest, c.wholeList, c.selected, first, last, today, settings);
        // RunRequestOf turns the filled request into the plan's input; each case plans fresh from
        // the same settings and bases.
        const auto plan = MakeRunPlan(RunRequestOf(filled), settings, TestBases());
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->source, c.source);
        EXPECT_EQ(plan->quotes, c.latest ? QuoteKind::Latest : QuoteKind::Historical);
        ASSERT_EQ(plan->funds.size(), c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            const PlannedFund& fund = plan->funds[i];
            EXPECT_EQ(fund.code, c.codes[i]);
            EXPECT_EQ(fund.service, plan->service);
            // The planned URL keeps the key marker, and the fund without a code keeps an empty
            // URL.
            EXPECT_EQ(fund.url, c.urls[i].empty() ? "" : std::string(kBase) + c.urls[i]);
            // Latest cases carry these dates too, since FilledRequest sets lStartDate and lEndDate
            // for every case before skipping the date steps.
            EXPECT_EQ(FormatIsoDate(DayNumberFromCivil(fund.dates.first)), "2019-01-21");
            EXPECT_EQ(FormatIsoDate(DayNumberFromCivil(fund.dates.last)), "2019-01-29");
            // Per-fund cost holds one entry when the service has a limit: 1 request for a fund
            // with a URL, 0 for one without.
            if (!c.limit.empty()) {
                ASSERT_EQ(fund.cost.size(), 1u);
                EXPECT_EQ(fund.cost[0].requests, c.urls[i].empty() ? 0 : 1);
            }
        }
        if (c.limit.empty()) {
            EXPECT_TRUE(plan->cost.empty());
        } else {
            ASSERT_EQ(plan->cost.size(), 1u);
            EXPECT_EQ(plan->cost[0].setting, c.limit);
            EXPECT_EQ(plan->cost[0].allowed, c.allowed);
            EXPECT_EQ(plan->cost[0].requests, c.requests);
        }
    }
}

// With the range starting 400 days before today, the template must switch from the compact series
// of the 11-day case to the full one.
TEST(RunPlanTest, LongAlphaVantageRangeAsksForTheFullSeries) {
    const Settings settings = KeyedSettings();
    const long today = *ParseIsoDate("2024-03-08");
    const DownloadRequest filled =
        FilledRequest(kAlphaVantageSource, false, false, 0, today - 400, today - 1, today, settings);
    const auto plan = MakeRunPlan(RunRequestOf(filled), settings, TestBases());
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->funds.size(), 1u);
    EXPECT_NE(plan->funds[0].url.find("outputsize=full"), std::string::npos) << plan->funds[0].url;
}

TEST(RunPlanTest, NoSourceGivesNoPlanAndAnEmptyListPlansNothing) {
    const Settings settings = KeyedSettings();
    // With DownloadSource::None MakeRunPlan returns no plan at all, while a service with an empty
    // list still gets a plan, just with no funds.
    DownloadRequest none = FilledRequest(DownloadSource::None, false, true, 0, 43486, 43494, 43497, settings);
    EXPECT_FALSE(MakeRunPlan(RunRequestOf(none), settings, TestBases()).has_value());

    DownloadRequest empty = FilledRequest(kTiingoSource, false, true, 0, 43486, 43494, 43497, settings);
    empty.listText.clear();  // no list loaded, whatever the selector still shows
    const auto plan = MakeRunPlan(RunRequestOf(empty), settings, TestBases());
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->funds.empty());

    // Index -1 means nothing is chosen in the selector; with wholeList false the plan exists but
    // holds no fund.
    DownloadRequest unselected = FilledRequest(kTiingoSource, false, false, -1, 43486, 43494, 43497, settings);
    EXPECT_TRUE(MakeRunPlan(RunRequestOf(unselected), settings, TestBases())->funds.empty());
}

// No key in the request, the plan or its JSON, for every service and both
// kinds of quotes; the key goes in only where the marker stands.
TEST(RunPlanTest, TheKeyIsNeitherInTheRequestNorInThePlan) {
    Settings settings = KeyedSettings();
    const std::vector<std::string> keys = {"AVKEY", "TIKEY", "MDKEY", "MSKEY", "EODKEY"};
    // Every offered profile is planned for latest and historical quotes over the whole list, and
    // each key from KeyedSettings is searched in both the URL template and the JSON.
    for (const auto* profile : OfferedProfilesByName()) {
        for (const bool latest : {true, false}) {
            SCOPED_TRACE(std::string(profile->displayName) + (latest ? " latest" : " historical"));
            const DownloadRequest filled =
                FilledRequest(profile->source, latest, true, 0, 43486, 43494, 43497, settings);
            const auto plan = MakeRunPlan(RunRequestOf(filled), settings, TestBases());
            ASSERT_TRUE(plan.has_value());
            const std::string json = RunPlanJson(*plan);
            for (const auto& key : keys) {
                EXPECT_EQ(filled.sUrlTemplate.find(key), std::string::npos) << filled.sUrlTemplate;
                EXPECT_EQ(json.find(key), std::string::npos) << json;
            }
            // The first fund's URL holds the marker; WithApiKey puts the account's key in its
            // place and leaves no marker behind.
            const std::string& url = plan->funds.at(0).url;
            ASSERT_NE(url.find(kApiKeyMarker), std::string::npos) << url;
            const std::string sent = WithApiKey(url, ApiKeyOf(*profile, settings));
            EXPECT_EQ(sent.find(kApiKeyMarker), std::string::npos);
            EXPECT_NE(sent.find(ApiKeyOf(*profile, settings)), std::string::npos) << sent;
        }
    }
}

// A key is percent-encoded where it goes in, and a fund code that reads
// like the marker stays a code: the key never lands in the path.
TEST(RunPlanTest, KeyIsEncodedAndOnlyTakesTheMarkersPlace) {
    // The key is percent-encoded: & becomes %26, = becomes %3D and # becomes %23, so it cannot
    // start a new query field or a fragment; an empty key leaves the field empty.
    EXPECT_EQ(WithApiKey("/iex/?tickers=AAPL&token={apikey}", "ab&c=d#e"), "/iex/?tickers=AAPL&token=ab%26c%3Dd%23e");
    EXPECT_EQ(WithApiKey("/iex/?tickers=AAPL&token={apikey}", ""), "/iex/?tickers=AAPL&token=");

    Settings settings = KeyedSettings();
    DownloadRequest request;
    request.source = kEodhdSource;
    request.latestQuotes = true;
    // A fund code spelled like the marker: in the URL path its braces are encoded as %7B and %7D,
    // so WithApiKey replaces only the marker in the query.
    request.fundSelectorItems = {"{apikey},Marker"};
    request.listText = "{apikey},Marker\r\n";
    ChooseUrlTemplates(settings, request);
    const auto plan = MakeRunPlan(RunRequestOf(request), settings, TestBases());
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->funds.size(), 1u);
    EXPECT_EQ(WithApiKey(plan->funds[0].url, "EODKEY"),
              std::string(kBase) + "/api/real-time/%7Bapikey%7D?api_token=EODKEY&format=csv");
}

TEST(RunPlanTest, PlanPrintsAsJson) {
    Settings settings = KeyedSettings();
    // The limit is raised to 500, and the expected JSON shows that value as allowed in every cost
    // entry.
    settings.Account(kTiingoSource).Limit(kTiingoHourLimit.name) = 500;
    DownloadRequest filled = FilledRequest(kTiingoSource, false, true, 0, *ParseIsoDate("2024-03-04"),
                                           *ParseIsoDate("2024-03-08"), *ParseIsoDate("2024-03-09"), settings);
    // Replacing only the selector items changes the planned funds to MSFT and the codeless line,
    // while listText still holds the kList lines.
    filled.fundSelectorItems = {"MSFT,Microsoft Corp", ",No code"};
    const auto plan = MakeRunPlan(RunRequestOf(filled), settings, TestBases());
    ASSERT_TRUE(plan.has_value());
    const std::string url =
        "http://svc.test/tiingo/daily/MSFT/prices?startDate=2024-03-04&endDate=2024-03-08&format=csv&token={apikey}";
    // Each fund repeats the service and dates and has its own cost entry; the plan-wide requests
    // of 1 is MSFT's 1 plus 0 for the fund without a code, and the URL keeps the {apikey} marker.
    const auto expected = nlohmann::ordered_json::parse(R"({
      "service": "Tiingo",
      "quotes": "historical",
      "funds": [
        {"code": "MSFT", "name": "Microsoft Corp", "service": "Tiingo", "url": ")" +
                                                        url + R"(",
         "first": "2024-03-04", "last": "2024-03-08",
         "cost": [{"limit": "Tiingo Hour Limit", "per": "hour", "allowed": 500, "requests": 1}]},
        {"code": "", "name": "No code", "service": "Tiingo", "url": "",
         "first": "2024-03-04", "last": "2024-03-08",
         "cost": [{"limit": "Tiingo Hour Limit", "per": "hour", "allowed": 500, "requests": 0}]}
      ],
      "cost": [{"limit": "Tiingo Hour Limit", "per": "hour", "allowed": 500, "requests": 1}]
    })");
    const std::string json = RunPlanJson(*plan);
    EXPECT_EQ(nlohmann::ordered_json::parse(json), expected) << json;
}

TEST(RunPlanTest, NamesThatAreNotUtf8StillPrint) {
    Settings settings = KeyedSettings();
    DownloadRequest filled = FilledRequest(kEodhdSource, true, true, 0, 43486, 43486, 43497, settings);
    // These bytes are not valid UTF-8, which nlohmann::json rejects with an exception when dumping
    // under its default settings, so RunPlanJson must cope with them to print at all.
    filled.fundSelectorItems = {"SOC,Soci\xe9t\xe9 G\xe9n\xe9rale"};  // Windows-1252, as older lists hold
    const auto plan = MakeRunPlan(RunRequestOf(filled), settings, TestBases());
    ASSERT_TRUE(plan.has_value());
    std::string json;
    ASSERT_NO_THROW(json = RunPlanJson(*plan));
    // The search string puts a blank after the colon, matching how the plan's JSON is printed.
    EXPECT_NE(json.find("\"code\": \"SOC\""), std::string::npos) << json;
}

}  // namespace
}  // namespace tv
