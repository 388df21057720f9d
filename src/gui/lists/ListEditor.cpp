/*
 * A non-modal dialog for editing the download lists: the user chooses a list file, renames,
 * creates or deletes it, and adds, changes or deletes its fund lines of the form code,name. The
 * chosen list's text is kept in strListText_ and passed to the core's edit functions; each
 * successful edit returns a new text, which replaces it, is shown again through ShowContents, and
 * is announced to the main window with listsChanged. bEditorLoading_ is raised while code fills
 * the controls, so the selection handlers neither reload nor warn. A ticker search runs on its own
 * std::thread and hands its answer to the window thread with a queued call, where SearchDone shows
 * a results window whose chosen ticker fills the code and name boxes.
 */
#include "gui/lists/ListEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <mutex>
#include <vector>

#include "base/Environment.h"
#include "gui/common/DesktopOpening.h"
#include "base/UserInterface.h"
#include "base/ErrorEntry.h"
#include "download/HttpTransfer.h"
#include "download/SourceHosts.h"
#include "gui/common/HelpTopics.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/lists/SearchResults.h"
#include "model/FundSelector.h"
#include "model/ListEditing.h"
#include "model/ListFiles.h"

namespace tv::gui {
namespace {

// Help topic number opened by the Help button and by F1.
constexpr int kHelpTopic = 30;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The core's messages (the list check's correction notice) in real windows.
class WindowMessages final : public UserInterface {
public:
    // Gives the core's list functions a parent window for their messages and questions.
    explicit WindowMessages(QWidget* parent) : parent_(parent) {}
    void ShowMessage(std::string_view text, const MessageOptions& options) override {
        gui::ShowMessage(parent_, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), options);
    }
    QuestionAnswer MsgCstm(const Question& question) override { return gui::MsgCstm(parent_, question); }
    // Progress and activity reports are ignored; IsUnattended returning false lets the core ask
    // its questions through MsgCstm.
    void SetProgress(long, long) override {}
    void SetActivity(std::string_view) override {}
    bool IsUnattended() const override { return false; }

private:
    QWidget* parent_;
};

// Collects the reports of a search on its worker thread; the window thread
// hands them to the program's error sink afterwards.
class CollectedErrors final : public ErrorSink {
public:
    // Must not throw, so a failed push_back loses that one report instead of leaving the function.
    void HandleError(const ErrorReport& report) noexcept override {
        try {
            std::lock_guard lock(mutex_);
            reports_.push_back(report);
        } catch (...) {}
    }
    // Moves the collected reports out under the lock; the mutex guards reports_ whichever thread
    // calls.
    std::vector<ErrorReport> Take() {
        std::lock_guard lock(mutex_);
        return std::move(reports_);
    }

private:
    std::mutex mutex_;
    std::vector<ErrorReport> reports_;
};

// Typed commas and semicolons become dots, so a fund line keeps one comma.
void KeepOneComma(QLineEdit* box, const QString& text) {
    // Only ASCII characters go through FundBoxCharacter; any other character is kept as it is.
    QString cleaned = text;
    for (auto& c : cleaned)
        if (c.unicode() < 128) c = QChar(FundBoxCharacter(static_cast<char>(c.unicode())));
    // Unchanged text is left alone, so ordinary typing never resets the box.
    if (cleaned == text) return;
    // setText moves the cursor to the end, so the old position is put back; each character is
    // swapped for exactly one, so that position still fits.
    const int cursor = box->cursorPosition();
    box->setText(cleaned);
    box->setCursorPosition(cursor);
}

// Accessible names never carry the mnemonic ampersand.
void Name(QWidget* widget, const QString& accessibleName) {
    widget->setAccessibleName(WithoutMnemonic(accessibleName));
}

}  // namespace

// One set of hooks serves the whole program; when active, AddFile and NewList take their paths
// from its queues instead of opening file dialogs.
FileDialogTestHooks& FileDialogHooks() {
    static FileDialogTestHooks hooks;
    return hooks;
}

ListEditor::ListEditor(const ProgramFolders& folders, const Settings& settings, ErrorSink& errors,
                       const QString& mainWindowList, QWidget* parent)
    : QDialog(parent), folders_(folders), settings_(settings), errors_(errors), mainWindowList_(mainWindowList) {
    setObjectName("frmEditList");
    setModal(false);
    // Closing only hides the editor; deleting it is left to its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Raised around building and the first fill, so the selection signals fired then neither
    // reload the list nor show warnings.
    bEditorLoading_ = true;
    BuildControls();
    Relabel();
    // Connected after the first Relabel, which has already set every caption.
    connect(&LanguageNotifier::Instance(), &LanguageNotifier::languageChanged, this, &ListEditor::Relabel);
    // Selects the main window's list when that file exists; otherwise it selects the first list,
    // or none when the folder holds no lists.
    FillComboBox(true, true, mainWindowList_);
    bEditorLoading_ = false;
}

