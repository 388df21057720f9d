#include "gui/schedule/ShutDownAfterRun.h"

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/schedule/LogindShutDown.h"
#include "schedule/AfterRun.h"

namespace tv::gui {

ShutDownOutcome ShutDownAfterRun(QWidget* parent, SystemShutDown& shutDown) {
    const ShutDownResult result = shutDown.ShutDown();
    const std::string message = ShutDownMessage(result, InterfaceLanguage());
    // Nobody may be there to read it: the notice closes by itself.
    if (!message.empty()) ShowClosingNotice(parent, QString::fromStdString(message));
    return result.outcome;
}

ShutDownOutcome ShutDownAfterRun(QWidget* parent) {
    LogindShutDown logind;
    return ShutDownAfterRun(parent, logind);
}

}  // namespace tv::gui
