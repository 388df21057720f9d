// The API key joins a request only as it is sent: the request and the plan
// hold the key marker, the service on the wire gets the key, and the error
// log, messages and run report never see it.

#include "app/RunDownload.h"
#include "download/services/tiingo/Tiingo.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/DayNumber.h"
#include "core/app/TiingoRunSetup.h"
#include "core/download/HttpTestServers.h"
#include "download/UrlTemplates.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

constexpr const char* kKey = "SE&CRET=KEY";  // characters that must be encoded to stay the key
constexpr const char* kSentKey = "SE%26CRET%3DKEY";

class ApiKeyAtSend : public ::testing::Test {
protected:
    ApiKeyAtSend() {
        server.server().Get(
            R"(/tiingo/daily/([^/]+)/prices)", [this](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard lock(mutex);
                    targets.push_back(req.target);
                }
                if (req.matches[1] == "FAIL") {
                    res.status = 401;
                    res.set_content(std::string(R"({"detail":"Invalid token )") + kKey + "\"}", "application/json");
                    return;
                }
                res.set_content(
                    "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,"
                    "splitFactor\n2024-02-01,1,1,1,1,1,10.5,11,9,10,100,0.0,1.0\n",
                    "text/csv");
            });
        server.Start();
        test::SetUpTiingoRun(dir, {"AAPL,Apple Inc", "FAIL,Refused"}, folders, settings, request);
        settings.Account(kTiingoSource).apiKey = kKey;
        settings.iParallelDownloads = 1;
        request.lStartDate = *ParseIsoDate("2024-02-01");
        request.lEndDate = *ParseIsoDate("2024-02-29");
        // The template as the run's request builder chooses it.
        request.latestQuotes = false;
        ChooseUrlTemplates(settings, request);
        FillDatesIntoUrls("2024-02-01", "2024-02-29", request);
        ui.unattended = true;
    }

    test::LoopbackHttpServer server;
    std::mutex mutex;
    std::vector<std::string> targets;
    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    StopToken stop;
    MissingQuotes missing;
};

TEST_F(ApiKeyAtSend, TheServiceGetsTheKeyAndNothingElseSeesIt) {
    EXPECT_EQ(request.sUrlTemplate.find("SE"), std::string::npos) << request.sUrlTemplate;
    EXPECT_NE(request.sUrlTemplate.find(kApiKeyMarker), std::string::npos) << request.sUrlTemplate;

    RunEnvironment run{folders, settings, request, ui, errors, stop, missing};
    run.bases.SetBase(kTiingoSource, server.Url(""));
    const RunResult result = RunDownload(run);  // the curl client, as the program runs it

    ASSERT_EQ(targets.size(), 2u);
    for (const auto& target : targets) {
        EXPECT_NE(target.find(std::string("&token=") + kSentKey), std::string::npos) << target;
        EXPECT_EQ(target.find(kApiKeyMarker), std::string::npos) << target;
    }
    EXPECT_TRUE(result.converted);
    ASSERT_EQ(result.report.funds.size(), 2u);
    EXPECT_EQ(result.report.funds[0].result, FundResult::Written);
    EXPECT_EQ(result.report.funds[1].result, FundResult::Refused);  // a 401: the key was refused

    // The refusal quoted the key back: masked wherever the run told of it.
    const std::string& reason = result.report.funds[1].reason;
    EXPECT_EQ(reason.find(kKey), std::string::npos) << reason;
    for (const auto& message : ui.messages) EXPECT_EQ(message.find(kKey), std::string::npos) << message;
    for (const auto& entry : errors.reports) {
        EXPECT_EQ(entry.details.find(kKey), std::string::npos) << entry.details;
        EXPECT_EQ(entry.details.find(kSentKey), std::string::npos) << entry.details;
        EXPECT_EQ(entry.error.description.find(kKey), std::string::npos) << entry.error.description;
    }
    EXPECT_EQ(missing.sMissingQuotes.find(kKey), std::string::npos) << missing.sMissingQuotes;
}

}  // namespace
}  // namespace tv