ListEditor::~ListEditor() {
    // A search in flight ends at once; its answer is dropped with the window.
    if (searchStop_) *searchStop_ = true;
    // Joined here so the worker, which captures this, has finished before the members go away;
    // with the stop flag set, it returns without posting its answer.
    if (searchThread_.joinable()) searchThread_.join();
}

void ListEditor::BuildControls() {
    // Helpers that each create a child of the dialog with its object name; the picture buttons get
    // the style's standard icon.
    const auto toolButton = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(style()->standardIcon(icon));
        button->setAutoRaise(false);
        return button;
    };
    const auto pushButton = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(this);
        button->setObjectName(name);
        button->setIcon(style()->standardIcon(icon));
        // autoDefault is off, so a focused push button never becomes the default; only cmdCancel_
        // is.
        button->setAutoDefault(false);
        return button;
    };
    const auto label = [this](const char* name) {
        auto* text = new QLabel(this);
        text->setObjectName(name);
        return text;
    };
    const auto lineEdit = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        return box;
    };

    lblDownloadList_ = label("lblDownloadList");
    cboDownloadList_ = new QComboBox(this);
    cboDownloadList_->setObjectName("cboDownloadList");
    cboDownloadList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblDownloadList_->setBuddy(cboDownloadList_);
    cmdDeleteList_ = toolButton("cmdDeleteList", QStyle::SP_TrashIcon);
    cmdStartNewFile_ = toolButton("cmdStartNewFile", QStyle::SP_FileIcon);
    cmdOpenDLfolder_ = pushButton("cmdOpenDLfolder", QStyle::SP_DirOpenIcon);

    chkChangeName_ = new QCheckBox(this);
    chkChangeName_->setObjectName("chkChangeName");
    txtNewName_ = lineEdit("txtNewName");
    txtListCsv_ = label("txtListCsv");
    txtListCsv_->setFrameShape(QFrame::Box);
    cmdChangeName_ = toolButton("cmdChangeName", QStyle::SP_DialogApplyButton);
    lblNewNameRes_ = label("lblNewNameRes");

    lblListContents_ = label("lblListContents");
    listSelector_ = new QListWidget(this);
    listSelector_->setObjectName("cboLijstInhoud");
    listSelector_->setSortingEnabled(false);  // the core gives the lines in selector order
    lblListContents_->setBuddy(listSelector_);
    // "Chart" in the fund list's context menu: the main window opens it.
    listSelector_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // This action is the list's only one; Relabel reaches it as actions().front().
    auto* chart = new QAction(listSelector_);
    chart->setObjectName("actChart");
    listSelector_->addAction(chart);
    connect(chart, &QAction::triggered, this, [this] {
        // For example, the line "ABC,Some fund" gives the code "ABC" and the name "Some fund"; a
        // line with an empty code requests no chart.
        const QStringList parts = SelectedFundLine().split(u',');
        if (!parts.value(0).trimmed().isEmpty())
            emit chartRequested(parts.value(0).trimmed(), parts.value(1).trimmed());
    });

    lblCode_ = label("lblCode");
    txtCode_ = lineEdit("txtCode");
    lblCode_->setBuddy(txtCode_);
    lblName_ = label("lblName");
    nameField_ = lineEdit("txtNaam");
    lblName_->setBuddy(nameField_);

    cmdAddFile_ = toolButton("cmdAddFile", QStyle::SP_FileDialogStart);
    cmdAdd_ = pushButton("cmdAdd", QStyle::SP_DialogYesButton);
    cmdChange_ = pushButton("cmdChange", QStyle::SP_BrowserReload);
    cmdDelete_ = pushButton("cmdDelete", QStyle::SP_DialogDiscardButton);

    framSearchTicker_ = new QGroupBox(this);
    framSearchTicker_->setObjectName("framSearchTicker");
    // One radio button is made per search service, and i is that service's index. None is checked
    // here, so no source is chosen until the user picks one.
    for (int i = 0; i < SearchServiceCount(); ++i) {
        auto* option = new QRadioButton(framSearchTicker_);
        option->setObjectName(QStringLiteral("optSearchSource%1").arg(i));
        option->setText(Q(std::string(SearchServiceName(SearchServiceFromIndex(i)))));
        Name(option, option->text());
        // toggled fires both for the button turned off and for the one turned on; only the latter
        // counts.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) SourceChosen(i);
        });
        optSearchSource_.push_back(option);
    }
    chkBonds_ = new QCheckBox(framSearchTicker_);
    chkBonds_->setObjectName("chkBonds");
    // SourceChosen shows this only for a service that offers a bonds-only search.
    chkBonds_->setVisible(false);
    txtSearchField_ = new QLineEdit(framSearchTicker_);
    txtSearchField_->setObjectName("txtSearchField");
    cmdSearch_ = new QPushButton(framSearchTicker_);
    cmdSearch_->setObjectName("cmdSearch");
    // UpdateSearchButton enables it once a source is chosen and text has been typed.
    cmdSearch_->setEnabled(false);
    cmdSearch_->setAutoDefault(false);

    cmdHelp_ = pushButton("cmdHelp", QStyle::SP_DialogHelpButton);
    cmdCancel_ = pushButton("cmdCancel", QStyle::SP_DialogCloseButton);
    // Enter outside the search box presses Cancel, which closes the editor; keyPressEvent handles
    // Enter in the search box before this can happen.
    cmdCancel_->setDefault(true);

    // Layout, top to bottom in tab order.
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lblDownloadList_);
    listRow->addWidget(cboDownloadList_, 1);
    listRow->addWidget(cmdDeleteList_);
    listRow->addWidget(cmdStartNewFile_);
    listRow->addWidget(cmdOpenDLfolder_);

    auto* renameRow = new QHBoxLayout;
    renameRow->addWidget(chkChangeName_);
    renameRow->addWidget(txtNewName_, 1);
    renameRow->addWidget(txtListCsv_);
    renameRow->addWidget(cmdChangeName_);
    auto* renameResult = new QHBoxLayout;
    renameResult->addStretch();
    renameResult->addWidget(lblNewNameRes_);

    auto* fundBoxes = new QGridLayout;
    fundBoxes->addWidget(lblCode_, 0, 0);
    fundBoxes->addWidget(lblName_, 0, 1);
    fundBoxes->addWidget(txtCode_, 1, 0);
    fundBoxes->addWidget(nameField_, 1, 1);
    fundBoxes->setColumnStretch(0, 1);
    fundBoxes->setColumnStretch(1, 2);

    auto* fundButtons = new QHBoxLayout;
    fundButtons->addWidget(cmdAddFile_);
    fundButtons->addStretch();
    fundButtons->addWidget(cmdAdd_);
    fundButtons->addWidget(cmdChange_);
    fundButtons->addWidget(cmdDelete_);

    auto* sources = new QHBoxLayout;
    for (auto* option : optSearchSource_) sources->addWidget(option);
    sources->addWidget(chkBonds_);
    sources->addStretch();
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(txtSearchField_, 1);
    searchRow->addWidget(cmdSearch_);
    auto* searchLayout = new QVBoxLayout(framSearchTicker_);
    searchLayout->addLayout(sources);
    searchLayout->addLayout(searchRow);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(cmdHelp_);
    closeRow->addWidget(cmdCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(listRow);
    layout->addLayout(renameRow);
    layout->addLayout(renameResult);
    layout->addWidget(lblListContents_);
    layout->addWidget(listSelector_, 1);
    layout->addLayout(fundBoxes);
    layout->addLayout(fundButtons);
    layout->addWidget(framSearchTicker_);
    layout->addLayout(closeRow);

    // The rename controls start hidden; chkChangeName_ shows them.
    for (QWidget* hidden : {static_cast<QWidget*>(txtNewName_), static_cast<QWidget*>(txtListCsv_),
                            static_cast<QWidget*>(cmdChangeName_), static_cast<QWidget*>(lblNewNameRes_)})
        hidden->setVisible(false);

    // Every index change goes to ListSelected, which ignores the changes made while loading.
    connect(cboDownloadList_, &QComboBox::currentIndexChanged, this, &ListEditor::ListSelected);
    // A line is chosen by the selection, however it was made: mouse, arrow
    // keys or a screen reader's selection. The current row can change before
    // the selection does, so it is not what counts.
    connect(listSelector_, &QListWidget::itemSelectionChanged, this, [this] {
        // Selections that code makes while filling are handled by ShowContents itself, which calls
        // FundSelected directly.
        if (bEditorLoading_) return;
        const QList<QListWidgetItem*> selected = listSelector_->selectedItems();
        // Arrow keys go on from the chosen line.
        if (!selected.isEmpty() && listSelector_->currentItem() != selected.front())
            listSelector_->setCurrentItem(selected.front(), QItemSelectionModel::NoUpdate);
        // Records whether a mouse button is down, that is, whether this change comes from a press;
        // the itemClicked of that same press then skips a second FundSelected.
        selectedByPress_ = QApplication::mouseButtons() != Qt::NoButton;
        FundSelected();
    });
    // A click on the chosen line again brings its code and name back (the
    // click that chose it has shown them already).
    connect(listSelector_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // exchange clears the flag on either branch, so only the first click after a pressed
        // selection is skipped; a later click on the chosen line refills the code and name the
        // user may have edited.
        if (!std::exchange(selectedByPress_, false) && item->isSelected()) FundSelected();
    });
    // Filtered on textEdited only, so text set by code, as in FundSelected and TickerChosen, is
    // not changed here.
    connect(txtCode_, &QLineEdit::textEdited, this, [this](const QString& text) { KeepOneComma(txtCode_, text); });
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) { KeepOneComma(nameField_, text); });
    connect(cmdAdd_, &QPushButton::clicked, this, &ListEditor::Add);
    connect(cmdChange_, &QPushButton::clicked, this, &ListEditor::Change);
    connect(cmdDelete_, &QPushButton::clicked, this, &ListEditor::Delete);
    connect(cmdAddFile_, &QToolButton::clicked, this, &ListEditor::AddFile);
    connect(cmdStartNewFile_, &QToolButton::clicked, this, &ListEditor::NewList);
    connect(cmdDeleteList_, &QToolButton::clicked, this, &ListEditor::DeleteList);
    connect(cmdChangeName_, &QToolButton::clicked, this, &ListEditor::RenameList);
    connect(cmdOpenDLfolder_, &QPushButton::clicked, this, &ListEditor::OpenFolder);
    // Hiding the controls leaves the typed new name in place.
    connect(chkChangeName_, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* shown : {static_cast<QWidget*>(txtNewName_), static_cast<QWidget*>(txtListCsv_),
                               static_cast<QWidget*>(cmdChangeName_), static_cast<QWidget*>(lblNewNameRes_)})
            shown->setVisible(on);
        if (on) txtNewName_->setFocus();
    });
    connect(txtNewName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // For example, typing "Funds" shows "Funds" followed by kListFileEnding; an empty box
        // shows nothing.
        lblNewNameRes_->setText(
            text.isEmpty()
                ? QString()
                : text + QString::fromLatin1(kListFileEnding.data(), static_cast<qsizetype>(kListFileEnding.size())));
        // Empty until a name is typed; screen readers still get a name for it.
        lblNewNameRes_->setAccessibleName(text.isEmpty() ? txtListCsv_->accessibleName() : lblNewNameRes_->text());
    });
    connect(txtSearchField_, &QLineEdit::textChanged, this, &ListEditor::SearchTextChanged);
    connect(cmdSearch_, &QPushButton::clicked, this, &ListEditor::StartSearch);
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    // As a window shortcut, F1 works from any control in the editor.
    connect(help, &QShortcut::activated, this, [this] { ShowHelpTopic(this, kHelpTopic); });
}

