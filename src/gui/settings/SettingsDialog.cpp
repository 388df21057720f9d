/*
 * Shows a settings dialog with three stacked pages that all edit one SettingsModel copy of the
 * settings, plus a language box, OK, Help and Cancel. The constructor builds the controls, adds
 * the pages, labels everything in the chosen language and fixes the dialog at the largest size any
 * language needs. OK runs Accept: the edited settings are checked, a fault reopens its page, and
 * otherwise they go to the caller's save function. When keys are, or were, kept in the desktop
 * keyring, that step runs on another thread first, with the controls disabled and Cancel ignored
 * until it answers.
 */
#include "gui/settings/SettingsDialog.h"

#include "i18n/Language.h"

#include <memory>

#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Keyring.h"
#include "download/ApiKeySources.h"
#include "download/ServiceProfiles.h"
#include "gui/common/AccessibleRoles.h"
#include "gui/common/HelpTopics.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/OffGuiThread.h"
#include "gui/common/UiTexts.h"
#include "gui/settings/AccountsPage.h"
#include "gui/settings/DialogTexts.h"
#include "gui/settings/GeneralPage.h"
#include "gui/settings/OutputFormatPage.h"
#include "gui/settings/SettingsHooks.h"
#include "gui/settings/SettingsModel.h"
#include "gui/settings/WidgetMaking.h"

