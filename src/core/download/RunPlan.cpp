/*
 * Works out what a run will ask for before any request is sent. Each fund line becomes a planned
 * fund with its request URL and its cost. For latest quotes, funds may then be grouped into shared
 * requests. Finally, the requests sent and the requests the service counts are totalled and
 * checked against the account's limits and allowance. This order matters: the grouping lowers each
 * grouped fund's cost, and the totals are built from the result. RunPlanJson and PlanPreviewJson
 * write the finished plan in two JSON forms; the second adds the allowance checks and the shared
 * requests.
 */
#include "download/RunPlan.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/UrlEncoding.h"
#include "download/UrlList.h"
#include "download/UrlTemplates.h"

namespace tv {
namespace {

// The limits of the service's account with what one request costs against each.
std::vector<LimitCost> LimitsOf(const ServiceProfile& profile, const Settings& settings, long requests) {
    // Gives one entry for each limit the profile defines, the minute limit before the hour limit.
    // The allowed count comes from LimitOf, clamped at 0, and every entry carries the same request
    // count.
    std::vector<LimitCost> limits;
    const auto add = [&](const RateLimitKey* limit, LimitCost::Window window) {
        if (limit == nullptr) return;
        limits.push_back({window, std::string(limit->name), std::max(0L, LimitOf(profile, limit, settings)), requests});
    };
    add(profile.perMinuteLimit, LimitCost::Window::Minute);
    add(profile.perHourLimit, LimitCost::Window::Hour);
    return limits;
}

std::optional<PlannedFund> PlanFund(std::string_view line, const RunRequest& request, const ServiceProfile& profile,
                                    const Settings& settings, const std::string& base) {
    // Fund lines read "code,name", and the name ends at a second comma if there is one.
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;  // a line without a comma is skipped
    std::string_view name = line.substr(comma + 1);
    name = name.substr(0, name.find(','));
    PlannedFund fund;
    fund.code = std::string(line.substr(0, comma));
    fund.name = std::string(name);
    fund.service = std::string(profile.displayName);
    // The path is built from the request's URL template and the whole line. An empty path leaves
    // the URL empty, and such a fund costs no request.
    const std::string path = FundRequestPath(request.urlTemplate, line);
    if (!path.empty()) fund.url = base + path;
    fund.dates = request.dates;
    fund.cost = LimitsOf(profile, settings, fund.url.empty() ? 0 : 1);
    return fund;
}

// Latest quotes: the funds of a group large enough to cost less in one
// shared request are planned into it; each keeps its own URL for when the
// shared request brings nothing usable.
void PlanSharedRequests(RunPlan& plan, const RunRequest& request, const ServiceProfile& profile,
                        const Settings& settings, const std::string& base) {
    const SharedLatestRequest* shared = profile.sharedLatest;
    // Only latest-quote runs get shared requests, and only when the profile can both name a fund's
    // group and build that group's path.
    if (shared == nullptr || !request.latest() || shared->groupOf == nullptr || shared->path == nullptr) return;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;  // in order of their first fund
    // Funds with no URL or no group stay on their own requests. Groups keep the order in which
    // their first fund appears.
    for (std::size_t i = 0; i < plan.funds.size(); ++i) {
        if (plan.funds[i].url.empty()) continue;
        const std::string group = shared->groupOf(plan.funds[i].code);
        if (group.empty()) continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (it == groups.end()) {
            groups.emplace_back(group, std::vector<std::size_t>{});
            it = std::prev(groups.end());
        }
        it->second.push_back(i);
    }
    for (auto& [group, funds] : groups) {
        // A group is shared only when it has more funds than the profile's threshold. With a
        // threshold of 2, three funds share one request while two funds keep their own.
        if (funds.size() <= shared->moreThan) continue;
        std::string url = base + shared->path(group);
        // The profile's key placeholder is replaced by the key marker, so the plan holds no key.
        ReplaceAllText(url, profile.keyPlaceholder, kApiKeyMarker);
        for (const std::size_t i : funds) {
            // The index a fund gets is the position the shared request takes at the push_back
            // below. The fund's own cost drops to zero requests because the shared request pays
            // for it.
            plan.funds[i].shared = static_cast<int>(plan.shared.size());
            plan.funds[i].cost = LimitsOf(profile, settings, 0);
        }
        // The group's index list is moved into the shared request only after the loop above has
        // finished reading it.
        plan.shared.push_back({group, std::move(url), std::move(funds), shared->cost});
    }
}

std::string IsoText(const CivilDate& date) { return FormatIsoDate(DayNumberFromCivil(date)); }

nlohmann::ordered_json CostJson(const std::vector<LimitCost>& cost) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& limit : cost)
        list.push_back({{"limit", limit.setting},
                        {"per", limit.window == LimitCost::Window::Minute ? "minute" : "hour"},
                        {"allowed", limit.allowed},
                        {"requests", limit.requests}});
    return list;
}