// Sets every caption, tooltip and accessible name from the current language; it runs once at
// construction and again on each languageChanged.
void ListEditor::Relabel() {
    setWindowTitle(LangLine(TextId::ListEditorCaption));
    listSelector_->actions().front()->setText(OwnTextQ("ListEditor.Chart"));
    const auto labelText = [](QLabel* label, TextId line) {
        label->setText(LangLine(line));
        Name(label, LangLine(line));
    };
    labelText(lblDownloadList_, TextId::SelectList);
    cboDownloadList_->setToolTip(LangLine(TextId::SelectListTip));
    Name(cboDownloadList_, LangLine(TextId::SelectList));
    const auto pictureButton = [](QAbstractButton* button, TextId line) {
        button->setToolTip(LangLine(line));
        Name(button, LangLine(line));
    };
    pictureButton(cmdDeleteList_, TextId::DeleteList);
    pictureButton(cmdStartNewFile_, TextId::NewList);
    pictureButton(cmdChangeName_, TextId::RenameList);
    pictureButton(cmdAddFile_, TextId::AddFileToList);
    cmdOpenDLfolder_->setText(LangLine(TextId::OpenFolder));
    cmdOpenDLfolder_->setToolTip(LangLine(TextId::OpenListFolderTip));
    Name(cmdOpenDLfolder_, LangLine(TextId::OpenFolder));

    chkChangeName_->setText(LangLine(TextId::EditListName));
    Name(chkChangeName_, LangLine(TextId::EditListName));
    txtNewName_->setToolTip(LangLine(TextId::NewListNameTip));
    Name(txtNewName_, LangLine(TextId::EditListName));
    txtListCsv_->setText(QString::fromLatin1(kListFileEnding.data(), static_cast<qsizetype>(kListFileEnding.size())));
    Name(txtListCsv_,
         QString::fromLatin1(kListFileEnding.data(), static_cast<qsizetype>(kListFileEnding.size())).trimmed());
    // Until a name is typed, the result label is empty, so it borrows the file ending's accessible
    // name.
    if (lblNewNameRes_->text().isEmpty()) lblNewNameRes_->setAccessibleName(txtListCsv_->accessibleName());

    labelText(lblListContents_, TextId::ListContents);
    listSelector_->setToolTip(LangLine(TextId::SelectFund));
    Name(listSelector_, LangLine(TextId::ListContents));
    labelText(lblCode_, TextId::Code);
    txtCode_->setToolTip(LangLine(TextId::ListTickerOrSymbol));
    Name(txtCode_, LangLine(TextId::Code));
    labelText(lblName_, TextId::Name);
    Name(nameField_, LangLine(TextId::Name));

    const auto captionButton = [](QPushButton* button, TextId line) {
        button->setText(LangLine(line));
        Name(button, LangLine(line));
    };
    captionButton(cmdAdd_, TextId::Add);
    captionButton(cmdChange_, TextId::Change);
    captionButton(cmdDelete_, TextId::Delete);
    captionButton(cmdHelp_, TextId::ListEditorHelp);
    captionButton(cmdCancel_, TextId::ListEditorStop);

    framSearchTicker_->setTitle(LangLine(TextId::SearchTickerFrame));
    framSearchTicker_->setToolTip(LangLine(TextId::SearchFrameExample));
    Name(framSearchTicker_, LangLine(TextId::SearchTickerFrame));
    chkBonds_->setText(LangLine(TextId::Bonds));
    chkBonds_->setToolTip(LangLine(TextId::BondsTip));
    Name(chkBonds_, LangLine(TextId::Bonds));
    txtSearchField_->setToolTip(LangLine(TextId::SearchFieldExample));
    txtSearchField_->setPlaceholderText(LangLine(TextId::SearchFieldExample));
    Name(txtSearchField_, LangLine(TextId::SearchFieldExample));
    // The search button's text and tooltip depend on its state, so UpdateSearchButton sets them.
    UpdateSearchButton();
}

