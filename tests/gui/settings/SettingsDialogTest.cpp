// The settings dialog on its real widgets: what OK hands to the save
// function, what keeps the dialog open, presets, option rules, languages.
#include <QtTest>

#include <QAccessible>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Keyring.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "convert/OutputPresets.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsHooks.h"
#include "model/SettingsFile.h"
#include "settingsedit/OptionRules.h"
#include "settingsedit/OutputLayoutRules.h"
#include "support/ScratchDir.h"

using tv::Settings;
using tv::gui::SettingsDialog;

namespace {

// Every field the dialog edits or passes through, one per line, so a
// difference shows by name.
QString Describe(const Settings& s) {
    // Collects one "label=value" line per field in a fixed order and joins them with newlines, so
    // a QCOMPARE of two descriptions fails on a readable block whose first differing line names
    // the field. Fields not listed here, such as bKeysInKeyring and bIncludeToday, are not
    // compared through it; the tests that care about them read them directly.
    QStringList lines;
    auto add = [&lines](const char* name, const auto& value) {
        // Strings are written as text. Every other value (flags, counts, limits) is cast to long
        // long, so a ticked flag reads "bDecimalDot=1" and an unticked one "bDecimalDot=0". A
        // field type that does not convert to long long stops the build here instead of printing
        // something misleading.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            lines << QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromStdString(value));
        else
            lines << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(static_cast<long long>(value));
    };
    add("strOpslagPad", s.storageFolder);
    add("strTempPad", s.temporaryFolder);
    add("bSavePerDir", s.bSavePerDir);
    add("strOutputFormat", s.strOutputFormat);
    add("strOutputDateFormat", s.strOutputDateFormat);
    add("strDelimiter", s.strDelimiter);
    add("bDecimalDot", s.bDecimalDot);
    add("strTaProgram", s.strTaProgram);
    add("strLandCode", s.removeCodeExtension);
    add("strTaal", s.language);
    add("strUsername", s.strUsername);
    add("strPassword", s.strPassword);
    add("bAutomaticFileName", s.bAutomaticFileName);
    add("strFixedFilename", s.strFixedFilename);
    add("strFileExtension", s.strFileExtension);
    add("bCodeFN", s.bCodeFN);
    add("bNameFN", s.bNameFN);
    add("bDateFN", s.bDateFN);
    add("bDLlistFN", s.bDLlistFN);
    add("bOneFilePerStock", s.bOneFilePerStock);
    add("bAllInOne", s.bAllInOne);
    add("bOverWriteFiles", s.bOverWriteFiles);
    add("bAscendingDates", s.bAscendingDates);
    add("bAddHeader", s.bAddHeader);
    add("strHeaderText", s.strHeaderText);
    add("bAppendFiles", s.bAppendFiles);
    add("bRememberDownloadSettings", s.bRememberDownloadSettings);
    add("choices.fund", s.choices.fund);
    add("choices.lastUsedList", s.choices.lastUsedList);
    add("bFixedDLtime", s.bFixedDLtime);
    add("sDLtime", s.sDLtime);
    add("bAutoStart", s.bAutoStart);
    add("bShutSystemDown", s.bShutSystemDown);
    add("bShowNotif", s.bShowNotif);
    add("bShowNoQuotes", s.bShowNoQuotes);
    add("bSaveRawData", s.bSaveRawData);
    // Per-service values are reached through Account(source), and Limit(name) picks one named
    // limit inside that account, so each of these lines reads one service's key, limit, plan or
    // counter.
    add("sAvAPIkey", s.Account(tv::kAlphaVantageSource).apiKey);
    add("sTiingoAPIkey", s.Account(tv::kTiingoSource).apiKey);
    add("sMktDataAPIkey", s.Account(tv::kMarketDataSource).apiKey);
    add("sMktStackAPIkey", s.Account(tv::kMarketstackSource).apiKey);
    add("sEodHdAPIkey", s.Account(tv::kEodhdSource).apiKey);
    add("lAlphaVantageRateLimit", s.Account(tv::kAlphaVantageSource).Limit(tv::kAlphaVantageRateLimit.name));
    add("lTiingoHourLimit", s.Account(tv::kTiingoSource).Limit(tv::kTiingoHourLimit.name));
    add("lTiingoDayLimit", s.Account(tv::kTiingoSource).Limit(tv::kTiingoDayLimit.name));
    add("lMarketDataRateLimit", s.Account(tv::kMarketDataSource).Limit(tv::kMarketDataRateLimit.name));
    add("lEodHdRateLimit", s.Account(tv::kEodhdSource).Limit(tv::kEodHdRateLimit.name));
    add("bAlphaVpaid", s.Account(tv::kAlphaVantageSource).paidPlan);
    add("iParallelDownloads", s.iParallelDownloads);
    add("sMktDataRateLimitRemaining", s.Account(tv::kMarketDataSource).remaining);
    add("iEodHdCount", s.Account(tv::kEodhdSource).count);
    add("sWindowX", s.sWindowX);
    return lines.join(u'\n');
}

// Looks a child widget up by object name and type. A missing control, or one of another type
// (findChild then returns null), ends the whole run through qFatal with the name, instead of a
// null dereference later. Renaming a control in the dialog therefore needs the same rename in
// these tests.
template <typename W>
W* Find(QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
}

// Goes through QAbstractButton::click, so check boxes, radio buttons, push buttons and tool
// buttons toggle and emit their signals as if clicked with the mouse. A disabled button ignores
// the click, so a click on a button the rules have disabled changes nothing.
void Click(QWidget& dialog, const char* name) { Find<QAbstractButton>(dialog, name)->click(); }

// Replaces the box's text by selecting all of it and sending real key presses, so the dialog's
// validators and edit handlers see the input as a person would type it. An empty text needs the
// Delete key, because keyClicks with nothing to send would leave the old text standing.
void Type(QWidget& dialog, const char* name, const QString& text) {
    auto* box = Find<QLineEdit>(dialog, name);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// Picks a combo entry by its visible text and ends the run if no entry has that text.
void Choose(QWidget& dialog, const char* name, const QString& entry) {
    auto* combo = Find<QComboBox>(dialog, name);
    const int index = combo->findText(entry);
    if (index < 0) qFatal("no entry %s", qPrintable(entry));
    combo->setCurrentIndex(index);
    // setCurrentIndex raises only currentIndexChanged; Qt sends activated for a user's choice
    // alone, so it is emitted by hand to reach handlers that react to a person's pick. Choosing
    // the entry that is already current still emits it.
    emit combo->activated(index);
}

// Turns std::string into QString, so QCOMPARE prints both sides as readable text when they differ.
QString S(const std::string& text) { return QString::fromStdString(text); }

// Copies the message texts the hooks collected since init cleared them, in the order they were
// shown, so a test can compare the whole list at once.
QStringList Shown() {
    const auto& shown = tv::gui::MessageHooks().shown;
    return QStringList(shown.begin(), shown.end());
}

// The desktop keyring as a test sets it up: available or not, holding what
// the dialog stored.
struct KeyringStub : tv::Keyring {
    // Held through a shared_ptr because the dialog receives the stub as a unique_ptr from the
    // factory hook; a test that keeps its own copy of the pointer can still read what was stored
    // after the dialog has dropped the stub.
    std::shared_ptr<std::map<std::string, std::string>> secrets =
        std::make_shared<std::map<std::string, std::string>>();
    // Returned as the keyring's availability. The default-constructed value counts as usable:
    // keysGoToTheKeyringAndLeaveTheSettingsFile waits for the check box to enable with it.
    tv::KeyringTrouble unavailable;
    tv::KeyringTrouble Unavailable() override { return unavailable; }
    // A name never stored returns a default-constructed answer; a stored one returns Found with
    // its secret.
    tv::KeyringAnswer Lookup(const std::string& name) override {
        const auto found = secrets->find(name);
        if (found == secrets->end()) return {};
        return {tv::KeyringAnswer::Outcome::Found, found->second, {}};
    }
    // Store and Remove always succeed and leave the trouble argument untouched; Store overwrites
    // an existing secret of the same name.
    bool Store(const std::string& name, const std::string& secret, tv::KeyringTrouble&) override {
        (*secrets)[name] = secret;
        return true;
    }
    bool Remove(const std::string& name, tv::KeyringTrouble&) override {
        secrets->erase(name);
        return true;
    }
};

// A keyring that answers only when the test lets it go (or after a long
// while, so a window that waits for it fails the test instead of hanging),
// as one does that waits for an unlock prompt nobody sees.
struct KeyringGate {
    // Guards open and calls, which the test thread and the thread asking the keyring touch at the
    // same time. The dialog keeps taking key presses while Wait blocks, so the keyring calls run
    // away from the GUI thread.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int calls = 0;

    // Counts the call before blocking, so Calls rises as soon as a question is asked, not when it
    // is answered. The predicate ignores spurious wakeups; after 20 seconds without Open the call
    // goes through anyway and the answer comes late, which fails a polled check instead of hanging
    // the run.
    void Wait() {
        std::unique_lock lock(mutex);
        ++calls;
        opened.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
    }
    // Sets open for good and wakes every waiter; each later Wait on this gate returns at once, so
    // a second silent phase needs a new gate.
    void Open() {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    // Reads the count under the lock, so the test thread sees the increment made on the keyring's
    // thread.
    int Calls() {
        const std::lock_guard lock(mutex);
        return calls;
    }
};

// Only the availability question and Store wait at the gate; Lookup and Remove answer at once
// through the stub. Every keyring made over the same shared gate waits on it together.
struct GatedKeyring : KeyringStub {
    std::shared_ptr<KeyringGate> gate;
    explicit GatedKeyring(std::shared_ptr<KeyringGate> g) : gate(std::move(g)) {}
    tv::KeyringTrouble Unavailable() override {
        gate->Wait();
        return KeyringStub::Unavailable();
    }
    bool Store(const std::string& name, const std::string& secret, tv::KeyringTrouble& why) override {
        gate->Wait();
        return KeyringStub::Store(name, secret, why);
    }
};

// Stands in for the save function: each call keeps a copy of the settings it was handed and
// returns answer, so a test can count saves, read what was saved and, with answer set to false,
// make the save fail.
struct Recorder {
    std::vector<Settings> saved;
    bool answer = true;
    // The lambda captures this, so every call lands in this Recorder's vector.
    SettingsDialog::SaveFunction Function() {
        return [this](const Settings& s) {
            saved.push_back(s);
            return answer;
        };
    }
};

}  // namespace

// Qt Test runs each private slot as a test, calling initTestCase once first and init before every
// test and every data row. scratch_ holds the folders the settings point at; folders_ is handed to
// every dialog as the program's folders.
class SettingsDialogTest : public QObject {
    Q_OBJECT

    tv::test::ScratchDir scratch_;
    // Filled once in initTestCase and shared by every dialog the tests build.
    tv::ProgramFolders folders_;

    // Settings as the reader leaves them, with folders that exist.
    Settings Base() const {
        // The storage and temporary folders lie in the scratch folder and are created in
        // initTestCase, so the dialog's folder check passes on OK. strTaProgram holds the
        // user-format value, so no preset is chosen at the start. The key, window position and
        // fund choice hold values Describe compares, so a dialog that reset or dropped them would
        // fail the comparisons.
        Settings s;
        s.storageFolder = scratch_.folder() + "store/";
        s.temporaryFolder = scratch_.folder() + "temp/";
        s.strTaProgram = std::string(tv::kUserFormat);
        s.Account(tv::kAlphaVantageSource).apiKey = "AVKEY";
        s.sWindowX = "120";
        s.choices.fund = 7;
        return s;
    }

private slots:
    void initTestCase() {
        // Both folders must exist before any dialog opens; only the missing-folder case points
        // elsewhere on purpose.
        std::filesystem::create_directories(scratch_.path() / "store");
        std::filesystem::create_directories(scratch_.path() / "temp");
        folders_.sDocumentsFolder = scratch_.folder();
        folders_.sSystemTempFolder = scratch_.folder() + "temp/";
        // With the hooks active, the texts of message windows are collected in shown, which the
        // tests compare through Shown().
        tv::gui::MessageHooks().active = true;
        // The default URL hook reports success and records nothing; the web-button tests put their
        // own in and restore this one.
        tv::gui::SettingsHooks().openUrl = [](const QUrl&) { return true; };
    }

    void init() {
        // Clearing here keeps messages from one test or data row out of the next.
        tv::gui::MessageHooks().shown.clear();
        tv::gui::MessageHooks().answers.clear();
        // OK after choosing Dutch (languageSwitchRelabelsTheOpenDialog) changes the interface
        // language; resetting it keeps the English texts the other tests expect.
        tv::gui::SetInterfaceLanguage("English");
    }

    // One row per entry of the cases array below, by index; the count 13 must match that array's
    // length, or a row reads past its end.
    void okHandsTheEditedSettingsToTheSaveFunction_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 13; ++i) QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void okHandsTheEditedSettingsToTheSaveFunction() {
        // Each case pairs the edit made through the widgets with the change it must cause in
        // Base(); expect is applied to a fresh Base() and every described field is compared.
        struct Case {
            const char* name;
            std::function<void(QWidget&)> edit;
            std::function<void(Settings&)> expect;
        };
        const Case cases[] = {
            {"nothing changed", [](QWidget&) {}, [](Settings&) {}},
            {"append files", [](QWidget& d) { Click(d, "chkAppend"); },
             [](Settings& s) {
                 // Appending files also turns on overwriting and turns off the date in the file
                 // name, by the dialog's option rules.
                 s.bAppendFiles = s.bOverWriteFiles = true;
                 s.bDateFN = false;
             }},
            {"keys lose the blanks around them",
             [](QWidget& d) {
                 // The blanks are typed through the keyboard on both sides; the saved key is
                 // "TIINGO-1" without them.
                 Type(d, "txtAPIkeyTiingo", QStringLiteral("  TIINGO-1  "));
                 // An empty Type clears Base's key, which must save as empty rather than keep the
                 // old value.
                 Type(d, "txtAPIkeyAV", QString());
             },
             [](Settings& s) {
                 s.Account(tv::kTiingoSource).apiKey = "TIINGO-1";
                 s.Account(tv::kAlphaVantageSource).apiKey.clear();
             }},
            {"decimal comma turns the comma delimiter into a semicolon",
             [](QWidget& d) { Choose(d, "cboDecimal", QStringLiteral(",")); },
             [](Settings& s) {
                 // Base's delimiter is the comma, which cannot stay beside a comma decimal sign,
                 // so it moves to ";".
                 s.bDecimalDot = false;
                 s.strDelimiter = ";";
             }},
            {"a typed delimiter is kept as typed",
             [](QWidget& d) {
                 // The delimiter box is editable: typing into its line edit sets a delimiter that
                 // is not among its entries.
                 auto* edit = Find<QComboBox>(d, "cboDelimiter")->lineEdit();
                 edit->selectAll();
                 QTest::keyClicks(edit, QStringLiteral(":"));
             },
             [](Settings& s) { s.strDelimiter = ":"; }},
            {"tab delimiter", [](QWidget& d) { Choose(d, "cboDelimiter", QStringLiteral("tab")); },
             [](Settings& s) { s.strDelimiter = "\t"; }},
            {"a preset with its further settings",
             [](QWidget& d) { Choose(d, "cboTAprog", QStringLiteral("MetaTrader 4")); },
             [](Settings& s) {
                 // The expectation is computed by OptionRules on the same start, so the dialog
                 // must apply a preset, with all its further option steps, exactly as the rules
                 // object does, without this case listing them.
                 tv::OptionRules rules(s);
                 rules.ApplyPreset("MetaTrader 4");
             }},
            {"fixed download time",
             [](QWidget& d) {
                 // Fixed time must be ticked first: the hour box is hidden and auto start disabled
                 // until then, as optionRulesShowInTheBoxes shows.
                 Click(d, "chkFixedDLtime");
                 Type(d, "txtHr", QStringLiteral("7"));
                 Type(d, "txtMin", QStringLiteral("05"));
                 Click(d, "chkAutoStart");
             },
             [](Settings& s) {
                 s.bFixedDLtime = s.bAutoStart = true;
                 // The time is kept as hour and minute joined by a comma, as typed: "7" and "05"
                 // give "7,05", with the minute's zero kept.
                 s.sDLtime = "7,05";
             }},
            {"auto start and shut down count only with a fixed download time",
             [](QWidget& d) {
                 // Auto start and shut down are ticked while allowed, then fixed time is unticked;
                 // the saved settings must equal Base, so both flags fall away with it.
                 Click(d, "chkFixedDLtime");
                 Click(d, "chkAutoStart");
                 Click(d, "chkAutoShutDown");
                 Click(d, "chkFixedDLtime");
             },
             [](Settings&) {}},
            {"paid Alpha Vantage plan and limits; an empty limit is its default",
             [](QWidget& d) {
                 // optFree1 chooses the paid plan of kAlphaVantageSource, so paidPlan becomes
                 // true.
                 Click(d, "optFree1");
                 Type(d, "txtRateLimitAV", QStringLiteral("75"));
                 // Emptying this box saves 1000 as kTiingoDayLimit, the value this case expects
                 // for an empty limit.
                 Type(d, "txtRateLimitTiingo1", QString());
             },
             [](Settings& s) {
                 s.Account(tv::kAlphaVantageSource).paidPlan = true;
                 s.Account(tv::kAlphaVantageSource).Limit(tv::kAlphaVantageRateLimit.name) = 75;
                 s.Account(tv::kTiingoSource).Limit(tv::kTiingoDayLimit.name) = 1000;
             }},
            {"a fixed file name with its own extension",
             [](QWidget& d) {
                 // chkFixed switches from the automatic name to a fixed one; name and extension
                 // are then saved as typed and bAutomaticFileName turns false.
                 Click(d, "chkFixed");
                 Type(d, "txtFixedFileName", QStringLiteral("latest"));
                 Type(d, "txtExtension", QStringLiteral("txt"));
             },
             [](Settings& s) {
                 s.bAutomaticFileName = false;
                 s.strFixedFilename = "latest";
                 s.strFileExtension = "txt";
             }},
            {"a column layout of one's own",
             [](QWidget& d) {
                 Click(d, "chkTekst");  // the fixed text leaves; columns 0, 2, 3 ... are left
                 Click(d, "chkNaam");
                 // The name takes column 1. The saved format lists field,column pairs, each
                 // followed by a comma: here the name at 1 and the code at 0, the rest in their
                 // places.
                 Type(d, "txtColNaam", QStringLiteral("1"));
             },
             [](Settings& s) { s.strOutputFormat = "Name,1,Code,0,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,"; }},
            {"header and code extension",
             [](QWidget& d) {
                 // One file per day is ticked first, so that ticking the header must bring back
                 // one file per stock; the expectation leaves the file options as in Base, which
                 // shows that round trip.
                 Click(d, "chkOneFilePerDay");
                 Click(d, "chkAddHeader");  // a header wants one file per stock again
                 Type(d, "txtHeaderInput", QStringLiteral("Code,Date,Close"));
                 // Ticking chkLandCode saves removeCodeExtension as "1".
                 Click(d, "chkLandCode");
             },
             [](Settings& s) {
                 s.bAddHeader = true;
                 s.strHeaderText = "Code,Date,Close";
                 s.removeCodeExtension = "1";
             }},
        };
        // QFETCH gives this row's index; qInfo writes the case name, so the log shows which case a
        // failing row ran.
        QFETCH(int, index);
        const Case& c = cases[index];
        qInfo() << c.name;
        Recorder recorder;
        // A fresh dialog per row, from Base(); the Recorder receives what OK passes on.
        SettingsDialog dialog(Base(), folders_, recorder.Function());
        c.edit(dialog);
        Click(dialog, "cmdOK");
        // No message may appear: any message means OK found a fault and kept the dialog open.
        QCOMPARE(Shown(), QStringList{});
        QCOMPARE(recorder.saved.size(), std::size_t{1});
        Settings expected = Base();
        c.expect(expected);
        // The saved settings and the ones EditedSettings reports afterwards must both match the
        // expectation field by field.
        QCOMPARE(Describe(recorder.saved[0]), Describe(expected));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Describe(dialog.EditedSettings()), Describe(expected));
    }

