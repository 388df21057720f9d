#pragma once
// The results window of the ticker search (frmSearchResults): the matches
// as code, name, exchange and type; taking one hands its code and name to
// the list editor, which fills its boxes with them.

#include <vector>

#include <QDialog>

#include "search/TickerSearch.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tv::gui {

class SearchResults : public QDialog {
    Q_OBJECT
public:
    explicit SearchResults(QWidget* owner);

    // Shows these matches; none gives the single item "Nothing found".
    void ShowMatches(const std::vector<SearchMatch>& matches);

signals:
    // The user took a match: the text before the first comma of its line
    // and the text between the first and second comma.
    void tickerChosen(const QString& code, const QString& name);

private:
    void TakeSelected();
    void Relabel();

    QLabel* lblSearchResults_;
    QTreeWidget* cboSearchResults_;
    QPushButton* cmdAddTicker_;
    QPushButton* cmdHelp_;
    QPushButton* cmdCancel_;
};

}  // namespace tv::gui
