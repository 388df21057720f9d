/*
 * Builds and drives the main window: the choice between latest and historical quotes, the dates, a
 * list or a single fund, the download source, and the buttons that start, stop and continue a run.
 * The Session holds the settings and the request that the controls edit; StartUp, called after
 * construction, opens the folders, reads settings and lists and only then shows the window, and
 * the started_ flag keeps earlier relabelling from touching the source choice. GO goes through
 * StartRun, which has the session copy everything into a RunSetup and hands it to a DownloadWorker
 * on its own thread; the worker reaches back only through the GuiUserInterface signals connected
 * in the constructor. OnRunFinished joins the worker, takes back only the run's changes and
 * restores the controls, and a close asked for during a run is postponed until then.
 */
#include "gui/main/MainWindow.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/ResumeFile.h"
#include "convert/OutputFormat.h"
#include "base/ErrorLogFiles.h"
#include "download/ConnectedState.h"
#include "download/services/Registry.h"
#include "download/UsageCounters.h"
#include "gui/common/AccessibleRoles.h"
#include "gui/common/HelpTopics.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/Pictures.h"
#include "gui/common/UiTexts.h"
#include "gui/lists/ListEditor.h"
#include "gui/main/DateSelection.h"
#include "gui/main/RunReportOfRun.h"
#include "gui/schedule/AutoStartWait.h"
#include "gui/schedule/SleepInhibitor.h"
#include "gui/settings/SettingsHooks.h"
#include "gui/main/DownloadWorker.h"
#include "gui/main/WindowPosition.h"
#include "i18n/Language.h"
#include "model/FundSelector.h"
#include "model/ListFiles.h"

#ifndef TALLYVANE_WEBSITE
#define TALLYVANE_WEBSITE "https://tallyvane.invalid"
#endif
#ifndef TALLYVANE_MAIL
#define TALLYVANE_MAIL "support@tallyvane.invalid"
#endif

namespace tv::gui {
namespace {

// Makes a 32-pixel button that shows only its picture; its text goes to the tool tip and
// accessible name through SetPictureText, never to a caption.
QToolButton* PictureButton(QWidget* parent, const char* name, Picture picture) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(PictureIcon(picture, parent->style()));
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

// A picture button is named by its tool tip.
void SetPictureText(QToolButton* button, const QString& tip) {
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

// The visible text keeps the caption as given, while the accessible name gets it passed through
// WithoutMnemonic.
void SetCaption(QAbstractButton* button, const QString& caption) {
    button->setText(caption);
    button->setAccessibleName(WithoutMnemonic(caption));
}

// A source counts as having a key only when it has an offered profile and that profile's key in
// these settings is non-empty; a source without an offered profile never has one.
bool HasApiKey(const Settings& s, DownloadSource source) {
    const ServiceProfile* profile = OfferedProfileOf(source);
    return profile != nullptr && !ApiKeyOf(*profile, s).empty();
}

}  // namespace

// Both values come from the macros above, which the build may define; otherwise the fallbacks are
// used.
MakerLinks BuiltInMakerLinks() { return {TALLYVANE_WEBSITE, TALLYVANE_MAIL}; }

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      desktop_(std::make_unique<DesktopPlatformServices>()),
      platform_(desktop_.get()),
      ui_(this),
      session_(ui_, Session::ReportedDates::FromDateRange),
      links_(BuiltInMakerLinks()) {
    setObjectName(QStringLiteral("frmTallyvane"));
    AnnounceAsWindow(this);
    BuildControls();
    Relabel();
    // Each language change relabels every control and passes the new language on to the session
    // for its own messages.
    connect(&LanguageNotifier::Instance(), &LanguageNotifier::languageChanged, this, [this] {
        Relabel();
        // Texts made from the language table at the time: the usage label and
        // the summary of the last run are made again in the new language.
        if (!IsRunning()) {
            ShowUsageLabel();
            if (!lastReport_.funds.empty())
                lblActivity_->setText(QString::fromStdString(RunReportSummary(lastReport_, InterfaceLanguage())));
        }
        session_.SetMessageLanguage(InterfaceLanguage());
    });
    connect(&ui_, &GuiUserInterface::progressChanged, this, [this](long value, long maximum) {
        // A maximum below 1 is raised to 1 and the value clamped into range, so the bar never gets
        // an empty or inverted range; e.g. value 7 with maximum 0 shows as 1 of 1, and value -3 of
        // 10 as 0 of 10.
        progBar_->setMaximum(static_cast<int>(std::max(1L, maximum)));
        progBar_->setValue(static_cast<int>(std::clamp(value, 0L, std::max(1L, maximum))));
    });
    // Screen readers hear which fund the bar stands at, not only a percentage.
    connect(&ui_, &GuiUserInterface::runProgress, this, [this](const RunProgress& event) {
        // Only downloading events count: fundsFetched_ counts them and fundsInRun_ takes the
        // latest total, and OnRunFinished uses both to show how far a stopped run got.
        if (event.phase != RunProgress::Phase::Downloading) return;
        ++fundsFetched_;
        fundsInRun_ = event.funds;
        const QString where = OwnTextQ("MainWindow.FundOfFunds")
                                  .arg(event.fund)
                                  .arg(event.funds)
                                  .arg(QString::fromStdString(event.fundText));
        progBar_->setAccessibleDescription(where);
        progBar_->setToolTip(where);
    });
    connect(&ui_, &GuiUserInterface::activityChanged, this, [this](const QString& text) {
        lblActivity_->setText(text);
        // An empty activity text hides the label instead of leaving a blank line under the links.
        lblActivity_->setVisible(!text.isEmpty());
    });
    connect(&ui_, &GuiUserInterface::usageChanged, this, [this](const QString& text) {
        // An empty usage text leaves the previous one in place.
        if (!text.isEmpty()) lblMsgRemaining_->setText(text);
    });
    connect(&ui_, &GuiUserInterface::settingsDialogRequested, this, [this] {
        // Start-up's settings check goes to the general page, or, while no
        // service has a key yet, to the keys. A run says what it needs
        // corrected in its result instead.
        const int page = tv::AnyApiKey(settings()) ? kGeneralPage : kAccountsPage;
        // During a run the dialog is only noted in pendingSettingsPage_ and opened by
        // OnRunFinished, since the run keeps its own copies of the settings.
        if (IsRunning())
            pendingSettingsPage_ = page;
        else
            OpenSettingsDialog(page);
    });
}

MainWindow::~MainWindow() {
    // Disconnecting first keeps a queued finished signal from reaching a window being destroyed;
    // SetClosing then closes any question the worker waits on, so the Join below does not wait on
    // the person.
    if (worker_) {
        disconnect(worker_.get(), nullptr, this, nullptr);
        worker_->Stop();
        ui_.SetClosing(true);
        worker_->Join();
    }
}

ErrorSink& MainWindow::errors() { return session_.errors(); }

void MainWindow::SetPlatformServices(PlatformServices* platform) {
    // A null argument goes back to the owned desktop services, so platform_ never becomes null.
    platform_ = platform != nullptr ? platform : desktop_.get();
}

// ---------------------------------------------------------------- controls

void MainWindow::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    // SetFixedSize holds the window at its layout's size hint, so it follows the length of the
    // texts in each language but cannot be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(8, 8, 8, 4);