void ListEditor::UpdateSearchButton() {
    // While busy, the visible caption shows the searching text, but the accessible name stays the
    // Search caption.
    cmdSearch_->setText(searchBusy_ ? OwnTextQ("ListEditor.Searching") : LangLine(TextId::Search));
    Name(cmdSearch_, LangLine(TextId::Search));
    // Until a source is chosen, no tooltip is set.
    if (searchSource_ >= 0)
        cmdSearch_->setToolTip(LangLine(TextId::SearchWith) +
                               Q(std::string(SearchServiceName(SearchServiceFromIndex(searchSource_)))));
    // For example, a chosen source and the text "abc" with no search running enable the button;
    // being busy, having no source or an empty box each disable it.
    cmdSearch_->setEnabled(!searchBusy_ && searchSource_ >= 0 && !txtSearchField_->text().isEmpty());
}

// Empty when the folder holds no lists; the edit methods check this first.
QString ListEditor::SelectedList() const { return cboDownloadList_->currentText(); }

// Goes by the selection, not the current row; it is empty when nothing is selected.
QString ListEditor::SelectedFundLine() const {
    const QList<QListWidgetItem*> selected = listSelector_->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

// The core functions return an empty message when they have nothing to say.
void ListEditor::ShowText(const std::string& text) {
    if (!text.empty()) ShowMessage(this, Q(text));
}

// refillNames reads the file names again from the download list folder; reRead loads the selected
// list's text into strListText_ through the core. The contents are shown again either way.
void ListEditor::FillComboBox(bool refillNames, bool reRead, const QString& selectName) {
    // The caller's loading state is restored at the end, so a nested call never clears it early.
    const bool wasLoading = bEditorLoading_;
    bEditorLoading_ = true;
    if (refillNames) {
        const int oldIndex = cboDownloadList_->currentIndex();
        cboDownloadList_->clear();
        for (const auto& name : ListFileNames(folders_.sDownloadListPath, kListSuffix, errors_))
            cboDownloadList_->addItem(Q(name));
        int index = selectName.isEmpty() ? -1 : cboDownloadList_->findText(selectName);
        // Falls back to the old position, clamped: with old index 3 and two lists left it picks 1,
        // and with no lists it gives -1, which selects nothing.
        if (index < 0) index = std::min(std::max(oldIndex, 0), cboDownloadList_->count() - 1);
        cboDownloadList_->setCurrentIndex(index);
        // Kept in step with the combo box, so ListSelected treats a later pick of this same index
        // as no change.
        previousListIndex_ = index;
    }
    if (reRead) {
        // Set before each core call, so the core's messages come in the interface language.
        settings_.language = InterfaceLanguage();
        WindowMessages messages(this);
        std::string message;
        const ListEditorContext context{settings_, folders_, errors_};
        // The core's notices while loading arrive through messages; its closing text arrives in
        // message, which is shown only when not empty.
        strListText_ = LoadListForEditor(context, S(SelectedList()), messages, message);
        ShowText(message);
    }
    // The selection goes to the first line.
    ShowContents({}, 0);
    bEditorLoading_ = wasLoading;
}

// selectLine picks the row with exactly that text; otherwise selectRow is clamped to the lines, so
// row 4 after deleting the last of five lines becomes 3.
void ListEditor::ShowContents(const std::string& selectLine, int selectRow) {
    const bool wasLoading = bEditorLoading_;
    bEditorLoading_ = true;
    listSelector_->clear();
    const std::vector<std::string> lines = FundSelectorLines(strListText_);
    int row = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        listSelector_->addItem(Q(lines[i]));
        if (!selectLine.empty() && lines[i] == selectLine) row = static_cast<int>(i);
    }
    if (row < 0 && !lines.empty()) row = std::min(std::max(selectRow, 0), static_cast<int>(lines.size()) - 1);
    if (row >= 0) {
        // setCurrentRow also selects, but the selection handler returns while loading, so
        // FundSelected is called here directly.
        listSelector_->setCurrentRow(row);
        FundSelected();
    }
    bEditorLoading_ = wasLoading;
}