namespace tv::gui {
namespace {

const char* const kLanguages[] = {"English", "Nederlands"};

// Settings as read, ready to be shown: folders where none are set, the fixed
// file name without an extension (the extension has its own box) and a fixed
// time in both parts.
Settings Loaded(const Settings& settings, const ProgramFolders& folders) {
    // Works on a copy, so the caller's settings stay as read; the dialog also keeps the unchanged
    // ones in original_.
    Settings loaded = settings;
    if (loaded.storageFolder.empty()) loaded.storageFolder = DefaultStorageFolder(folders);
    if (loaded.temporaryFolder.empty()) loaded.temporaryFolder = folders.sSystemTempFolder;
    SettleLoadedLayout(loaded);
    // Cuts at the first dot, so "Quotes.csv" becomes "Quotes"; a name without a dot gets npos from
    // find and stays whole.
    loaded.strFixedFilename = loaded.strFixedFilename.substr(0, loaded.strFixedFilename.find('.'));
    // A time without a comma is replaced by "22,45".
    if (loaded.sDLtime.find(',') == std::string::npos) loaded.sDLtime = "22,45";
    return loaded;
}

int HelpTopic(SettingsPage page) {
    switch (page) {
        case SettingsPage::General:
            return 40;
        case SettingsPage::OutputFormat:
            return 50;
        case SettingsPage::Accounts:
            return 60;
    }
    // Reached only for a value outside the three enumerators, which then gets the General page's
    // topic.
    return 40;
}

}  // namespace

SettingsDialog::SettingsDialog(const Settings& settings, const ProgramFolders& folders, SaveFunction save,
                               QWidget* parent)
    : QDialog(parent),
      original_(settings),
      save_(std::move(save)),
      model_(std::make_unique<SettingsModel>(Loaded(settings, folders))),
      texts_(std::make_unique<DialogTexts>(settings.language)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Build must come first: it creates pages_, the parent and stack of the three pages.
    Build();
    general_ = new GeneralPage(*model_, pages_);
    output_ = new OutputFormatPage(*model_, pages_);
    accounts_ = new AccountsPage(*model_, pages_);
    pages_->addWidget(general_);
    pages_->addWidget(output_);
    pages_->addWidget(accounts_);
    // Any language that IsDutch does not recognise falls back to index 0, English.
    const int language = IsDutch(model_->settings().language) ? 1 : 0;
    languageSelector_->setCurrentIndex(language);
    // Stores the list's spelling of the language, so the saved value is always one of kLanguages.
    model_->settings().language = kLanguages[language];
    // Relabel reaches into the three pages, so it can run only after they exist.
    Relabel(kLanguages[language]);
    // Lets every page show the loaded settings for the first time.
    model_->Changed();
    KeepOneSize(language);
    OpenPage(SettingsPage::General);
}

// The dialog keeps one size for its three pages and both languages: the
// largest it needs, measured on the General page with the language frame.
void SettingsDialog::KeepOneSize(int language) {
    QSize size;
    for (const char* name : kLanguages) {
        Relabel(name);
        // Before the dialog is shown, and on hidden pages, new texts do not
        // pass their sizes up by themselves: every cached size goes.
        for (QWidget* child : findChildren<QWidget*>()) child->updateGeometry();
        for (QLayout* inner : findChildren<QLayout*>()) inner->invalidate();
        // totalSizeHint includes the layout's margins; expandedTo keeps the larger width and
        // height of both languages.
        size = size.expandedTo(layout()->totalSizeHint());
    }
    // Measuring left the last language's texts in place; this restores the chosen one.
    Relabel(kLanguages[language]);
    setFixedSize(size);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::Build() {
    auto* window = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    cmdGeneral_ = Named<QPushButton>(this, "cmdGeneral");
    cmdOutputFormat_ = Named<QPushButton>(this, "cmdOutputFormat");
    cmdAccounts_ = Named<QPushButton>(this, "cmdAccounts");
    const std::pair<QPushButton*, SettingsPage> buttons[] = {{cmdGeneral_, SettingsPage::General},
                                                             {cmdOutputFormat_, SettingsPage::OutputFormat},
                                                             {cmdAccounts_, SettingsPage::Accounts}};
    for (const auto& [button, page] : buttons) {
        button->setCheckable(true);
        // An auto-default button would take over the default role when focused, so Enter could
        // reach another button.
        button->setAutoDefault(false);
        AnnounceAsPageTab(button);
        top->addWidget(button);
        // Each lambda holds its own copy of the button's page.
        connect(button, &QPushButton::clicked, this, [this, page = page] { OpenPage(page); });
    }
    // Enter presses the General button, never OK by accident.
    cmdGeneral_->setDefault(true);
    top->addStretch();
    window->addLayout(top);

    // Pages are added in enum order later, so a SettingsPage value doubles as its index in this
    // stack.
    pages_ = Named<QStackedWidget>(this, "pages");
    window->addWidget(pages_);

    auto* bar = new QHBoxLayout;
    framLanguage_ = Named<QGroupBox>(this, "framLanguage");
    auto* language = new QHBoxLayout(framLanguage_);
    languageSelector_ = Named<QComboBox>(framLanguage_, "cboTaal");
    for (const char* name : kLanguages) languageSelector_->addItem(QString::fromLatin1(name));
    language->addWidget(languageSelector_);
    bar->addWidget(framLanguage_);
    bar->addStretch();
    lblRelease_ = Named<QLabel>(this, "lblRelease");
    lblRelease_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(lblRelease_);
    cmdOK_ = Named<QToolButton>(this, "cmdOK");
    cmdHelp_ = Named<QToolButton>(this, "cmdHelp");
    cmdCancel_ = Named<QToolButton>(this, "cmdCancel");
    cmdOK_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdHelp_->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    cmdCancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QToolButton* button : {cmdOK_, cmdHelp_, cmdCancel_}) {
        button->setIconSize(QSize(32, 32));
        bar->addWidget(button);
    }
    window->addLayout(bar);

    // activated fires only on a user's choice, so setCurrentIndex in the constructor does not run
    // this.
    connect(languageSelector_, &QComboBox::activated, this, [this](int index) {
        model_->settings().language = kLanguages[index];
        Relabel(kLanguages[index]);
    });
    connect(cmdOK_, &QToolButton::clicked, this, &SettingsDialog::Accept);
    connect(cmdHelp_, &QToolButton::clicked, this, &SettingsDialog::ShowHelp);
    // reject is virtual, so this reaches SettingsDialog::reject and its keyring guard.
    connect(cmdCancel_, &QToolButton::clicked, this, &QDialog::reject);
}

void SettingsDialog::Relabel(const std::string& language) {
    // texts_ always follows the language last chosen; ReportFault and the keyring messages read
    // it.
    texts_ = std::make_unique<DialogTexts>(language);
    const DialogTexts& t = *texts_;
    setWindowTitle(t.Line(TextId::SettingsCaption));
    SetCaption(cmdGeneral_, t.Line(TextId::GeneralPage));
    SetCaption(cmdOutputFormat_, t.Line(TextId::OutputFormatPage));
    SetCaption(cmdAccounts_, t.Own("Settings.Accounts"));
    SetTip(cmdOK_, t.Line(TextId::Ok), true);
    SetTip(cmdCancel_, t.Line(TextId::Cancel), true);
    SetTip(cmdHelp_, t.Line(TextId::SettingsHelp), true);
    framLanguage_->setTitle(t.Line(TextId::LanguageFrame));
    SetTip(languageSelector_, t.Line(TextId::SelectLanguage));
    SetName(languageSelector_, t.Line(TextId::LanguageFrame));
    lblRelease_->setText(t.Own("Settings.Release") + QStringLiteral("%1.%2.%3")
                                                         .arg(TALLYVANE_VERSION_MAJOR)
                                                         .arg(TALLYVANE_VERSION_MINOR)
                                                         .arg(TALLYVANE_VERSION_PATCH));
    general_->Relabel(t);
    output_->Relabel(t);
    accounts_->Relabel(t);
}

void SettingsDialog::OpenPage(SettingsPage page) {
    page_ = page;
    // Valid because the constructor adds General, OutputFormat and Accounts to pages_ in that
    // order.
    pages_->setCurrentIndex(static_cast<int>(page));
    const std::pair<QPushButton*, SettingsPage> buttons[] = {{cmdGeneral_, SettingsPage::General},
                                                             {cmdOutputFormat_, SettingsPage::OutputFormat},
                                                             {cmdAccounts_, SettingsPage::Accounts}};
    for (const auto& [button, shown] : buttons) {
        const bool active = shown == page;
        button->setChecked(active);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, active ? QColor(176, 208, 248) : QColor(216, 228, 248));
        button->setPalette(palette);
    }
    // Only the General page shows the language frame, matching how KeepOneSize measured the
    // dialog.
    framLanguage_->setVisible(page == SettingsPage::General);
    if (page == SettingsPage::Accounts) accounts_->ShowFirstFrame();
}