    dateFrame_ = new QGroupBox(this);
    dateFrame_->setObjectName(QStringLiteral("framDatum"));
    auto* dateGrid = new QGridLayout(dateFrame_);

    // Left: latest or historical, the dates, the list or one fund.
    auto* left = new QVBoxLayout;
    optHist_ = new QCheckBox(dateFrame_);
    optHist_->setObjectName(QStringLiteral("optHist"));
    latestQuotesButton_ = new QCheckBox(dateFrame_);
    latestQuotesButton_->setObjectName(QStringLiteral("optVandaag"));
    chkOnlyNewDays_ = new QCheckBox(dateFrame_);
    chkOnlyNewDays_->setObjectName(QStringLiteral("chkOnlyNewDays"));
    left->addWidget(latestQuotesButton_);
    left->addWidget(optHist_);
    // Indented under "Historical quotes", whose choice it refines.
    auto* onlyNewRow = new QHBoxLayout;
    onlyNewRow->addSpacing(20);
    onlyNewRow->addWidget(chkOnlyNewDays_);
    onlyNewRow->addStretch(1);
    left->addLayout(onlyNewRow);
    dates_ = new DateSelection(session_.dates(), dateFrame_);
    left->addWidget(dates_);
    lblDownload_ = new QLabel(dateFrame_);
    lblDownload_->setObjectName(QStringLiteral("lblDownload"));
    left->addSpacing(6);
    left->addWidget(lblDownload_);
    optCompleet_ = new QCheckBox(dateFrame_);
    optCompleet_->setObjectName(QStringLiteral("optCompleet"));
    cboDownloadList_ = new QComboBox(dateFrame_);
    cboDownloadList_->setObjectName(QStringLiteral("cboDownloadList"));
    cboDownloadList_->setMinimumWidth(260);
    oneFundButton_ = new QCheckBox(dateFrame_);
    oneFundButton_->setObjectName(QStringLiteral("optFonds"));
    fundSelector_ = new QComboBox(dateFrame_);
    fundSelector_->setObjectName(QStringLiteral("cboFonds"));
    fundSelector_->setMinimumWidth(260);
    // Disabled until the one-fund choice is made; OnCompleteToggled, StartUp and SetRunDisplay
    // switch it from then on.
    fundSelector_->setEnabled(false);
    left->addWidget(optCompleet_);
    left->addWidget(cboDownloadList_);
    left->addWidget(oneFundButton_);
    auto* fundRow = new QHBoxLayout;
    fundRow->addWidget(fundSelector_, 1);
    cmdChart_ = new QToolButton(dateFrame_);
    cmdChart_->setObjectName(QStringLiteral("cmdChart"));
    cmdChart_->setIcon(PictureIcon(Picture::Chart, style()));
    fundRow->addWidget(cmdChart_);
    left->addLayout(fundRow);
    // The fund selector's context menu offers the chart too.
    fundSelector_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* chartAction = new QAction(fundSelector_);
    chartAction->setObjectName(QStringLiteral("actChart"));
    fundSelector_->addAction(chartAction);
    connect(chartAction, &QAction::triggered, this, &MainWindow::OpenChartOfSelectedFund);
    connect(cmdChart_, &QToolButton::clicked, this, &MainWindow::OpenChartOfSelectedFund);
    dateGrid->addLayout(left, 0, 0);

    // Right: the download source and its usage.
    auto* right = new QVBoxLayout;
    for (const ServiceProfile* profile : OfferedProfilesByName()) {
        const DownloadSource source = profile->source;
        auto* button = new QRadioButton(
            QString::fromUtf8(profile->displayName.data(), static_cast<qsizetype>(profile->displayName.size())),
            dateFrame_);
        button->setObjectName(
            QString::fromLatin1(profile->optionButton.data(), static_cast<qsizetype>(profile->optionButton.size())));
        button->setAutoExclusive(false);  // exclusive by hand: a source without a key is unticked
        button->setAccessibleName(button->text());
        right->addWidget(button);
        sourceButtons_.emplace_back(button, source);
        // With auto-exclusivity off, ticking a button unticks the others by hand here; clicking a
        // ticked button unticks it and leaves no source, which ButtonSource then reports as None.
        connect(button, &QRadioButton::clicked, this, [this, button] {
            if (button->isChecked())
                for (auto& [other, unused] : sourceButtons_)
                    if (other != button) other->setChecked(false);
            UpdateSourceChoice();
        });
    }
    // Known sources that are not offered keep their button, hidden and disabled.
    for (const ServiceProfile& profile : KnownNotOfferedProfiles()) {
        // These buttons are not kept in sourceButtons_, so nothing in this window enables, ticks
        // or relabels them; only their object names remain.
        auto* button = new QRadioButton(
            QString::fromUtf8(profile.displayName.data(), static_cast<qsizetype>(profile.displayName.size())),
            dateFrame_);
        button->setObjectName(
            QString::fromLatin1(profile.optionButton.data(), static_cast<qsizetype>(profile.optionButton.size())));
        button->setVisible(false);
        button->setEnabled(false);
    }
    lblMsgRemaining_ = new QLabel(dateFrame_);
    lblMsgRemaining_->setObjectName(QStringLiteral("lblMsgRemaining"));
    right->addSpacing(8);
    right->addWidget(lblMsgRemaining_);
    right->addStretch();
    dateGrid->addLayout(right, 0, 1);
    dateGrid->setColumnMinimumWidth(1, 170);
    outer->addWidget(dateFrame_);

