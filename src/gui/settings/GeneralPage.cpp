/*
 * Builds the general settings page: storage folders, file naming, file content, other download
 * options, a proxy account and message options. Clicks and edits write into the SettingsModel's
 * settings or rules, most of them followed by model.Changed(). The changed signal runs
 * ShowSettings, which refills every control, shows or hides the automatic-name and fixed-name
 * parts, and enables the dependent controls. Relabel sets all texts in the dialog's language and
 * caches the folder-dialog titles and the example prefix. The file name example uses today's date
 * and the list name from SetSelectedListName, and ShowSettings, Relabel and SetSelectedListName
 * each redraw it.
 */
#include "gui/settings/GeneralPage.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/Folders.h"
#include "gui/settings/DialogTexts.h"
#include "gui/settings/InputValidators.h"
#include "gui/settings/SecretBox.h"
#include "gui/settings/SettingsHooks.h"
#include "gui/settings/SettingsModel.h"
#include "gui/settings/WidgetMaking.h"
#include "settingsedit/FileNameExample.h"

namespace tv::gui {
namespace {

// Converts with QString::fromStdString, which reads the settings' std::string fields as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A plain setChecked emits toggled but not clicked, so refilling the page from ShowSettings never
// reaches the OnClick handlers.
void Tick(QCheckBox* box, bool on) { box->setChecked(on); }

// Connects a check box's click (the user's, never the program's) to a change of the settings.
template <typename Change>
void OnClick(QCheckBox* box, SettingsModel& model, Change change) {
    // The box is the connection's context and the model is captured by reference, so the model
    // must outlive the box.
    QObject::connect(box, &QCheckBox::clicked, box, [&model, change](bool on) {
        // The change runs before Changed, so the ShowSettings that Changed sets off already sees
        // the new value.
        change(model, on);
        model.Changed();
    });
}

}  // namespace

// Connect runs before the extension boxes are filled; setText doesn't emit textEdited, so filling
// them here doesn't run UpdateFileExtension or Changed.
GeneralPage::GeneralPage(SettingsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    Build();
    Connect();
    // Both extension boxes start with the stored extension; afterwards an
    // empty box stands for "csv" and stays empty while the user types.
    txtFileExt_->setText(QString::fromStdString(model_.settings().strFileExtension));
    txtExtension_->setText(txtFileExt_->text());
    // This connection is made last, and ShowSettings isn't called here, so the other controls wait
    // for the first changed signal or a direct call.
    connect(&model_, &SettingsModel::changed, this, &GeneralPage::ShowSettings);
}

void GeneralPage::SetSelectedListName(std::string name) {
    // Only the example depends on the list name, so only the example is redrawn.
    selectedList_ = std::move(name);
    ShowFileNameExample();
}

void GeneralPage::Build() {
    auto* page = new QVBoxLayout(this);

    // Storage.
    storageFrame_ = Named<QGroupBox>(this, "framOpslag");
    // The storage grid has two rows of caption, folder button and folder label. Column 2
    // stretches, so long paths get the spare width.
    auto* storage = new QGridLayout(storageFrame_);
    storageFolderTitle_ = Named<QLabel>(storageFrame_, "lblMapOpslag");
    storageFolderButton_ = Named<QToolButton>(storageFrame_, "cmdOpslagPad");
    storageFolderLabel_ = Named<QLabel>(storageFrame_, "lblOpslagPad");
    lblMapTemp_ = Named<QLabel>(storageFrame_, "lblMapTemp");
    temporaryFolderButton_ = Named<QToolButton>(storageFrame_, "cmdTempPad");
    temporaryFolderLabel_ = Named<QLabel>(storageFrame_, "lblTempPad");
    // Both folder buttons show the style's open-folder icon instead of text; Relabel gives them
    // tips that also serve as their accessible names.
    for (QToolButton* button : {storageFolderButton_, temporaryFolderButton_})
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    for (QLabel* label : {storageFolderLabel_, temporaryFolderLabel_}) {
        // The folder labels are framed and selectable by mouse, so a path can be copied but not
        // typed; only PickFolder changes the stored folder.
        label->setFrameShape(QFrame::StyledPanel);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The captions name the folder labels, whose own names are the folders.
    storageFolderTitle_->setBuddy(storageFolderLabel_);
    lblMapTemp_->setBuddy(temporaryFolderLabel_);
    storage->addWidget(storageFolderTitle_, 0, 0);
    storage->addWidget(storageFolderButton_, 0, 1);
    storage->addWidget(storageFolderLabel_, 0, 2);
    storage->addWidget(lblMapTemp_, 1, 0);
    storage->addWidget(temporaryFolderButton_, 1, 1);
    storage->addWidget(temporaryFolderLabel_, 1, 2);
    storage->setColumnStretch(2, 1);
    page->addWidget(storageFrame_);

    // File name, file content and other options side by side.
    auto* middle = new QHBoxLayout;
    framFilename_ = Named<QGroupBox>(this, "framFilename");
    auto* name = new QVBoxLayout(framFilename_);
    optAutomatic_ = Named<QCheckBox>(framFilename_, "optAutomatic");
    chkCodeFN_ = Named<QCheckBox>(framFilename_, "chkCodeFN");
    chkNameFN_ = Named<QCheckBox>(framFilename_, "chkNameFN");
    chkDateFN_ = Named<QCheckBox>(framFilename_, "chkDateFN");
    chkDLlist_ = Named<QCheckBox>(framFilename_, "chkDLlist");
    lblFileNameEx_ = Named<QLabel>(framFilename_, "lblFileNameEx");
    chkFixed_ = Named<QCheckBox>(framFilename_, "chkFixed");
    txtFixedFileName_ = Named<QLineEdit>(framFilename_, "txtFixedFileName");
    lblExtensionPunt_ = Named<QLabel>(framFilename_, "lblExtensionPunt");
    txtExtension_ = Named<QLineEdit>(framFilename_, "txtExtension");
    lblFileExt_ = Named<QLabel>(framFilename_, "lblFileExt");
    txtFileExt_ = Named<QLineEdit>(framFilename_, "txtFileExt");
    lblExtensionPunt_->setText(QStringLiteral("."));
    // All three name boxes share FileNameValidator, so the fixed name and both extensions pass the
    // same check.
    txtFixedFileName_->setValidator(FileNameValidator(txtFixedFileName_));
    txtExtension_->setValidator(FileNameValidator(txtExtension_));
    txtFileExt_->setValidator(FileNameValidator(txtFileExt_));
    txtExtension_->setMaximumWidth(60);
    txtFileExt_->setMaximumWidth(60);
    // The file name frame, top to bottom: the automatic choice, the code, name and date parts in
    // one row, the list-name option, the example, the fixed-name choice, the fixed name with its
    // dot and extension, and the automatic name's extension row.
    name->addWidget(optAutomatic_);
    auto* parts = new QHBoxLayout;
    parts->addWidget(chkCodeFN_);
    parts->addWidget(chkNameFN_);
    parts->addWidget(chkDateFN_);
    parts->addStretch();
    name->addLayout(parts);
    name->addWidget(chkDLlist_);
    name->addWidget(lblFileNameEx_);
    name->addWidget(chkFixed_);
    auto* fixed = new QHBoxLayout;
    fixed->addWidget(txtFixedFileName_, 1);
    fixed->addWidget(lblExtensionPunt_);
    fixed->addWidget(txtExtension_);
    name->addLayout(fixed);
    auto* extension = new QHBoxLayout;
    extension->addWidget(lblFileExt_);
    extension->addWidget(txtFileExt_);
    extension->addStretch();
    name->addLayout(extension);
    name->addStretch();
    lblFileExt_->setBuddy(txtFileExt_);
    // The parts of an automatic name and the fixed name take turns; both
    // keep their room, so the page keeps its size.
    for (QWidget* part :
         {static_cast<QWidget*>(chkCodeFN_), static_cast<QWidget*>(chkNameFN_), static_cast<QWidget*>(chkDateFN_),
          static_cast<QWidget*>(lblFileNameEx_), static_cast<QWidget*>(txtFixedFileName_),
          static_cast<QWidget*>(lblExtensionPunt_), static_cast<QWidget*>(txtExtension_)})
        KeepRoomWhenHidden(part);
    middle->addWidget(framFilename_);

    framFileContent_ = Named<QGroupBox>(this, "framFileContent");
    auto* content = new QVBoxLayout(framFileContent_);
    chkOneFilePerDay_ = Named<QCheckBox>(framFileContent_, "chkOneFilePerDay");
    chkOneFilePerStock_ = Named<QCheckBox>(framFileContent_, "chkOneFilePerStock");
    chkAllInOne_ = Named<QCheckBox>(framFileContent_, "chkAllInOne");
    chkRawData_ = Named<QCheckBox>(framFileContent_, "chkRawData");
    // The four file-content check boxes are stacked, with a stretch below that keeps them at the
    // top.
    for (QCheckBox* box : {chkOneFilePerDay_, chkOneFilePerStock_, chkAllInOne_, chkRawData_}) content->addWidget(box);
    content->addStretch();
    middle->addWidget(framFileContent_);

    framOther_ = Named<QGroupBox>(this, "framOther");
    auto* other = new QGridLayout(framOther_);
    chkOverWrite_ = Named<QCheckBox>(framOther_, "chkOverWrite");
    chkRememberDownloadSettings_ = Named<QCheckBox>(framOther_, "chkRememberDownloadSettings");
    chkAscendingDates_ = Named<QCheckBox>(framOther_, "chkAscendingDates");
    chkAppend_ = Named<QCheckBox>(framOther_, "chkAppend");
    chkFixedDLtime_ = Named<QCheckBox>(framOther_, "chkFixedDLtime");
    txtHr_ = Named<QLineEdit>(framOther_, "txtHr");
    txtMin_ = Named<QLineEdit>(framOther_, "txtMin");
    chkAutoStart_ = Named<QCheckBox>(framOther_, "chkAutoStart");
    chkAutoShutDown_ = Named<QCheckBox>(framOther_, "chkAutoShutDown");
    chkSavePerDir_ = Named<QCheckBox>(framOther_, "chkSavePerDir");
    chkIncludeToday_ = Named<QCheckBox>(framOther_, "chkIncludeToday");
    // The hour and minute boxes get TimeValidator and a width of 40 pixels. They keep their room
    // when hidden, because ShowSettings hides them without a fixed time.
    for (QLineEdit* box : {txtHr_, txtMin_}) {
        box->setValidator(TimeValidator(box));
        box->setMaximumWidth(40);
        KeepRoomWhenHidden(box);
    }
    // Rows 0 to 2 span the whole grid. Row 3 holds the fixed-time check box with hour and minute,
    // and row 4 holds auto start and shutdown. Overwrite, per-folder saving and today fill rows 5
    // to 7, and row 8 takes the spare height.
    other->addWidget(chkRememberDownloadSettings_, 0, 0, 1, 3);
    other->addWidget(chkAscendingDates_, 1, 0, 1, 3);
    other->addWidget(chkAppend_, 2, 0, 1, 3);
    other->addWidget(chkFixedDLtime_, 3, 0);
    other->addWidget(txtHr_, 3, 1);
    other->addWidget(txtMin_, 3, 2);
    auto* auto_ = new QHBoxLayout;
    auto_->addWidget(chkAutoStart_);
    auto_->addWidget(chkAutoShutDown_);
    other->addLayout(auto_, 4, 0, 1, 3);
    other->addWidget(chkOverWrite_, 5, 0, 1, 3);
    other->addWidget(chkSavePerDir_, 6, 0, 1, 3);
    other->addWidget(chkIncludeToday_, 7, 0, 1, 3);
    other->setRowStretch(8, 1);
    middle->addWidget(framOther_);
    page->addLayout(middle);

    // Proxy account and messages.
    auto* bottom = new QHBoxLayout;
    framProxy_ = Named<QGroupBox>(this, "framProxy");
    auto* proxy = new QGridLayout(framProxy_);
    lblGebruikersnaam_ = Named<QLabel>(framProxy_, "lblGebruikersnaam");
    txtUsername_ = Named<QLineEdit>(framProxy_, "txtUsername");
    lblPassword_ = Named<QLabel>(framProxy_, "lblPassword");
    txtPassword_ = Named<QLineEdit>(framProxy_, "txtPassword");
    // The proxy name and password accept free text. Their captions are their buddies, so a
    // caption's mnemonic focuses its box.
    txtUsername_->setValidator(FreeTextValidator(txtUsername_));
    txtPassword_->setValidator(FreeTextValidator(txtPassword_));
    lblGebruikersnaam_->setBuddy(txtUsername_);
    lblPassword_->setBuddy(txtPassword_);
    proxy->addWidget(lblGebruikersnaam_, 0, 0);
    proxy->addWidget(txtUsername_, 0, 1);
    proxy->addWidget(lblPassword_, 1, 0);
    auto* password = new QHBoxLayout;
    // The password box and its show button share one row layout, placed in column 1 beside the
    // password caption.
    cmdShowPassword_ = AddShowButton(txtPassword_, password, "cmdShowPassword");
    proxy->addLayout(password, 1, 1);
    // The proxy and messages frames both have stretch factor 1, so they split the bottom row's
    // spare width evenly.
    bottom->addWidget(framProxy_, 1);

    framLogging_ = Named<QGroupBox>(this, "framLogging");
    auto* logging = new QVBoxLayout(framLogging_);
    chkNotif_ = Named<QCheckBox>(framLogging_, "chkNotif");
    chkNotFound_ = Named<QCheckBox>(framLogging_, "chkNotFound");
    logging->addWidget(chkNotif_);
    logging->addWidget(chkNotFound_);
    bottom->addWidget(framLogging_, 1);
    page->addLayout(bottom);
    page->addStretch();

    // Tab order: frame by frame, top to bottom, left to right.
    const QList<QWidget*> order = {storageFolderButton_,
                                   temporaryFolderButton_,
                                   optAutomatic_,
                                   chkCodeFN_,
                                   chkNameFN_,
                                   chkDateFN_,
                                   chkDLlist_,
                                   chkFixed_,
                                   txtFixedFileName_,
                                   txtExtension_,
                                   txtFileExt_,
                                   chkOneFilePerDay_,
                                   chkOneFilePerStock_,
                                   chkAllInOne_,
                                   chkRawData_,
                                   chkRememberDownloadSettings_,
                                   chkAscendingDates_,
                                   chkAppend_,
                                   chkFixedDLtime_,
                                   txtHr_,
                                   txtMin_,
                                   chkAutoStart_,
                                   chkAutoShutDown_,
                                   chkOverWrite_,
                                   chkSavePerDir_,
                                   chkIncludeToday_,
                                   txtUsername_,
                                   txtPassword_,
                                   cmdShowPassword_,
                                   chkNotif_,
                                   chkNotFound_};
    // The 31 widgets make 30 setTabOrder calls. The order follows the visible rows, so overwrite
    // comes after auto shutdown although it was created first.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void GeneralPage::Connect() {
    // true picks the storage folder and false the temporary folder.
    connect(storageFolderButton_, &QToolButton::clicked, this, [this] { PickFolder(true); });
    connect(temporaryFolderButton_, &QToolButton::clicked, this, [this] { PickFolder(false); });

    // optAutomatic_ and chkFixed_ act as opposite choices: each sets the automatic rule from its
    // own state, and ShowSettings then ticks the other one the opposite way. The extension is
    // recomputed after the rule changes, so it reads the box of the new mode.
    OnClick(optAutomatic_, model_, [this](SettingsModel& m, bool on) {
        m.rules().SetAutomaticFileName(on);
        UpdateFileExtension();
    });
    OnClick(chkFixed_, model_, [this](SettingsModel& m, bool on) {
        m.rules().SetAutomaticFileName(!on);
        UpdateFileExtension();
    });
    // The remaining check boxes each map to one rule setter or one settings field; OnClick adds
    // the Changed call after each.
    OnClick(chkCodeFN_, model_, [](SettingsModel& m, bool on) { m.rules().SetCodeInFileName(on); });
    OnClick(chkNameFN_, model_, [](SettingsModel& m, bool on) { m.rules().SetNameInFileName(on); });
    OnClick(chkDateFN_, model_, [](SettingsModel& m, bool on) { m.rules().SetDateInFileName(on); });
    OnClick(chkDLlist_, model_, [](SettingsModel& m, bool on) { m.rules().SetListNameInFileName(on); });
    OnClick(chkOneFilePerDay_, model_, [](SettingsModel& m, bool on) { m.rules().SetOneFilePerDate(on); });
    OnClick(chkOneFilePerStock_, model_, [](SettingsModel& m, bool on) { m.rules().SetOneFilePerStock(on); });
    OnClick(chkAllInOne_, model_, [](SettingsModel& m, bool on) { m.rules().SetAllInOne(on); });
    OnClick(chkRawData_, model_, [](SettingsModel& m, bool on) { m.settings().bSaveRawData = on; });
    OnClick(chkOverWrite_, model_, [](SettingsModel& m, bool on) { m.rules().SetOverwriteFiles(on); });
    OnClick(chkRememberDownloadSettings_, model_,
            [](SettingsModel& m, bool on) { m.settings().bRememberDownloadSettings = on; });
    OnClick(chkAscendingDates_, model_, [](SettingsModel& m, bool on) { m.rules().SetAscendingDates(on); });
    OnClick(chkAppend_, model_, [](SettingsModel& m, bool on) { m.rules().SetAppendFiles(on); });
    OnClick(chkFixedDLtime_, model_, [](SettingsModel& m, bool on) { m.settings().bFixedDLtime = on; });
    OnClick(chkAutoStart_, model_, [](SettingsModel& m, bool on) { m.settings().bAutoStart = on; });
    OnClick(chkAutoShutDown_, model_, [](SettingsModel& m, bool on) { m.settings().bShutSystemDown = on; });
    OnClick(chkSavePerDir_, model_, [](SettingsModel& m, bool on) { m.settings().bSavePerDir = on; });
    OnClick(chkIncludeToday_, model_, [](SettingsModel& m, bool on) { m.settings().bIncludeToday = on; });
    OnClick(chkNotif_, model_, [](SettingsModel& m, bool on) { m.settings().bShowNotif = on; });
    OnClick(chkNotFound_, model_, [](SettingsModel& m, bool on) { m.settings().bShowNoQuotes = on; });

    // The name is stored as typed, then Changed runs, and ShowSettings sets the same text back
    // through SetTextKeepingCursor.
    connect(txtFixedFileName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.settings().strFixedFilename = text.toStdString();
        model_.Changed();
    });
    // Either extension box recomputes the one stored extension from the box the current mode uses,
    // so an edit in the other box changes nothing stored.
    for (QLineEdit* box : {txtExtension_, txtFileExt_})
        connect(box, &QLineEdit::textEdited, this, [this] {
            UpdateFileExtension();
            model_.Changed();
        });
    // An edit in either box stores hour and minute together as one string.
    for (QLineEdit* box : {txtHr_, txtMin_})
        connect(box, &QLineEdit::textEdited, this, [this] {
            UpdateFixedTime();
            model_.Changed();
        });
    // The proxy name and password are stored as typed without calling Changed, so these edits
    // don't refill the page.
    connect(txtUsername_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.settings().strUsername = text.toStdString(); });
    connect(txtPassword_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.settings().strPassword = text.toStdString(); });
}