void SettingsDialog::SetSelectedListName(const std::string& name) { general_->SetSelectedListName(name); }

// Before a successful save this is the live model; afterwards it is saved_, which holds the
// settled schedule options and any keyring fallback.
const Settings& SettingsDialog::EditedSettings() const { return accepted_ ? saved_ : model_->settings(); }

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SettingsDialog::ShowHelp() { ShowHelpTopic(this, HelpTopic(page_)); }

// Shows the fault's message and returns to its page.
bool SettingsDialog::ReportFault(const EditFault& fault) {
    const std::string& language = texts_->language();
    // A layout fault gets an optional detail message followed by a fixed warning; every other
    // fault gets only its own text.
    if (fault.kind == EditFaultKind::InvalidLayout) {
        // The column detail follows the notifications setting in force.
        if (original_.bShowNotif) ShowMessage(this, QString::fromStdString(EditFaultText(fault, language)));
        Question question;
        question.prompt = texts_->Line(TextId::ColumnNumbersIncorrect).toStdString();
        question.title = texts_->Line(TextId::InvalidFormatTitle).toStdString();
        question.icon = MsgIcon::Warning;
        question.buttons = {"OK"};
        MsgCstm(this, question);
    } else {
        ShowMessage(this, QString::fromStdString(EditFaultText(fault, language)));
    }
    OpenPage(fault.page);
    // Always false; Accept returns straight after calling it, so nothing is saved.
    return false;
}