    // The button row.
    framBottom_ = new QWidget(this);
    framBottom_->setObjectName(QStringLiteral("framBottom"));
    auto* row = new QHBoxLayout(framBottom_);
    row->setContentsMargins(0, 0, 0, 0);
    imgConnected_ = new QLabel(framBottom_);
    imgConnected_->setObjectName(QStringLiteral("imgConnected"));
    imgConnected_->setPixmap(PictureIcon(Picture::Connected, style()).pixmap(24, 24));
    imgDisConnected_ = new QLabel(framBottom_);
    imgDisConnected_->setObjectName(QStringLiteral("imgDisConnected"));
    imgDisConnected_->setPixmap(PictureIcon(Picture::Disconnected, style()).pixmap(24, 24));
    imgDisConnected_->setVisible(false);
    cmdSettings_ = PictureButton(framBottom_, "cmdSettings", Picture::Settings);
    cmdEditList_ = PictureButton(framBottom_, "cmdEditList", Picture::EditList);
    cmdGO_ = PictureButton(framBottom_, "cmdGO", Picture::Go);
    cmdStop_ = PictureButton(framBottom_, "cmdStop", Picture::Stop);
    // Stop takes GO's place during a run; SetRunDisplay and cmdStop_Click swap their visibility.
    cmdStop_->setVisible(false);
    chkSchedule_ = new QCheckBox(framBottom_);
    chkSchedule_->setObjectName(QStringLiteral("chkSchedule"));
    cmdHelp_ = PictureButton(framBottom_, "cmdHelp", Picture::Help);
    cmdExit_ = PictureButton(framBottom_, "cmdExit", Picture::Exit);
    auto* goColumn = new QVBoxLayout;
    auto* goPlace = new QHBoxLayout;
    goPlace->addWidget(cmdGO_);
    goPlace->addWidget(cmdStop_);
    goColumn->addLayout(goPlace);
    goColumn->addWidget(chkSchedule_);
    cmdContinue_ = new QPushButton(framBottom_);
    cmdContinue_->setObjectName(QStringLiteral("cmdContinue"));
    // Enabled only when UpdateContinueButton finds a resume entry with funds for the selected list
    // and source, and no run goes.
    cmdContinue_->setEnabled(false);
    goColumn->addWidget(cmdContinue_);
    row->addWidget(imgConnected_);
    row->addWidget(imgDisConnected_);
    row->addStretch();
    row->addWidget(cmdSettings_);
    row->addStretch();
    row->addWidget(cmdEditList_);
    row->addStretch();
    row->addLayout(goColumn);
    row->addStretch();
    row->addWidget(cmdHelp_);
    row->addStretch();
    row->addWidget(cmdExit_);
    outer->addWidget(framBottom_);
    lblCostPreview_ = new QLabel(this);
    lblCostPreview_->setObjectName(QStringLiteral("lblCostPreview"));
    lblCostPreview_->setTextFormat(Qt::PlainText);
    lblCostPreview_->setAlignment(Qt::AlignCenter);
    lblCostPreview_->setWordWrap(true);
    outer->addWidget(lblCostPreview_);
    // A zero-interval single-shot timer folds the many change signals of one action into a single
    // ShowCostPreview once the event loop is back; Relabel, UpdateSourceChoice and a toggle can
    // all schedule it in one event, yet restarting the timer means the preview is computed once.
    costPreviewTimer_ = new QTimer(this);
    costPreviewTimer_->setSingleShot(true);
    costPreviewTimer_->setInterval(0);
    connect(costPreviewTimer_, &QTimer::timeout, this, &MainWindow::ShowCostPreview);

    // Links, activity and progress along the bottom.
    auto* links = new QHBoxLayout;
    picWeb_ = PictureButton(this, "picWeb", Picture::Website);
    picMail_ = PictureButton(this, "picMail", Picture::Mail);
    for (QToolButton* link : {picWeb_, picMail_}) {
        link->setIconSize(QSize(16, 16));
        link->setAutoRaise(true);
        link->setCursor(Qt::PointingHandCursor);
    }
    lblActivity_ = new QLabel(this);
    lblActivity_->setObjectName(QStringLiteral("lblActivity"));
    lblActivity_->setTextFormat(Qt::PlainText);
    lblActivity_->setVisible(false);
    links->addWidget(picWeb_);
    links->addWidget(picMail_);
    links->addWidget(lblActivity_, 1);
    outer->addLayout(links);
    progBar_ = new QProgressBar(this);
    progBar_->setObjectName(QStringLiteral("progBar"));
    progBar_->setTextVisible(false);
    progBar_->setMaximumHeight(12);
    progBar_->setValue(0);
    QPalette bar = progBar_->palette();
    bar.setColor(QPalette::Highlight, QColor(0, 102, 255));
    bar.setColor(QPalette::Base, QColor(216, 228, 248));
    progBar_->setPalette(bar);
    outer->addWidget(progBar_);

    // Events.
    connect(optHist_, &QCheckBox::toggled, this, &MainWindow::OnHistoricalToggled);
    // Each pair behaves as one choice: a toggle on either box calls the same handler with the
    // meaning of the first box, and that handler sets both.
    connect(latestQuotesButton_, &QCheckBox::toggled, this, [this](bool latest) { OnHistoricalToggled(!latest); });
    connect(optCompleet_, &QCheckBox::toggled, this, &MainWindow::OnCompleteToggled);
    connect(oneFundButton_, &QCheckBox::toggled, this, [this](bool one) { OnCompleteToggled(!one); });
    connect(cboDownloadList_, &QComboBox::currentIndexChanged, this, &MainWindow::OnListSelected);
    // The request follows the fund index at once, and the tool tip repeats the full fund text,
    // which the narrow box may cut off.
    connect(fundSelector_, &QComboBox::currentIndexChanged, this, [this](int index) {
        request().fundSelectorIndex = index;
        fundSelector_->setToolTip(fundSelector_->currentText());
    });
    connect(fundSelector_, &QComboBox::currentIndexChanged, this, &MainWindow::ScheduleCostPreview);
    connect(cboDownloadList_, &QComboBox::currentIndexChanged, this, &MainWindow::ScheduleCostPreview);
    connect(optHist_, &QCheckBox::toggled, this, &MainWindow::ScheduleCostPreview);
    connect(latestQuotesButton_, &QCheckBox::toggled, this, &MainWindow::ScheduleCostPreview);
    connect(optCompleet_, &QCheckBox::toggled, this, &MainWindow::ScheduleCostPreview);
    connect(oneFundButton_, &QCheckBox::toggled, this, &MainWindow::ScheduleCostPreview);
    // Every combo box inside the date selection also schedules a preview, so its boxes need not be
    // named one by one here.
    for (auto* box : dates_->findChildren<QComboBox*>())
        connect(box, &QComboBox::currentIndexChanged, this, &MainWindow::ScheduleCostPreview);
    connect(cmdGO_, &QToolButton::clicked, this, &MainWindow::cmdGo_Click);
    // Continue starts the same kind of run restricted to the funds that UpdateContinueButton read
    // from the resume entry.
    connect(cmdContinue_, &QPushButton::clicked, this, [this] { StartRun(continueFunds_); });
    connect(cmdStop_, &QToolButton::clicked, this, &MainWindow::cmdStop_Click);
    connect(cmdSettings_, &QToolButton::clicked, this, [this] { OpenSettingsDialog(kGeneralPage); });
    connect(cmdEditList_, &QToolButton::clicked, this, &MainWindow::OpenListEditor);
    connect(cmdHelp_, &QToolButton::clicked, this, &MainWindow::ShowHelp);
    // Exit goes through close(), so it passes closeEvent exactly as the title bar's close button
    // does.
    connect(cmdExit_, &QToolButton::clicked, this, &QWidget::close);
    connect(picWeb_, &QToolButton::clicked, this, &MainWindow::OpenWebSite);
    connect(picMail_, &QToolButton::clicked, this, &MainWindow::OpenMail);

