// Latest quotes of many funds of one exchange in one shared request: the
// plan makes one request counted as the service counts it, the run splits
// the answer into the files the funds' own requests would have written,
// and a refused shared request falls back to one request per fund.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/CostPreview.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/eodhd/Eodhd.h"
#include "app/RunDownload.h"
#include "base/DayNumber.h"
#include "download/RunPlan.h"
#include "download/UrlTemplates.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// n funds T001.US ... of one exchange, then the extra lines.
std::vector<std::string> ListOf(int n, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines;
    // The {:03} format pads the number to three digits, so 7 gives "T007.US,Fund 7"; every
    // generated code carries the same ".US" suffix, and the extra lines follow unchanged.
    for (int i = 1; i <= n; ++i) lines.push_back(fmt::format("T{:03}.US,Fund {}", i, i));
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

// Builds a latest-quotes list request for one day, 2024-03-08, used as both start and end, with
// listText holding the lines joined by CRLF. ChooseUrlTemplates is called last, so the request it
// receives already has its source, flags and lines.
DownloadRequest LatestRequest(DownloadSource source, const std::vector<std::string>& lines, const Settings& settings) {
    DownloadRequest request;
    request.source = source;
    request.latestQuotes = true;
    request.bList = true;
    request.fundSelectorItems = lines;
    for (const auto& line : lines) request.listText += line + "\r\n";
    request.lStartDate = request.lEndDate = *ParseIsoDate("2024-03-08");
    ChooseUrlTemplates(settings, request);
    return request;
}

ServiceBases Bases(const std::string& base) {
    ServiceBases bases;
    for (const auto& profile : ServiceProfiles()) bases.SetBase(profile.source, base);
    return bases;
}

// shared is the number of shared requests expected, requests the total number of requests, and
// counted the number the service's allowance is charged.
struct PlanCase {
    const char* name;
    DownloadSource source;
    std::vector<std::string> lines;
    std::size_t shared;
    long requests;
    long counted;
};

// A group of more than 100 funds of one exchange costs 100 in one request;
// smaller groups, other exchanges and other services keep one per fund.
TEST(SharedLatestPlan, OneRequestForALargeGroupOfOneExchange) {
    // Trace of "101 and two of another": the 101 US funds share one request counted as 100, and
    // the two LSE funds are asked for one each, giving 3 requests counted as 102. With exactly 100
    // US funds there is no shared request, so 100 requests are counted as 100. The AAPL lines have
    // no exchange suffix and stay at one request per fund.
    const PlanCase cases[] = {
        {"150 of one exchange", kEodhdSource, ListOf(150), 1, 1, 100},
        {"100 of one exchange", kEodhdSource, ListOf(100), 0, 100, 100},
        {"101 and two of another", kEodhdSource, ListOf(101, {"VOD.LSE,Vodafone", "BP.LSE,BP"}), 1, 3, 102},
        {"codes without an exchange", kEodhdSource, ListOf(0, std::vector<std::string>(150, "AAPL,Apple")), 0, 150,
         150},
        {"another service", kTiingoSource, ListOf(150), 0, 150, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        // Both services get a key, so the Tiingo case is planned with a key just like the EODHD
        // cases.
        settings.Account(kEodhdSource).apiKey = settings.Account(kTiingoSource).apiKey = "KEY";
        // A limit of 1000 is above the largest count in the table, 150.
        settings.Account(kEodhdSource).Limit(kEodHdRateLimit.name) = 1000;
        const auto plan =
            MakeRunPlan(RunRequestOf(LatestRequest(c.source, c.lines, settings)), settings, Bases("http://svc.test"));
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->shared.size(), c.shared);
        EXPECT_EQ(plan->requests, c.requests);
        EXPECT_EQ(plan->counted, c.counted);
        // Cases without a shared request stop here; the remaining checks read plan->shared[0].
        if (c.shared == 0) continue;
        EXPECT_EQ(plan->shared[0].url, "http://svc.test/api/eod-bulk-last-day/US?api_token={apikey}&fmt=json");
        // Funds in the shared request are all lines minus those asked for on their own, which
        // number requests - 1. For example, 103 - 2 = 101, and 150 - 0 = 150.
        EXPECT_EQ(plan->shared[0].funds.size(), c.lines.size() - static_cast<std::size_t>(c.requests - 1));
        ASSERT_FALSE(plan->allowance.empty());
        EXPECT_EQ(plan->allowance.back().requests, c.counted);
        const auto json = nlohmann::json::parse(PlanPreviewJson(*plan));
        EXPECT_EQ(json["requests"], c.requests);
        EXPECT_EQ(json["counted"], c.counted);
        EXPECT_EQ(json["shared"][0]["group"], "US");
        // The first fund belongs to the shared group, so the preview gives it no request of its
        // own and names its group "US".
        EXPECT_EQ(json["funds"][0]["requests"], 0);
        EXPECT_EQ(json["funds"][0]["shared"], "US");
        const std::string preview = CostPreviewText(*plan, "English");
        // rfind with position 0 returns 0 only when the preview begins with the expected text.
        EXPECT_EQ(preview.rfind(c.requests == 1 ? "1 request, counted as 100" : "3 requests, counted as 102", 0), 0u)
            << preview;
    }
}

// Runs RunDownload against a servicesim process and collects the run result, the account count,
// the written files and the per-path request counts from the simulator's log.
class SharedLatestRun : public ::testing::Test {
protected:
    static bool SimulatorBuilt() { return fs::exists(test::ServiceSimProcess::DefaultProgram()); }

    struct Outcome {
        RunResult result;
        long counted = 0;
        std::map<std::string, std::string> files;
        int bulkRequests = 0, ownRequests = 0;
    };

    // The name picks a log and a folder of their own under the scratch directory, so two runs in
    // one test never share files. The extra options go after the fixed simulator arguments.
    Outcome Run(const std::string& name, const std::vector<std::string>& simOptions) {
        const std::string log = (dir.path() / (name + ".log")).string();
        std::vector<std::string> args = {"--today", "2024-03-08", "--key", "demo", "--log", log};
        args.insert(args.end(), simOptions.begin(), simOptions.end());
        test::ServiceSimProcess sim(args);
        const fs::path folder = dir.path() / name;
        ProgramFolders folders;
        folders.sDocumentsFolder = folder.string() + "/";
        Settings settings;
        settings.temporaryFolder = (folder / "tmp").string() + "/";
        settings.storageFolder = (folder / "out").string() + "/";
        fs::create_directories(settings.temporaryFolder);
        fs::create_directories(settings.storageFolder);
        settings.language = "English";
        settings.Account(kEodhdSource).apiKey = "demo";
        settings.Account(kEodhdSource).Limit(kEodHdRateLimit.name) = 1000;  // a paid plan: the whole list fits today
        settings.bShowNoQuotes = false;
        settings.bOneFilePerStock = true;
        settings.bDateFN = false;
        settings.strOutputDateFormat = "YYYY-MM-DD";
        const DownloadRequest request = LatestRequest(kEodhdSource, lines, settings);
        test::RecordingUserInterface ui;
        ui.unattended = true;
        test::RecordingErrorSink errors;
        StopToken stop;
        MissingQuotes missing;
        RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
        run.bases = Bases(sim.baseUrl());
        Outcome outcome;
        outcome.result = RunDownload(run);
        // The request count is read back from the account after RunDownload returns; the bulk test
        // expects 100 here for 151 funds.
        outcome.counted = settings.Account(kEodhdSource).count;
        // Each file name is mapped to its content, so two runs can be compared byte for byte with
        // one map comparison.
        for (const auto& entry : fs::directory_iterator(settings.storageFolder))
            outcome.files[entry.path().filename().string()] = test::ReadAll(entry.path());
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            // Each comparison result counts as 0 or 1, so every log line naming the bulk path or
            // the per-fund real-time path adds one to its counter.
            outcome.bulkRequests += line.find("/api/eod-bulk-last-day/US?") != std::string::npos;
            outcome.ownRequests += line.find("/api/real-time/") != std::string::npos;
        }
        return outcome;
    }

    test::ScratchDir dir;
    // 150 funds of one exchange and one the exchange does not list.
    const std::vector<std::string> lines = ListOf(150, {"UNKNOWNX.US,Not listed"});
};