namespace {

// True when any offered service profile has a non-empty API key in settings.
bool AnyStoredKey(const Settings& settings) {
    for (const auto& profile : ServiceProfiles())
        if (profile.offered && !settings.Account(profile.source).apiKey.empty()) return true;
    return false;
}

struct KeyringSettled {
    bool stored = true;
    KeyringTrouble why;
};

// The keyring's part of a save; it may wait on the keyring, so it runs on a
// thread of its own. Only keys the user changed are written when the keys
// were in the keyring already.
KeyringSettled SettleKeyringOf(Keyring* keyring, const Settings& edited, const Settings& original) {
    // Keys leave the keyring when it is no longer chosen; the default result counts as stored, so
    // no warning follows.
    if (!edited.bKeysInKeyring) {
        if (keyring != nullptr) RemoveKeysFromKeyring(*keyring);
        return {};
    }
    if (keyring == nullptr) return {false, {KeyringFailure::NoSecretService, "no keyring"}};
    KeyringSettled settled;
    // Passing original lets StoreKeysInKeyring skip keys the user did not change.
    settled.stored = StoreKeysInKeyring(edited, *keyring, settled.why, &original);
    return settled;
}

}  // namespace

// The keys go to the desktop keyring before settings.ini is written without
// them; a keyring that refuses leaves them in settings.ini, and the user is
// told. The dialog waits for the keyring with its buttons disabled, but the
// window's thread does not.
void SettingsDialog::Accept() {
    // A second OK while the keyring is still answering is ignored.
    if (savingToKeyring_) return;
    Settings edited = model_->settings();
    if (const auto fault =
            CheckEditedSettings(edited, [](const std::string& folder) { return FolderExists(folder); })) {
        ReportFault(*fault);
        return;
    }
    // Runs only on settings that passed the check.
    SettleScheduleOptions(edited);
    // The keyring is involved neither before nor now, so the save happens at once, without a
    // thread.
    if (!edited.bKeysInKeyring && !original_.bKeysInKeyring) {
        Save(std::move(edited));
        return;
    }
    // An unset keyring hook gives nullptr, which SettleKeyringOf treats as no keyring.
    std::shared_ptr<Keyring> keyring = SettingsHooks().keyring ? SettingsHooks().keyring() : nullptr;
    ShowSavingToKeyring(true);
    RunOffGuiThread(
        this, [keyring, edited, original = original_] { return SettleKeyringOf(keyring.get(), edited, original); },
        [this, edited](KeyringSettled settled) mutable {
            ShowSavingToKeyring(false);
            // Without a key in the boxes (the keyring could not be read at
            // start either) the keyring keeps what it holds and stays the choice.
            if (!settled.stored && AnyStoredKey(edited)) {
                qInfo("desktop keyring refused the keys: %s", settled.why.detail.c_str());
                // The keys stay in settings.ini; the saved settings record that choice.
                edited.bKeysInKeyring = false;
                ShowMessage(this,
                            texts_->Own("Settings.KeyringRefused")
                                .arg(QString::fromStdString(KeyringTroubleText(settled.why, texts_->language()))));
            }
            // Runs whether or not the keyring took the keys; only bKeysInKeyring may differ.
            Save(std::move(edited));
        });
}

void SettingsDialog::ShowSavingToKeyring(bool saving) {
    savingToKeyring_ = saving;
    // Help stays enabled; everything that could change or end the dialog is disabled.
    for (QWidget* control : std::initializer_list<QWidget*>{cmdOK_, cmdCancel_, pages_, cmdGeneral_, cmdOutputFormat_,
                                                            cmdAccounts_, framLanguage_})
        control->setEnabled(!saving);
    if (saving) {
        // Keeps the release text so the label can return to it when the keyring answers.
        releaseText_ = lblRelease_->text();
        lblRelease_->setText(texts_->Own("Settings.KeyringSaving"));
    } else {
        lblRelease_->setText(releaseText_);
    }
}

void SettingsDialog::Save(Settings edited) {
    // With no save function, or one that returns false, the dialog stays open and accepted_ stays
    // false.
    if (!save_ || !save_(edited)) return;
    saved_ = std::move(edited);
    accepted_ = true;
    // The interface language changes only once the save has succeeded.
    SetInterfaceLanguage(saved_.language);
    accept();
}

void SettingsDialog::reject() {
    if (savingToKeyring_) return;  // the keyring's answer decides what is saved
    QDialog::reject();
}

}  // namespace tv::gui