void GeneralPage::PickFolder(bool storage) {
    // A reference to the chosen settings field, so the assignment below writes that field
    // directly.
    std::string& folder = storage ? model_.settings().storageFolder : model_.settings().temporaryFolder;
    QString start = Q(folder);
    // Only the storage folder loses a trailing slash before it is offered as the start: "/data/"
    // starts at "/data", while "/" is kept as it is.
    if (storage && start.size() > 1 && start.endsWith(u'/')) start.chop(1);
    // The dialog title is the text Relabel cached. An empty result leaves the folder unchanged and
    // skips Changed.
    QString chosen = SettingsHooks().pickFolder(this, storage ? storageTitle_ : tempTitle_, start);
    if (chosen.isEmpty()) return;
    // The chosen path passes through WithSeparator before it is stored, and Changed then refreshes
    // the folder labels.
    folder = WithSeparator(chosen.toStdString());
    model_.Changed();
}

// One extension for both boxes: the automatic name's or the fixed name's.
void GeneralPage::UpdateFileExtension() {
    // Automatic names use txtFileExt_ and fixed names txtExtension_. In fixed mode an empty
    // txtExtension_ stores "csv", and "txt" stores "txt".
    const QString typed = model_.settings().bAutomaticFileName ? txtFileExt_->text() : txtExtension_->text();
    model_.settings().strFileExtension = typed.isEmpty() ? "csv" : typed.toStdString();
}

