/*
 * Builds a scrollable settings page with a keyring check box on top and one group box per
 * registered service below it, each laid out from that service's account fields. Build makes the
 * controls and the tab order. Connect wires edits straight into the settings of the shared
 * SettingsModel, and the model's changed signal runs ShowSettings to refill the controls from
 * those settings. Relabel sets the texts in the dialog's language and caches the unit texts that
 * ShowPlanUnits chooses between by plan. Whether the keyring can be used is asked once, off the
 * GUI thread, while the page is built.
 */
#include "gui/settings/AccountsPage.h"

#include <algorithm>
#include <memory>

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
#include "download/services/Registry.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/OffGuiThread.h"
#include "gui/common/UiTexts.h"
#include "gui/settings/DialogTexts.h"
#include "gui/settings/InputValidators.h"
#include "gui/settings/SecretBox.h"
#include "gui/settings/SettingsHooks.h"
#include "gui/settings/SettingsModel.h"
#include "gui/settings/WidgetMaking.h"
#include "model/RateLimits.h"
#include "settingsedit/ServicePages.h"
#include "settingsedit/SettingsCheck.h"

namespace tv::gui {
namespace {

// Converts with QString::fromStdString, which reads the std::string as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The validator lets a limit box take only whole numbers from 0 to 999999999, and the box is held
// to 90 pixels wide.
QLineEdit* LimitBox(QWidget* parent, const char* name) {
    auto* box = Named<QLineEdit>(parent, name);
    box->setValidator(new QIntValidator(0, 999999999, box));
    box->setMaximumWidth(90);
    return box;
}

// Prefers the own-text id, falls back to the language-table line when one is set, and gives an
// empty caption with neither.
QString TextOf(const DialogTexts& texts, const PageText& text) {
    if (text.own != nullptr) return texts.Own(text.own);
    return text.line ? texts.Line(*text.line) : QString();
}

// The registered services in the order of their frames on the page.
std::vector<const Service*> ServicesByPosition() {
    // Copies the registry into a vector and sorts it by accounts.position, so services at
    // positions 2, 0 and 1 get frames in the order 0, 1, 2.
    const auto registered = RegisteredServices();
    std::vector<const Service*> services(registered.begin(), registered.end());
    std::ranges::sort(services, {}, [](const Service* service) { return service->accounts.position; });
    return services;
}

}  // namespace

// The changed signal is hooked up after the controls are made and connected. ShowSettings isn't
// called here, so the boxes stay empty until the model first signals or an owner calls it.
AccountsPage::AccountsPage(SettingsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    Build();
    Connect();
    connect(&model_, &SettingsModel::changed, this, &AccountsPage::ShowSettings);
}

void AccountsPage::Build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page holds only a frameless scroll area whose panel resizes with it, so many service
    // frames scroll instead of enlarging the dialog.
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
    // Started once the check box and its label both exist, because the answer arrives later and
    // updates both.
    AskKeyring();

    // frames_ keeps the same sorted order as the panel, and the tab order and ShowFirstFrame rely
    // on that order.
    for (const Service* service : ServicesByPosition()) {
        frames_.push_back(BuildFrame(*service, panel));
        stack->addWidget(frames_.back().box);
    }
    stack->addStretch();