    // Ticking "Keep API keys in the desktop keyring" puts the keys there on
    // OK, and the settings file is then written without them.
    void keysGoToTheKeyringAndLeaveTheSettingsFile() {
        // Shared with every stub the factory makes, so it outlives the dialog and holds what OK
        // stored.
        auto secrets = std::make_shared<std::map<std::string, std::string>>();
        // The hook is a factory: each call builds a new stub over the same map.
        tv::gui::SettingsHooks().keyring = [secrets] {
            auto stub = std::make_unique<KeyringStub>();
            stub->secrets = secrets;
            return std::unique_ptr<tv::Keyring>(std::move(stub));
        };
        Recorder recorder;
        SettingsDialog dialog(Base(), folders_, recorder.Function());
        auto* box = Find<QCheckBox>(dialog, "chkKeysInKeyring");
        // The availability answer arrives after construction, so QTRY_VERIFY polls until the box
        // enables.
        QTRY_VERIFY(box->isEnabled());
        QCOMPARE(box->text(), QStringLiteral("Keep API keys in the desktop keyring"));
        Click(dialog, "chkKeysInKeyring");
        Click(dialog, "cmdOK");
        // The keys are stored first and the save follows later, so the save count is polled.
        QTRY_COMPARE(recorder.saved.size(), std::size_t{1});
        QCOMPARE(Shown(), QStringList{});
        QVERIFY(recorder.saved[0].bKeysInKeyring);
        // The key Base gave to kAlphaVantageSource is stored under the name
        // "alphavantage-api-key".
        QCOMPARE(S((*secrets)["alphavantage-api-key"]), QStringLiteral("AVKEY"));
        // ComposeSettingsText builds the settings file's text from the saved settings: the key
        // must be absent, while its line stays, with an empty value ending in CRLF.
        const std::string text = tv::ComposeSettingsText(recorder.saved[0], {});
        QVERIFY(text.find("AVKEY") == std::string::npos);
        QVERIFY(text.find("Alpha Vantage API Key=\r\n") != std::string::npos);
        // The hook is cleared so dialogs in later tests do not reach this stub.
        tv::gui::SettingsHooks().keyring = {};
    }