    // The initial state of the pairs, as designed: historical quotes, complete list.
    {
        // The handlers stay silent here, before StartUp has read any settings, so both members of
        // each pair are set by hand; the unticked partners simply keep their initial unchecked
        // state.
        const QSignalBlocker a(optHist_), b(latestQuotesButton_), c(optCompleet_), d(oneFundButton_);
        optHist_->setChecked(true);
        optCompleet_->setChecked(true);
    }
    ArrangeTabOrder();
}

void MainWindow::ArrangeTabOrder() {
    // The order follows the window's reading order: the date choices, the list and fund, the
    // sources in their shown order, then the button row and the links.
    QList<QWidget*> order{latestQuotesButton_, optHist_, chkOnlyNewDays_};
    for (auto* box : dates_->findChildren<QComboBox*>()) order.push_back(box);
    order << optCompleet_ << cboDownloadList_ << oneFundButton_ << fundSelector_ << cmdChart_;
    for (auto& [button, source] : sourceButtons_) order.push_back(button);
    order << cmdSettings_ << cmdEditList_ << cmdGO_ << cmdStop_ << chkSchedule_ << cmdContinue_ << cmdHelp_ << cmdExit_
          << picWeb_ << picMail_;
    // Each setTabOrder links one widget to the next, so Tab runs through the whole chain from the
    // latest-quotes box to the mail link.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void MainWindow::Relabel() {
    setWindowTitle(QStringLiteral("Tallyvane %1.%2.%3")
                       .arg(TALLYVANE_VERSION_MAJOR)
                       .arg(TALLYVANE_VERSION_MINOR)
                       .arg(TALLYVANE_VERSION_PATCH));
    dateFrame_->setTitle(LangLine(TextId::Date));
    dateFrame_->setAccessibleName(LangLine(TextId::Date));
    SetCaption(latestQuotesButton_, LangLine(TextId::LatestQuotes));
    SetCaption(optHist_, LangLine(TextId::HistoricalQuotes));
    SetCaption(chkOnlyNewDays_, OwnTextQ("MainWindow.OnlyNewDays"));
    chkOnlyNewDays_->setToolTip(OwnTextQ("MainWindow.OnlyNewDaysTip"));
    chkOnlyNewDays_->setAccessibleDescription(OwnTextQ("MainWindow.OnlyNewDaysTip"));
    SetCaption(optCompleet_, LangLine(TextId::CompleteList));
    SetCaption(oneFundButton_, LangLine(TextId::OneFund));
    lblDownload_->setText(LangLine(TextId::Download));
    cboDownloadList_->setToolTip(LangLine(TextId::SelectDownloadList));
    cboDownloadList_->setAccessibleName(LangLine(TextId::SelectDownloadList));
    fundSelector_->setAccessibleName(OwnTextQ("MainWindow.FundSelector"));
    // With no fund selected the selector keeps a describing tool tip; once a fund is chosen its
    // text becomes the tip where the index changes.
    if (fundSelector_->currentIndex() < 0) fundSelector_->setToolTip(OwnTextQ("MainWindow.FundSelector"));
    imgConnected_->setToolTip(LangLine(TextId::InternetConnectionPresent));
    imgConnected_->setAccessibleName(LangLine(TextId::InternetConnectionPresent));
    imgDisConnected_->setToolTip(LangLine(TextId::NoInternetConnection));
    imgDisConnected_->setAccessibleName(LangLine(TextId::NoInternetConnection));
    SetPictureText(cmdSettings_, LangLine(TextId::Settings));
    SetPictureText(cmdEditList_, LangLine(TextId::EditDownloadList));
    SetPictureText(cmdGO_, LangLine(TextId::StartDownloadingQuotes));
    lblCostPreview_->setAccessibleName(OwnTextQ("Preview.Name"));
    cmdContinue_->setText(OwnTextQ("MainWindow.Continue"));
    cmdContinue_->setAccessibleName(OwnTextQ("MainWindow.ContinueName"));
    ScheduleCostPreview();
    SetPictureText(cmdStop_, LangLine(TextId::Stop));
    SetPictureText(cmdHelp_, LangLine(TextId::Help));
    SetPictureText(cmdExit_, LangLine(TextId::Exit));
    SetPictureText(picWeb_, LangLine(TextId::VisitWebsite));
    // The mail button is named by the address itself, which is the same in every language.
    SetPictureText(picMail_, QString::fromStdString(links_.mail));
    SetCaption(chkSchedule_, OwnTextQ("MainWindow.Schedule"));
    cmdChart_->setText(OwnTextQ("MainWindow.Chart"));
    cmdChart_->setToolTip(OwnTextQ("MainWindow.ChartTip"));
    cmdChart_->setAccessibleName(OwnTextQ("MainWindow.Chart"));
    // front() is the chart action, the one action BuildControls adds to the selector.
    fundSelector_->actions().front()->setText(OwnTextQ("MainWindow.Chart"));
    for (auto& [button, source] : sourceButtons_) ShowSourceTip(button, HasApiKey(settings(), source));
    dates_->SetDutchWeekdays(IsDutch(InterfaceLanguage()));
    dates_->Relabel();
    // Before StartUp has finished the buttons are not yet set from the settings, so
    // UpdateSourceChoice would write None into the request; it waits for started_.
    if (started_) UpdateSourceChoice();
}

// ---------------------------------------------------------------- start-up

void MainWindow::StartUp(const std::string& programFolder) {
    // bFormLoad_ keeps the list handlers from reading lists again while the selectors are filled
    // for the first time.
    bFormLoad_ = true;
    dates_->SetLoading(true);
    ErrorHandlerOptions errorOptions;
    errorOptions.contact.email = links_.mail;
    errorOptions.contact.website = links_.website;
    session_.OpenFolders(programFolder, *platform_, errorOptions);
    // The keyring's keys are read on a thread of its own: the window shows
    // at once with the keys it has, and takes the keyring's when they come.
    KeyringAccess keyring;
    keyring.open = [] { return SettingsHooks().keyring ? SettingsHooks().keyring() : nullptr; };
    // answered may be called from the keyring's thread, so it only queues OnKeyringAnswered onto
    // the window's own thread.
    keyring.answered = [this] {
        QMetaObject::invokeMethod(this, &MainWindow::OnKeyringAnswered, Qt::QueuedConnection);
    };
    session_.SetKeyringAccess(std::move(keyring));
    SetHelpFolders(HelpFoldersBeside(QString::fromStdString(folders().programFolder)));
    // Links inside message windows open through OpenOrSaySo, and the second action opens the
    // documents folder, so a failure is reported the same way as for the link buttons.
    SetMessageLinkActions({[this](const QString& url) { OpenOrSaySo(url.toStdString(), false); },
                           [this] { OpenOrSaySo(folders().sDocumentsFolder, true); }});

    // Settings, and with them the interface language.
    WindowPlacement placement;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Screen and window sizes go to the session in twips, the unit it keeps window positions
        // in.
        placement.screenWidth = screen->availableGeometry().width() * kTwipsPerPixel;
        placement.screenHeight = screen->availableGeometry().height() * kTwipsPerPixel;
    }
    placement.windowWidth = sizeHint().width() * kTwipsPerPixel;
    placement.windowHeight = sizeHint().height() * kTwipsPerPixel;
    session_.ReadSettings(placement);
    // The language is set from the settings before relabelling, so the first texts shown are
    // already in it.
    SetInterfaceLanguage(settings().language);
    Relabel();

