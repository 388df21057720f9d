#pragma once
// What a run will ask for, worked out once before the first request: per
// fund the code, the name, the service, the request URL and the days, and
// what the run costs against each limit of the service's account. The URLs
// hold the API key marker, never the key: the key is filled in by the
// transfer that sends the request (ApiKeyFetcher.h), so the plan can be
// shown, logged and printed as it is.

#include <optional>
#include <string>
#include <vector>

#include "base/DayNumber.h"
#include "download/Allowance.h"
#include "download/ServiceProfiles.h"
#include "download/SourceHosts.h"
#include "model/RunRequest.h"
#include "model/Settings.h"

namespace tv {

// The requests a run makes against one limit of the account.
struct LimitCost {
    enum class Window { Minute, Hour };
    Window window = Window::Minute;
    std::string setting;  // the limit's name as the settings show it
    long allowed = 0;     // requests allowed per window; 0: no limit set
    long requests = 0;    // requests the run makes
};

struct PlannedFund {
    std::string code;
    std::string name;
    std::string service;  // display name
    // The full request URL with the key marker; empty when the fund is
    // skipped without a request (a line without a code).
    std::string url;
    DateRange dates;
    std::vector<LimitCost> cost;  // this fund's requests against each limit
    // The shared request (RunPlan::shared) that brings this fund's quotes;
    // -1: its own request (url). The fund keeps its own URL for when the
    // shared request brings nothing usable.
    int shared = -1;

    // "name,code", as the raw download file, the logs and the report name the fund.
    std::string FundText() const { return name + "," + code; }
};

// One request that brings the latest quotes of several funds of one group
// (SharedLatestRequest in the service's profile).
struct SharedRequest {
    std::string group;
    std::string url;                 // with the key marker
    std::vector<std::size_t> funds;  // indexes into RunPlan::funds, in list order
    long cost = 1;                   // what the service counts for it
};

struct RunPlan {
    DownloadSource source = DownloadSource::None;
    std::string service;
    QuoteKind quotes = QuoteKind::Historical;
    AnswerFormat expected = AnswerFormat::Csv;
    std::vector<PlannedFund> funds;     // in list order; lines without a comma are left out
    std::vector<LimitCost> cost;        // the whole run against each limit
    std::vector<SharedRequest> shared;  // requests that each bring several funds
    long requests = 0;                  // requests the run sends (funds with their own URL, shared requests)
    long counted = 0;                   // what the service counts for them against its allowance
    // The run against every limit of the account, with what the settings
    // and the usage counters say is left of it now.
    std::vector<AllowanceCheck> allowance;

    // Whether the run fits every allowance that does not merely make it wait.
    bool Fits() const;
};

// The plan of a request, or nothing when no offered source is chosen.
std::optional<RunPlan> MakeRunPlan(const RunRequest& request, const Settings& settings, const ServiceBases& bases);

// The plan as JSON (two-space indent): service, quotes, funds with their
// URLs, days and costs, and the run's cost per limit.
std::string RunPlanJson(const RunPlan& plan);

// The plan as a person or a script reads it before a run (--plan): the
// service, the dates, per fund the code, name, service, dates, requests and
// URL (with the key marker), and the run against every allowance: the limit,
// what was used and is left in the current window, and whether it fits.
std::string PlanPreviewJson(const RunPlan& plan);

}  // namespace tv