void GeneralPage::UpdateFixedTime() {
    // Joins the two boxes with a comma, as typed: hour "9" and minute "30" give "9,30", and an
    // empty hour with minute "5" gives ",5".
    model_.settings().sDLtime = (txtHr_->text() + u',' + txtMin_->text()).toStdString();
}

void GeneralPage::Relabel(const DialogTexts& t) {
    storageFrame_->setTitle(t.Line(TextId::Storage));
    storageFolderTitle_->setText(t.Line(TextId::StorageFolder));
    lblMapTemp_->setText(t.Line(TextId::TemporaryFolder));
    // SetTip with true marks the controls that have no caption (the folder buttons, fixed name,
    // fixed extension and show-password button), so their tip is also their accessible name.
    SetTip(storageFolderButton_, t.Line(TextId::SelectStorageFolderTip), true);
    SetTip(temporaryFolderButton_, t.Line(TextId::SelectTemporaryFolderTip), true);
    // Both titles are cached for PickFolder, which opens its dialog later in the language last set
    // here.
    storageTitle_ = t.Line(TextId::SelectStorageFolderTitle);
    tempTitle_ = t.Line(TextId::SelectTemporaryFolderTitle);

    framFilename_->setTitle(t.Line(TextId::FileName));
    SetCaption(optAutomatic_, t.Line(TextId::AutomaticFileName));
    SetCaption(chkCodeFN_, t.Line(TextId::CodeInFileName));
    SetCaption(chkNameFN_, t.Line(TextId::NameInFileName));
    SetCaption(chkDateFN_, t.Line(TextId::DateInFileName));
    SetCaption(chkDLlist_, t.Line(TextId::ListNameInFileName));
    SetTip(chkDLlist_, t.Line(TextId::ListNameInFileNameTip));
    // The prefix is kept for ShowFileNameExample, which puts it before the example. The call at
    // the end of Relabel redraws the example with the new prefix.
    examplePrefix_ = t.Line(TextId::FileNameExample);
    SetCaption(chkFixed_, t.Line(TextId::FixedFileName));
    SetTip(txtFixedFileName_, t.Line(TextId::FixedFileNameTip), true);
    SetTip(txtExtension_, t.Line(TextId::FixedNameExtensionTip), true);
    lblFileExt_->setText(t.Line(TextId::FileExtension));
    // The automatic extension box gets a tip, and a separate accessible name taken from its
    // caption's text.
    SetTip(txtFileExt_, t.Line(TextId::FileExtensionTip));
    SetName(txtFileExt_, t.Line(TextId::FileExtension));

    framFileContent_->setTitle(t.Line(TextId::FileContent));
    SetCaption(chkOneFilePerDay_, t.Line(TextId::OneFilePerDay));
    SetTip(chkOneFilePerDay_, t.Line(TextId::OneFilePerDayTip));
    SetCaption(chkOneFilePerStock_, t.Line(TextId::OneFilePerStock));
    SetTip(chkOneFilePerStock_, t.Line(TextId::OneFilePerStockTip));
    SetCaption(chkAllInOne_, t.Line(TextId::AllInOneFile));
    SetTip(chkAllInOne_, t.Line(TextId::AllInOneFileTip));
    SetCaption(chkRawData_, t.Line(TextId::SaveRawDownload));
    SetTip(chkRawData_, t.Line(TextId::SaveRawDownloadTip));

    framOther_->setTitle(t.Line(TextId::Other));
    SetCaption(chkOverWrite_, t.Line(TextId::OverwriteFiles));
    SetCaption(chkRememberDownloadSettings_, t.Line(TextId::RememberLastDownload));
    SetCaption(chkAscendingDates_, t.Line(TextId::AscendingDates));
    SetTip(chkAscendingDates_, t.Line(TextId::AscendingDatesTip));
    SetCaption(chkAppend_, t.Line(TextId::AppendFiles));
    SetTip(chkAppend_, t.Line(TextId::AppendFilesTip));
    SetCaption(chkFixedDLtime_, t.Line(TextId::FixedDownloadTime));
    SetTip(chkFixedDLtime_, t.Line(TextId::FixedDownloadTimeTip));
    // Hour and minute have no caption, so they get accessible names from own texts.
    SetName(txtHr_, t.Own("Settings.Hour"));
    SetName(txtMin_, t.Own("Settings.Minute"));
    SetCaption(chkAutoStart_, t.Line(TextId::AutoStart));
    SetTip(chkAutoStart_, t.Line(TextId::AutoStartTip));
    SetCaption(chkAutoShutDown_, t.Line(TextId::AutoShutDown));
    SetTip(chkAutoShutDown_, t.Line(TextId::AutoShutDownTip));
    SetCaption(chkSavePerDir_, t.Line(TextId::SaveInListFolders));
    SetTip(chkSavePerDir_, t.Line(TextId::SaveInListFoldersTip));
    SetCaption(chkIncludeToday_, t.Own("Settings.IncludeToday"));

    framProxy_->setTitle(t.Own("Settings.ProxyServer"));
    lblGebruikersnaam_->setText(t.Line(TextId::ProxyUserName));
    SetName(txtUsername_, t.Line(TextId::ProxyUserName));
    SetTip(txtUsername_, t.Line(TextId::ProxyUserNameTip));
    lblPassword_->setText(t.Line(TextId::ProxyPassword));
    SetName(txtPassword_, t.Line(TextId::ProxyPassword));
    SetTip(txtPassword_, t.Line(TextId::ProxyPasswordTip));
    SetTip(cmdShowPassword_, t.Own("Settings.ShowSecret"), true);

    framLogging_->setTitle(t.Line(TextId::MessagesFrame));
    SetCaption(chkNotif_, t.Line(TextId::ShowMessages));
    SetCaption(chkNotFound_, t.Line(TextId::ShowNoQuotesFound));
    ShowFileNameExample();
}