    // The remembered choices: source, latest or historical, list or fund.
    session_.ApplyRememberedChoices();
    {
        const QSignalBlocker a(optHist_), b(latestQuotesButton_), c(optCompleet_), d(oneFundButton_);
        // The pairs are set from the request with signals blocked, so the toggle handlers do not
        // write the same values back into the session.
        latestQuotesButton_->setChecked(request().latestQuotes);
        optHist_->setChecked(!request().latestQuotes);
        optCompleet_->setChecked(request().bList);
        oneFundButton_->setChecked(!request().bList);
    }
    chkOnlyNewDays_->setChecked(settings().choices.onlyNewDays);
    chkOnlyNewDays_->setEnabled(optHist_->isChecked());
    ApplySourceToButtons();

    // Connection icon: looked at once, at start.
    const bool connected = GetConnectedState();
    imgConnected_->setVisible(connected);
    imgDisConnected_->setVisible(!connected);
    progBar_->setValue(0);

    // Lists, the selected list, the dates and the funds.
    FillSelectors(false, true, false);
    ReadSelectedList();
    session_.DetermineLastTradingDay();
    FillSelectors(true, false, true);
    dates_->setEnabled(request().historical);
    cboDownloadList_->setEnabled(request().bList);
    fundSelector_->setEnabled(!request().bList);

    // An unreadable output format is reported and its settings page opened before the window is
    // shown.
    if (!OutputFormatReadable()) {
        ui_.ShowMessage(LangLine(TextId::OutputFormatError).toStdString(), {});
        OpenSettingsDialog(kOutputFormatPage);
    }
    CleanUpErrorLog(folders().sDocumentsFolder, session_.errors());

    // Show the window where it was, on a screen.
    adjustSize();
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
    PlaceWindow(*this, KeptOnScreen(RememberedPosition(settings().sWindowX, settings().sWindowY), size(), screens));
    show();

    // Only from here may handlers react: bFormLoad_ drops and started_ lets UpdateSourceChoice and
    // SaveDownloadChoicesNow run.
    bFormLoad_ = false;
    dates_->SetLoading(false);
    started_ = true;
    dates_->Restore(settings().choices, settings().bRememberDownloadSettings);
    // A remembered fund index is used only when remembering is on and it lies within range,
    // otherwise the first fund; e.g. fund 12 with 10 funds gives index 0.
    if (!request().bList && fundSelector_->count() > 0) {
        const long fund = settings().choices.fund;
        const QSignalBlocker quiet(fundSelector_);
        fundSelector_->setCurrentIndex(
            settings().bRememberDownloadSettings && fund >= 0 && fund < fundSelector_->count() ? static_cast<int>(fund)
                                                                                               : 0);
    }
    // Set by hand because the index was changed under a QSignalBlocker, which kept the selector's
    // own handler from doing it.
    request().fundSelectorIndex = fundSelector_->currentIndex();
    fundSelector_->setToolTip(fundSelector_->currentText());
    // The source choice, usage label and preview are settled before BeginAutoStart.
    UpdateSourceChoice();
    BeginAutoStart();
}

// ---------------------------------------------------------------- lists and funds

QString MainWindow::SelectedListFile() const {
    // Empty when no list is selected, which FillSelectors takes as there being no list before.
    return cboDownloadList_->currentIndex() >= 0 ? cboDownloadList_->currentText() : QString();
}

void MainWindow::FillSelectors(bool dates, bool lists, bool funds) {
    if (dates) dates_->Fill();
    if (lists) {
        const QString before = SelectedListFile();
        RefillListNames(before);
        // The list shown is another one now (the old one was deleted or renamed): read it.
        if (!bFormLoad_ && !before.isEmpty() && SelectedListFile() != before) {
            ReadSelectedList();
            // The new list's funds must be shown as well, so funds is forced on.
            funds = true;
        }
    }
    if (funds) {
        // FillFundSelector fills the request's items; the box is rebuilt from them with signals
        // blocked, so the index is copied back to the request by hand.
        FillFundSelector(request());
        const QSignalBlocker quiet(fundSelector_);
        fundSelector_->clear();
        for (const auto& line : request().fundSelectorItems) fundSelector_->addItem(QString::fromStdString(line));
        // An empty fund list leaves index -1, which Choices passes on as the fund.
        fundSelector_->setCurrentIndex(fundSelector_->count() > 0 ? 0 : -1);
        request().fundSelectorIndex = fundSelector_->currentIndex();
        fundSelector_->setToolTip(fundSelector_->count() > 0 ? fundSelector_->currentText()
                                                             : OwnTextQ("MainWindow.FundSelector"));
    }
}

void MainWindow::RefillListNames(const QString& select) {
    const std::vector<std::string> names = session_.ListNames();
    {
        // Signals are blocked so clearing and refilling do not call OnListSelected step by step;
        // previousListIndex_ is then set to the result, so the next real change is seen as a
        // change.
        const QSignalBlocker quiet(cboDownloadList_);
        cboDownloadList_->clear();
        QStringList items;
        for (const auto& name : names) items << QString::fromStdString(name);
        // Names are sorted without regard to case, so the index remembered in the settings refers
        // to this sorted order.
        items.sort(Qt::CaseInsensitive);
        cboDownloadList_->addItems(items);
        SelectDownloadList(select);
    }
    previousListIndex_ = cboDownloadList_->currentIndex();
}

