/*
 * Decides when the auto-start and shut-down settings take effect, and turns a shut-down result
 * into a message in the given language.
 */
#include "schedule/AfterRun.h"

#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv {

bool AutoStartApplies(bool bAutoStart, bool bFixedDLtime) { return bAutoStart && bFixedDLtime; }

bool ShutDownSettingApplies(bool bShutSystemDown, bool bFixedDLtime) { return bShutSystemDown && bFixedDLtime; }

std::string ShutDownMessage(const ShutDownResult& result, const std::string& language) {
    switch (result.outcome) {
        case ShutDownOutcome::Started:
            return {};
        case ShutDownOutcome::NotAllowed:
            return LanguageTable(language).Line(TextId::NoRightsToShutDown);
        case ShutDownOutcome::Refused: {
            std::string text = OwnText("Schedule.ShutDownRefused", language);
            const std::string reason =
                result.reason.empty() ? OwnText("Schedule.NoReasonGiven", language) : result.reason;
            // A refusal reads as the refusal text, a space, and then the tool's reason, or a stock
            // text when no reason was given.
            return text + " " + reason;
        }
    }
    return {};
}

}  // namespace tv
