#pragma once
// The main window's cost preview before GO: how many requests the run sends
// and what is left of the service's allowances, or that it does not fit,
// in the interface language. Made from the run's own plan, so the preview
// and the run never disagree.

#include <string>
#include <string_view>

#include "download/RunPlan.h"

namespace tv {

// "30 requests; <service>: 44 left this hour, 980 today", or
// "30 requests; <service>: does not fit: 25 left today".
std::string CostPreviewText(const RunPlan& plan, std::string_view language);

}  // namespace tv