TEST_F(SharedLatestRun, OneBulkRequestWritesWhatOneRequestPerFundWrites) {
    if (!SimulatorBuilt()) GTEST_SKIP() << "servicesim is not built";
    const Outcome bulk = Run("bulk", {});
    EXPECT_EQ(bulk.bulkRequests, 1);
    EXPECT_EQ(bulk.ownRequests, 0);
    EXPECT_EQ(bulk.counted, 100);
    EXPECT_TRUE(bulk.result.report.notes.empty());

    // The plan refuses the bulk request: every fund is asked on its own, and the report says why.
    const Outcome refused = Run("refused", {"--refuse-bulk"});
    // The refused bulk request still appears once in the log. Because the count equals the 151 own
    // requests, the refused request adds nothing to it.
    EXPECT_EQ(refused.bulkRequests, 1);
    EXPECT_EQ(refused.ownRequests, 151);
    EXPECT_EQ(refused.counted, 151);
    ASSERT_EQ(refused.result.report.notes.size(), 1u);
    EXPECT_NE(refused.result.report.notes[0].find("151 funds of US were asked for one by one"), std::string::npos)
        << refused.result.report.notes[0];
    EXPECT_NE(refused.result.report.notes[0].find("HTTP 403"), std::string::npos) << refused.result.report.notes[0];

    // 150 files for 151 funds: the fund the exchange does not list ends as NoData and writes no
    // file.
    EXPECT_EQ(bulk.files.size(), 150u);
    EXPECT_EQ(bulk.files, refused.files) << "the same files, byte for byte";
    for (const auto* outcome : {&bulk, &refused}) {
        ASSERT_EQ(outcome->result.report.funds.size(), 151u);
        EXPECT_EQ(outcome->result.report.funds[0].result, FundResult::Written);
        // Index 150 is UNKNOWNX.US, the last of the 151 lines.
        EXPECT_EQ(outcome->result.report.funds[150].result, FundResult::NoData);
    }
}

}  // namespace
}  // namespace tv