void MainWindow::SelectDownloadList(const QString& name) {
    const int count = cboDownloadList_->count();
    if (count == 0) return;
    if (!name.isEmpty()) {
        const int found = cboDownloadList_->findText(name, Qt::MatchExactly);
        // A name that has gone falls back to the last list; e.g. with three lists and the name
        // missing, index 2 is selected.
        cboDownloadList_->setCurrentIndex(found >= 0 ? found : count - 1);
        return;
    }
    // Without a name the remembered index is read from text; atol gives 0 for text that is no
    // number, and an index out of range also falls back to the first list.
    const long remembered = std::atol(settings().choices.lastUsedList.c_str());
    cboDownloadList_->setCurrentIndex(remembered >= 0 && remembered < count ? static_cast<int>(remembered) : 0);
}

void MainWindow::ReadSelectedList() { session_.ReadList(SelectedListFile().toStdString()); }

void MainWindow::OnListSelected(int index) {
    progBar_->setValue(0);
    // An open list editor follows the list shown here.
    if (editor_) editor_->setMainWindowList(SelectedListFile());
    // Lists are read only after start-up and only for a real change of index, so a refill that
    // lands on the same index reads nothing.
    if (!bFormLoad_ && index != previousListIndex_) {
        ReadSelectedList();
        FillSelectors(false, false, true);
    }
    previousListIndex_ = index;
}

// ---------------------------------------------------------------- option pairs

void MainWindow::OnHistoricalToggled(bool historical) {
    {
        // Both boxes are set with signals blocked, so setting the partner does not call this
        // handler again the other way round.
        const QSignalBlocker a(optHist_), b(latestQuotesButton_);
        optHist_->setChecked(historical);
        latestQuotesButton_->setChecked(!historical);
    }
    session_.ChooseHistorical(historical);
    dates_->setEnabled(historical);
    chkOnlyNewDays_->setEnabled(historical);
}

void MainWindow::OnCompleteToggled(bool complete) {
    {
        const QSignalBlocker a(optCompleet_), b(oneFundButton_);
        optCompleet_->setChecked(complete);
        oneFundButton_->setChecked(!complete);
    }
    // The list choice is written straight into the request, while the historical choice goes
    // through the session.
    request().bList = complete;
    cboDownloadList_->setEnabled(complete);
    fundSelector_->setEnabled(!complete);
}

// ---------------------------------------------------------------- sources

DownloadSource MainWindow::ButtonSource() const {
    // The first ticked button gives the source; with none ticked it is None.
    for (const auto& [button, source] : sourceButtons_)
        if (button->isChecked()) return source;
    return DownloadSource::None;
}

void MainWindow::ApplySourceToButtons() {
    const DownloadSource selected = request().source;
    for (auto& [button, source] : sourceButtons_) {
        // A source without a key is disabled and cannot stay ticked, even when the request names
        // it.
        const bool hasKey = HasApiKey(settings(), source);
        button->setEnabled(hasKey);
        button->setChecked(hasKey && source == selected);
    }
}

// A source button without a key says why it cannot be chosen, also to a
// screen reader (a disabled button's tool tip is easily missed).
void MainWindow::ShowSourceTip(QRadioButton* button, bool hasKey) {
    const QString tip = OwnTextQ(hasKey ? "MainWindow.SourceTip" : "MainWindow.SourceNoKey").arg(button->text());
    button->setToolTip(tip);
    // For a usable source the accessible description is cleared, so a screen reader adds nothing
    // beyond the name.
    button->setAccessibleDescription(hasKey ? QString() : tip);
}

void MainWindow::UpdateSourceChoice() {
    // A source without an API key cannot stay selected.
    for (auto& [button, source] : sourceButtons_) {
        const bool hasKey = HasApiKey(settings(), source);
        ShowSourceTip(button, hasKey);
        if (!hasKey) button->setChecked(false);
        // During a run every source button stays disabled, even one that has a key.
        button->setEnabled(hasKey && !IsRunning());
    }
    // The request follows the buttons, not the other way round; with no usable source ticked it
    // becomes None.
    request().source = ButtonSource();
    progBar_->setValue(0);
    ShowUsageLabel();
    EnableDisableCmdGo();
    ScheduleCostPreview();
}

void MainWindow::ShowUsageLabel() {
    // Without a chosen source the label keeps its last text.
    if (ButtonSource() == DownloadSource::None) return;
    Settings counters = settings();  // the label reads the counters; it must not change them
    const std::string label = ShowUsage(request(), counters, LanguageTable(InterfaceLanguage()));
    lblMsgRemaining_->setText(QString::fromStdString(label));
}

void MainWindow::ScheduleCostPreview() { costPreviewTimer_->start(); }

void MainWindow::UpdateContinueButton() {
    // The funds are cleared first, so a source, list or session without a resume entry leaves
    // Continue disabled with the "none" tip.
    continueFunds_.clear();
    QString tip = OwnTextQ("MainWindow.ContinueNone");
    const ServiceProfile* profile = OfferedProfileOf(ButtonSource());
    // The resume entry is picked by the list's name and the offered source's command-line code,
    // looked up in the resume file of the session's folders.
    if (session_.Started() && profile != nullptr) {
        const auto entry =
            PeekResumeEntry(ResumeFilePath(session_.folders()), ListNameOf(SelectedListFile().toStdString()),
                            std::string(profile->commandLineCode));
        if (entry) {
            continueFunds_ = entry->funds;
            tip = OwnTextQ("MainWindow.ContinueTip")
                      .arg(static_cast<qulonglong>(entry->funds.size()))
                      .arg(QString::fromStdString(entry->made));
        }
    }
    cmdContinue_->setEnabled(!continueFunds_.empty() && !IsRunning());
    cmdContinue_->setToolTip(tip);
    cmdContinue_->setAccessibleDescription(tip);
}

void MainWindow::ShowCostPreview() {
    // Continue is refreshed on every preview, even during a run, while the preview text itself
    // waits until the session has started and no run goes.
    UpdateContinueButton();
    if (!session_.Started() || IsRunning()) return;
    const QString text = QString::fromStdString(session_.CostPreview(Choices()));
    lblCostPreview_->setText(text);
    lblCostPreview_->setAccessibleDescription(text);
    lblCostPreview_->setToolTip(text);
    // A screen reader on GO reads what pressing it will cost.
    cmdGO_->setAccessibleDescription(text);
}

