#pragma once
// The Accounts page: per data service the API key, the request limits of the
// user's plan, a button to the service's web site and, for a service with a
// paid plan, the free or paid plan. The page makes one frame per registered
// service from the fields its folder describes (download/services/
// AccountFields.h), so it names no service itself.

#include <string>
#include <vector>

#include <QString>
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

namespace tv {
struct AccountLimitField;
struct Service;
}  // namespace tv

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
    struct LimitRow {
        const AccountLimitField* field = nullptr;
        QLineEdit* box = nullptr;
        QLabel* unit = nullptr;
        QString unitText{}, paidPlanUnitText{};  // in the dialog's language
    };
    // One service's frame, with the controls it made from the service's fields.
    struct Frame {
        const Service* service = nullptr;
        QGroupBox* box = nullptr;
        QLineEdit* key = nullptr;
        QToolButton* showKey = nullptr;
        QLabel* rateLabel = nullptr;
        std::vector<LimitRow> limits{};
        QPushButton* website = nullptr;
        QRadioButton* freePlan = nullptr;  // nullptr: no plan choice
        QRadioButton* paidPlan = nullptr;
    };

    void Build();
    Frame BuildFrame(const Service& service, QWidget* panel);
    void Connect();
    void AskKeyring();
    void ShowKeyringState();
    void ConnectFrame(const Frame& frame);
    void ShowPlanUnits();
    bool PaidPlan(const Service& service) const;

    SettingsModel& model_;
    // "Keep API keys in the desktop keyring": disabled, with the reason
    // beside it, when no keyring can be asked, and while it is being asked.
    QCheckBox* chkKeysInKeyring_;
    QLabel* lblKeyringUnavailable_;
    bool keyringAnswered_ = false;
    KeyringTrouble keyringTrouble_;
    std::string language_ = "English";
    QScrollArea* picAccounts_;
    std::vector<Frame> frames_;  // top to bottom
};

}  // namespace tv::gui