    // The reason beside the disabled check box is the program's own text in
    // the dialog's language, and follows the language box; the technical
    // detail is not shown.
    void keyringThatCannotBeAskedDisablesTheCheckBox_data() {
        // Each row: a failure kind as int, and the reason the label must show in English and in
        // Dutch.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("dutch");
        QTest::newRow("no session bus") << int(tv::KeyringFailure::NoSessionBus)
                                        << QStringLiteral("no desktop session (DBUS_SESSION_BUS_ADDRESS is not set)")
                                        << QStringLiteral(
                                               "geen bureaubladsessie (DBUS_SESSION_BUS_ADDRESS is niet ingesteld)");
        QTest::newRow("no secret service")
            << int(tv::KeyringFailure::NoSecretService)
            << QStringLiteral("no desktop keyring (Secret Service) runs in this session")
            << QStringLiteral("in deze sessie draait geen sleutelbos van het bureaublad (Secret Service)");
        QTest::newRow("locked") << int(tv::KeyringFailure::Denied)
                                << QStringLiteral("the desktop keyring is locked or refused access")
                                << QStringLiteral(
                                       "de sleutelbos van het bureaublad is vergrendeld of weigerde de toegang");
        QTest::newRow("timed out") << int(tv::KeyringFailure::TimedOut)
                                   << QStringLiteral("the desktop keyring did not answer within 3 seconds")
                                   << QStringLiteral(
                                          "de sleutelbos van het bureaublad antwoordde niet binnen 3 seconden");
        QTest::newRow("other") << int(tv::KeyringFailure::Other)
                               << QStringLiteral("the desktop keyring reported an error")
                               << QStringLiteral("de sleutelbos van het bureaublad meldde een fout");
    }
    // The stub's trouble carries a technical detail besides the kind; the label must equal the
    // program's own text exactly, so the detail never reaches it.
    void keyringThatCannotBeAskedDisablesTheCheckBox() {
        QFETCH(int, kind);
        QFETCH(QString, english);
        QFETCH(QString, dutch);
        tv::gui::SettingsHooks().keyring = [kind] {
            auto stub = std::make_unique<KeyringStub>();
            stub->unavailable = {tv::KeyringFailure(kind), "org.freedesktop.DBus.Error.Technical: detail"};
            return std::unique_ptr<tv::Keyring>(std::move(stub));
        };
        Settings start = Base();
        // Starting in Dutch and switching to English later checks that the reason follows the
        // language box.
        start.language = "Nederlands";
        SettingsDialog dialog(start, folders_, Recorder().Function());
        // The Accounts page is opened and the dialog shown, because isVisible is true only for a
        // widget whose window is shown.
        dialog.OpenPage(tv::SettingsPage::Accounts);
        dialog.show();
        auto* box = Find<QCheckBox>(dialog, "chkKeysInKeyring");
        auto* reason = Find<QLabel>(dialog, "lblKeyringUnavailable");
        // The keyring answers after construction, so the compare is polled.
        QTRY_COMPARE(reason->text(), dutch);
        QVERIFY(!box->isEnabled());
        QVERIFY(reason->isVisible());
        // The same reason is the box's accessible description, so a screen reader also tells why
        // the box is disabled.
        QCOMPARE(box->accessibleDescription(), dutch);
        // Pictures for the documentation; only when asked for.
        const QByteArray folder = qgetenv("TALLYVANE_SCREENSHOTS");
        // Only one row saves a picture, so the file is written once per run.
        if (!folder.isEmpty() && kind == int(tv::KeyringFailure::NoSessionBus))
            QVERIFY(dialog.grab().save(QString::fromLocal8Bit(folder) + "/accounts-keyring-unavailable-nl.png"));
        // The language box is on the General page; choosing English there relabels the reason at
        // once, while the keyring is not asked again.
        dialog.OpenPage(tv::SettingsPage::General);
        Choose(dialog, "cboTaal", QStringLiteral("English"));
        QCOMPARE(reason->text(), english);
        tv::gui::SettingsHooks().keyring = {};
    }

