#pragma once
// The list editor (frmEditList): choose a list; add, change and delete
// funds; append the lines of another file; create, rename and delete lists;
// open the list folder; and search a service for a ticker. Every change is
// written at once by the core (lists/ListEditing.h); the window only shows.
//
// The search runs on a worker thread, so the editor stays usable; its
// button shows that it is busy and a second click starts nothing.

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>
#include <QString>

#include "model/Folders.h"
#include "model/Settings.h"
#include "base/Guarded.h"
#include "search/TickerSearch.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tv::gui {

class SearchResults;

// Test hooks for the desktop file dialogs: while active, each dialog takes
// the next queued answer instead of opening (an empty answer is Cancel).
struct FileDialogTestHooks {
    bool active = false;
    std::deque<QString> openAnswers;  // "Add a file"
    std::deque<QString> saveAnswers;  // "Create a new download list"
};
FileDialogTestHooks& FileDialogHooks();

class ListEditor : public QDialog {
    Q_OBJECT
public:
    // mainWindowList: the list file selected in the main window; the editor
    // opens on it. errors receives the editor's error reports on the window
    // thread and must outlive the editor.
    ListEditor(const ProgramFolders& folders, const Settings& settings, ErrorSink& errors,
               const QString& mainWindowList, QWidget* parent = nullptr);
    ~ListEditor() override;

    // The main window's list changed (the editor then knows which list the
    // main window must follow).
    void setMainWindowList(const QString& fileName) { mainWindowList_ = fileName; }
    // New settings (keys, language, notifications) from the settings dialog.
    void setSettings(const Settings& settings) { settings_ = settings; }

    // The list text as last read or written (tests, the main window refresh).
    const std::string& listText() const { return strListText_; }
    bool searchBusy() const { return searchBusy_; }

signals:
    // The lists or the funds of the main window's list changed; the main
    // window refills and selects this list file (the one it had, or the new
    // name of its list, or a neighbour when its list was deleted).
    void listsChanged(const QString& selectedListName);
    // A search request got an answer from the service (by its search
    // button): the service's usage counter goes up by one.
    void searchRequestCounted(int service);
    // The person asked for the chart of a fund of the list (its context menu).
    void chartRequested(const QString& code, const QString& name);
    // A search ended and its answer was shown (tests wait for this).
    void searchFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Relabel();
    void FillComboBox(bool refillNames, bool reRead, const QString& selectName = {});
    void ShowContents(const std::string& selectLine, int selectRow);
    QString SelectedList() const;
    QString SelectedFundLine() const;

    void ListSelected(int index);
    void FundSelected();
    void Add();
    void Change();
    void Delete();
    void AddFile();
    void NewList();
    void RenameList();
    void DeleteList();
    bool ConfirmDeleteList(const QString& name);
    void OpenFolder();
    void SourceChosen(int index);
    void SearchTextChanged(const QString& text);
    void StartSearch();
    void SearchDone(const SearchAnswer& answer, SearchService service);
    void TickerChosen(const QString& code, const QString& name);
    void UpdateSearchButton();
    void ShowText(const std::string& text);
    void MainWindowRefresh();

    ProgramFolders folders_;
    Settings settings_;
    ErrorSink& errors_;
    QString mainWindowList_;
    std::string strListText_;
    int previousListIndex_ = -1;
    bool bEditorLoading_ = false;
    bool selectedByPress_ = false;  // the fund line was chosen by the mouse press of a click
    int searchSource_ = -1;         // -1: none chosen yet
    bool askedForSource_ = false;

    bool searchBusy_ = false;
    std::thread searchThread_;
    std::shared_ptr<std::atomic<bool>> searchStop_;

    QLabel* lblDownloadList_;
    QComboBox* cboDownloadList_;
    QToolButton* cmdDeleteList_;
    QToolButton* cmdStartNewFile_;
    QCheckBox* chkChangeName_;
    QLineEdit* txtNewName_;
    QLabel* txtListCsv_;
    QToolButton* cmdChangeName_;
    QLabel* lblNewNameRes_;
    QPushButton* cmdOpenDLfolder_;
    QLabel* lblListContents_;
    QListWidget* listSelector_;
    QLabel* lblCode_;
    QLineEdit* txtCode_;
    QLabel* lblName_;
    QLineEdit* nameField_;
    QToolButton* cmdAddFile_;
    QPushButton* cmdAdd_;
    QPushButton* cmdChange_;
    QPushButton* cmdDelete_;
    QGroupBox* framSearchTicker_;
    std::vector<QRadioButton*> optSearchSource_;  // one per service with a search, by its button
    QCheckBox* chkBonds_;
    QLineEdit* txtSearchField_;
    QPushButton* cmdSearch_;
    QPushButton* cmdHelp_;
    QPushButton* cmdCancel_;
    SearchResults* results_ = nullptr;
};

}  // namespace tv::gui
