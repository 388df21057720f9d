#include "gui/settings/AccountsPage.h"

#include <memory>
#include <utility>

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/Keyring.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/OffGuiThread.h"
#include "gui/common/UiTexts.h"
#include "gui/settings/DialogTexts.h"
#include "gui/settings/InputValidators.h"
#include "gui/settings/SecretBox.h"
#include "gui/settings/SettingsHooks.h"
#include "gui/settings/SettingsModel.h"
#include "gui/settings/WidgetMaking.h"
#include "download/ServiceProfiles.h"
#include "model/RateLimits.h"
#include "settingsedit/ServicePages.h"
#include "settingsedit/SettingsCheck.h"

namespace tv::gui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The frames, top to bottom: one per offered service, in the order of their
// names (OfferedProfilesByName).
enum Frame { kAlphaVantage, kEodhd, kMarketData, kMarketStack, kTiingo };

const ServiceProfile& FrameProfile(int frame) { return *OfferedProfilesByName().at(static_cast<std::size_t>(frame)); }

QLineEdit* LimitBox(QWidget* parent, const char* name) {
    auto* box = Named<QLineEdit>(parent, name);
    box->setValidator(new QIntValidator(0, 999999999, box));
    box->setMaximumWidth(90);
    return box;
}

// Web buttons keep the program's numbering: 0 Alpha Vantage, 1 Tiingo,
// 2 Market Data, 3 Market Stack, 4 EODHD.
constexpr int kWebIndex[] = {0, 4, 2, 3, 1};

}  // namespace

AccountsPage::AccountsPage(SettingsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    Build();
    Connect();
    connect(&model_, &SettingsModel::changed, this, &AccountsPage::ShowSettings);
}