    // The dialog opens at once while the keyring is silent: the check box
    // waits, disabled and saying so, and follows the keyring's answer.
    void dialogOpensWhileTheKeyringIsSilent() {
        // The gate stays closed, so the keyring's availability question blocks until the test
        // opens it.
        auto gate = std::make_shared<KeyringGate>();
        // Every keyring the factory makes waits on this one gate.
        tv::gui::SettingsHooks().keyring = [gate] { return std::unique_ptr<tv::Keyring>(new GatedKeyring(gate)); };
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        dialog.OpenPage(tv::SettingsPage::Accounts);
        dialog.show();
        auto* box = Find<QCheckBox>(dialog, "chkKeysInKeyring");
        auto* reason = Find<QLabel>(dialog, "lblKeyringUnavailable");
        // Right after construction the box is disabled and the label says the keyring is being
        // checked.
        QVERIFY(!box->isEnabled());
        QCOMPARE(reason->text(), QStringLiteral("Checking the desktop keyring…"));
        // The window answers meanwhile: a person types a key.
        QTRY_COMPARE(gate->Calls(), 1);
        Type(dialog, "txtAPIkeyTiingo", QStringLiteral("TYPED"));
        QCOMPARE(Find<QLineEdit>(dialog, "txtAPIkeyTiingo")->text(), QStringLiteral("TYPED"));
        QVERIFY(!box->isEnabled());
        // Opening the gate lets the answer through: the box enables and the waiting text hides.
        gate->Open();
        QTRY_VERIFY(box->isEnabled());
        QVERIFY(reason->isHidden());
        tv::gui::SettingsHooks().keyring = {};
    }

    // OK with the keys going to a silent keyring: the dialog stays usable
    // as a window (its buttons wait) and saves once the keyring answered.
    void okWaitsForTheKeyringWithoutBlocking() {
        // The first gate holds the page's availability question; secrets is shared so the test can
        // read what OK stored.
        auto gate = std::make_shared<KeyringGate>();
        auto secrets = std::make_shared<std::map<std::string, std::string>>();
        tv::gui::SettingsHooks().keyring = [gate, secrets] {
            auto keyring = std::make_unique<GatedKeyring>(gate);
            keyring->secrets = secrets;
            return std::unique_ptr<tv::Keyring>(std::move(keyring));
        };
        Recorder recorder;
        Settings start = Base();
        // The keys are already kept in the keyring, so OK must write the changed key there before
        // saving.
        start.bKeysInKeyring = true;
        SettingsDialog dialog(start, folders_, recorder.Function());
        dialog.show();
        gate->Open();  // the page's question
        QTRY_VERIFY(Find<QCheckBox>(dialog, "chkKeysInKeyring")->isEnabled());
        // An opened gate lets every later call through, so a new closed gate is needed to hold the
        // work OK starts; the factory now builds keyrings over it and the same secrets.
        auto reopened = std::make_shared<KeyringGate>();
        tv::gui::SettingsHooks().keyring = [reopened, secrets] {
            auto keyring = std::make_unique<GatedKeyring>(reopened);
            keyring->secrets = secrets;
            return std::unique_ptr<tv::Keyring>(std::move(keyring));
        };
        Type(dialog, "txtAPIkeyTiingo", QStringLiteral("NEWKEY"));
        // OK starts the keyring work and returns at once: nothing is saved yet, and OK is disabled
        // so a second click cannot start the work again.
        Click(dialog, "cmdOK");
        QVERIFY(recorder.saved.empty());
        QVERIFY(!Find<QToolButton>(dialog, "cmdOK")->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);  // no Cancel while the keys are on their way
        QVERIFY(dialog.isVisible());
        // Opening the second gate lets the keyring finish, and the save follows.
        reopened->Open();
        QTRY_COMPARE(recorder.saved.size(), std::size_t{1});
        // The key typed in this dialog reaches the keyring.
        QCOMPARE(S((*secrets)["tiingo-api-key"]), QStringLiteral("NEWKEY"));
        // The Alpha Vantage key the user did not touch is not written again.
        QCOMPARE(secrets->count("alphavantage-api-key"), std::size_t{0});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        tv::gui::SettingsHooks().keyring = {};
    }