nlohmann::ordered_json Optional(const std::optional<long>& value) {
    // A missing value becomes JSON null rather than 0.
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json AllowanceJson(const std::vector<AllowanceCheck>& checks) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& check : checks) {
        nlohmann::ordered_json entry;
        entry["per"] = AllowanceWindowName(check.window);
        entry["setting"] =
            check.setting.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(check.setting);
        entry["limit"] = Optional(check.limit);
        entry["used"] = Optional(check.used);
        entry["left"] = Optional(check.left);
        entry["requests"] = check.requests;
        entry["fits"] = check.Fits();
        // Not fitting a limit the run spaces itself by means waiting, not refusal.
        entry["waits"] = check.paced && !check.Fits();
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

std::optional<RunPlan> MakeRunPlan(const RunRequest& request, const Settings& settings, const ServiceBases& bases) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    // No plan is made when the chosen source has no offered profile.
    if (profile == nullptr) return std::nullopt;
    RunPlan plan;
    plan.source = request.source;
    plan.service = std::string(profile->displayName);
    plan.quotes = request.quotes;
    plan.expected = AnswerFormatOf(*profile, request.latest());
    const std::string base = bases.BaseFor(request.source);
    for (const auto& line : request.fundLines)
        if (auto fund = PlanFund(line, request, *profile, settings, base)) plan.funds.push_back(std::move(*fund));
    PlanSharedRequests(plan, request, *profile, settings, base);
    // Example: five funds with their own URLs plus one shared request of cost 3 give 6 requests
    // and 8 counted. The minute and hour limits are checked against requests, the allowance
    // against counted.
    long requests = 0, counted = 0;
    for (const auto& fund : plan.funds)
        if (!fund.url.empty() && fund.shared < 0) ++requests;
    counted = requests;
    for (const auto& shared : plan.shared) {
        ++requests;
        counted += shared.cost;
    }
    // The limits per minute and hour count requests; the allowance what the service counts.
    plan.cost = LimitsOf(*profile, settings, requests);
    plan.requests = requests;
    plan.counted = counted;
    plan.allowance = AllowanceChecks(*profile, settings, counted);
    return plan;
}

bool RunPlan::Fits() const {
    // A paced check only makes the run wait, so it never makes the plan unfit. With no allowance
    // checks at all, the plan fits.
    return std::all_of(allowance.begin(), allowance.end(),
                       [](const AllowanceCheck& check) { return check.paced || check.Fits(); });
}

std::string RunPlanJson(const RunPlan& plan) {
    nlohmann::ordered_json json;
    json["service"] = plan.service;
    json["quotes"] = plan.quotes == QuoteKind::Latest ? "latest" : "historical";
    auto funds = nlohmann::ordered_json::array();
    for (const auto& fund : plan.funds) {
        funds.push_back({{"code", fund.code},
                         {"name", fund.name},
                         {"service", fund.service},
                         {"url", fund.url},
                         {"first", IsoText(fund.dates.first)},
                         {"last", IsoText(fund.dates.last)},
                         {"cost", CostJson(fund.cost)}});
    }
    json["funds"] = std::move(funds);
    json["cost"] = CostJson(plan.cost);
    // Names and codes come from list files: invalid UTF-8 is replaced, not thrown.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string PlanPreviewJson(const RunPlan& plan) {
    nlohmann::ordered_json json;
    json["version"] = 1;
    json["service"] = plan.service;
    json["quotes"] = plan.quotes == QuoteKind::Latest ? "latest" : "historical";
    if (!plan.funds.empty()) {
        // The preview's dates are taken from the first fund only.
        json["first"] = IsoText(plan.funds.front().dates.first);
        json["last"] = IsoText(plan.funds.front().dates.last);
    }
    json["requests"] = plan.requests;
    json["counted"] = plan.counted;
    json["fits"] = plan.Fits();
    json["allowance"] = AllowanceJson(plan.allowance);
    auto funds = nlohmann::ordered_json::array();
    for (const auto& fund : plan.funds) {
        funds.push_back({{"code", fund.code},
                         {"name", fund.name},
                         {"service", fund.service},
                         {"first", IsoText(fund.dates.first)},
                         {"last", IsoText(fund.dates.last)},
                         {"requests", fund.url.empty() || fund.shared >= 0 ? 0 : 1},
                         {"url", fund.url}});
        // The fund names its shared request's group so a reader can match it with the shared list
        // below.
        if (fund.shared >= 0) funds.back()["shared"] = plan.shared[static_cast<std::size_t>(fund.shared)].group;
    }
    json["funds"] = std::move(funds);
    auto shared = nlohmann::ordered_json::array();
    for (const auto& request : plan.shared)
        shared.push_back({{"group", request.group},
                          {"funds", request.funds.size()},
                          {"requests", 1},
                          {"counted", request.cost},
                          {"url", request.url}});
    json["shared"] = std::move(shared);
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tv
