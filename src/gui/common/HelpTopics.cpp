#include "gui/common/HelpTopics.h"

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"

namespace tv::gui {

void ShowHelpTopic(QWidget* parent, int topic) {
    (void)topic;
    ShowMessage(parent, LangLine(62));  // "The help file is not found."
}

}  // namespace tv::gui
