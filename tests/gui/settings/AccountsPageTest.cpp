// The Accounts page is built from the service registry: every registered
// service has its frame, key box and limit boxes under the names its folder
// gives, in its place, and what a person types there reaches the settings
// key the folder names.
#include <QtTest>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "download/services/Registry.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "gui/common/MessageWindows.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsHooks.h"
#include "model/SettingsKeys.h"
#include "support/ScratchDir.h"

using tv::Settings;
using tv::gui::SettingsDialog;

namespace {

// qFatal stops the run when a name is missing, so callers use the result without a null check.
template <typename W>
W* Find(QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
}

// selectAll makes typed text replace the box's contents; empty text can't be typed, so Delete
// clears the selection instead.
void Type(QWidget& dialog, const char* name, const QString& text) {
    auto* box = Find<QLineEdit>(dialog, name);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// The value the settings file gets under a key, as the settings writer makes it.
std::string StoredValue(std::string_view keyName, const Settings& settings) {
    // An unknown key name stops the run instead of returning an empty value.
    const tv::SettingsKey* key = tv::FindSettingsKey(keyName);
    if (key == nullptr) qFatal("no settings key %s", std::string(keyName).c_str());
    // The designated initializer fills only the settings member of the argument SettingsKeyValue
    // takes.
    return tv::SettingsKeyValue(*key, {.settings = settings});
}

// Indexes come from the rows AddServiceRows makes, so each is within the registry.
const tv::Service& ServiceAt(int index) { return *tv::RegisteredServices()[static_cast<std::size_t>(index)]; }

}  // namespace

class AccountsPageTest : public QObject {
    Q_OBJECT

    tv::test::ScratchDir scratch_;
    // Filled in initTestCase with documents and temporary folders inside the scratch folder.
    tv::ProgramFolders folders_;
    // Each Settings the dialog saves is appended here; tests check that OK saved exactly once.
    std::vector<Settings> saved_;

    // Storage and temporary folders point into the scratch folder, whose folder() string the
    // subfolder names are appended to directly.
    Settings Base() const {
        Settings s;
        s.storageFolder = scratch_.folder() + "store/";
        s.temporaryFolder = scratch_.folder() + "temp/";
        return s;
    }

    SettingsDialog::SaveFunction Save() {
        // Records the settings and reports success, so the dialog behaves as after a good save.
        return [this](const Settings& s) {
            saved_.push_back(s);
            return true;
        };
    }

    // One row per registered service, named by its display name, holding only its registry index.
    void AddServiceRows() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(tv::RegisteredServices().size()); ++i)
            QTest::newRow(std::string(ServiceAt(i).profile.displayName).c_str()) << i;
    }

