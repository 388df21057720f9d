#pragma once
// The Accounts page: per data service the API key, the request limit of the
// user's plan and a button to the service's web site; for Alpha Vantage also
// the free or paid plan.

#include <array>
#include <string>

#include <QWidget>

#include "base/Keyring.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;

namespace tv::gui {

class DialogTexts;
class SettingsModel;

class AccountsPage : public QWidget {
    Q_OBJECT
public:
    AccountsPage(SettingsModel& model, QWidget* parent);

    void Relabel(const DialogTexts& texts);
    void ShowSettings();
    // Scrolls to the first service's frame and puts the focus in its key box.
    void ShowFirstFrame();

private:
    void Build();
    void Connect();
    void AskKeyring();
    void ShowKeyringState();
    void ShowPlanUnit();
    QLineEdit* KeyBox(int frame) const;  // the API key box of a frame

    SettingsModel& model_;
    // "Keep API keys in the desktop keyring": disabled, with the reason
    // beside it, when no keyring can be asked, and while it is being asked.
    QCheckBox* chkKeysInKeyring_;
    QLabel* lblKeyringUnavailable_;
    bool keyringAnswered_ = false;
    KeyringTrouble keyringTrouble_;
    std::string language_ = "English";
    QString perMinute_, perDay_;
    QScrollArea* picAccounts_;

    std::array<QGroupBox*, 5> framAPI_{};
    QLineEdit *txtAPIkeyAV_, *txtAPIkeyEodHd_, *txtAPIkeyMktData_, *txtAPIkeyMktStack_, *txtAPIkeyTiingo_;
    std::array<QToolButton*, 5> showKey_{};
    QLineEdit *txtRateLimitAV_, *txtRateLimitEodHd_, *txtRateLimitMarketData_, *txtRateLimitMarketStack_;
    QLineEdit *txtRateLimitTiingo0_, *txtRateLimitTiingo1_;
    std::array<QLabel*, 5> rateLabels_{};
    QLabel *lblUnitAV_, *lblUnitEodHd_, *lblUnitMarketData_, *lblUnitMarketStack_, *lblUnitTiingo0_, *lblUnitTiingo1_;
    QRadioButton *optFree0_, *optFree1_;
    std::array<QPushButton*, 5> cmdToTheWebsite_{};  // by the service index of the web pages
};

}  // namespace tv::gui