void GeneralPage::ShowSettings() {
    const Settings& s = model_.settings();
    // This one flag decides which name parts show, which extension box is compared, and whether
    // the automatic extension box is enabled.
    const bool automatic = s.bAutomaticFileName;
    storageFolderLabel_->setText(Q(s.storageFolder));
    temporaryFolderLabel_->setText(Q(s.temporaryFolder));

    // The two opposite choices are ticked from the same flag, so exactly one of them is on.
    Tick(optAutomatic_, automatic);
    Tick(chkFixed_, !automatic);
    Tick(chkCodeFN_, s.bCodeFN);
    Tick(chkNameFN_, s.bNameFN);
    Tick(chkDateFN_, s.bDateFN);
    Tick(chkDLlist_, s.bDLlistFN);
    // The list-name option stays visible in both modes; only code, name, date and the example are
    // hidden for a fixed name.
    for (QWidget* part : {static_cast<QWidget*>(chkCodeFN_), static_cast<QWidget*>(chkNameFN_),
                          static_cast<QWidget*>(chkDateFN_), static_cast<QWidget*>(lblFileNameEx_)})
        part->setVisible(automatic);
    for (QWidget* fixedPart : {static_cast<QWidget*>(txtFixedFileName_), static_cast<QWidget*>(lblExtensionPunt_),
                               static_cast<QWidget*>(txtExtension_)})
        fixedPart->setVisible(!automatic);
    SetTextKeepingCursor(txtFixedFileName_, Q(s.strFixedFilename));
    // Only the current mode's extension box is compared with the stored extension, with an empty
    // box read as "csv", and it is rewritten only when they differ. An empty box with "csv" stored
    // stays empty, while "txt" stored puts "txt" in it.
    QLineEdit* extensionBox = automatic ? txtFileExt_ : txtExtension_;
    const QString shownExtension = extensionBox->text().isEmpty() ? QStringLiteral("csv") : extensionBox->text();
    if (shownExtension != Q(s.strFileExtension)) extensionBox->setText(Q(s.strFileExtension));
    // In fixed mode the automatic extension box stays editable only while the fixed extension box
    // is empty; "txt" in the fixed box disables it.
    txtFileExt_->setEnabled(automatic || txtExtension_->text().isEmpty());

    // This box is read through the rules, not from a settings field.
    Tick(chkOneFilePerDay_, model_.rules().OneFilePerDate());
    Tick(chkOneFilePerStock_, s.bOneFilePerStock);
    Tick(chkAllInOne_, s.bAllInOne);
    Tick(chkRawData_, s.bSaveRawData);

    Tick(chkOverWrite_, s.bOverWriteFiles);
    Tick(chkRememberDownloadSettings_, s.bRememberDownloadSettings);
    Tick(chkAscendingDates_, s.bAscendingDates);
    Tick(chkAppend_, s.bAppendFiles);
    Tick(chkFixedDLtime_, s.bFixedDLtime);
    // Hour and minute show only with a fixed download time, and auto start and shutdown are
    // enabled only then.
    txtHr_->setVisible(s.bFixedDLtime);
    txtMin_->setVisible(s.bFixedDLtime);
    // The stored time is split at its first comma: "9,30" gives "9" and "30". Without a comma,
    // substr up to npos puts the whole string in the hour and leaves the minute empty.
    const std::size_t comma = s.sDLtime.find(',');
    SetTextKeepingCursor(txtHr_, Q(s.sDLtime.substr(0, comma)));
    SetTextKeepingCursor(txtMin_, comma == std::string::npos ? QString() : Q(s.sDLtime.substr(comma + 1)));
    Tick(chkAutoStart_, s.bAutoStart);
    Tick(chkAutoShutDown_, s.bShutSystemDown);
    chkAutoStart_->setEnabled(s.bFixedDLtime);
    chkAutoShutDown_->setEnabled(s.bFixedDLtime);
    Tick(chkSavePerDir_, s.bSavePerDir);
    Tick(chkIncludeToday_, s.bIncludeToday);

    SetTextKeepingCursor(txtUsername_, Q(s.strUsername));
    SetTextKeepingCursor(txtPassword_, Q(s.strPassword));
    Tick(chkNotif_, s.bShowNotif);
    Tick(chkNotFound_, s.bShowNoQuotes);
    ShowFileNameExample();
}

void GeneralPage::ShowFileNameExample() {
    const Settings& s = model_.settings();
    // The example is built from the four name options, today's date as yyyy-MM-dd and the selected
    // list name.
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const auto example = FileNameExample(s.bCodeFN, s.bNameFN, s.bDateFN, s.bDLlistFN, today, selectedList_);
    // FileNameExample may return nothing, and then the label keeps the text it showed before.
    if (example) lblFileNameEx_->setText(examplePrefix_ + u' ' + Q(*example));
}

}  // namespace tv::gui
