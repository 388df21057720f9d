/*
 * Builds the cost preview line from a RunPlan. It starts with the request count and the service
 * name. Then it gives either the first unpaced allowance the run does not fit, or a comma-joined
 * list of per-minute limits and what is left in each window. Every text is looked up by id in the
 * interface language and filled in at run time.
 */
#include "app/CostPreview.h"

#include <fmt/format.h>

#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// The pattern comes from the text table at run time, so fmt::runtime is needed instead of a
// compile-time checked format string.
std::string Own(std::string_view id, std::string_view language, auto... args) {
    return fmt::format(fmt::runtime(OwnText(id, language)), args...);
}

// "this hour", "today", "this month".
std::string WindowText(AllowanceWindow window, std::string_view language) {
    switch (window) {
        case AllowanceWindow::Minute:
            return OwnText("Preview.ThisMinute", language);
        case AllowanceWindow::Hour:
            return OwnText("Preview.ThisHour", language);
        case AllowanceWindow::Day:
            return OwnText("Preview.Today", language);
        case AllowanceWindow::Month:
            return OwnText("Preview.ThisMonth", language);
    }
    return {};
}

}  // namespace

std::string CostPreviewText(const RunPlan& plan, std::string_view language) {
    // A shared request the service counts as several says what it counts.
    const bool countedOtherwise = plan.counted > plan.requests;
    std::string text = plan.requests == 1
                           ? (countedOtherwise ? Own("Preview.OneRequestCounted", language, plan.counted)
                                               : Own("Preview.OneRequest", language))
                           : (countedOtherwise ? Own("Preview.RequestsCounted", language, plan.requests, plan.counted)
                                               : Own("Preview.Requests", language, plan.requests));
    text += "; " + plan.service;
    // An allowance the run does not fit says so first: the rest does not matter then.
    for (const auto& check : plan.allowance)
        if (!check.paced && !check.Fits())
            return text + ": " + Own("Preview.DoesNotFit", language, *check.left, WindowText(check.window, language));
    std::string parts;
    for (const auto& check : plan.allowance) {
        std::string part;
        // The minute window shows its limit, not what is left; a check with neither a minute limit
        // nor a left count adds no part.
        if (check.window == AllowanceWindow::Minute && check.limit) {
            part = Own("Preview.PerMinute", language, *check.limit);
        } else if (check.left) {
            const std::string window = WindowText(check.window, language);
            if (check.paced && !check.Fits())
                part = Own("Preview.LeftThenWaits", language, *check.left, window);
            else
                part = Own(parts.empty() ? "Preview.Left" : "Preview.LeftMore", language, *check.left, window);
        }
        if (part.empty()) continue;
        parts += (parts.empty() ? "" : ", ") + part;
    }
    // With no parts, the line ends after the service name.
    return parts.empty() ? text : text + ": " + parts;
}

}  // namespace tv