void ListEditor::ListSelected(int index) {
    if (bEditorLoading_) return;
    // The list is reloaded only when the index really moved.
    if (index != previousListIndex_) {
        previousListIndex_ = index;
        FillComboBox(false, true);
    }
}

void ListEditor::FundSelected() {
    if (listSelector_->selectedItems().isEmpty()) return;  // nothing chosen: nothing to show
    const QString line = SelectedFundLine();
    if (line.isEmpty()) {
        // While loading, an empty or comma-less line is passed over silently; the warnings are
        // only for the user's own pick.
        if (!bEditorLoading_) ShowMessage(this, LangLine(TextId::EmptyLineInList));
        return;
    }
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0) {
        txtCode_->setText(line);
        nameField_->clear();
        if (!bEditorLoading_) ShowMessage(this, LangLine(TextId::ItemLacksComma));
        return;
    }
    txtCode_->setText(line.left(comma));
    // Only the field after the first comma is taken: "ABC,Fund,extra" gives the code "ABC" and the
    // name "Fund".
    nameField_->setText(line.mid(comma + 1).section(u',', 0, 0));
}

void ListEditor::MainWindowRefresh() {
    // Only the list the main window shows needs a refresh there.
    if (!mainWindowList_.isEmpty() && mainWindowList_ == SelectedList()) emit listsChanged(mainWindowList_);
}