void MainWindow::OnKeyringAnswered() {
    // Nothing is done unless the session takes an answer.
    if (!session_.TakeKeyringAnswer()) return;
    const KeyringTrouble& trouble = session_.keyringTrouble();
    if (trouble.Any()) qInfo("desktop keyring not usable: %s", trouble.detail.c_str());
    if (!started_ || IsRunning()) return;  // a run ends with the buttons following the keys
    // The remembered source could not be chosen without its key.
    if (ButtonSource() == DownloadSource::None) {
        session_.SelectRememberedSource();
        ApplySourceToButtons();
    }
    UpdateSourceChoice();
    ScheduleCostPreview();
    // While an automatic start waits, the source buttons stay locked, even those
    // UpdateSourceChoice just enabled.
    if (AutoStartWaiting())
        for (auto& [button, source] : sourceButtons_) button->setEnabled(false);
    // exchange clears goWhenKeyringAnswers_ before cmdGo_Click, so a waiting GO is carried out
    // only once.
    if (std::exchange(goWhenKeyringAnswers_, false)) cmdGo_Click();
}

// Only records whether any service has a key; StartRun uses it to choose between refusing a
// keyless source and letting the run ask for an account.
void MainWindow::EnableDisableCmdGo() { bAnyApiKey_ = tv::AnyApiKey(settings()); }

// ---------------------------------------------------------------- the run

bool MainWindow::IsRunning() const { return worker_ && worker_->IsRunning(); }

WindowChoices MainWindow::Choices() const {
    WindowChoices choices;
    choices.source = ButtonSource();
    // historical is read from the latest box here; StartRun replaces it from optHist_ before
    // handing the choices to the session.
    choices.historical = !latestQuotesButton_->isChecked();
    choices.completeList = optCompleet_->isChecked();
    choices.onlyNewDays = chkOnlyNewDays_->isChecked();
    choices.fund = fundSelector_->currentIndex();
    choices.list = cboDownloadList_->currentIndex();
    return choices;
}

void MainWindow::cmdGo_Click() { StartRun({}); }

void MainWindow::StartRun(std::vector<std::string> onlyFunds) {
    // A second GO during a run, or any after a close was asked for, is ignored.
    if (IsRunning() || closeRequested_) return;
    WindowChoices choices = Choices();
    choices.historical = optHist_->isChecked();
    session_.TakeChoices(choices);

    // The keys kept in the keyring are not known yet: say so instead of
    // running without them.
    if (session_.KeyringAnswerPending() && !session_.ChosenSourceHasKey()) {
        ui_.ShowMessage(OwnTextQ("MainWindow.KeyringNotAnswered").toStdString(), {});
        return;
    }
    // With keys, but the chosen (or remembered) source has none: say so
    // instead of running. Without any key the run itself asks for an account.
    if (bAnyApiKey_ && !session_.ChosenSourceHasKey()) {
        ui_.ShowMessage(OwnTextQ("MainWindow.SourceWithoutKey").toStdString(), {});
        return;
    }
    // After the run: close or shut down as asked ("Shut down" counts only
    // with a fixed download time); the schedule window may choose otherwise.
    bExitTallyvane_ = false;
    shutDownAfterRun_ = settings().bShutSystemDown && settings().bFixedDLtime;
    stoppedByUser_ = false;
    // A ticked schedule box opens the schedule window unless auto-start is already set; when that
    // window returns false no run starts.
    if (chkSchedule_->isChecked() && !settings().bAutoStart && !RunScheduleWindow()) return;

    // The run works on copies taken now.
    std::vector<std::string> notices;
    // The choices are read again after the schedule window, and the session copies settings and
    // request into the snapshot.
    RunSnapshot snapshot = session_.SetUpRun(Choices(), ListNameOf(SelectedListFile().toStdString()), notices);
    // GO passes an empty list here, Continue the funds of the resume entry.
    AskOnlyFor(snapshot.request, onlyFunds);

    // The worker is made once and reused, and finished is connected only then, so OnRunFinished is
    // called once for each run.
    if (!worker_) {
        worker_ = std::make_unique<DownloadWorker>(ui_, *platform_, session_.errorOptions());
        connect(worker_.get(), &DownloadWorker::finished, this, &MainWindow::OnRunFinished);
    }
    // A run that closes the program or the computer afterwards waits for nobody.
    ui_.SetNobodyWatches(bExitTallyvane_ || shutDownAfterRun_);
    SetRunDisplay(true);
    lblActivity_->setText(LangLine(TextId::Downloading));
    lblActivity_->setVisible(true);
    // Files written from now on are the run's (a second's margin for coarse file times).
    runStartedAt_ = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    // The start time as text goes into the run report beside runStartedAt_.
    runStartedText_ = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // The computer must not fall asleep in the middle of a run.
    if (!runInhibitor_) runInhibitor_ = std::make_unique<SleepInhibitor>();
    runInhibitor_->Acquire(OwnTextQ("MainWindow.Downloading"));
    // Reset before Start, since runProgress events may arrive as soon as the worker runs.
    fundsFetched_ = 0;
    fundsInRun_ = 0;
    // The snapshot is moved into the worker, so what the person changes in the window from now on
    // does not reach the run.
    worker_->Start(std::move(snapshot));
}

void MainWindow::cmdStop_Click() {
    // Stop turns auto-start off in the settings, whether it ends a waiting start or a run.
    settings().bAutoStart = false;
    if (AutoStartWaiting()) {
        autoStart_->Stop();  // its stopped signal restores the window
        return;
    }
    // stoppedByUser_ makes OnRunFinished show the run as stopped even when its own result does not
    // say so.
    stoppedByUser_ = true;
    if (worker_) worker_->Stop();
    lblActivity_->setVisible(false);
    cmdStop_->setVisible(false);
    cmdGO_->setVisible(true);
    cmdGO_->setEnabled(false);  // until the run has really ended
    chkSchedule_->setVisible(true);
    progBar_->setValue(0);
}

