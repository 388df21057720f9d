#pragma once
// What a service shows on the Accounts page of the settings dialog, as data:
// its frame, the API key box, the request-limit boxes with their units, the
// web-site button and, for a service with a paid plan, the plan choice. The
// page builds one frame per registered service from these rows, so it never
// names a service. Control object names and settings keys are the stored
// spellings that tests and settings files rely on.

#include <optional>
#include <span>
#include <string_view>

#include "i18n/TextIds.h"
#include "model/RateLimits.h"

namespace tv {

// A text of the page: a line of the language tables or one of the program's
// own texts (by its id, e.g. "Settings.FrameEodhd").
struct PageText {
    std::optional<TextId> line = std::nullopt;
    const char* own = nullptr;
};

struct AccountLimitField {
    const char* boxName;   // object name of the limit box
    const char* unitName;  // object name of the unit label beside it
    // The setting the box edits, with its fallbacks (model/RateLimits.h, the
    // same rows the settings reader uses); nullptr: the box only shows
    // fixedValue, as the service itself reports what is left.
    const RateLimitKey* limit;
    const char* fixedValue;
    TextId unit;                         // "requests per ..."
    std::optional<TextId> paidPlanUnit;  // the unit with a paid plan, where it differs
};

struct AccountFields {
    int position;           // place of the frame on the page, from 0 at the top
    const char* frameName;  // object name of the frame
    const char* title;      // own text: the frame's title, also the key box's accessible name
    const char* keyBoxName;
    const char* showKeyName;                    // the button that shows the key's text
    std::string_view keySettingName;            // the settings.ini key that holds the API key
    std::optional<TextId> keyTip;               // tool tip of the key box
    std::optional<TextId> frameTip;             // tool tip of the frame
    std::span<const AccountLimitField> limits;  // top to bottom
    const char* webButtonName;
    PageText webButtonText;
    // The free and paid plan buttons of a service whose profile has a
    // paidPlan setting; nullptr: no plan choice.
    const char* freePlanName;
    const char* paidPlanName;
};

}  // namespace tv
