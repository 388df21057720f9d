#pragma once
// The settings dialog (frmSettings): General, Output format and Accounts
// pages. It edits a copy of the settings; OK checks them, hands them to the
// save function the caller gives and applies the chosen interface language;
// Cancel and Escape discard every change.

#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "model/Folders.h"
#include "model/Settings.h"
#include "settingsedit/SettingsCheck.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tv::gui {

class AccountsPage;
class DialogTexts;
class GeneralPage;
class OutputFormatPage;
class SettingsModel;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    using SaveFunction = std::function<bool(const Settings&)>;

    SettingsDialog(const Settings& settings, const ProgramFolders& folders, SaveFunction save,
                   QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // The page shown (General when the dialog opens).
    void OpenPage(SettingsPage page);
    void OpenPage(int page) { OpenPage(static_cast<SettingsPage>(page)); }
    SettingsPage CurrentPage() const { return page_; }

    // The download list selected in the main window, for the file-name example.
    void SetSelectedListName(const std::string& name);

    // The settings as edited; after OK, exactly what was saved.
    const Settings& EditedSettings() const;

    // Cancel and Escape, except while the keys are being put in the keyring.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void Relabel(const std::string& language);
    void KeepOneSize(int language);
    void ShowHelp();
    void Accept();
    bool ReportFault(const EditFault& fault);
    void ShowSavingToKeyring(bool saving);
    void Save(Settings edited);

    Settings original_;
    SaveFunction save_;
    std::unique_ptr<SettingsModel> model_;
    std::unique_ptr<DialogTexts> texts_;
    Settings saved_;
    bool accepted_ = false;
    bool savingToKeyring_ = false;
    QString releaseText_;  // the release label, while it says the keys are being saved
    SettingsPage page_ = SettingsPage::General;

    QPushButton *cmdGeneral_, *cmdOutputFormat_, *cmdAccounts_;
    QStackedWidget* pages_;
    GeneralPage* general_;
    OutputFormatPage* output_;
    AccountsPage* accounts_;
    QGroupBox* framLanguage_;
    QComboBox* languageSelector_;
    QLabel* lblRelease_;
    QToolButton *cmdOK_, *cmdHelp_, *cmdCancel_;
};

}  // namespace tv::gui