private slots:
    void initTestCase() {
        std::filesystem::create_directories(scratch_.path() / "store");
        std::filesystem::create_directories(scratch_.path() / "temp");
        folders_.sDocumentsFolder = scratch_.folder();
        folders_.sSystemTempFolder = scratch_.folder() + "temp/";
        tv::gui::MessageHooks().active = true;
        // Any web button press reports success through this hook instead of opening a link.
        tv::gui::SettingsHooks().openUrl = [](const QUrl&) { return true; };
    }

    // Clears saved_ before each test so counts start from zero.
    void init() { saved_.clear(); }

    // One frame per registered service, top to bottom in the places the
    // service folders give, each holding its own key box.
    void everyRegisteredServiceHasItsFrameInItsPlace() {
        SettingsDialog dialog(Base(), folders_, Save());
        dialog.OpenPage(tv::SettingsPage::Accounts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const auto services = tv::RegisteredServices();
        QCOMPARE(dialog.findChildren<QGroupBox*>(QRegularExpression(QStringLiteral("^framAPI"))).size(),
                 qsizetype(services.size()));
        // Indexed by each service's position; -1 marks a place not yet taken, so at() also fails
        // for a position past the service count.
        std::vector<int> tops(services.size(), -1);
        for (const tv::Service* service : services) {
            const tv::AccountFields& fields = service->accounts;
            auto* frame = Find<QGroupBox>(dialog, fields.frameName);
            QVERIFY(frame->isAncestorOf(Find<QLineEdit>(dialog, fields.keyBoxName)));
            QVERIFY(frame->isAncestorOf(Find<QAbstractButton>(dialog, fields.webButtonName)));
            for (const tv::AccountLimitField& limit : fields.limits) {
                QVERIFY(frame->isAncestorOf(Find<QLineEdit>(dialog, limit.boxName)));
                QVERIFY(!Find<QLabel>(dialog, limit.unitName)->text().isEmpty());
            }
            QCOMPARE(tops.at(std::size_t(fields.position)), -1);  // each place taken once
            tops.at(std::size_t(fields.position)) = frame->y();
        }
        // Sorted with no equal neighbours means the frames stand strictly top to bottom in
        // position order.
        QVERIFY(std::is_sorted(tops.begin(), tops.end()));
        QCOMPARE(std::adjacent_find(tops.begin(), tops.end()), tops.end());
    }

    // A key typed into a service's box (blanks around it dropped) is what
    // the settings file holds under the service's key name.
    void aTypedKeyReachesItsSettingsKey_data() { AddServiceRows(); }
    void aTypedKeyReachesItsSettingsKey() {
        QFETCH(int, index);
        const tv::Service& service = ServiceAt(index);
        SettingsDialog dialog(Base(), folders_, Save());
        dialog.OpenPage(tv::SettingsPage::Accounts);
        const QString key = QStringLiteral("KEY-%1").arg(index);
        // Spaces on both sides check that blanks are dropped: the stored value must be just KEY-n.
        Type(dialog, service.accounts.keyBoxName, QStringLiteral(" ") + key + QStringLiteral(" "));
        Find<QAbstractButton>(dialog, "cmdOK")->click();
        QCOMPARE(saved_.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(StoredValue(service.accounts.keySettingName, saved_[0])), key);
        // The other services' keys stay empty.
        for (const tv::Service* other : tv::RegisteredServices())
            if (other != &service) QVERIFY(StoredValue(other->accounts.keySettingName, saved_[0]).empty());
    }

    // A limit typed into a box is what the settings file holds under the
    // limit's key; an emptied box stands for the limit's own fallback.
    void aTypedLimitReachesItsSettingsKey_data() { AddServiceRows(); }
    // A field without a limit is a read-only box showing its fixed value; every other field is
    // tried with 321, stored as "321", and with an emptied box, stored as the limit's whenEmptyBox
    // value.
    void aTypedLimitReachesItsSettingsKey() {
        QFETCH(int, index);
        const tv::Service& service = ServiceAt(index);
        for (const tv::AccountLimitField& field : service.accounts.limits) {
            if (field.limit == nullptr) {
                SettingsDialog dialog(Base(), folders_, Save());
                auto* box = Find<QLineEdit>(dialog, field.boxName);
                QVERIFY(box->isReadOnly());
                QCOMPARE(box->text(), QString::fromLatin1(field.fixedValue));
                continue;
            }
            for (const auto& [typed, stored] : {std::pair{QStringLiteral("321"), std::string("321")},
                                                std::pair{QString(), std::to_string(field.limit->whenEmptyBox)}}) {
                // Each try opens a fresh dialog, and saved_ is cleared so the single-save check
                // holds per try.
                saved_.clear();
                SettingsDialog dialog(Base(), folders_, Save());
                dialog.OpenPage(tv::SettingsPage::Accounts);
                Type(dialog, field.boxName, typed);
                Find<QAbstractButton>(dialog, "cmdOK")->click();
                QCOMPARE(saved_.size(), std::size_t{1});
                QCOMPARE(StoredValue(field.limit->name, saved_[0]), stored);
            }
        }
    }

    // A list of every control of the page (name, place, texts, state) and the
    // page's tab order, with a picture of the whole page in both languages;
    // only when asked for, to compare the page before and after a change.
    void describeThePage() {
        // Skipped unless the dump folder is set, so ordinary runs write no files.
        const QByteArray folder = qgetenv("TALLYVANE_ACCOUNTS_DUMP");
        if (folder.isEmpty()) QSKIP("set TALLYVANE_ACCOUNTS_DUMP to a folder to describe the page");
        for (const char* language : {"English", "Nederlands"}) {
            Settings start = Base();
            start.language = language;
            start.Account(tv::kAlphaVantageSource).apiKey = "DEMOKEY123";
            // A key and a limit are filled in so the dump shows boxes with values, not only empty
            // ones.
            start.Account(tv::kTiingoSource).Limit(tv::kTiingoDayLimit.name) = 777;
            SettingsDialog dialog(start, folders_, Save());
            dialog.OpenPage(tv::SettingsPage::Accounts);
            dialog.show();
            dialog.resize(700, 1400);
            // Events are processed so the resized layout is final before widgets are grabbed and
            // measured.
            QApplication::processEvents();
            auto* panel = Find<QScrollArea>(dialog, "picAccounts")->widget();
            // The file stem ends in the first two letters of the language name, giving "En" and
            // "Ne".
            const QString stem =
                QStringLiteral("%1/accounts-%2").arg(QString::fromLocal8Bit(folder), QLatin1String(language).left(2));
            QVERIFY(panel->grab().save(stem + QStringLiteral(".png")));
            QFile out(stem + QStringLiteral(".txt"));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Text));
            QTextStream text(&out);
            // Each line gives class, name, parent, place relative to the panel, size, state and
            // the shown text; later casts overwrite earlier ones for widgets matching several.
            for (QWidget* w : panel->findChildren<QWidget*>()) {
                QString shown;
                if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text() + (b->isChecked() ? " [x]" : "");
                if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    shown = e->text() + (e->isReadOnly() ? " (read only)" : "") + " echo" +
                            QString::number(int(e->echoMode()));
                if (auto* g = qobject_cast<QGroupBox*>(w)) shown = g->title();
                text << w->metaObject()->className() << ' ' << w->objectName() << " parent "
                     << (w->parentWidget() ? w->parentWidget()->objectName() : QString()) << " at "
                     << w->mapTo(panel, QPoint()).x() << ',' << w->mapTo(panel, QPoint()).y() << ' ' << w->width()
                     << 'x' << w->height() << (w->isVisible() ? "" : " hidden") << (w->isEnabled() ? "" : " disabled")
                     << " | " << shown << " | tip " << w->toolTip() << " | name " << w->accessibleName() << '\n';
            }
            text << "tab order:";
            // Walks the focus chain from chkKeysInKeyring until it comes back to it or runs out,
            // listing only panel widgets that take Tab focus.
            QWidget* first = Find<QWidget>(dialog, "chkKeysInKeyring");
            QWidget* w = first;
            do {
                if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) text << ' ' << w->objectName();
                w = w->nextInFocusChain();
            } while (w != nullptr && w != first);
            text << '\n';
        }
    }
};

QTEST_MAIN(AccountsPageTest)
#include "AccountsPageTest.moc"