void AccountsPage::Build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = picAccounts_ = Named<QScrollArea>(this, "picAccounts");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* panel = new QWidget(scroll);
    auto* stack = new QVBoxLayout(panel);
    scroll->setWidget(panel);
    outer->addWidget(scroll);

    chkKeysInKeyring_ = Named<QCheckBox>(panel, "chkKeysInKeyring");
    lblKeyringUnavailable_ = Named<QLabel>(panel, "lblKeyringUnavailable");
    stack->addWidget(chkKeysInKeyring_);
    stack->addWidget(lblKeyringUnavailable_);
    lblKeyringUnavailable_->setWordWrap(true);
    AskKeyring();

    const char* frameNames[] = {"framAPI0", "framAPI1", "framAPI2", "framAPI3", "framAPI4"};
    const char* showNames[] = {"cmdShowKeyAV", "cmdShowKeyEodHd", "cmdShowKeyMktData", "cmdShowKeyMktStack",
                               "cmdShowKeyTiingo"};
    const char* keyNames[] = {"txtAPIkeyAV", "txtAPIkeyEodHd", "txtAPIkeyMktData", "txtAPIkeyMktStack",
                              "txtAPIkeyTiingo"};
    std::array<QLineEdit*, 5> keys{};
    std::array<QGridLayout*, 5> grids{};
    for (int f = 0; f < 5; ++f) {
        framAPI_[f] = Named<QGroupBox>(panel, frameNames[f]);
        grids[f] = new QGridLayout(framAPI_[f]);
        keys[f] = Named<QLineEdit>(framAPI_[f], keyNames[f]);
        keys[f]->setValidator(FreeTextValidator(keys[f]));
        auto* keyRow = new QHBoxLayout;
        showKey_[f] = AddShowButton(keys[f], keyRow, showNames[f]);
        grids[f]->addLayout(keyRow, 0, 0, 1, 4);
        rateLabels_[f] = new QLabel(framAPI_[f]);
        grids[f]->addWidget(rateLabels_[f], 1, 0);
        const QString webName = QStringLiteral("cmdToTheWebsite%1").arg(kWebIndex[f]);
        cmdToTheWebsite_[kWebIndex[f]] = Named<QPushButton>(framAPI_[f], webName.toLatin1().constData());
        stack->addWidget(framAPI_[f]);
    }
    txtAPIkeyAV_ = keys[kAlphaVantage];
    txtAPIkeyEodHd_ = keys[kEodhd];
    txtAPIkeyMktData_ = keys[kMarketData];
    txtAPIkeyMktStack_ = keys[kMarketStack];
    txtAPIkeyTiingo_ = keys[kTiingo];

    auto limitRow = [&](int f, QLineEdit* box, QLabel* unit, int row) {
        grids[f]->addWidget(box, row, 1);
        grids[f]->addWidget(unit, row, 2);
    };
    txtRateLimitAV_ = LimitBox(framAPI_[kAlphaVantage], "txtRateLimitAV");
    lblUnitAV_ = Named<QLabel>(framAPI_[kAlphaVantage], "lblUnitAV");
    limitRow(kAlphaVantage, txtRateLimitAV_, lblUnitAV_, 1);
    optFree0_ = Named<QRadioButton>(framAPI_[kAlphaVantage], "optFree0");
    optFree1_ = Named<QRadioButton>(framAPI_[kAlphaVantage], "optFree1");
    auto* plan = new QHBoxLayout;
    plan->addWidget(optFree0_);
    plan->addWidget(optFree1_);
    plan->addStretch();
    grids[kAlphaVantage]->addLayout(plan, 2, 0, 1, 3);

    txtRateLimitEodHd_ = LimitBox(framAPI_[kEodhd], "txtRateLimitEodHd");
    lblUnitEodHd_ = Named<QLabel>(framAPI_[kEodhd], "lblUnitEodHd");
    limitRow(kEodhd, txtRateLimitEodHd_, lblUnitEodHd_, 1);

    txtRateLimitMarketData_ = LimitBox(framAPI_[kMarketData], "txtRateLimitMarketData");
    lblUnitMarketData_ = Named<QLabel>(framAPI_[kMarketData], "lblUnitMarketData");
    limitRow(kMarketData, txtRateLimitMarketData_, lblUnitMarketData_, 1);

    // Market Stack's monthly allowance is only shown; the service reports what is left.
    txtRateLimitMarketStack_ = LimitBox(framAPI_[kMarketStack], "txtRateLimitMarketStack");
    txtRateLimitMarketStack_->setText(QStringLiteral("100"));
    txtRateLimitMarketStack_->setReadOnly(true);
    lblUnitMarketStack_ = Named<QLabel>(framAPI_[kMarketStack], "lblUnitMarketStack");
    limitRow(kMarketStack, txtRateLimitMarketStack_, lblUnitMarketStack_, 1);

    txtRateLimitTiingo0_ = LimitBox(framAPI_[kTiingo], "txtRateLimitTiingo0");
    lblUnitTiingo0_ = Named<QLabel>(framAPI_[kTiingo], "lblUnitTiingo0");
    limitRow(kTiingo, txtRateLimitTiingo0_, lblUnitTiingo0_, 1);
    txtRateLimitTiingo1_ = LimitBox(framAPI_[kTiingo], "txtRateLimitTiingo1");
    lblUnitTiingo1_ = Named<QLabel>(framAPI_[kTiingo], "lblUnitTiingo1");
    limitRow(kTiingo, txtRateLimitTiingo1_, lblUnitTiingo1_, 2);

    for (int f = 0; f < 5; ++f) {
        grids[f]->addWidget(cmdToTheWebsite_[kWebIndex[f]], 1, 3, Qt::AlignRight);
        grids[f]->setColumnStretch(2, 1);
    }
    stack->addStretch();

    const QList<QWidget*> order = {chkKeysInKeyring_,
                                   txtAPIkeyAV_,
                                   showKey_[kAlphaVantage],
                                   txtRateLimitAV_,
                                   cmdToTheWebsite_[0],
                                   optFree0_,
                                   optFree1_,
                                   txtAPIkeyEodHd_,
                                   showKey_[kEodhd],
                                   txtRateLimitEodHd_,
                                   cmdToTheWebsite_[4],
                                   txtAPIkeyMktData_,
                                   showKey_[kMarketData],
                                   txtRateLimitMarketData_,
                                   cmdToTheWebsite_[2],
                                   txtAPIkeyMktStack_,
                                   showKey_[kMarketStack],
                                   txtRateLimitMarketStack_,
                                   cmdToTheWebsite_[3],
                                   txtAPIkeyTiingo_,
                                   showKey_[kTiingo],
                                   txtRateLimitTiingo0_,
                                   cmdToTheWebsite_[1],
                                   txtRateLimitTiingo1_};
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void AccountsPage::Connect() {
    Settings& s = model_.settings();
    // Keys are often pasted with a blank or a line end around them.
    for (int f = 0; f < 5; ++f)
        connect(KeyBox(f), &QLineEdit::textEdited, this,
                [key = &(s.*FrameProfile(f).apiKey)](const QString& text) { *key = TrimKey(text.toStdString()); });

    const std::pair<QLineEdit*, const RateLimitKey*> limits[] = {{txtRateLimitAV_, &kAlphaVantageRateLimit},
                                                                 {txtRateLimitEodHd_, &kEodHdRateLimit},
                                                                 {txtRateLimitMarketData_, &kMarketDataRateLimit},
                                                                 {txtRateLimitTiingo0_, &kTiingoHourLimit},
                                                                 {txtRateLimitTiingo1_, &kTiingoDayLimit}};
    for (const auto& [box, key] : limits)
        connect(box, &QLineEdit::textEdited, this, [settings = &s, key = key](const QString& text) {
            settings->*key->field = RateLimitFromBox(*key, text.toStdString());
        });

    connect(chkKeysInKeyring_, &QCheckBox::toggled, this,
            [this](bool checked) { model_.settings().bKeysInKeyring = checked; });

    connect(optFree0_, &QRadioButton::clicked, this, [this] {
        model_.settings().bAlphaVpaid = false;
        model_.Changed();
    });
    connect(optFree1_, &QRadioButton::clicked, this, [this] {
        model_.settings().bAlphaVpaid = true;
        model_.Changed();
    });

    for (int f = 0; f < 5; ++f)
        connect(cmdToTheWebsite_[kWebIndex[f]], &QPushButton::clicked, this, [this, source = FrameProfile(f).source] {
            const std::string page = ServiceWebPage(source, model_.settings().bAlphaVpaid);
            if (!SettingsHooks().openUrl(QUrl(QString::fromStdString(page))))
                ShowMessage(this, OwnTextQ("MainWindow.NothingOpened").arg(QString::fromStdString(page)));
        });
}