    // Per frame: the key, its show button, the first limit, the web site,
    // the plan and any further limits.
    QList<QWidget*> order = {chkKeysInKeyring_};
    for (const Frame& frame : frames_) {
        order << frame.key << frame.showKey;
        if (!frame.limits.empty()) order << frame.limits.front().box;
        order << frame.website;
        if (frame.freePlan != nullptr) order << frame.freePlan << frame.paidPlan;
        for (std::size_t i = 1; i < frame.limits.size(); ++i) order << frame.limits[i].box;
    }
    // Chains each widget to the next, so n widgets make n - 1 setTabOrder calls. The check box
    // plus one frame with key, show button, one limit and web button gives four calls.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

AccountsPage::Frame AccountsPage::BuildFrame(const Service& service, QWidget* panel) {
    const AccountFields& fields = service.accounts;
    // The frame keeps only the Service's address, so the registered Service must outlive the page.
    Frame frame{.service = &service};
    frame.box = Named<QGroupBox>(panel, fields.frameName);
    auto* grid = new QGridLayout(frame.box);
    frame.key = Named<QLineEdit>(frame.box, fields.keyBoxName);
    frame.key->setValidator(FreeTextValidator(frame.key));
    auto* keyRow = new QHBoxLayout;
    frame.showKey = AddShowButton(frame.key, keyRow, fields.showKeyName);
    // Row 0 holds the key row across four columns. The rate label sits at row 1, column 0, and the
    // web button at row 1, column 3.
    grid->addLayout(keyRow, 0, 0, 1, 4);
    frame.rateLabel = new QLabel(frame.box);
    grid->addWidget(frame.rateLabel, 1, 0);
    frame.website = Named<QPushButton>(frame.box, fields.webButtonName);

    // A limit per row from row 1, then the plan choice.
    int row = 1;
    // Each limit puts its box in column 1 and its unit in column 2. With two limits they fill rows
    // 1 and 2, and row ends at 3 for the plan choice.
    for (const AccountLimitField& field : fields.limits) {
        LimitRow limit{.field = &field, .box = LimitBox(frame.box, field.boxName), .unit = nullptr};
        // A field without a RateLimitKey is a fixed value: it is shown read-only, ConnectFrame
        // gives it no edit handler, and ShowSettings skips it.
        if (field.limit == nullptr) {
            limit.box->setText(QString::fromLatin1(field.fixedValue));
            limit.box->setReadOnly(true);
        }
        limit.unit = Named<QLabel>(frame.box, field.unitName);
        grid->addWidget(limit.box, row, 1);
        grid->addWidget(limit.unit, row, 2);
        frame.limits.push_back(limit);
        ++row;
    }
    // The plan buttons are made only when the fields name them and the profile has a paid plan.
    // Otherwise freePlan and paidPlan stay null, and the rest of the page tests for that.
    if (fields.freePlanName != nullptr && service.profile.hasPaidPlan) {
        frame.freePlan = Named<QRadioButton>(frame.box, fields.freePlanName);
        frame.paidPlan = Named<QRadioButton>(frame.box, fields.paidPlanName);
        auto* plan = new QHBoxLayout;
        plan->addWidget(frame.freePlan);
        plan->addWidget(frame.paidPlan);
        plan->addStretch();
        grid->addLayout(plan, row, 0, 1, 3);
    }
    // Column 2 is the only column that stretches, so the unit labels take the spare width and the
    // web button stays at the right edge.
    grid->addWidget(frame.website, 1, 3, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    return frame;
}

void AccountsPage::Connect() {
    connect(chkKeysInKeyring_, &QCheckBox::toggled, this,
            [this](bool checked) { model_.settings().bKeysInKeyring = checked; });
    for (const Frame& frame : frames_) ConnectFrame(frame);
}

void AccountsPage::ConnectFrame(const Frame& frame) {
    // The lambdas below keep the address of this Settings object, so they assume model_.settings()
    // returns the same object for the page's lifetime.
    Settings& s = model_.settings();
    const ServiceProfile& profile = frame.service->profile;
    // Keys are often pasted with a blank or a line end around them.
    connect(frame.key, &QLineEdit::textEdited, this, [settings = &s, source = profile.source](const QString& text) {
        // Only textEdited, which comes from the user's edits, is handled, so ShowSettings filling
        // the box never writes back through here.
        settings->Account(source).apiKey = TrimKey(text.toStdString());
    });

    // An emptied or unreadable box stands for the limit's own fallback.
    for (const LimitRow& limit : frame.limits)
        if (const RateLimitKey* key = limit.field->limit)
            connect(limit.box, &QLineEdit::textEdited, this,
                    [settings = &s, source = profile.source, key](const QString& text) {
                        // RateLimitFromBox turns the typed text into the limit stored under that
                        // key's name in this service's account.
                        settings->Account(source).Limit(key->name) = RateLimitFromBox(*key, text.toStdString());
                    });

    if (frame.freePlan != nullptr) {
        // Both radio buttons share this handler. Unlike the key and limit edits, it calls Changed,
        // so ShowSettings reruns and ShowPlanUnits switches the unit labels to the chosen plan.
        const auto choosePlan = [this, source = profile.source](bool paid) {
            model_.settings().Account(source).paidPlan = paid;
            model_.Changed();
        };
        connect(frame.freePlan, &QRadioButton::clicked, this, [choosePlan] { choosePlan(false); });
        connect(frame.paidPlan, &QRadioButton::clicked, this, [choosePlan] { choosePlan(true); });
    }

    connect(frame.website, &QPushButton::clicked, this, [this, service = frame.service] {
        // The plan is read from the settings at click time, so the page address follows the latest
        // plan choice.
        const std::string page = ServiceWebPage(service->profile.source, PaidPlan(*service));
        // When the openUrl hook returns false, a message shows the address that could not be
        // opened.
        if (!SettingsHooks().openUrl(QUrl(QString::fromStdString(page))))
            ShowMessage(this, OwnTextQ("MainWindow.NothingOpened").arg(QString::fromStdString(page)));
    });
}

// The plan comes from HasPaidPlan applied to the profile and the current settings, not from the
// radio buttons.
bool AccountsPage::PaidPlan(const Service& service) const { return HasPaidPlan(service.profile, model_.settings()); }

// One time-limited question to the keyring when the page is made, on a
// thread of its own: the check box waits, disabled, saying it is checking.
void AccountsPage::AskKeyring() {
    // The check box stays disabled until the answer arrives, so it can't be ticked while the
    // keyring's state is unknown.
    chkKeysInKeyring_->setEnabled(false);
    std::shared_ptr<Keyring> keyring = SettingsHooks().keyring ? SettingsHooks().keyring() : nullptr;
    RunOffGuiThread(
        this,
        [keyring] {
            return keyring ? keyring->Unavailable() : KeyringTrouble{KeyringFailure::NoSecretService, "no keyring"};
        },
        [this](KeyringTrouble trouble) {
            // Any trouble is logged with its detail before it is stored.
            if (trouble.Any()) qInfo("desktop keyring not usable: %s", trouble.detail.c_str());
            keyringTrouble_ = std::move(trouble);
            keyringAnswered_ = true;
            // keyringAnswered_ is set before ShowKeyringState, so the checking text goes away, and
            // the box is enabled only when there was no trouble.
            chkKeysInKeyring_->setEnabled(!keyringTrouble_.Any());
            ShowKeyringState();
        });
}

void AccountsPage::ShowKeyringState() {
    QString text;
    // Three states: before the answer the label shows the checking text, with trouble it shows the
    // trouble in language_, and with no trouble the text is empty and the label is hidden.
    if (!keyringAnswered_)
        text = DialogTexts(language_).Own("Settings.KeyringChecking");
    else if (keyringTrouble_.Any())
        text = Q(KeyringTroubleText(keyringTrouble_, language_));
    lblKeyringUnavailable_->setText(text);
    lblKeyringUnavailable_->setVisible(!text.isEmpty());
    // The same text is also the check box's accessible description, so it is cleared along with
    // the label.
    chkKeysInKeyring_->setAccessibleDescription(text);
}

void AccountsPage::Relabel(const DialogTexts& t) {
    // language_ is stored before ShowKeyringState runs, so the keyring message also follows the
    // dialog's language.
    language_ = t.language();
    ShowKeyringState();
    SetCaption(chkKeysInKeyring_, t.Own("Settings.KeysInKeyring"));
    for (Frame& frame : frames_) {
        const AccountFields& fields = frame.service->accounts;
        const QString title = t.Own(fields.title);
        frame.box->setTitle(title);
        SetName(frame.key, title);
        frame.rateLabel->setText(t.Line(TextId::RateLimit));
        SetTip(frame.showKey, t.Own("Settings.ShowSecret"), true);
        if (fields.keyTip) SetTip(frame.key, t.Line(*fields.keyTip));
        if (fields.frameTip) frame.box->setToolTip(t.Line(*fields.frameTip));
        for (LimitRow& limit : frame.limits) {
            // A limit box's accessible name is the service title and the rate-limit caption joined
            // by a space.
            SetName(limit.box, title + u' ' + t.Line(TextId::RateLimit));
            limit.unitText = t.Line(limit.field->unit);
            // Without a separate paid-plan unit, the paid text falls back to the ordinary unit, so
            // switching plans leaves the label unchanged.
            limit.paidPlanUnitText = limit.field->paidPlanUnit ? t.Line(*limit.field->paidPlanUnit) : limit.unitText;
        }
        if (frame.freePlan != nullptr) {
            SetCaption(frame.freePlan, t.Own("Settings.PlanFree"));
            SetCaption(frame.paidPlan, t.Own("Settings.PlanPaid"));
        }
        SetCaption(frame.website, TextOf(t, fields.webButtonText));
    }
    // The units are shown last, once both texts for every limit are cached.
    ShowPlanUnits();
}

void AccountsPage::ShowFirstFrame() {
    // With no registered service there is nothing to scroll to or focus.
    if (frames_.empty()) return;
    picAccounts_->ensureWidgetVisible(frames_.front().box, 0, 0);
    frames_.front().key->setFocus(Qt::OtherFocusReason);
}

// A limit may be counted in another unit with a paid plan.
void AccountsPage::ShowPlanUnits() {
    for (const Frame& frame : frames_) {
        const bool paid = PaidPlan(*frame.service);
        // Each frame's plan picks either the cached paid text or the ordinary unit text for all of
        // its limits.
        for (const LimitRow& limit : frame.limits) limit.unit->setText(paid ? limit.paidPlanUnitText : limit.unitText);
    }
}

void AccountsPage::ShowSettings() {
    const Settings& s = model_.settings();
    // The stored key (settings.ini or the keyring), never one from the
    // environment or a credential, which is not the user's to save.
    for (const Frame& frame : frames_)
        SetTextKeepingCursor(frame.key, Q(s.Account(frame.service->profile.source).apiKey));
    {
        // Blocks toggled while ticking, so showing the stored value doesn't run the handler that
        // writes bKeysInKeyring.
        const QSignalBlocker quiet(chkKeysInKeyring_);
        chkKeysInKeyring_->setChecked(s.bKeysInKeyring);
    }
    for (const Frame& frame : frames_) {
        // Fixed limits keep their read-only text; only limits with a RateLimitKey show the stored
        // number.
        for (const LimitRow& limit : frame.limits)
            if (limit.field->limit != nullptr)
                SetTextKeepingCursor(
                    limit.box,
                    QString::number(s.Account(frame.service->profile.source).Limit(limit.field->limit->name)));
        // setChecked doesn't emit clicked, so setting the radio buttons here doesn't run the plan
        // handler or call Changed.
        if (frame.freePlan != nullptr) {
            const bool paid = PaidPlan(*frame.service);
            frame.freePlan->setChecked(!paid);
            frame.paidPlan->setChecked(paid);
        }
    }
    ShowPlanUnits();
}

}  // namespace tv::gui
