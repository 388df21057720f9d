#pragma once
// Reads a run report back from the JSON an unattended run wrote (--report):
// version 2, and version 1 written by earlier versions of the program (the
// same layout without the outcome "refused", its total and "retry").

#include <optional>
#include <string>
#include <string_view>

#include "report/RunReport.h"

namespace tv {

// The report of the text, or nothing (why in problem) when it is no run
// report: not JSON, another version, or a fund without a known outcome.
std::optional<RunReport> RunReportFromJson(std::string_view text, std::string& problem);

}  // namespace tv