void ListEditor::Add() {
    if (SelectedList().isEmpty()) return ShowMessage(this, LangLine(TextId::ListNotFound));
    settings_.language = InterfaceLanguage();
    const ListEditorContext context{settings_, folders_, errors_};
    // When done is false, the shown list stays as it was; the message is shown either way.
    const FundEdit edit = AddFund(context, S(SelectedList()), strListText_, S(txtCode_->text()), S(nameField_->text()));
    if (edit.done) {
        strListText_ = edit.listText;
        ShowContents(edit.selectLine, 0);
    }
    ShowText(edit.message);
    if (edit.done) MainWindowRefresh();
}

void ListEditor::Change() {
    if (SelectedList().isEmpty()) return ShowMessage(this, LangLine(TextId::ListNotFound));
    settings_.language = InterfaceLanguage();
    const ListEditorContext context{settings_, folders_, errors_};
    const FundEdit edit = ChangeFund(context, S(SelectedList()), strListText_, S(SelectedFundLine()),
                                     S(txtCode_->text()), S(nameField_->text()));
    if (edit.done) {
        strListText_ = edit.listText;
        // When the changed line is not found, the old row is kept.
        ShowContents(edit.selectLine, listSelector_->currentRow());
    }
    ShowText(edit.message);
    if (edit.done) MainWindowRefresh();
}

void ListEditor::Delete() {
    if (SelectedList().isEmpty()) return ShowMessage(this, LangLine(TextId::ListNotFound));
    settings_.language = InterfaceLanguage();
    const ListEditorContext context{settings_, folders_, errors_};
    // Read before the edit, so once the line is gone the selection stays at the same position, or
    // moves to the new last line.
    const int row = listSelector_->currentRow();
    const FundEdit edit = DeleteFund(context, S(SelectedList()), strListText_, S(SelectedFundLine()),
                                     S(txtCode_->text()), S(nameField_->text()));
    if (edit.done) {
        strListText_ = edit.listText;
        // Cleared first; ShowContents then fills them again from the line now selected, if any.
        txtCode_->clear();
        nameField_->clear();
        ShowContents({}, row);
    }
    ShowText(edit.message);
    if (edit.done) MainWindowRefresh();
}