void MainWindow::SetRunDisplay(bool running) {
    // Focus is read before the buttons are hidden, since hiding Stop moves the focus elsewhere.
    const bool stopHadFocus = focusWidget() == cmdStop_;
    progBar_->setValue(0);
    progBar_->setToolTip({});
    progBar_->setAccessibleDescription({});
    cmdGO_->setVisible(!running);
    cmdGO_->setEnabled(!running);
    cmdStop_->setVisible(running);
    chkSchedule_->setVisible(!running);
    if (running) cmdContinue_->setEnabled(false);
    if (!running) ScheduleCostPreview();  // the run may have changed what waits
    // Nothing that would change the run can be touched while it goes.
    for (QWidget* control : std::initializer_list<QWidget*>{latestQuotesButton_, optHist_, optCompleet_, oneFundButton_,
                                                            cmdSettings_, cmdEditList_, chkSchedule_, cmdChart_})
        control->setEnabled(!running);
    // Controls that depend on a choice are enabled only when no run goes and their choice is made,
    // as the toggle handlers do.
    dates_->setEnabled(!running && optHist_->isChecked());
    chkOnlyNewDays_->setEnabled(!running && optHist_->isChecked());
    cboDownloadList_->setEnabled(!running && optCompleet_->isChecked());
    fundSelector_->setEnabled(!running && oneFundButton_->isChecked());
    for (auto& [button, source] : sourceButtons_) button->setEnabled(!running && HasApiKey(settings(), source));
    // The keyboard stays on the button in GO's place: Stop during a run, GO
    // after it; never on a neighbour that Space would then press (Help).
    if (running)
        cmdStop_->setFocus(Qt::OtherFocusReason);
    else if (stopHadFocus)
        cmdGO_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::OnRunFinished() {
    // Join does not wait long here: finished is emitted when the run has ended, and only then does
    // the GUI thread wait on the thread.
    worker_->Join();
    const RunSnapshot& done = worker_->Snapshot();
    const RunResult& result = worker_->Result();
    // The end message is taken now, emptying it before any later run can leave its own.
    const QString endMessage = ui_.TakeEndMessage();
    // Only what the run changed comes back: the usage counters and the
    // "don't ask again" choices of its questions.
    session_.ApplyRunChanges(result.changes);

    // The sleep lock is released before any window below can wait for the person.
    if (runInhibitor_) runInhibitor_->Release();
    SetRunDisplay(false);
    if (stoppedByUser_ || result.stopped) {
        // Stopped: the bar shows how far the run got, the funds fetched of all.
        progBar_->setMaximum(std::max(1, static_cast<int>(fundsInRun_)));
        progBar_->setValue(static_cast<int>(std::min(fundsFetched_, fundsInRun_)));
    } else if (result.converted) {
        // A converted run fills the bar completely, whatever the last progress event said.
        progBar_->setValue(progBar_->maximum());
    }
    // A run that was refused or ended before its first fund leaves no activity behind.
    if (result.cancelled) {
        lblActivity_->clear();
        lblActivity_->setVisible(false);
    }
    // The run's own usage text wins; without one the label is computed from the counters just
    // applied.
    if (!result.usage.empty())
        lblMsgRemaining_->setText(QString::fromStdString(result.usage));
    else
        ShowUsageLabel();
    ScheduleCostPreview();  // the counters moved
    // A close asked for during the run is carried out now, without report or end notice;
    // closeEvent then finds no run going and accepts.
    if (closeRequested_) {
        emit runFinished(result.converted);
        close();
        return;
    }
    // A cancelled run gets no report, and its end notice is shown with zero warnings.
    if (!result.cancelled) ShowRunReport(RunReportOf(done, result, runStartedAt_, runStartedText_), done.settings);
    ShowEndOfRun(endMessage, result.cancelled ? 0 : lastReport_.FundsWithWarnings());
    emit runFinished(result.converted);
    // The run keeps the settings it started with: what it could not go on
    // without is corrected once it has ended.
    if (result.settingsToCorrect == SettingsToCorrect::Accounts) pendingSettingsPage_ = kAccountsPage;
    if (result.settingsToCorrect == SettingsToCorrect::StorageFolder && pendingSettingsPage_ < 0)
        pendingSettingsPage_ = kGeneralPage;
    if (pendingSettingsPage_ >= 0) {
        const int page = std::exchange(pendingSettingsPage_, -1);
        OpenSettingsDialog(page);
    }
    // AfterRun learns whether the run was stopped, by the person or by itself.
    AfterRun(stoppedByUser_ || result.stopped);
}

// ---------------------------------------------------------------- other windows

void MainWindow::ShowHelp() { ShowHelpTopic(this, chkSchedule_->isChecked() ? 100 : 10); }

void MainWindow::OpenWebSite() {
    std::string url = links_.website;
    if (IsDutch(InterfaceLanguage())) {
        while (!url.empty() && url.back() == '/') url.pop_back();
        url += "/nl-2/";
    }
    OpenOrSaySo(url, false);
}

void MainWindow::OpenMail() {
    const bool dutch = IsDutch(InterfaceLanguage());
    // The body is already URL-encoded: %20 is a space and %0D%0A a line break, so two line breaks
    // follow the greeting.
    OpenOrSaySo("mailto:" + links_.mail +
                    (dutch ? "?body=Hallo%20Tallyvane,%0D%0A%0D%0A" : "?body=Hi%20Tallyvane,%0D%0A%0D%0A"),
                false);
}

void MainWindow::OpenOrSaySo(const std::string& target, bool folder) {
    const bool opened = folder ? platform_->OpenFolder(target) : platform_->OpenUrl(target);
    if (opened) return;
    // A mail link is named by its address, without the prepared text.
    std::string shown = target.substr(0, target.find('?'));
    // A mail link is cut at '?' and loses its 7-character "mailto:" prefix; a web link or folder
    // without '?' is shown whole.
    if (shown.rfind("mailto:", 0) == 0) shown.erase(0, 7);
    ShowMessage(this, OwnTextQ("MainWindow.NothingOpened").arg(QString::fromStdString(shown)));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp();
        return;
    }
    if (event->key() == Qt::Key_Escape) {  // Exit is the window's cancel button
        close();
        return;
    }
    // Every other key goes on to the base class.
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- exit

void MainWindow::SaveDownloadChoicesNow() {
    // Nothing is saved before StartUp has finished, so the initial state from BuildControls never
    // overwrites the remembered choices.
    if (!started_) return;
    // The source is the one whose button is selected.
    const QPoint place = PositionToKeep(*this);
    // The position is kept in twips, the unit StartUp reads it back in.
    session_.SaveChoices(Choices(), static_cast<long>(place.x()) * kTwipsPerPixel,
                         static_cast<long>(place.y()) * kTwipsPerPixel, isMinimized());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (IsRunning()) {
        // Stop the run, let it end (answering any question with "closed"),
        // and close for real when it has: see OnRunFinished.
        closeRequested_ = true;
        ui_.SetClosing(true);
        worker_->Stop();
        event->ignore();
        return;
    }
    SaveDownloadChoicesNow();
    // All other visible top-level windows are closed along with the main window.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible()) window->close();
    event->accept();
}

}  // namespace tv::gui
