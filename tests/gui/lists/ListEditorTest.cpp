// The list editor and the search results window on the real widgets.
#include <QtTest>

#include <QAccessible>
#include <QApplication>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "gui/common/DesktopOpening.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/lists/ListEditor.h"
#include "gui/lists/SearchResults.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

using namespace tv;
using namespace tv::gui;

namespace {

const char* const kList = "Tech List.csv";

// Reads a list file in the scratch folder back as raw bytes, so comparisons see the exact CRLF
// line ends the editor wrote; with no name given it reads the main list.
std::string Disk(const test::ScratchDir& dir, const std::string& name = kList) {
    return test::ReadAll(dir.path() / name);
}

// Gives the most recent message the hooked message windows recorded, or an empty string when none
// was shown, so a test can compare the last message without first checking the vector's size.
QString LastMessage() { return MessageHooks().shown.empty() ? QString() : MessageHooks().shown.back(); }

}  // namespace

// Drives the list editor and the search results window through their named child widgets; init
// gives each test a fresh scratch folder holding two lists, default settings with one key for all
// three services, and message and file dialog hooks that record what is shown and feed queued
// answers.
class ListEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScratchDir> dir;
    // Rebuilt in init so that only the download list path, pointing at the scratch folder, differs
    // from the defaults.
    ProgramFolders folders;
    // Rebuilt in init; the search tests rely on every service's key being "demo", which the
    // simulator accepts when started with "--key demo" and refuses when started with "--key
    // another".
    Settings settings;
    test::RecordingErrorSink errors;

    // Builds a new editor on the scratch folder with mainList as the list it opens on; the test
    // owns the editor through the returned pointer, so it is destroyed when the test function
    // ends.
    std::unique_ptr<ListEditor> OpenEditor(const QString& mainList = kList) {
        return std::make_unique<ListEditor>(folders, settings, errors, mainList);
    }
    template <typename T>
    static T* Find(QWidget* window, const char* name) {
        T* widget = window->findChild<T*>(name);
        if (widget == nullptr) qFatal("no control %s", name);
        return widget;
    }
    // Makes the exactly matching contents line current, as a click would; an empty or unknown line
    // instead clears both the current item and the selection, which the "nothing selected" data
    // rows rely on.
    static void SelectFund(ListEditor& editor, const QString& line) {
        auto* funds = Find<QListWidget>(&editor, "cboLijstInhoud");
        const auto items = funds->findItems(line, Qt::MatchExactly);
        if (items.isEmpty()) {
            funds->setCurrentItem(nullptr);
            funds->clearSelection();
            return;
        }
        funds->setCurrentItem(items.front());
    }
    // Empties the box and then types the text key by key, so the editor receives the same edits a
    // person's typing would cause; the typed-comma data row depends on this rather than on
    // setText.
    static void Type(ListEditor& editor, const char* box, const QString& text) {
        auto* edit = Find<QLineEdit>(&editor, box);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Searches with the given source and waits until the answer is shown.
    static void Search(ListEditor& editor, int source, const QString& text) {
        // The radio buttons are named optSearchSource followed by the source number; the data rows
        // use 0 for Tiingo, 1 for Alpha Vantage and 2 for EODHD.
        Find<QRadioButton>(&editor, QByteArray("optSearchSource" + QByteArray::number(source)).constData())
            ->setChecked(true);
        Find<QLineEdit>(&editor, "txtSearchField")->setText(text);
        // The spy is created before the click so that a searchFinished sent during the click is
        // not missed.
        QSignalSpy finished(&editor, &ListEditor::searchFinished);
        auto* button = Find<QPushButton>(&editor, "cmdSearch");
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Busy: the button says so and a second click starts nothing.
        QVERIFY(editor.searchBusy());
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits up to 30 seconds; a count of exactly one proves the second click started no second
        // search.
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!editor.searchBusy());
    }

