#pragma once
// Help topics of the windows: main window 10 (100 with the schedule box
// ticked), list editor 30, settings pages 40/50/60, search results 90,
// schedule window 100. Each topic is an HTML page, "topic-<n>.html", in a
// folder named after the interface language ("English", "Nederlands") of
// the help folder beside the program: "help/" in the build tree,
// "../share/tallyvane/help/" in an installed tree.

#include <string>
#include <vector>

#include <QString>

class QWidget;

namespace tv::gui {

// Opens the help page of the topic in the interface language in the help
// window; says "The help file is not found." when the page is missing.
void ShowHelpTopic(QWidget* parent, int topic);

// The help folders searched, in order (each ends in a separator). The window
// program sets them at start from the program folder.
void SetHelpFolders(std::vector<QString> folders);
std::vector<QString> HelpFoldersBeside(const QString& programFolder);

// The page of a topic in a language, or empty when none of the folders has it.
QString HelpPagePath(int topic, const QString& language);

}  // namespace tv::gui
