/*
 * Shows ticker search matches in a four-column tree inside a non-modal tool window. ShowMatches
 * refills the tree and keeps each match's whole "code,name" line in the first column's user data.
 * TakeSelected runs from the add button or from item activation; it splits that stored line again,
 * emits tickerChosen and closes the window. Relabel takes every text from the interface language,
 * and it runs again each time LanguageNotifier reports a language change.
 */
#include "gui/lists/SearchResults.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/common/HelpTopics.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"

namespace tv::gui {
namespace {

// The Help button and F1 both open this topic.
constexpr int kHelpTopic = 90;

// The item every language shows when the search found nothing.
const char* const kNothingFound = "Nothing found";

}  // namespace

SearchResults::SearchResults(QWidget* owner) : QDialog(owner) {
    setObjectName("frmSearchResults");
    // A tool window stays with its owner and out of the task bar.
    setWindowFlag(Qt::Tool, true);
    // The window is not modal, so its owner keeps taking input while the results are open.
    setModal(false);

    lblSearchResults_ = new QLabel(this);
    lblSearchResults_->setObjectName("lblSearchResults");
    cboSearchResults_ = new QTreeWidget(this);
    cboSearchResults_->setObjectName("cboSearchResults");
    // The columns are code, name, exchange and type, in the order of the header labels that
    // Relabel sets.
    cboSearchResults_->setColumnCount(4);
    cboSearchResults_->setRootIsDecorated(false);
    cboSearchResults_->setUniformRowHeights(true);
    cboSearchResults_->setAllColumnsShowFocus(true);
    cboSearchResults_->header()->setStretchLastSection(true);
    lblSearchResults_->setBuddy(cboSearchResults_);

    cmdAddTicker_ = new QPushButton(this);
    cmdAddTicker_->setObjectName("cmdAddTicker");
    cmdAddTicker_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdHelp_ = new QPushButton(this);
    cmdHelp_->setObjectName("cmdHelp");
    cmdHelp_->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    cmdCancel_ = new QPushButton(this);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdCancel_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddTicker_);
    buttons->addStretch();
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSearchResults_);
    layout->addWidget(cboSearchResults_, 1);
    layout->addLayout(buttons);

    connect(cmdAddTicker_, &QPushButton::clicked, this, &SearchResults::TakeSelected);
    // The lambda drops the activated item, so TakeSelected works from the selection instead.
    connect(cboSearchResults_, &QTreeWidget::itemActivated, this, [this] { TakeSelected(); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    // An open results window relabels itself when the language changes.
    connect(&LanguageNotifier::Instance(), &LanguageNotifier::languageChanged, this, &SearchResults::Relabel);
    Relabel();
    resize(560, 300);
}

void SearchResults::Relabel() {
    setWindowTitle(LangLine(TextId::SearchResultsCaption));
    lblSearchResults_->setText(LangLine(TextId::SearchResultsLabel));
    cboSearchResults_->setToolTip(LangLine(TextId::SelectItemToAdd));
    cboSearchResults_->setAccessibleName(WithoutMnemonic(LangLine(TextId::SearchResultsLabel)));
    cboSearchResults_->setHeaderLabels({LangLine(TextId::Code), LangLine(TextId::Name),
                                        OwnTextQ("SearchResults.Exchange"), OwnTextQ("SearchResults.Type")});
    cmdAddTicker_->setToolTip(LangLine(TextId::EnterSelectedTicker));
    cmdAddTicker_->setAccessibleName(LangLine(TextId::EnterSelectedTicker));
    cmdHelp_->setText(LangLine(TextId::Help));
    cmdHelp_->setToolTip(LangLine(TextId::Help));
    cmdHelp_->setAccessibleName(WithoutMnemonic(LangLine(TextId::Help)));
    cmdCancel_->setText(LangLine(TextId::Close));
    cmdCancel_->setToolTip(LangLine(TextId::Close));
    cmdCancel_->setAccessibleName(WithoutMnemonic(LangLine(TextId::Close)));
}

void SearchResults::ShowMatches(const std::vector<SearchMatch>& matches) {
    cboSearchResults_->clear();
    for (const auto& match : matches) {
        // The line the editor takes apart: "code,name" with the name cut at a comma.
        const QString line = QString::fromStdString(match.Line());
        // For "ABC,Some Fund" the comma is at 3, which gives "ABC" and "Some Fund". A line without
        // a comma gives -1, and then both columns show the whole line.
        const qsizetype comma = line.indexOf(u',');
        auto* item = new QTreeWidgetItem(cboSearchResults_,
                                         {line.left(comma), line.mid(comma + 1), QString::fromStdString(match.exchange),
                                          QString::fromStdString(match.type)});
        // The unsplit line is stored so that TakeSelected splits it itself rather than reading the
        // column texts.
        item->setData(0, Qt::UserRole, line);
    }
    // The placeholder item has no user data, so taking it reads an empty line, fails the comma
    // test and shows NotPossibleWithItem.
    if (matches.empty()) new QTreeWidgetItem(cboSearchResults_, {QString::fromLatin1(kNothingFound)});
    // Only the first three columns are sized to their contents, because the last one stretches.
    for (int column = 0; column < 3; ++column) cboSearchResults_->resizeColumnToContents(column);
    // With no current or selected item, clicking add before picking a match shows NothingSelected.
    cboSearchResults_->setCurrentItem(nullptr);
    cboSearchResults_->clearSelection();
    cboSearchResults_->setFocus(Qt::OtherFocusReason);
}

void SearchResults::TakeSelected() {
    const QList<QTreeWidgetItem*> selected = cboSearchResults_->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage(this, LangLine(TextId::NothingSelected));
        return;
    }
    // Only the first selected item is used.
    const QString line = selected.front()->data(0, Qt::UserRole).toString();
    if (!line.contains(u',')) {
        ShowMessage(this, LangLine(TextId::NotPossibleWithItem));
    } else {
        // The line is split at every comma, so "X,A,B" hands on "X" and "A". value() gives an
        // empty string for a missing field.
        const QStringList fields = line.split(u',');
        emit tickerChosen(fields.value(0), fields.value(1));
    }
    // The window closes in both branches, so it also closes after the message.
    accept();
}

}  // namespace tv::gui