private slots:
    // Runs before every test function and data row, so each sees the original three-line Tech
    // list, the untouched Growth list, no queued message or dialog answers, and English texts.
    void init() {
        dir = std::make_unique<test::ScratchDir>();
        folders = ProgramFolders{};
        folders.sDownloadListPath = dir->folder();
        settings = Settings{};
        // One chained assignment gives the Tiingo, Alpha Vantage and EODHD accounts the same key.
        settings.Account(kTiingoSource).apiKey = settings.Account(kAlphaVantageSource).apiKey =
            settings.Account(kEodhdSource).apiKey = "demo";
        // The lines are written in file order AAPL, BAA, AA with CRLF ends; the editor shows them
        // sorted, while the expected files after edits keep the file order.
        test::WriteAll(dir->path() / kList, "AAPL,Apple Inc\r\nBAA,Foo\r\nAA,Foo\r\n");
        test::WriteAll(dir->path() / "Growth List.csv", "KO,Coca-Cola\r\n");
        // Assigning fresh hook objects drops answers left unused and messages recorded by the
        // previous test; the tests then queue answers in answers, saveAnswers and openAnswers and
        // read shown and asked.
        MessageHooks() = MessageTestHooks{};
        MessageHooks().active = true;
        FileDialogHooks() = FileDialogTestHooks{};
        FileDialogHooks().active = true;
        // Every text compared below is the English one, and some tests switch the language, so it
        // is set again here.
        SetInterfaceLanguage("English");
    }

    // Sorted, "AA,Foo" comes before "AAPL,Apple Inc" and "BAA,Foo", so the first item is the
    // file's third line; the first line is chosen on opening, and Code and Name show it split at
    // the comma.
    void opensOnTheMainWindowsListSorted() {
        auto editor = OpenEditor("Tech List.csv");
        QCOMPARE(Find<QComboBox>(editor.get(), "cboDownloadList")->currentText(), QString("Tech List.csv"));
        auto* funds = Find<QListWidget>(editor.get(), "cboLijstInhoud");
        QCOMPARE(funds->count(), 3);
        QCOMPARE(funds->item(0)->text(), QString("AA,Foo"));
        QCOMPARE(Find<QLineEdit>(editor.get(), "txtCode")->text(), QString("AA"));
        QCOMPARE(Find<QLineEdit>(editor.get(), "txtNaam")->text(), QString("Foo"));
    }

    void fundOperationsWriteTheFile_data() {
        // Each row gives the button to click, the line selected first (empty for none), the texts
        // typed into Code and Name, the expected file afterwards and the expected last message;
        // refused rows expect the original file.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("message");
        const QString original = "AAPL,Apple Inc\r\nBAA,Foo\r\nAA,Foo\r\n";
        QTest::newRow("add") << "cmdAdd"
                             << ""
                             << "MSFT"
                             << "Microsoft Corp" << original + "MSFT,Microsoft Corp\r\n"
                             << "Fund added to the download list.";
        // A comma typed in the code becomes a dot and a semicolon in the name becomes a dot:
        // "BRK,B" is written as "BRK.B" and "Berkshire; Hathaway" as "Berkshire. Hathaway".
        QTest::newRow("typed comma becomes a dot")
            << "cmdAdd"
            << ""
            << "BRK,B"
            << "Berkshire; Hathaway" << original + "BRK.B,Berkshire. Hathaway\r\n"
            << "Fund added to the download list.";
        // Only the selected line AA,Foo changes; BAA,Foo, whose text ends with the same
        // characters, keeps both its place and its text.
        QTest::newRow("change the whole line only") << "cmdChange"
                                                    << "AA,Foo"
                                                    << "AA"
                                                    << "Alcoa"
                                                    << "AAPL,Apple Inc\r\nBAA,Foo\r\nAA,Alcoa\r\n"
                                                    << "Fund changed in the download list.";
        // Deleting BAA,Foo leaves AA,Foo in place, although that text is the tail of the deleted
        // line.
        QTest::newRow("delete") << "cmdDelete"
                                << "BAA,Foo"
                                << "BAA"
                                << "Foo"
                                << "AAPL,Apple Inc\r\nAA,Foo\r\n"
                                << "Fund deleted from  the download list.";
        QTest::newRow("add with an empty code") << "cmdAdd"
                                                << ""
                                                << ""
                                                << "Nameless" << original << "Please enter the code of the fund first.";
        QTest::newRow("change with nothing selected")
            << "cmdChange"
            << ""
            << "AA"
            << "Alcoa" << original << "Please select a fund in the list first.";
        QTest::newRow("change with an empty code") << "cmdChange"
                                                   << "AA,Foo"
                                                   << ""
                                                   << "Alcoa" << original << "Please enter the code of the fund first.";
        // Delete compares the boxes with the selected line: "AA" and "Bar" do not make "AA,Foo",
        // so nothing is removed.
        QTest::newRow("delete what the boxes do not show") << "cmdDelete"
                                                           << "AA,Foo"
                                                           << "AA"
                                                           << "Bar" << original
                                                           << "The text fields are not equal to the selected fund in "
                                                              "the list.";
    }
    void fundOperationsWriteTheFile() {
        QFETCH(QString, button);
        QFETCH(QString, selected);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, disk);
        QFETCH(QString, message);
        auto editor = OpenEditor();
        // listsChanged is expected only when the file really changed, and then carries the name of
        // the edited list.
        QSignalSpy changed(editor.get(), &ListEditor::listsChanged);
        SelectFund(*editor, selected);
        Type(*editor, "txtCode", code);
        Type(*editor, "txtNaam", name);
        // Earlier messages, for example from selecting or typing, are dropped so LastMessage
        // reflects only the button click.
        MessageHooks().shown.clear();
        QTest::mouseClick(Find<QPushButton>(editor.get(), button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(Disk(*dir)), disk);
        QCOMPARE(LastMessage(), message);
        // A row counts as done when its expected file differs from the original; all refused rows
        // expect exactly the original text.
        const bool done = disk != "AAPL,Apple Inc\r\nBAA,Foo\r\nAA,Foo\r\n";
        QCOMPARE(changed.count(), done ? 1 : 0);
        if (done) QCOMPARE(changed.front().front().toString(), QString(kList));
        // The contents show what the file holds.
        QCOMPARE(Find<QListWidget>(editor.get(), "cboLijstInhoud")->count(), static_cast<int>(disk.count("\r\n")));
    }

    void renameRefusals_data() {
        // Every refusal must leave both list files untouched and create no third file in the
        // folder.
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("message");
        const QString badName =
            "A list name cannot start with a dot or hold \"..\", \"/\", \"\\\", \",\", control "
            "characters or any of < > : \" | ? *. Please choose another name.";
        // "Growth" becomes "Growth List.csv", which init already wrote, so the rename is refused
        // as a duplicate rather than overwriting it.
        QTest::newRow("existing list") << "Growth"
                                       << "There is already a list \"Growth List.csv\". It has been left as it is; "
                                          "please choose another name.";
        // "../Growth" holds both ".." and "/", and is refused by the name check before any
        // duplicate check could find the Growth list.
        QTest::newRow("slash") << "../Growth" << badName;
        QTest::newRow("backslash") << "a\\b" << badName;
        QTest::newRow("dots") << ".." << badName;
        QTest::newRow("comma") << "A,B" << badName;
        // QChar(7) is a character in the control range, so the name is refused like the other
        // rows.
        QTest::newRow("control character") << QString("A") + QChar(7) << badName;
    }
    void renameRefusals() {
        QFETCH(QString, newName);
        QFETCH(QString, message);
        auto editor = OpenEditor();
        // Ticking the checkbox makes the new name box visible; isVisibleTo is used because the
        // editor itself is never shown here.
        Find<QCheckBox>(editor.get(), "chkChangeName")->setChecked(true);
        QVERIFY(Find<QLineEdit>(editor.get(), "txtNewName")->isVisibleTo(editor.get()));
        Find<QLineEdit>(editor.get(), "txtNewName")->setText(newName);
        // The label previews the resulting file name, the typed text plus " List.csv", before any
        // check has been made.
        QCOMPARE(Find<QLabel>(editor.get(), "lblNewNameRes")->text(), newName + " List.csv");
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdChangeName"), Qt::LeftButton);
        QCOMPARE(LastMessage(), message);
        QCOMPARE(Disk(*dir), std::string("AAPL,Apple Inc\r\nBAA,Foo\r\nAA,Foo\r\n"));
        QCOMPARE(Disk(*dir, "Growth List.csv"), std::string("KO,Coca-Cola\r\n"));
        // Counts the entries in the scratch folder: exactly the two lists written by init.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir->path()), {}), 2);
    }

    // Renaming to "Chips" moves the file, switches the selector to the new name, unticks the
    // checkbox and sends one listsChanged carrying the new file name.
    void renameFollowsTheMainWindowsList() {
        auto editor = OpenEditor();
        QSignalSpy changed(editor.get(), &ListEditor::listsChanged);
        Find<QCheckBox>(editor.get(), "chkChangeName")->setChecked(true);
        Find<QLineEdit>(editor.get(), "txtNewName")->setText("Chips");
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdChangeName"), Qt::LeftButton);
        QVERIFY(std::filesystem::exists(dir->path() / "Chips List.csv"));
        QVERIFY(!std::filesystem::exists(dir->path() / kList));
        QCOMPARE(Find<QComboBox>(editor.get(), "cboDownloadList")->currentText(), QString("Chips List.csv"));
        QVERIFY(!Find<QCheckBox>(editor.get(), "chkChangeName")->isChecked());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.front().front().toString(), QString("Chips List.csv"));
    }

    void newListNeverEmptiesAnExistingOne() {
        auto editor = OpenEditor();
        // One answer is used per dialog: the first is the folder path plus "Tech", which the
        // editor completes to the existing Tech List.csv and refuses; the second, empty, is the
        // cancelled dialog checked next.
        FileDialogHooks().saveAnswers = {QString::fromStdString(dir->folder()) + "Tech", ""};
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdStartNewFile"), Qt::LeftButton);
        QCOMPARE(LastMessage(), QString("There is already a list \"Tech List.csv\". It has been left as it is; "
                                        "please choose another name."));
        QCOMPARE(Disk(*dir), std::string("AAPL,Apple Inc\r\nBAA,Foo\r\nAA,Foo\r\n"));
        // Cancel in the dialog does nothing.
        MessageHooks().shown.clear();
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdStartNewFile"), Qt::LeftButton);
        QVERIFY(MessageHooks().shown.empty());

        // A bare "Chips.csv" still yields "Chips List.csv" in the download folder, created empty
        // and selected at once.
        FileDialogHooks().saveAnswers = {"Chips.csv"};
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdStartNewFile"), Qt::LeftButton);
        QCOMPARE(Disk(*dir, "Chips List.csv"), std::string());
        QCOMPARE(Find<QComboBox>(editor.get(), "cboDownloadList")->currentText(), QString("Chips List.csv"));
    }

    void deleteListSelectsTheNeighbour() {
        // Opening on the Growth list makes it the one the delete button removes; Tech List.csv is
        // then the only list left to select.
        auto editor = OpenEditor("Growth List.csv");
        QSignalSpy changed(editor.get(), &ListEditor::listsChanged);
        QCOMPARE(Find<QComboBox>(editor.get(), "cboDownloadList")->currentText(), QString("Growth List.csv"));
        // Answers number the buttons from 1, so 1 is "Yes", as the button list checked in
        // deletingAListAsksFirst shows.
        MessageHooks().answers = {QuestionAnswer{1}};  // "Yes"
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdDeleteList"), Qt::LeftButton);
        QVERIFY(!std::filesystem::exists(dir->path() / "Growth List.csv"));
        QCOMPARE(Find<QComboBox>(editor.get(), "cboDownloadList")->currentText(), QString(kList));
        // After the delete the contents show the three lines of the newly selected Tech list.
        QCOMPARE(Find<QListWidget>(editor.get(), "cboLijstInhoud")->count(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.front().front().toString(), QString(kList));
    }

    // Deleting a list asks first, "No" the default; afterwards the focus is
    // on the list selector, so pressing Space or Enter again deletes nothing.
    void openFolderSaysSoWhenNothingOpensIt() {
        auto editor = OpenEditor();
        editor->show();
        QStringList opened;
        // The opener is swapped for a lambda that records each URL and reports failure; it is
        // restored right after the click, before any QCOMPARE could return early, so later tests
        // use the real one.
        const auto saved = DesktopOpener();
        DesktopOpener() = [&opened](const QUrl& url) {
            opened << url.toLocalFile();
            return false;  // no file manager set up
        };
        MessageHooks().shown.clear();
        QTest::mouseClick(Find<QPushButton>(editor.get(), "cmdOpenDLfolder"), Qt::LeftButton);
        DesktopOpener() = saved;
        QCOMPARE(opened.size(), 1);
        // The single opened URL is the download list folder, handed over as a local file path.
        QCOMPARE(opened.front(), QString::fromStdString(folders.sDownloadListPath));
        QVERIFY2(LastMessage().startsWith(QStringLiteral("Nothing on this computer could open")),
                 qPrintable(LastMessage()));
    }

    void deletingAListAsksFirst() {
        // A third list is written so that a neighbour other than the Tech list remains, and a
        // stray second delete would have something to remove.
        test::WriteAll(dir->path() / "Value List.csv", "KO,Coca-Cola\r\n");
        auto editor = OpenEditor("Growth List.csv");
        editor->show();
        auto* button = Find<QAbstractButton>(editor.get(), "cmdDeleteList");
        MessageHooks().asked.clear();
        // Two answers for two questions: the click gets "No" and the Space press on the focused
        // button gets 0, Escape; both leave the file in place.
        MessageHooks().answers = {QuestionAnswer{2}, QuestionAnswer{0}};  // "No", then Escape
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(std::filesystem::exists(dir->path() / "Growth List.csv"));
        // Both prompts were recorded; the first offers Yes and No with No (button 2) as default
        // and names the list to delete.
        QCOMPARE(MessageHooks().asked.size(), std::size_t{2});
        const Question& asked = MessageHooks().asked.front();
        QCOMPARE(asked.buttons, (std::vector<std::string>{"Yes", "No"}));
        QCOMPARE(asked.defaultButton, 2);
        QVERIFY(QString::fromStdString(asked.prompt).contains("Growth List.csv"));

        MessageHooks().answers = {QuestionAnswer{1}};
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(!std::filesystem::exists(dir->path() / "Growth List.csv"));
        // After a confirmed delete the focus has left the delete button, so keys no longer reach
        // it.
        QVERIFY(editor->focusWidget() != button);
        // A second key press goes to the selector, not to another delete.
        QTest::keyClick(editor->focusWidget(), Qt::Key_Space);
        // The Space press asked nothing more: three questions in all, and the Value and Tech lists
        // both remain.
        QCOMPARE(MessageHooks().asked.size(), std::size_t{3});
        QVERIFY(std::filesystem::exists(dir->path() / "Value List.csv"));
        QVERIFY(std::filesystem::exists(dir->path() / kList));
    }

    void appendingAFileGivesTheRepairedLines() {
        // The main list lacks a line end after its last line, and more.txt has LF ends, a slash in
        // a code, an empty line, trailing commas and a comma inside a name.
        test::WriteAll(dir->path() / kList, "AAPL,Apple Inc");  // no line end after the last line
        test::WriteAll(dir->path() / "more.txt",
                       "BRK/B,Berkshire Hathaway\n\nMSFT,Microsoft Corp,,,\nJPM,JPMorgan, Co\n");
        auto editor = OpenEditor();
        FileDialogHooks().openAnswers = {QString::fromStdString((dir->path() / "more.txt").string())};
        MessageHooks().shown.clear();
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdAddFile"), Qt::LeftButton);
        // The appended result has CRLF ends throughout: BRK/B becomes BRK-B, the empty line is
        // dropped, trailing commas are cut and the comma in the name becomes a semicolon.
        QCOMPARE(Disk(*dir), std::string("AAPL,Apple Inc\r\nBRK-B,Berkshire Hathaway\r\nMSFT,Microsoft Corp\r\n"
                                         "JPM,JPMorgan; Co\r\n"));
        // The notice may be split over two lines; its words must be there once.
        QVERIFY(std::count_if(MessageHooks().shown.begin(), MessageHooks().shown.end(), [](QString shown) {
                    // The lambda takes each QString by value, so remove changes a copy and not the
                    // recorded message.
                    return shown.remove(u'\n') ==
                           "Error(s) were found in the download list. These are automatically corrected.";
                }) == 1);
        QCOMPARE(LastMessage(), QString("The file has been added!"));
        // Four items: AAPL plus the three repaired lines appended from more.txt.
        QCOMPARE(Find<QListWidget>(editor.get(), "cboLijstInhoud")->count(), 4);

        // The third line, CCC, has no comma, so the whole file is refused with its line number and
        // the contents stay at four.
        test::WriteAll(dir->path() / "bad.txt", "A,a\r\nB,b\r\nCCC\r\n");
        FileDialogHooks().openAnswers = {QString::fromStdString((dir->path() / "bad.txt").string())};
        QTest::mouseClick(Find<QAbstractButton>(editor.get(), "cmdAddFile"), Qt::LeftButton);
        QCOMPARE(LastMessage(), QString("A comma is missing on line 3. The file has not been added."));
        QCOMPARE(Find<QListWidget>(editor.get(), "cboLijstInhoud")->count(), 4);
    }

    // However a line is chosen, Code and Name show it and no message appears:
    // a click, the arrow keys (also after a click), a screen reader's selection.
    void choosingALineFillsCodeAndName_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("Down from the first line") << "down";
        QTest::newRow("click, then Down") << "click-down";
        QTest::newRow("click, then Down, then Up") << "click-down-up";
        QTest::newRow("accessibility selection") << "accessible";
    }
    // chosen is always row 1, the sorted line "AAPL,Apple Inc": a click on row 1, Down from row 0
    // (chosen on opening), click row 0 then Down, click row 1 then Down and Up, or an accessible
    // selectRow(1).
    void choosingALineFillsCodeAndName() {
        QFETCH(QString, how);
        auto editor = OpenEditor();
        editor->show();
        // Waiting for an active window makes the key clicks below reach the focused list.
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        auto* funds = Find<QListWidget>(editor.get(), "cboLijstInhoud");
        QCOMPARE(funds->count(), 3);
        // Clicks the centre of the row's rectangle inside the viewport, the widget that receives
        // mouse events for items.
        const auto click = [funds](int row) {
            QTest::mouseClick(funds->viewport(), Qt::LeftButton, {}, funds->visualItemRect(funds->item(row)).center());
        };
        MessageHooks().shown.clear();
        int chosen = 1;
        if (how == "click") {
            click(1);
        } else if (how == "down") {
            funds->setFocus();
            QTest::keyClick(funds, Qt::Key_Down);
        } else if (how == "click-down") {
            click(0);
            QTest::keyClick(funds, Qt::Key_Down);
        } else if (how == "click-down-up") {
            click(1);
            QTest::keyClick(funds, Qt::Key_Down);
            QTest::keyClick(funds, Qt::Key_Up);
        } else {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(funds);
            QVERIFY(list != nullptr && list->tableInterface() != nullptr);
            QVERIFY(list->tableInterface()->selectRow(1));
        }
        // Splitting at the comma gives the code and name; value returns an empty string if a part
        // is missing instead of failing.
        const QStringList line = funds->item(chosen)->text().split(u',');
        QCOMPARE(Find<QLineEdit>(editor.get(), "txtCode")->text(), line.value(0));
        QCOMPARE(Find<QLineEdit>(editor.get(), "txtNaam")->text(), line.value(1));
        QCOMPARE(MessageHooks().shown, std::vector<QString>{});
        // The keyboard goes on from the chosen line.
        QTest::keyClick(funds, Qt::Key_Down);
        // From row 1, Down reaches row 2, "BAA,Foo", so Code must then show "BAA".
        QCOMPARE(Find<QLineEdit>(editor.get(), "txtCode")->text(), funds->item(2)->text().section(u',', 0, 0));
        QCOMPARE(MessageHooks().shown, std::vector<QString>{});
    }

    // Enter in the search box searches and leaves the editor open; the results
    // window then has the keyboard, on its list.
    void enterInTheSearchBoxSearches() {
        // The simulator accepts the key "demo"; its environment is copied into this process,
        // overwriting earlier values, before the editor is built.
        test::ServiceSimProcess sim({"--key", "demo"});
        for (const auto& [name, value] : sim.environment()) ::setenv(name.c_str(), value.c_str(), 1);
        auto editor = OpenEditor();
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        QTest::mouseClick(Find<QRadioButton>(editor.get(), "optSearchSource0"), Qt::LeftButton);
        auto* box = Find<QLineEdit>(editor.get(), "txtSearchField");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, "apple inc");
        QSignalSpy finished(editor.get(), &ListEditor::searchFinished);
        QTest::keyClick(box, Qt::Key_Return);
        // Visibility is checked both right after Enter and after the answer, so neither the key
        // press nor the results closed the editor.
        QVERIFY(editor->isVisible());
        QVERIFY(finished.wait(30000));
        QVERIFY(editor->isVisible());
        auto* results = editor->findChild<SearchResults*>("frmSearchResults");
        QVERIFY(results != nullptr && results->isVisible());
        // QTRY_COMPARE polls because activating the results window goes through the window system
        // and is not immediate.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(results));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QTreeWidget>(results, "cboSearchResults")));
        results->close();
    }

    void everyControlHasAnAccessibleName() {
        auto editor = OpenEditor();
        editor->show();
        int checked = 0;
        for (QWidget* widget : editor->findChildren<QWidget*>()) {
            // Unnamed widgets and Qt's internal qt_ children are skipped; every other named widget
            // must have an accessible name.
            if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_")) continue;
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
            ++checked;
        }
        // The lower bound keeps the loop from passing by finding no named widgets at all.
        QVERIFY(checked >= 25);
    }

    void relabelsInDutch() {
        auto editor = OpenEditor();
        // The language changes while the editor is open, so its texts must be relabelled in place;
        // English is set again afterwards, and init does so too if a comparison fails first.
        SetInterfaceLanguage("Nederlands");
        QCOMPARE(Find<QPushButton>(editor.get(), "cmdAdd")->text(), QString("Toevoegen"));
        QCOMPARE(Find<QPushButton>(editor.get(), "cmdSearch")->text(), QString("&Zoek"));
        QCOMPARE(editor->windowTitle(), QString("Bewerk de downloadlijst"));
        SetInterfaceLanguage("English");
    }

    // Without a source, typing keeps Search disabled and shows exactly one message; source 2
    // enables it with the EODHD tooltip and shows chkBonds, source 0 hides it, and an empty box
    // disables Search again.
    void searchNeedsASourceAndText() {
        auto editor = OpenEditor();
        auto* button = Find<QPushButton>(editor.get(), "cmdSearch");
        QTest::keyClicks(Find<QLineEdit>(editor.get(), "txtSearchField"), "ap");
        QVERIFY(!button->isEnabled());
        QCOMPARE(MessageHooks().shown, std::vector<QString>{"Please select a source for the search"});
        Find<QRadioButton>(editor.get(), "optSearchSource2")->setChecked(true);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->toolTip(), QString("Search with EODHD"));
        QVERIFY(Find<QCheckBox>(editor.get(), "chkBonds")->isVisibleTo(editor.get()));
        Find<QRadioButton>(editor.get(), "optSearchSource0")->setChecked(true);
        QVERIFY(!Find<QCheckBox>(editor.get(), "chkBonds")->isVisibleTo(editor.get()));
        Find<QLineEdit>(editor.get(), "txtSearchField")->clear();
        QVERIFY(!button->isEnabled());
    }

    void searchFillsTheResults_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("code");
        QTest::newRow("Tiingo") << 0 << "AAPL";
        QTest::newRow("Alpha Vantage") << 1 << "AAPL";
        // EODHD codes carry an exchange suffix, so the expected code for that source is AAPL.US.
        QTest::newRow("EODHD") << 2 << "AAPL.US";
    }
    void searchFillsTheResults() {
        QFETCH(int, source);
        QFETCH(QString, code);
        test::ServiceSimProcess sim({"--key", "demo"});
        for (const auto& [name, value] : sim.environment()) ::setenv(name.c_str(), value.c_str(), 1);
        // The list is rewritten to hold only KO, so taking AAPL is not refused as already present,
        // the case aFoundCodeAlreadyInTheListIsTold checks.
        test::WriteAll(dir->path() / kList, "KO,Coca-Cola\r\n");
        auto editor = OpenEditor();
        // The signal fires once per successful search, carrying the number of the source used.
        QSignalSpy counted(editor.get(), &ListEditor::searchRequestCounted);
        Search(*editor, source, "apple inc");
        QCOMPARE(counted.count(), 1);
        QCOMPARE(counted.front().front().toInt(), source);
        auto* results = editor->findChild<SearchResults*>("frmSearchResults");
        QVERIFY(results != nullptr && results->isVisible());
        auto* list = Find<QTreeWidget>(results, "cboSearchResults");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), code);
        QCOMPARE(list->topLevelItem(0)->text(1), QString("Apple Inc"));
        QVERIFY(!list->topLevelItem(0)->text(3).isEmpty());  // the type
        list->setCurrentItem(list->topLevelItem(0));
        MessageHooks().shown.clear();
        // Taking the chosen match closes the results, fills Code and Name in the editor and shows
        // no message.
        QTest::mouseClick(Find<QPushButton>(results, "cmdAddTicker"), Qt::LeftButton);
        QVERIFY(!results->isVisible());
        QCOMPARE(Find<QLineEdit>(editor.get(), "txtCode")->text(), code);
        QCOMPARE(Find<QLineEdit>(editor.get(), "txtNaam")->text(), QString("Apple Inc"));
        QVERIFY(MessageHooks().shown.empty());
    }

    void searchFailuresAreExplained_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("Tiingo") << 0 << "Tiingo did not accept your API key. Please check the key in the settings.";
        QTest::newRow("Alpha Vantage") << 1
                                       << "Alpha Vantage did not accept your API key. Please check the key in the "
                                          "settings.";
        QTest::newRow("EODHD") << 2 << "EODHD did not accept your API key. Please check the key in the settings.";
    }
    void searchFailuresAreExplained() {
        QFETCH(int, source);
        QFETCH(QString, message);
        // The simulator accepts only "another" while all settings hold "demo", so every source
        // refuses the key; no request is counted and no results window is created.
        test::ServiceSimProcess sim({"--key", "another"});
        for (const auto& [name, value] : sim.environment()) ::setenv(name.c_str(), value.c_str(), 1);
        auto editor = OpenEditor();
        QSignalSpy counted(editor.get(), &ListEditor::searchRequestCounted);
        Search(*editor, source, "apple");
        QCOMPARE(LastMessage(), message);
        QCOMPARE(counted.count(), 0);
        QVERIFY(editor->findChild<SearchResults*>("frmSearchResults") == nullptr);
    }

    void aFoundCodeAlreadyInTheListIsTold() {
        test::ServiceSimProcess sim({"--key", "demo"});
        for (const auto& [name, value] : sim.environment()) ::setenv(name.c_str(), value.c_str(), 1);
        // The unchanged init list holds AAPL, so taking the Tiingo match AAPL is refused with a
        // message naming the code.
        auto editor = OpenEditor();  // the list holds AAPL
        Search(*editor, 0, "apple inc");
        auto* results = editor->findChild<SearchResults*>("frmSearchResults");
        auto* list = Find<QTreeWidget>(results, "cboSearchResults");
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(Find<QPushButton>(results, "cmdAddTicker"), Qt::LeftButton);
        QCOMPARE(LastMessage(), QString("The code AAPL is already in this list."));
    }

    void resultsWindowTakesOnlyARealMatch() {
        QWidget owner;
        // The results window is built directly with a plain owner; empty matches show a single
        // "Nothing found" row.
        SearchResults results(&owner);
        QSignalSpy chosen(&results, &SearchResults::tickerChosen);
        results.ShowMatches({});
        results.show();
        auto* list = Find<QTreeWidget>(&results, "cboSearchResults");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("Nothing found"));
        // Nothing selected: said, and the window stays.
        QTest::mouseClick(Find<QPushButton>(&results, "cmdAddTicker"), Qt::LeftButton);
        QCOMPARE(LastMessage(), QString("Nothing selected"));
        QVERIFY(results.isVisible());
        // "Nothing found" cannot be taken; the window closes.
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(Find<QPushButton>(&results, "cmdAddTicker"), Qt::LeftButton);
        QCOMPARE(LastMessage(), QString("Not possible with the selected item"));
        QVERIFY(!results.isVisible());
        QCOMPARE(chosen.count(), 0);
        // A name with a comma is cut there.
        results.ShowMatches({SearchMatch{"APLE", "Apple Hospitality REIT, Inc", "US", "Stock"}});
        results.show();
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(Find<QPushButton>(&results, "cmdAddTicker"), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.front().at(0).toString(), QString("APLE"));
        QCOMPARE(chosen.front().at(1).toString(), QString("Apple Hospitality REIT"));
    }

    // Pictures of the editor with search results, in both languages, when
    // TALLYVANE_SCREENSHOT_DIR names a folder.
    void screenshots() {
        const QByteArray folder = qgetenv("TALLYVANE_SCREENSHOT_DIR");
        // Without the variable the test is skipped, not failed.
        if (folder.isEmpty()) QSKIP("TALLYVANE_SCREENSHOT_DIR is not set");
        for (const char* language : {"English", "Nederlands"}) {
            SetInterfaceLanguage(language);
            auto editor = OpenEditor();
            Find<QRadioButton>(editor.get(), "optSearchSource2")->setChecked(true);
            Find<QLineEdit>(editor.get(), "txtSearchField")->setText("apple");
            editor->show();
            // The width is at least 620 pixels, with the height taken from the size hint.
            editor->resize(editor->sizeHint().expandedTo(QSize(620, 0)));
            // The results window is a child of the editor and is deleted with it at the end of
            // each pass.
            auto* results = new SearchResults(editor.get());
            results->ShowMatches({SearchMatch{"AAPL.US", "Apple Inc", "US", "Common Stock"},
                                  SearchMatch{"APLE.US", "Apple Hospitality REIT Inc", "US", "Common Stock"},
                                  SearchMatch{"AAPL.MX", "Apple Inc", "MX", "Common Stock"}});
            results->show();
            QPixmap editorPicture = editor->grab();
            QPixmap resultsPicture = results->grab();
            // The two pictures sit side by side with a 10 pixel gap, as high as the taller; the
            // rest is filled with the background colour.
            QPixmap both(editorPicture.width() + resultsPicture.width() + 10,
                         std::max(editorPicture.height(), resultsPicture.height()));
            both.fill(QColor(216, 228, 248));
            QPainter painter(&both);
            painter.drawPixmap(0, 0, editorPicture);
            painter.drawPixmap(editorPicture.width() + 10, 0, resultsPicture);
            painter.end();
            // The English pass saves list-editor.png and the Dutch pass list-editor-nl.png in the
            // given folder.
            const QString name = QString::fromLatin1(folder) +
                                 (QString(language) == "English" ? "/list-editor.png" : "/list-editor-nl.png");
            QVERIFY(both.save(name));
        }
        SetInterfaceLanguage("English");
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with init before each;
// the moc include supplies the Q_OBJECT code for this class.
QTEST_MAIN(ListEditorTest)
#include "ListEditorTest.moc"
