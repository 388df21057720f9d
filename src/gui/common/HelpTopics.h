#pragma once
// Help topics of the windows: main window 10 (100 with the schedule box
// ticked), list editor 30, settings pages 40/50/60, search results 90,
// schedule window 100.

class QWidget;

namespace tv::gui {

// Opens the help page of the topic in the interface language; says "The help
// file is not found." when the pages are missing.
void ShowHelpTopic(QWidget* parent, int topic);

}  // namespace tv::gui