// One time-limited question to the keyring when the page is made, on a
// thread of its own: the check box waits, disabled, saying it is checking.
void AccountsPage::AskKeyring() {
    chkKeysInKeyring_->setEnabled(false);
    std::shared_ptr<Keyring> keyring = SettingsHooks().keyring ? SettingsHooks().keyring() : nullptr;
    RunOffGuiThread(
        this,
        [keyring] {
            return keyring ? keyring->Unavailable() : KeyringTrouble{KeyringFailure::NoSecretService, "no keyring"};
        },
        [this](KeyringTrouble trouble) {
            if (trouble.Any()) qInfo("desktop keyring not usable: %s", trouble.detail.c_str());
            keyringTrouble_ = std::move(trouble);
            keyringAnswered_ = true;
            chkKeysInKeyring_->setEnabled(!keyringTrouble_.Any());
            ShowKeyringState();
        });
}

void AccountsPage::ShowKeyringState() {
    QString text;
    if (!keyringAnswered_)
        text = DialogTexts(language_).Own("Settings.KeyringChecking");
    else if (keyringTrouble_.Any())
        text = Q(KeyringTroubleText(keyringTrouble_, language_));
    lblKeyringUnavailable_->setText(text);
    lblKeyringUnavailable_->setVisible(!text.isEmpty());
    chkKeysInKeyring_->setAccessibleDescription(text);
}