void ListEditor::AddFile() {
    if (SelectedList().isEmpty()) return ShowMessage(this, LangLine(TextId::ListNotFound));
    QString path;
    // With hooks active, an empty queue acts like a cancelled dialog.
    if (FileDialogHooks().active) {
        if (!FileDialogHooks().openAnswers.empty()) {
            path = FileDialogHooks().openAnswers.front();
            FileDialogHooks().openAnswers.pop_front();
        }
    } else {
        path = QFileDialog::getOpenFileName(this, LangLine(TextId::AddFileToList), Q(folders_.sDownloadListPath),
                                            QStringLiteral("Codes (*.csv *.txt)"));
    }
    if (path.isEmpty()) return;
    settings_.language = InterfaceLanguage();
    WindowMessages messages(this);
    const ListEditorContext context{settings_, folders_, errors_};
    // The core may ask or tell things through messages while it appends.
    const FundEdit edit = AppendListFile(context, S(SelectedList()), S(path), messages);
    if (edit.done) {
        strListText_ = edit.listText;
        // After lines are appended, the selection goes back to the first line.
        ShowContents({}, 0);
    }
    ShowText(edit.message);
    if (edit.done) MainWindowRefresh();
}

void ListEditor::NewList() {
    QString chosen;
    if (FileDialogHooks().active) {
        if (!FileDialogHooks().saveAnswers.empty()) {
            chosen = FileDialogHooks().saveAnswers.front();
            FileDialogHooks().saveAnswers.pop_front();
        }
    } else {
        // The core refuses an existing name, so the dialog need not ask about replacing.
        chosen = QFileDialog::getSaveFileName(this, LangLine(TextId::NewList), Q(folders_.sDownloadListPath),
                                              QStringLiteral("Codes (*List.csv)"), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    }
    if (chosen.isEmpty()) return;
    settings_.language = InterfaceLanguage();
    const ListEditorContext context{settings_, folders_, errors_};
    const ListFileEdit edit = CreateList(context, S(chosen));
    ShowText(edit.message);
    if (!edit.done) return;
    // Reads the names again and selects the new list by its file name.
    FillComboBox(true, true, Q(edit.fileName));
    // Sent even though mainWindowList_ is unchanged, because the set of list files has changed.
    emit listsChanged(mainWindowList_);
}

void ListEditor::RenameList() {
    const QString oldName = SelectedList();
    // Both an old and a new name are needed; an empty new name silently does nothing.
    if (oldName.isEmpty() || txtNewName_->text().isEmpty()) return;
    settings_.language = InterfaceLanguage();
    const ListEditorContext context{settings_, folders_, errors_};
    const ListFileEdit edit = tv::RenameList(context, S(oldName), S(txtNewName_->text()));
    ShowText(edit.message);
    if (!edit.done) return;
    txtNewName_->clear();
    chkChangeName_->setChecked(false);
    FillComboBox(true, true, Q(edit.fileName));
    // The main window keeps following its list under the new name.
    if (mainWindowList_ == oldName) mainWindowList_ = Q(edit.fileName);
    emit listsChanged(mainWindowList_);
}

// Deleting a list cannot be undone: it asks first, "No" the default, so a
// key press too many never deletes a list.
bool ListEditor::ConfirmDeleteList(const QString& name) {
    Question question;
    question.prompt = OwnTextQ("ListEditor.DeleteListQuestion").arg(name).toStdString();
    question.title = OwnTextQ("ListEditor.DeleteListTitle").toStdString();
    question.icon = MsgIcon::Question;
    question.buttons = {LangLine(TextId::Yes).toStdString(), LangLine(TextId::No).toStdString()};
    // The buttons count from 1, so 2 is No and 1 is Yes.
    question.defaultButton = 2;
    return MsgCstm(this, question).button == 1;
}

void ListEditor::DeleteList() {
    const QString name = SelectedList();
    if (name.isEmpty()) return;
    if (!ConfirmDeleteList(name)) return;
    settings_.language = InterfaceLanguage();
    const ListEditorContext context{settings_, folders_, errors_};
    const int index = cboDownloadList_->currentIndex();
    const ListFileEdit edit = tv::DeleteList(context, S(name));
    ShowText(edit.message);
    if (!edit.done) return;
    // Fills in the names only; the list text is read below, once the position is fixed.
    FillComboBox(true, false);
    // The same position, or the last list when that position is gone.
    const int count = cboDownloadList_->count();
    // Raised so that setCurrentIndex does not set off ListSelected's reload.
    bEditorLoading_ = true;
    // For example, deleting the third of three lists leaves two, so index 2 becomes 1; deleting
    // the only list leaves -1.
    cboDownloadList_->setCurrentIndex(count == 0 ? -1 : std::min(index, count - 1));
    previousListIndex_ = cboDownloadList_->currentIndex();
    bEditorLoading_ = false;
    FillComboBox(false, true);
    // When the main window showed the deleted list, it follows to the list now selected, or to an
    // empty name when none remain.
    if (mainWindowList_ == name) mainWindowList_ = cboDownloadList_->currentText();
    // The focus goes to the list now selected, away from the delete button.
    cboDownloadList_->setFocus(Qt::OtherFocusReason);
    emit listsChanged(mainWindowList_);
}

void ListEditor::OpenFolder() {
    OpenOrSaySo(this, QUrl::fromLocalFile(Q(folders_.sDownloadListPath)), Q(folders_.sDownloadListPath));
}

void ListEditor::SourceChosen(int index) {
    // An index outside the services falls back to the first one.
    searchSource_ = index < 0 || index >= SearchServiceCount() ? 0 : index;
    chkBonds_->setVisible(OffersBondsOnly(SearchServiceFromIndex(searchSource_)));
    UpdateSearchButton();
}

void ListEditor::SearchTextChanged(const QString& text) {
    // Asks only once per editor, at the first typed character, when no source has been chosen yet.
    if (searchSource_ < 0 && text.size() == 1 && !askedForSource_) {
        askedForSource_ = true;
        ShowMessage(this, LangLine(TextId::SelectSearchSource));
    }
    UpdateSearchButton();
}

void ListEditor::keyPressEvent(QKeyEvent* event) {
    // Enter in the search box searches; it does not press the window's
    // default button (which would close the editor).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && txtSearchField_->hasFocus()) {
        // With no source but some text, it asks for a source; otherwise it calls StartSearch,
        // which returns at once when it cannot search.
        if (searchSource_ < 0 && !txtSearchField_->text().isEmpty())
            ShowMessage(this, LangLine(TextId::SelectSearchSource));
        else
            StartSearch();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ListEditor::StartSearch() {
    // Uses the same conditions as the enabled search button, so Enter from keyPressEvent obeys
    // them too.
    if (searchBusy_ || searchSource_ < 0 || txtSearchField_->text().isEmpty()) return;
    if (searchThread_.joinable()) searchThread_.join();  // the last search has ended already

    settings_.language = InterfaceLanguage();
    const SearchService service = SearchServiceFromIndex(searchSource_);
    std::vector<std::string> notices;
    // The service addresses are read from the process environment at each search.
    const ServiceBases bases = ServiceBasesFromEnvironment(ProcessEnvironment(), notices);
    SearchRequest request =
        MakeSearchRequest(service, S(txtSearchField_->text()), OffersBondsOnly(service) && chkBonds_->isChecked(),
                          settings_, bases, MakeUserAgent(ProgramVersion{}));
    // Each search gets a fresh flag; the worker keeps its own shared_ptr copy, so the raw pointer
    // in request stays valid while the thread runs, even after searchStop_ is replaced.
    searchStop_ = std::make_shared<std::atomic<bool>>(false);
    request.stop = searchStop_.get();

    searchBusy_ = true;
    UpdateSearchButton();
    // request is copied into the thread; the worker reaches the window only through the queued
    // call.
    searchThread_ = std::thread([this, request, stop = searchStop_] {
        CollectedErrors collected;
        SearchAnswer answer = RunTickerSearch(request, collected);
        std::vector<ErrorReport> reports = collected.Take();
        if (*stop) return;  // the window is closing
        // Queued to the window thread; dropped by Qt if the window is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, answer = std::move(answer), reports = std::move(reports), service = request.service] {
                // Reports go to the program's sink on the window thread, before the answer is
                // handled.
                for (const auto& report : reports) errors_.HandleError(report);
                SearchDone(answer, service);
            },
            Qt::QueuedConnection);
    });
}

