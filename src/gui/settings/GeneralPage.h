/*
 * Declares the General settings page, a QWidget that edits a SettingsModel it holds by reference
 * and also keeps the name of the download list selected in the main window. Callers give it its
 * texts through Relabel and ask it to redraw from the model through ShowSettings; the widget
 * pointers and helper methods are private to the page.
 */
#pragma once
// The General page of the settings dialog: folders, file names, file
// content, other options, proxy account and messages.

#include <string>

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tv::gui {

class DialogTexts;
class SettingsModel;

// The page does not own the model; everything it edits goes through model_.
class GeneralPage : public QWidget {
    Q_OBJECT
public:
    // The model is taken by reference and stored as one, so it must outlive the page; parent
    // becomes the QWidget parent.
    GeneralPage(SettingsModel& model, QWidget* parent);

    // The download list selected in the main window (for the file-name example).
    void SetSelectedListName(std::string name);
    void Relabel(const DialogTexts& texts);
    void ShowSettings();

private:
    void Build();
    void Connect();
    void PickFolder(bool storage);
    void UpdateFileExtension();
    void UpdateFixedTime();
    void ShowFileNameExample();

    // A reference member, so the page can neither be re-pointed to another model nor
    // default-constructed.
    SettingsModel& model_;
    // Kept as a copy of the string passed to SetSelectedListName.
    std::string selectedList_;
    QString examplePrefix_;
    QString storageTitle_, tempTitle_;

    QGroupBox *storageFrame_, *framFilename_, *framFileContent_, *framOther_, *framProxy_, *framLogging_;
    QLabel *storageFolderTitle_, *storageFolderLabel_, *lblMapTemp_, *temporaryFolderLabel_;
    QToolButton *storageFolderButton_, *temporaryFolderButton_;
    QCheckBox *optAutomatic_, *chkCodeFN_, *chkNameFN_, *chkDateFN_, *chkDLlist_, *chkFixed_;
    QLabel *lblFileNameEx_, *lblExtensionPunt_, *lblFileExt_;
    QLineEdit *txtFixedFileName_, *txtExtension_, *txtFileExt_;
    QCheckBox *chkOneFilePerDay_, *chkOneFilePerStock_, *chkAllInOne_, *chkRawData_;
    QCheckBox *chkOverWrite_, *chkRememberDownloadSettings_, *chkAscendingDates_, *chkAppend_;
    QCheckBox *chkFixedDLtime_, *chkAutoStart_, *chkAutoShutDown_, *chkSavePerDir_, *chkIncludeToday_;
    QLineEdit *txtHr_, *txtMin_;
    QLabel *lblGebruikersnaam_, *lblPassword_;
    QLineEdit *txtUsername_, *txtPassword_;
    QToolButton* cmdShowPassword_;
    QCheckBox *chkNotif_, *chkNotFound_;
};

}  // namespace tv::gui