void AccountsPage::Relabel(const DialogTexts& t) {
    language_ = t.language();
    ShowKeyringState();
    const char* frames[] = {"Settings.FrameAlphaVantage", "Settings.FrameEodhd", "Settings.FrameMarketData",
                            "Settings.FrameMarketStack", "Settings.FrameTiingo"};
    SetCaption(chkKeysInKeyring_, t.Own("Settings.KeysInKeyring"));
    for (int f = 0; f < 5; ++f) {
        framAPI_[f]->setTitle(t.Own(frames[f]));
        SetName(KeyBox(f), t.Own(frames[f]));
        rateLabels_[f]->setText(t.Line(TextId::RateLimit));
        SetTip(showKey_[f], t.Own("Settings.ShowSecret"), true);
    }
    SetTip(txtAPIkeyAV_, t.Line(TextId::AlphaVantageKeyTip));
    framAPI_[kAlphaVantage]->setToolTip(t.Line(TextId::AlphaVantageFrameTip));
    const std::pair<QLineEdit*, int> limits[] = {
        {txtRateLimitAV_, kAlphaVantage},       {txtRateLimitEodHd_, kEodhd},
        {txtRateLimitMarketData_, kMarketData}, {txtRateLimitMarketStack_, kMarketStack},
        {txtRateLimitTiingo0_, kTiingo},        {txtRateLimitTiingo1_, kTiingo}};
    for (const auto& [box, frame] : limits) SetName(box, t.Own(frames[frame]) + u' ' + t.Line(TextId::RateLimit));

    perMinute_ = t.Line(TextId::RequestsPerMinute);
    perDay_ = t.Line(TextId::RequestsPerDay);
    // Market Data counts its limit per minute, whatever the Alpha Vantage plan.
    lblUnitMarketData_->setText(perMinute_);
    lblUnitEodHd_->setText(perDay_);
    lblUnitMarketStack_->setText(t.Line(TextId::RequestsPerMonth));
    lblUnitTiingo0_->setText(t.Line(TextId::RequestsPerHour));
    lblUnitTiingo1_->setText(perDay_);
    SetCaption(optFree0_, t.Own("Settings.PlanFree"));
    SetCaption(optFree1_, t.Own("Settings.PlanPaid"));
    SetCaption(cmdToTheWebsite_[0], t.Line(TextId::ToAlphaVantageWebsite));
    SetCaption(cmdToTheWebsite_[1], t.Line(TextId::ToTiingoWebsite));
    SetCaption(cmdToTheWebsite_[2], t.Line(TextId::ToMarketDataWebsite));
    SetCaption(cmdToTheWebsite_[3], t.Line(TextId::ToMarketStackWebsite));
    SetCaption(cmdToTheWebsite_[4], t.Own("Settings.ToEodhdWebsite"));
    ShowPlanUnit();
}

void AccountsPage::ShowFirstFrame() {
    picAccounts_->ensureWidgetVisible(framAPI_[0], 0, 0);
    KeyBox(0)->setFocus(Qt::OtherFocusReason);
}

QLineEdit* AccountsPage::KeyBox(int frame) const {
    const std::array<QLineEdit*, 5> keys = {txtAPIkeyAV_, txtAPIkeyEodHd_, txtAPIkeyMktData_, txtAPIkeyMktStack_,
                                            txtAPIkeyTiingo_};
    return keys.at(static_cast<std::size_t>(frame));
}

void AccountsPage::ShowPlanUnit() { lblUnitAV_->setText(model_.settings().bAlphaVpaid ? perMinute_ : perDay_); }

void AccountsPage::ShowSettings() {
    const Settings& s = model_.settings();
    // The stored key (settings.ini or the keyring), never one from the
    // environment or a credential, which is not the user's to save.
    for (int f = 0; f < 5; ++f) SetTextKeepingCursor(KeyBox(f), Q(s.*FrameProfile(f).apiKey));
    {
        const QSignalBlocker quiet(chkKeysInKeyring_);
        chkKeysInKeyring_->setChecked(s.bKeysInKeyring);
    }
    SetTextKeepingCursor(txtRateLimitAV_, QString::number(s.lAlphaVantageRateLimit));
    SetTextKeepingCursor(txtRateLimitEodHd_, QString::number(s.lEodHdRateLimit));
    SetTextKeepingCursor(txtRateLimitMarketData_, QString::number(s.lMarketDataRateLimit));
    SetTextKeepingCursor(txtRateLimitTiingo0_, QString::number(s.lTiingoHourLimit));
    SetTextKeepingCursor(txtRateLimitTiingo1_, QString::number(s.lTiingoDayLimit));
    optFree0_->setChecked(!s.bAlphaVpaid);
    optFree1_->setChecked(s.bAlphaVpaid);
    ShowPlanUnit();
}

}  // namespace tv::gui