    // One row per entry of the cases array below; the count 7 must match its length.
    void faultsKeepTheDialogOpenOnTheirPage_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 7; ++i) QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void faultsKeepTheDialogOpenOnTheirPage() {
        using P = tv::SettingsPage;
        // start changes Base before the dialog opens; messages lists the texts expected, in order;
        // page is where the dialog must stand afterwards.
        struct Case {
            const char* name;
            std::function<void(Settings&)> start;
            std::function<void(QWidget&)> edit;
            QStringList messages;
            P page;
        };
        // The closing notice for a wrong layout; it follows the specific column message, or stands
        // alone when notifications are off.
        const QString invalid = QStringLiteral("The column numbers entered are incorrect.");
        const Case cases[] = {
            {"missing column",
             [](Settings&) {},
             [](QWidget& d) { Type(d, "txtColCode", QStringLiteral("3")); },
             {QStringLiteral("Column number 0 is not present!"), invalid},
             P::OutputFormat},
            {"doubled column",
             [](Settings&) {},
             [](QWidget& d) {
                 // Open interest is ticked and given column 7, which the volume also takes, so 7
                 // appears twice.
                 Click(d, "chkOI");
                 Type(d, "txtColOI", QStringLiteral("7"));
                 Type(d, "txtColVolume", QStringLiteral("7"));
             },
             {QStringLiteral("Column number 7 is found more than once!"), invalid},
             P::OutputFormat},
            {"without notifications only the notice",
             [](Settings& s) { s.bShowNotif = false; },
             [](QWidget& d) { Type(d, "txtColCode", QStringLiteral("3")); },
             {invalid},
             P::OutputFormat},
            {"hour out of range",
             [](Settings&) {},
             [](QWidget& d) {
                 // 24 is one past the allowed 0 to 23.
                 Click(d, "chkFixedDLtime");
                 Type(d, "txtHr", QStringLiteral("24"));
             },
             {QStringLiteral("The hour of the fixed download time must be a number from 0 to 23.")},
             P::General},
            {"missing temporary folder",
             [](Settings& s) { s.temporaryFolder = "/no/such/folder/"; },
             [](QWidget&) {},
             {QStringLiteral("A non existing folder is found. Please select an existing folder.")},
             P::General},
            {"fixed name of one character",
             [](Settings&) {},
             [](QWidget& d) {
                 // A fixed name of one character is refused with the request to fill in a file
                 // name.
                 Click(d, "chkFixed");
                 Type(d, "txtFixedFileName", QStringLiteral("q"));
             },
             {QStringLiteral("Please fill in a filename")},
             P::General},
            {"delimiter equal to the decimal sign",
             [](Settings&) {},
             [](QWidget& d) {
                 // "." as delimiter equals Base's decimal dot.
                 auto* edit = Find<QComboBox>(d, "cboDelimiter")->lineEdit();
                 edit->selectAll();
                 QTest::keyClicks(edit, QStringLiteral("."));
             },
             {QStringLiteral("The delimiter cannot be the same as the decimal sign.")},
             P::OutputFormat},
        };
        QFETCH(int, index);
        const Case& c = cases[index];
        qInfo() << c.name;
        Settings start = Base();
        c.start(start);
        Recorder recorder;
        SettingsDialog dialog(start, folders_, recorder.Function());
        // Even rows open on Accounts and odd ones on General, so a case either makes the dialog
        // move to the fault's page or keep it, as the case's page says.
        dialog.OpenPage(index % 2 == 0 ? P::Accounts : P::General);
        c.edit(dialog);
        Click(dialog, "cmdOK");
        // The messages must match in text and in order.
        QCOMPARE(Shown(), c.messages);
        QVERIFY(recorder.saved.empty());
        // The dialog did not accept, so result() keeps QDialog::Rejected and the dialog stays
        // open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(int(dialog.CurrentPage()), int(c.page));
    }

    void exampleLineSaysNotValidWhileTheLayoutIs() {
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        auto* example = Find<QLabel>(dialog, "lblGekozenFormaat");
        // Base's layout as the summary line shows it.
        QCOMPARE(example->text(), QStringLiteral("Output format: Code,D,MM/DD/YY,Open,High,Low,Close,Volume"));
        // Code moved to column 9 leaves gaps in the numbering, so the summary says not valid and
        // the preview is emptied.
        Type(dialog, "txtColCode", QStringLiteral("9"));
        QCOMPARE(example->text(), QStringLiteral("Output format: Not valid"));
        QVERIFY(Find<QLabel>(dialog, "lblPreview")->text().isEmpty());
        // Putting the code back at 0 restores the preview with its sample line.
        Type(dialog, "txtColCode", QStringLiteral("0"));
        QVERIFY(Find<QLabel>(dialog, "lblPreview")->text().startsWith(QStringLiteral("ASML.AS,D,03/06/24,892.0")));
    }

    void storedValuesShowAsStored() {
        Settings start = Base();
        // ":" is not an entry of the list, yet the editable box shows it.
        start.strDelimiter = ":";
        // "6,15" is split at the comma into the hour and minute boxes.
        start.sDLtime = "6,15";
        SettingsDialog typed(start, folders_, Recorder().Function());
        QCOMPARE(Find<QComboBox>(typed, "cboDelimiter")->currentText(), QStringLiteral(":"));
        QCOMPARE(Find<QLineEdit>(typed, "txtHr")->text(), QStringLiteral("6"));
        QCOMPARE(Find<QLineEdit>(typed, "txtMin")->text(), QStringLiteral("15"));

        // A preset named in the settings decides its own layout.
        start.strTaProgram = "Excel ; ,";
        // start still holds ":" as delimiter; the preset's own delimiter, decimal sign and date
        // format win over the stored ones.
        SettingsDialog preset(start, folders_, Recorder().Function());
        QCOMPARE(Find<QComboBox>(preset, "cboTAprog")->currentText(), QStringLiteral("Excel ; ,"));
        QCOMPARE(Find<QComboBox>(preset, "cboDelimiter")->currentText(), QStringLiteral(";"));
        QCOMPARE(Find<QComboBox>(preset, "cboDecimal")->currentText(), QStringLiteral(","));
        QCOMPARE(Find<QComboBox>(preset, "cboDatumFormat")->currentText(), QStringLiteral("DD MMM YYYY"));
    }

    void cancelAndEscapeSaveNothing() {
        // One pass leaves with Cancel and one with Escape, each with its own dialog and recorder.
        for (bool escape : {false, true}) {
            Recorder recorder;
            SettingsDialog dialog(Base(), folders_, recorder.Function());
            dialog.show();
            // Edits before leaving must not be saved, and the chosen language must not reach the
            // interface.
            Click(dialog, "chkAppend");
            Choose(dialog, "cboTaal", QStringLiteral("Nederlands"));
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                Click(dialog, "cmdCancel");
            QVERIFY(recorder.saved.empty());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(S(tv::gui::InterfaceLanguage()), QStringLiteral("English"));
        }
    }

    void aFailedSaveKeepsTheDialogOpen() {
        Recorder recorder;
        // With answer false the save function reports a failure.
        recorder.answer = false;
        SettingsDialog dialog(Base(), folders_, recorder.Function());
        Choose(dialog, "cboTaal", QStringLiteral("Nederlands"));
        Click(dialog, "cmdOK");
        // The save function ran once; its failure leaves the dialog unaccepted and the interface
        // language unchanged.
        QCOMPARE(recorder.saved.size(), std::size_t{1});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(S(tv::gui::InterfaceLanguage()), QStringLiteral("English"));
    }

    // The controls show exactly what each preset sets.
    void eachPresetShowsItsFields() {
        // Every preset OutputPresets returns is checked in a dialog of its own, so one preset's
        // leftovers cannot mask another's.
        for (const tv::OutputPreset& preset : tv::OutputPresets()) {
            const QString name = QString::fromUtf8(preset.name.data(), qsizetype(preset.name.size()));
            SettingsDialog dialog(Base(), folders_, Recorder().Function());
            Choose(dialog, "cboTAprog", name);
            QCOMPARE(Find<QComboBox>(dialog, "cboTAprog")->currentText(), name);
            const Settings& edited = dialog.EditedSettings();
            QCOMPARE(S(edited.strOutputFormat), S(std::string(preset.format)));
            // ParseOutputFormat splits the preset's format into a tick and a column per field, the
            // reference the boxes are checked against.
            const tv::OutputLayout layout = tv::ParseOutputFormat(preset.format);
            // Both arrays follow the order of layout.fields, because the loop indexes all three
            // with the same i; a new layout field needs an entry in each array.
            const char* boxes[] = {"chkNaam", "chkCode", "chkTekst", "chkDatum",  "chkOpen",
                                   "chkHoog", "chkLaag", "chkSlot",  "chkVolume", "chkOI"};
            const char* columns[] = {"txtColNaam", "txtColCode", "txtColTekst", "txtColDatum",  "txtColOpen",
                                     "txtColHoog", "txtColLaag", "txtColSlot",  "txtColVolume", "txtColOI"};
            for (int i = 0; i < tv::kLayoutFieldCount; ++i) {
                QCOMPARE(Find<QCheckBox>(dialog, boxes[i])->isChecked(), layout.fields[i].ticked);
                // The column box is compared only for ticked fields.
                if (layout.fields[i].ticked)
                    QCOMPARE(Find<QLineEdit>(dialog, columns[i])->text(), S(layout.fields[i].column));
            }
            QCOMPARE(Find<QComboBox>(dialog, "cboDatumFormat")->currentText(), S(std::string(preset.dateFormat)));
            QCOMPARE(Find<QComboBox>(dialog, "cboDelimiter")->currentText(), S(std::string(preset.delimiter)));
            // Entry 0 of the decimal box is the dot and entry 1 the comma.
            QCOMPARE(Find<QComboBox>(dialog, "cboDecimal")->currentIndex(), preset.decimalDot ? 0 : 1);
            // Each further step of a preset names an option with on or off and sometimes a text;
            // boxOf maps the check-box options to their boxes, and options not in it are not
            // checked as boxes.
            for (const tv::PresetStep& step : preset.steps) {
                using O = tv::PresetOption;
                const std::pair<O, const char*> boxOf[] = {{O::AscendingDates, "chkAscendingDates"},
                                                           {O::AppendFiles, "chkAppend"},
                                                           {O::OneFilePerDate, "chkOneFilePerDay"},
                                                           {O::OneFilePerStock, "chkOneFilePerStock"},
                                                           {O::AllInOne, "chkAllInOne"},
                                                           {O::CodeInFileName, "chkCodeFN"},
                                                           {O::NameInFileName, "chkNameFN"},
                                                           {O::DateInFileName, "chkDateFN"},
                                                           {O::ListNameInFileName, "chkDLlist"},
                                                           {O::AddHeader, "chkAddHeader"}};
                for (const auto& [option, box] : boxOf)
                    if (option == step.option) QCOMPARE(Find<QCheckBox>(dialog, box)->isChecked(), step.on);
                // The file extension and header steps also carry a text, compared with their line
                // edits.
                if (step.option == O::FileExtension)
                    QCOMPARE(Find<QLineEdit>(dialog, "txtFileExt")->text(), S(std::string(step.text)));
                if (step.option == O::AddHeader)
                    QCOMPARE(Find<QLineEdit>(dialog, "txtHeaderInput")->text(), S(std::string(step.text)));
            }
            // Any change of the layout afterwards makes it the user's own.
            Click(dialog, "chkOI");
            // Entry 0 of the preset box is the user's own layout.
            QCOMPARE(Find<QComboBox>(dialog, "cboTAprog")->currentIndex(), 0);
        }
    }

    // The decimal sign alone keeps the preset, also when it moves a ","
    // delimiter to ";", and the next opening shows it again; only the Excel
    // presets, named after their decimal sign, become the user's layout.
    void decimalSignAloneKeepsThePreset() {
        Recorder recorder;
        SettingsDialog dialog(Base(), folders_, recorder.Function());
        // A preset not named after its decimal sign, so changing the sign alone must keep it.
        Choose(dialog, "cboTAprog", QStringLiteral("MetaStock ASCII 7 columns"));
        // The comma decimal sign moves the preset's "," delimiter to ";", while the preset box
        // keeps its choice.
        Choose(dialog, "cboDecimal", QStringLiteral(","));
        QCOMPARE(Find<QComboBox>(dialog, "cboTAprog")->currentText(), QStringLiteral("MetaStock ASCII 7 columns"));
        QCOMPARE(Find<QComboBox>(dialog, "cboDelimiter")->currentText(), QStringLiteral(";"));
        // The saved settings keep the preset's name together with the comma decimal sign.
        Click(dialog, "cmdOK");
        const Settings saved = recorder.saved.at(0);
        QCOMPARE(S(saved.strTaProgram), QStringLiteral("MetaStock ASCII 7 columns"));
        QVERIFY(!saved.bDecimalDot);

        // A dialog opened from those saved settings shows the same three values, so the preset
        // does not force its own decimal sign back.
        SettingsDialog again(saved, folders_, Recorder().Function());
        QCOMPARE(Find<QComboBox>(again, "cboTAprog")->currentText(), QStringLiteral("MetaStock ASCII 7 columns"));
        QCOMPARE(Find<QComboBox>(again, "cboDecimal")->currentText(), QStringLiteral(","));
        QCOMPARE(Find<QComboBox>(again, "cboDelimiter")->currentText(), QStringLiteral(";"));

        // For a preset named after its decimal sign, changing the sign turns the choice into the
        // user's format.
        SettingsDialog excel(Base(), folders_, Recorder().Function());
        Choose(excel, "cboTAprog", QStringLiteral("Excel , ."));
        Choose(excel, "cboDecimal", QStringLiteral(","));
        QCOMPARE(Find<QComboBox>(excel, "cboTAprog")->currentText(), QString::fromLatin1(tv::kUserFormat.data()));
    }

    // Stepping through the presets with the arrow keys leaves exactly the
    // layout the last one gives on its own: no header, file content or file
    // name of an earlier preset stays behind, and what a preset changed on
    // the General page is said on the Output format page.
    void presetsBrowsedWithArrowKeysLeaveOnlyTheLastOne() {
        Settings start = Base();
        // A header text of the user's own, which presets with a header replace and later ones
        // without must give back.
        start.strHeaderText = "My,own,header";
        SettingsDialog dialog(start, folders_, Recorder().Function());
        dialog.show();
        // Opens the page that holds the preset box.
        Click(dialog, "cmdOutputFormat");
        auto* presets = Find<QComboBox>(dialog, "cboTAprog");
        presets->setFocus();
        // Home moves to entry 0; each Down then moves one entry, and the dialog applies each entry
        // as the box changes.
        QTest::keyClick(presets, Qt::Key_Home);
        for (int index = 1; index < presets->count(); ++index) {
            QTest::keyClick(presets, Qt::Key_Down);
            const QString name = presets->currentText();
            QCOMPARE(presets->currentIndex(), index);
            // A second dialog from the same start picks only this preset; the browsed dialog must
            // match it in every described field, in two boxes and in the preview.
            SettingsDialog alone(start, folders_, Recorder().Function());
            Choose(alone, "cboTAprog", name);
            const Settings& browsed = dialog.EditedSettings();
            const Settings& once = alone.EditedSettings();
            QCOMPARE(Describe(browsed), Describe(once));
            QCOMPARE(Find<QCheckBox>(dialog, "chkAddHeader")->isChecked(), once.bAddHeader);
            QCOMPARE(Find<QCheckBox>(dialog, "chkAllInOne")->isChecked(), once.bAllInOne);
            QCOMPARE(Find<QLabel>(dialog, "lblPreview")->text(), Find<QLabel>(alone, "lblPreview")->text());
            // A preset that changed any of these four General-page options must show a note in
            // lblPresetChanges, and one that changed none must leave it empty.
            const bool generalChanged =
                once.bAllInOne != start.bAllInOne || once.bOneFilePerStock != start.bOneFilePerStock ||
                once.bAscendingDates != start.bAscendingDates || once.bDLlistFN != start.bDLlistFN;
            QCOMPARE(!Find<QLabel>(dialog, "lblPresetChanges")->text().isEmpty(), generalChanged);
        }
        // A header the user wrote comes back when a preset without one follows one with one.
        Choose(dialog, "cboTAprog", QStringLiteral("Visionexpert"));
        Choose(dialog, "cboTAprog", QStringLiteral("Quicken"));
        // After the second preset no header is ticked, the user's text is back and no note is
        // shown.
        QVERIFY(!dialog.EditedSettings().bAddHeader);
        QCOMPARE(S(dialog.EditedSettings().strHeaderText), QStringLiteral("My,own,header"));
        QVERIFY(Find<QLabel>(dialog, "lblPresetChanges")->text().isEmpty());
    }

    void includeTodayIsOnTheGeneralPage() {
        Settings start = Base();
        // Starting ticked, so one click must leave it unticked in the saved settings.
        start.bIncludeToday = true;
        Recorder recorder;
        SettingsDialog dialog(start, folders_, recorder.Function());
        dialog.show();
        auto* box = Find<QCheckBox>(dialog, "chkIncludeToday");
        QVERIFY(box->isVisible());
        QVERIFY(box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("Include today in 'Historical'"));
        // A real mouse click near the box's left edge, halfway down, toggles it the way a person
        // would.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        Click(dialog, "cmdOK");
        QVERIFY(!recorder.saved.at(0).bIncludeToday);
    }

    // One size for every page, both languages and a header; the preview
    // shows all its lines.
    void oneSizeForEveryPageAndLanguage() {
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        dialog.show();
        // Events are processed so the layout settles before the size is read.
        QApplication::processEvents();
        const QSize size = dialog.size();
        Click(dialog, "cmdOutputFormat");
        QApplication::processEvents();
        // Switching pages keeps the size.
        QCOMPARE(dialog.size(), size);
        // The preset ticks the header; the two clicks untick it and tick it again, and the size
        // must not change with the header shown.
        Choose(dialog, "cboTAprog", QStringLiteral("Visionexpert"));
        Click(dialog, "chkAddHeader");
        Click(dialog, "chkAddHeader");
        QVERIFY(dialog.EditedSettings().bAddHeader);
        QApplication::processEvents();
        QCOMPARE(dialog.size(), size);
        auto* preview = Find<QLabel>(dialog, "lblPreview");
        // Two line breaks: the preview shows three lines.
        QCOMPARE(preview->text().count(u'\n'), 2);
        // A very large rectangle measures the whole text's height without wrapping; it must fit
        // the label's contents, and the label must end inside its parent.
        const QRect needed = preview->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, preview->text());
        QVERIFY2(needed.height() <= preview->contentsRect().height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(preview->contentsRect().height())));
        QVERIFY(preview->geometry().bottom() < preview->parentWidget()->contentsRect().bottom());
        Click(dialog, "cmdAccounts");
        QApplication::processEvents();
        QCOMPARE(dialog.size(), size);
        Click(dialog, "cmdGeneral");
        // Dutch captions are longer; the size still does not change.
        Choose(dialog, "cboTaal", QStringLiteral("Nederlands"));
        QApplication::processEvents();
        QCOMPARE(dialog.size(), size);
        // The size is large enough for the longer Dutch captions.
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->isVisible()) QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->objectName()));
    }

    // Opened on the Accounts page (no key yet), the first service's frame is
    // in view and its key box has the focus.
    void accountsPageOpensOnTheFirstService() {
        Settings start = Base();
        // Without a key for the first service, so the Accounts page is where that key is entered.
        start.Account(tv::kAlphaVantageSource).apiKey.clear();
        SettingsDialog dialog(start, folders_, Recorder().Function());
        dialog.OpenPage(tv::SettingsPage::Accounts);
        dialog.show();
        QApplication::processEvents();
        // framAPI0 is the first service's frame.
        auto* first = Find<QGroupBox>(dialog, "framAPI0");
        QVERIFY(first->isVisible());
        QVERIFY(!first->visibleRegion().isEmpty());
        // The visible region is as tall as the frame, so no part of it is clipped.
        QCOMPARE(first->visibleRegion().boundingRect().height(), first->height());
        // The focus is in the first service's key box, ready for typing.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(Find<QLineEdit>(dialog, "txtAPIkeyAV")));
    }

    void optionRulesShowInTheBoxes() {
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        auto ticked = [&dialog](const char* name) { return Find<QCheckBox>(dialog, name)->isChecked(); };
        // One file per day unticks one file per stock.
        Click(dialog, "chkOneFilePerDay");
        QVERIFY(!ticked("chkOneFilePerStock"));
        // The list name in the file name forces all in one, clears one file per day and clears
        // code, name and date from the file name.
        Click(dialog, "chkDLlist");
        QVERIFY(ticked("chkAllInOne") && !ticked("chkOneFilePerDay"));
        QVERIFY(!ticked("chkCodeFN") && !ticked("chkNameFN") && !ticked("chkDateFN"));
        // Unticking the list name restores the three name parts and one file per stock.
        Click(dialog, "chkDLlist");
        QVERIFY(ticked("chkCodeFN") && ticked("chkNameFN") && ticked("chkDateFN"));
        QVERIFY(ticked("chkOneFilePerStock") && !ticked("chkAllInOne"));

        auto* autoStart = Find<QCheckBox>(dialog, "chkAutoStart");
        // Auto start is disabled and the hour box hidden until fixed time is ticked.
        QVERIFY(!autoStart->isEnabled());
        QVERIFY(Find<QLineEdit>(dialog, "txtHr")->isHidden());
        Click(dialog, "chkFixedDLtime");
        QVERIFY(autoStart->isEnabled());
        QVERIFY(!Find<QLineEdit>(dialog, "txtHr")->isHidden());

        // A fixed name replaces the automatic one; isVisibleTo is used because the dialog is not
        // shown.
        Click(dialog, "chkFixed");
        QVERIFY(!ticked("optAutomatic") && Find<QLineEdit>(dialog, "txtFixedFileName")->isVisibleTo(&dialog));
        // Ticking overwrite switches back to the automatic name and unticks the fixed one.
        Click(dialog, "chkOverWrite");
        QVERIFY(ticked("optAutomatic") && !ticked("chkFixed"));
    }

    void unitLabelsFollowTheAlphaVantagePlan() {
        Settings start = Base();
        start.Account(tv::kAlphaVantageSource).paidPlan = true;
        SettingsDialog dialog(start, folders_, Recorder().Function());
        auto* unit = Find<QLabel>(dialog, "lblUnitAV");
        // The paid plan counts requests per minute.
        QCOMPARE(unit->text(), QStringLiteral("Requests/minute"));
        // optFree0 chooses the free plan, counted per day.
        Click(dialog, "optFree0");
        QCOMPARE(unit->text(), QStringLiteral("Requests/day"));
        // The other service's unit does not follow this plan.
        QCOMPARE(Find<QLabel>(dialog, "lblUnitMarketData")->text(), QStringLiteral("Requests/minute"));
        // The unit is relabelled in Dutch at once, and the plan radio buttons still change it
        // afterwards.
        Choose(dialog, "cboTaal", QStringLiteral("Nederlands"));
        QCOMPARE(unit->text(), QStringLiteral("Downloads/dag"));
        Click(dialog, "optFree1");
        QCOMPARE(unit->text(), QStringLiteral("Downloads/minuut"));
    }

    void webButtonsOpenTheServicesPages() {
        QStringList opened;
        // opened is captured by reference; the hook is restored before the comparison.
        tv::gui::SettingsHooks().openUrl = [&opened](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        // Button 0 opens one page for the free plan and another after optFree1 chooses the paid
        // plan; button 4 opens its own service's page.
        Click(dialog, "cmdToTheWebsite0");
        Click(dialog, "optFree1");
        Click(dialog, "cmdToTheWebsite0");
        Click(dialog, "cmdToTheWebsite4");
        tv::gui::SettingsHooks().openUrl = [](const QUrl&) { return true; };
        const QStringList expected = {QStringLiteral("https://www.alphavantage.co/"),
                                      QStringLiteral("https://www.alphavantage.co/premium/"),
                                      QStringLiteral("https://eodhd.com/")};
        // The addresses must come in click order.
        QCOMPARE(opened, expected);
    }

    void aWebButtonSaysSoWhenNothingOpensThePage() {
        tv::gui::SettingsHooks().openUrl = [](const QUrl&) { return false; };  // no browser set up
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        // Cleared after construction, so only messages caused by the click count.
        tv::gui::MessageHooks().shown.clear();
        Click(dialog, "cmdToTheWebsite4");
        tv::gui::SettingsHooks().openUrl = [](const QUrl&) { return true; };
        const auto& shown = tv::gui::MessageHooks().shown;
        // Exactly one message, naming the address that could not be opened and saying nothing
        // could open it.
        QCOMPARE(shown.size(), std::size_t{1});
        QVERIFY2(shown.front().contains(QStringLiteral("https://eodhd.com/")), qPrintable(shown.front()));
        QVERIFY2(shown.front().startsWith(QStringLiteral("Nothing on this computer could open")),
                 qPrintable(shown.front()));
    }

    void pickedFolderIsSavedWithASeparator() {
        // The current picker hook is kept and put back right after the click.
        auto saved = tv::gui::SettingsHooks().pickFolder;
        QString title;
        // Records the picker's title and returns the temporary folder without a trailing slash.
        tv::gui::SettingsHooks().pickFolder = [&](QWidget*, const QString& t, const QString&) {
            title = t;
            return QString::fromStdString(scratch_.folder() + "temp");
        };
        Recorder recorder;
        SettingsDialog dialog(Base(), folders_, recorder.Function());
        Click(dialog, "cmdOpslagPad");
        tv::gui::SettingsHooks().pickFolder = saved;
        QCOMPARE(title, QStringLiteral("Select a folder for storage"));
        // The dialog adds the separator, both in the label and in the saved storageFolder.
        QCOMPARE(Find<QLabel>(dialog, "lblOpslagPad")->text(), S(scratch_.folder() + "temp/"));
        Click(dialog, "cmdOK");
        QCOMPARE(S(recorder.saved.at(0).storageFolder), S(scratch_.folder() + "temp/"));
    }

    void secretsShowDotsUntilAsked() {
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        // The five key boxes and the password box start masked.
        for (const char* box : {"txtAPIkeyAV", "txtAPIkeyEodHd", "txtAPIkeyMktData", "txtAPIkeyMktStack",
                                "txtAPIkeyTiingo", "txtPassword"})
            QCOMPARE(Find<QLineEdit>(dialog, box)->echoMode(), QLineEdit::Password);
        // The show button switches its key box to plain text and back.
        Click(dialog, "cmdShowKeyAV");
        QCOMPARE(Find<QLineEdit>(dialog, "txtAPIkeyAV")->echoMode(), QLineEdit::Normal);
        Click(dialog, "cmdShowKeyAV");
        QCOMPARE(Find<QLineEdit>(dialog, "txtAPIkeyAV")->echoMode(), QLineEdit::Password);
    }

    void typedEqualsSignsAndControlCharactersAreRefused() {
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        // In these four boxes a typed "=" is dropped and the rest kept.
        for (const char* name : {"txtHeaderInput", "txtUsername", "txtPassword", "txtAPIkeyTiingo"}) {
            Type(dialog, name, QStringLiteral("a=b"));
            QCOMPARE(Find<QLineEdit>(dialog, name)->text(), QStringLiteral("ab"));
        }
        // In the fixed file name "/" is dropped as well.
        Type(dialog, "txtFixedFileName", QStringLiteral("x=y/z"));
        QCOMPARE(Find<QLineEdit>(dialog, "txtFixedFileName")->text(), QStringLiteral("xyz"));
        // The fixed-text box refuses more: of "A=1,B" only "AB" stays, so the digit and the comma
        // go too.
        Type(dialog, "txtTekstVeld", QStringLiteral("A=1,B"));
        QCOMPARE(Find<QLineEdit>(dialog, "txtTekstVeld")->text(), QStringLiteral("AB"));
    }

    void languageSwitchRelabelsTheOpenDialog() {
        Recorder recorder;
        SettingsDialog dialog(Base(), folders_, recorder.Function());
        // The language frame's title is in the other language: "Taal" while the dialog is English.
        QCOMPARE(Find<QGroupBox>(dialog, "framLanguage")->title(), QStringLiteral("Taal"));
        // Choosing Dutch relabels the window, page button, frame, check box (with its mnemonic),
        // web button and summary line before OK.
        Choose(dialog, "cboTaal", QStringLiteral("Nederlands"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Instellingen"));
        QCOMPARE(Find<QPushButton>(dialog, "cmdGeneral")->text(), QStringLiteral("Algemeen"));
        QCOMPARE(Find<QGroupBox>(dialog, "framLanguage")->title(), QStringLiteral("Language"));
        QCOMPARE(Find<QCheckBox>(dialog, "chkSlot")->text(), QStringLiteral("&Slot"));
        QCOMPARE(Find<QPushButton>(dialog, "cmdToTheWebsite4")->text(), QStringLiteral("Naar de EODHD website"));
        QCOMPARE(Find<QLabel>(dialog, "lblGekozenFormaat")->text().left(15), QStringLiteral("Outputformaat: "));
        // The interface follows on OK, not before.
        QCOMPARE(S(tv::gui::InterfaceLanguage()), QStringLiteral("English"));
        // OK hands over the chosen language, and the interface switches only now.
        Click(dialog, "cmdOK");
        QCOMPARE(S(recorder.saved.at(0).language), QStringLiteral("Nederlands"));
        QCOMPARE(S(tv::gui::InterfaceLanguage()), QStringLiteral("Nederlands"));
    }

    // Screen readers hear the page buttons as page tabs, the shown page's
    // selected, and the folder labels by the folders they show.
    void pageButtonsAreTabsAndFolderLabelsTheirFolders() {
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        dialog.show();
        const char* pages[] = {"cmdGeneral", "cmdOutputFormat", "cmdAccounts"};
        // Each page button is clicked with the mouse; after each click all three must have the
        // PageTab role, and only the clicked one the selected state.
        for (const char* clicked : pages) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(clicked), Qt::LeftButton);
            for (const char* page : pages) {
                QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(dialog.findChild<QPushButton*>(page));
                QCOMPARE(tab->role(), QAccessible::PageTab);
                QCOMPARE(bool(tab->state().selected), qstrcmp(page, clicked) == 0);
            }
        }
        QAccessibleInterface* output =
            QAccessible::queryAccessibleInterface(dialog.findChild<QPushButton*>("cmdOutputFormat"));
        // The press action lets assistive tools switch pages.
        QVERIFY(output->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmdGeneral"), Qt::LeftButton);
        const QList<std::pair<const char*, const char*>> folders = {{"lblMapOpslag", "lblOpslagPad"},
                                                                    {"lblMapTemp", "lblTempPad"}};
        // Each folder value label's accessible name is the folder it shows, ending in "/".
        for (const auto& [captionName, valueName] : folders) {
            auto* value = dialog.findChild<QLabel*>(valueName);
            QAccessibleInterface* label = QAccessible::queryAccessibleInterface(value);
            QVERIFY(label->text(QAccessible::Name).endsWith(u'/'));
            QCOMPARE(label->text(QAccessible::Name), value->text());
            // Named by its caption (and by its group box, as every control in one).
            bool namedByCaption = false;
            // The relations can also hold the group box, so the loop looks for the caption among
            // them.
            for (const auto& [caption, relation] : label->relations(QAccessible::Label))
                namedByCaption = namedByCaption || caption->object() == dialog.findChild<QLabel*>(captionName);
            QVERIFY2(namedByCaption, captionName);
        }
    }

    void everyControlHasAnAccessibleName() {
        // Both languages are checked, since every caption changes with the language.
        for (const char* language : {"English", "Nederlands"}) {
            Settings start = Base();
            start.language = language;
            SettingsDialog dialog(start, folders_, Recorder().Function());
            QStringList unnamed;
            for (QWidget* widget : dialog.findChildren<QWidget*>()) {
                // A line edit whose parent is a combo box is the combo's own editor, named through
                // the combo, so it is skipped.
                const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                                     (qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget->parent()));
                // Object names are collected, so a failure lists every unnamed control at once.
                if (control && widget->accessibleName().isEmpty()) unnamed << widget->objectName();
            }
            QCOMPARE(unnamed, QStringList{});
        }
    }

    void openPageChoosesTheFirstPageShown() {
        SettingsDialog dialog(Base(), folders_, Recorder().Function());
        // Without OpenPage the dialog starts on the General page.
        QCOMPARE(int(dialog.CurrentPage()), int(tv::SettingsPage::General));
        // The int form of OpenPage: 2 is the Accounts page.
        dialog.OpenPage(2);
        QVERIFY(Find<QPushButton>(dialog, "cmdAccounts")->isChecked());
        QVERIFY(!Find<QPushButton>(dialog, "cmdGeneral")->isChecked());
        // The language frame is hidden, as it does not belong to the Accounts page.
        QVERIFY(Find<QGroupBox>(dialog, "framLanguage")->isHidden());
    }

    // Pictures of the three pages for the documentation; only when asked for.
    void screenshots() {
        const QByteArray folder = qgetenv("TALLYVANE_SCREENSHOTS");
        // Skipped unless the environment variable names a folder to write to.
        if (folder.isEmpty()) QSKIP("set TALLYVANE_SCREENSHOTS to a folder to take screenshots");
        const char* pages[] = {"general", "output", "accounts"};
        for (const char* language : {"English", "Nederlands"}) {
            Settings start = Base();
            start.language = language;
            // Example folders and a demo key appear in the pictures instead of the scratch
            // folders.
            start.storageFolder = "/home/user/Documents/Tallyvane Downloads/";
            start.temporaryFolder = "/tmp/";
            start.Account(tv::kAlphaVantageSource).apiKey = "DEMOKEY123";
            SettingsDialog dialog(start, folders_, Recorder().Function());
            dialog.SetSelectedListName("US Dow Jones Ind. Av. 30");
            dialog.show();
            for (int page = 0; page < 3; ++page) {
                // Pages 0, 1 and 2 are saved under the names in pages[]; the output page is shown
                // with a preset chosen.
                dialog.OpenPage(page);
                if (page == 1) Choose(dialog, "cboTAprog", QStringLiteral("MetaTrader 4"));
                // adjustSize fits the window to each page's content before it is grabbed.
                dialog.adjustSize();
                QApplication::processEvents();
                const QString file = QStringLiteral("%1/settings-%2-%3.png")
                                         .arg(QString::fromLocal8Bit(folder), QLatin1String(pages[page]),
                                              QLatin1String(language == std::string("English") ? "en" : "nl"));
                QVERIFY(dialog.grab().save(file));
            }
        }
        // The first start: the default settings hold no key, so the dialog
        // opens on the Accounts page.
        for (const char* language : {"English", "Nederlands"}) {
            Settings start;
            start.language = language;
            start.storageFolder = "/home/user/Documents/Tallyvane Downloads/";
            start.temporaryFolder = "/tmp/";
            // DefaultSettings completes start, which by the comment above holds no key.
            start = tv::DefaultSettings(start, {});
            SettingsDialog dialog(start, folders_, Recorder().Function());
            dialog.OpenPage(tv::SettingsPage::Accounts);
            dialog.show();
            QApplication::processEvents();
            const QString file = QStringLiteral("%1/first-start-accounts-%2.png")
                                     .arg(QString::fromLocal8Bit(folder),
                                          QLatin1String(language == std::string("English") ? "en" : "nl"));
            QVERIFY(dialog.grab().save(file));
        }
    }
};

// QTEST_MAIN builds the application object and runs the slots; the .moc include below supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
