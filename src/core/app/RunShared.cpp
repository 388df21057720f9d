// Latest quotes of many funds in shared requests: each shared request of the
// plan is sent before the funds' own requests, paced with them, and its
// answer split over the jobs of its funds. A shared request that brings
// nothing usable leaves its funds to their own requests, and the report
// says so once.

#include <memory>

#include "app/RunPhases.h"
#include "base/MaskSecrets.h"
#include "download/HttpTransfer.h"
#include "download/UsageCounters.h"

namespace tv {
namespace {

// Why a shared request brought nothing usable, for the report's note.
std::string WhyNotUsable(const FetchResult& result, const std::vector<std::string>& secrets) {
    if (!result.error.empty()) return MaskKnownSecrets(result.error, secrets);
    std::string body = MaskKnownSecrets(result.body.substr(0, 200), secrets);
    for (char& c : body)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (result.status >= 200 && result.status <= 299) return body;
    return body.empty() ? fmt::format("HTTP {}", result.status) : fmt::format("HTTP {}: {}", result.status, body);
}

}  // namespace

void FetchSharedRequests(RunEnvironment& run, const PreparedRun& prepared, std::vector<FundJob>& jobs,
                         FetchedFunds& fetched, const FetcherFactory& makeFetcher, const RunOptions& options,
                         std::atomic<bool>& stop) {
    const RunPlan& plan = prepared.plan;
    const SharedLatestRequest* shared = prepared.profile->sharedLatest;
    if (plan.shared.empty() || shared == nullptr || shared->split == nullptr) return;
    std::vector<FundJob> requests;
    for (const SharedRequest& request : plan.shared) requests.push_back({"," + request.group, request.url, {}});
    const DownloadSource source = plan.source;
    // Only a used-up allowance or a busy service matter here: whether the
    // answer is usable is known once it is split.
    const AnswerJudge judge = [source](const FetchResult& result) {
        AnswerVerdict verdict = JudgeAnswer(result, AnswerFormat::CsvOrJson, source);
        verdict.usable = result.error.empty() && result.status >= 200 && result.status <= 299;
        return verdict;
    };
    const std::vector<std::string> secrets = SettingsSecrets(run.settings);
    const std::string& language = run.settings.language;
    FetchFunds(
        requests, makeFetcher, judge, options, stop,
        [&](std::size_t index, const FundJob&, const FundOutcome& outcome) {
            const SharedRequest& request = plan.shared[index];
            if (outcome.status == FundStatus::Stopped) return;
            const FetchResult& result = outcome.result;
            if (!result.headers.empty()) ReadRateLimitHeaders(result.headers, run.request, run.settings);
            std::vector<std::string> codes;
            for (const std::size_t fund : request.funds) codes.push_back(plan.funds[fund].code);
            std::vector<std::string> answers;
            if (outcome.status == FundStatus::Good) answers = shared->split(result.body, codes);
            if (answers.size() != codes.size()) {
                fetched.report.report().notes.push_back(Own("Shared.AskedOneByOne", language, request.funds.size(),
                                                            request.group, WhyNotUsable(result, secrets)));
                return;
            }
            CountRequests(run.request, run.settings, request.cost);
            for (std::size_t k = 0; k < answers.size(); ++k) {
                auto answer = std::make_shared<FetchResult>();
                answer->status = 200;
                answer->body = std::move(answers[k]);
                jobs[request.funds[k]].answered = std::move(answer);
            }
        });
}

}  // namespace tv