void ListEditor::SearchDone(const SearchAnswer& answer, SearchService service) {
    // Cleared before anything else, so the button works again even when a message box follows.
    searchBusy_ = false;
    UpdateSearchButton();
    // Whether the request is counted depends only on Answered(), even when a failure message
    // follows.
    if (answer.Answered()) emit searchRequestCounted(static_cast<int>(service));
    const std::string failure = SearchFailureMessage(answer, service, InterfaceLanguage());
    if (!failure.empty()) {
        ShowMessage(this, Q(failure));
    } else {
        // The results window is created once, as a child of the editor, and reused for later
        // searches.
        if (results_ == nullptr) {
            results_ = new SearchResults(this);
            connect(results_, &SearchResults::tickerChosen, this, &ListEditor::TickerChosen);
        }
        results_->ShowMatches(answer.matches);
        results_->show();
        results_->raise();
        // The keyboard goes on in the results, where the next step is.
        results_->activateWindow();
    }
    // Sent after either outcome.
    emit searchFinished();
}

void ListEditor::TickerChosen(const QString& code, const QString& name) {
    txtCode_->setText(code);
    nameField_->setText(name);
    // The code and name are filled in regardless; the message only warns that the list already has
    // the code, and nothing is added until Add.
    if (ListHasCode(strListText_, S(code))) {
        QString text = OwnTextQ("ListEditor.AlreadyInList");
        // Every %1 in the text becomes the code.
        text.replace(QStringLiteral("%1"), code);
        ShowMessage(this, text);
    }
}

}  // namespace tv::gui
