// The main window's ties to the other windows: the settings dialog, the list
// editor, the schedule window and the start-up wait, the run report and the
// chart, and what happens after a run (close, shut down).
#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "model/SettingsFile.h"
#include "convert/OutputFormat.h"
#include "download/ServiceProfiles.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/lists/ListEditor.h"
#include "gui/main/MainWindow.h"
#include "gui/main/RunReportOfRun.h"
#include "gui/report/ChartWindow.h"
#include "gui/report/RunReportWindow.h"
#include "gui/schedule/AutoStartWait.h"
#include "gui/schedule/ShutDownAfterRun.h"
#include "gui/settings/SettingsDialog.h"
#include "model/ListFiles.h"
#include "report/ReportFromFiles.h"
#include "search/TickerSearch.h"
#include "settingsedit/OutputLayoutRules.h"

namespace tv::gui {
namespace {

std::pair<QString, QString> CodeAndName(const QString& fundLine) {
    const QStringList parts = fundLine.split(u',');
    return {parts.value(0).trimmed(), parts.value(1).trimmed()};
}

}  // namespace

ListEditor* MainWindow::listEditor() const { return editor_; }
RunReportWindow* MainWindow::reportWindow() const { return report_; }

// ---------------------------------------------------------------- settings dialog

bool MainWindow::OutputFormatReadable() const {
    // The column map must build, and the fields it knows must fill the
    // columns as the dialog would save them (0 to n-1, each once): unknown
    // names are skipped when writing, so they cannot hold a column.
    std::string columnMap;
    return CreateOutputLine(settings().strOutputFormat, columnMap, session_.errors()) &&
           CheckColumns(BuildOutputFormat(ParseOutputFormat(settings().strOutputFormat))).ok();
}

void MainWindow::OpenSettingsDialog(int page) {
    if (settingsDialogHook) {
        settingsDialogHook(*this, page);
        return;
    }
    if (IsRunning()) {  // the run works on its own copy; the dialog waits for its end
        pendingSettingsPage_ = page;
        return;
    }
    const std::string path = folders().sSettingsPath;
    const Settings openedWith = settings();
    SettingsDialog dialog(
        settings(), folders(),
        [this, path](const Settings& edited) {
            std::string notice;  // a file that could not be read was kept aside, or kept in place
            const bool saved = SaveAllSettings(path, edited, session_.errors(), &notice);
            if (!notice.empty()) ui_.ShowMessage(notice, {});
            return saved;
        },
        this);
    dialog.SetSelectedListName(ListNameOf(SelectedListFile().toStdString()));
    dialog.OpenPage(page);
    if (dialog.exec() == QDialog::Accepted) ApplySettings(dialog.EditedSettings(), &openedWith);
    // Cancel: the language shown in the dialog goes back to the program's.
    else if (InterfaceLanguage() != settings().language)
        SetInterfaceLanguage(settings().language);
}

void MainWindow::ApplySettings(const Settings& saved, const Settings* openedWith) {
    // The choices and counters are the session's own; the dialog had a copy.
    session_.TakeSavedSettings(saved, openedWith);
    if (InterfaceLanguage() != settings().language) SetInterfaceLanguage(settings().language);  // relabels every window
    UpdateSourceChoice();                  // sources follow their keys, the usage label its source
    FollowListEditor(SelectedListFile());  // the list check depends on the settings
    if (editor_) editor_->setSettings(settings());
}

// ---------------------------------------------------------------- list editor

void MainWindow::OpenListEditor() {
    if (listEditorHook) {
        listEditorHook(*this);
        return;
    }
    if (editor_) {
        editor_->raise();
        editor_->activateWindow();
        return;
    }
    auto* editor = new ListEditor(folders(), settings(), session_.errors(), SelectedListFile(), this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setModal(false);
    connect(editor, &ListEditor::listsChanged, this, &MainWindow::FollowListEditor);
    connect(editor, &ListEditor::searchRequestCounted, this, [this](int service) {
        session_.CountSearch(static_cast<SearchService>(service), IsRunning());
        ShowUsageLabel();
    });
    connect(editor, &ListEditor::chartRequested, this,
            [this](const QString& code, const QString& name) { OpenChart(code, name); });
    editor_ = editor;
    editor->show();
    editor->move(geometry().center() - editor->rect().center());
}

void MainWindow::FollowListEditor(const QString& listFile) {
    RefillListNames(listFile.isEmpty() ? SelectedListFile() : listFile);
    ReadSelectedList();
    FillSelectors(false, false, true);
    if (editor_) editor_->setMainWindowList(SelectedListFile());
}

// ---------------------------------------------------------------- schedule

bool MainWindow::RunScheduleWindow() {
    ScheduleSetup setup;
    setup.sDLtime = settings().sDLtime;
    setup.bFixedDLtime = settings().bFixedDLtime;
    setup.bShutSystemDown = settings().bShutSystemDown && settings().bFixedDLtime;
    setup.listName = ListNameOf(SelectedListFile().toStdString());
    if (const ServiceProfile* source = ProfileOf(request().source); source != nullptr) {
        setup.sourceCode = std::string(source->commandLineCode);
        setup.apiKey = ApiKeyOf(*source, settings());
    }
    setup.latestQuotes = request().latestQuotes;
    const ScheduleResult result = scheduleWindowHook ? scheduleWindowHook(*this, setup) : RunSchedule(this, setup);
    if (result.outcome == ScheduleOutcome::DontRun) {
        chkSchedule_->setChecked(false);
        ui_.ShowMessage(LangLine(TextId::NothingDownloaded).toStdString(), {});
        return false;
    }
    bExitTallyvane_ = result.bExitTallyvane;
    shutDownAfterRun_ = result.bShutSystemDown;
    return true;
}

bool MainWindow::AutoStartWaiting() const { return autoStart_ != nullptr && autoStart_->Waiting(); }

void MainWindow::BeginAutoStart() {
    if (!settings().bAutoStart || autoStart_ != nullptr) return;
    autoStart_ = new AutoStartWait(this);
    connect(autoStart_, &AutoStartWait::waitStarted, this, [this] {
        SetRunDisplay(true);
        chkSchedule_->setVisible(false);
    });
    connect(autoStart_, &AutoStartWait::activityChanged, this, [this](const QString& text) {
        lblActivity_->setText(text);
        lblActivity_->setVisible(!text.isEmpty());
    });
    connect(autoStart_, &AutoStartWait::progressChanged, this, [this](int value, int maximum) {
        progBar_->setMaximum(std::max(1, maximum));
        progBar_->setValue(std::clamp(value, 0, std::max(1, maximum)));
    });
    connect(autoStart_, &AutoStartWait::stopped, this, [this] {
        SetRunDisplay(false);
        chkSchedule_->setChecked(false);
        lblActivity_->setVisible(false);
        progBar_->setValue(0);
    });
    connect(autoStart_, &AutoStartWait::startRun, this, [this] {
        SetRunDisplay(false);
        // The run goes once the keyring has answered (each of its calls is time-limited).
        if (session_.KeyringAnswerPending())
            goWhenKeyringAnswers_ = true;
        else
            cmdGo_Click();
    });
    autoStart_->Begin(settings().sDLtime, settings().bAutoStart, settings().bFixedDLtime, request().bCmdLine);
}

// ---------------------------------------------------------------- after a run

void MainWindow::ShowRunReport(const RunReport& report, const Settings& writtenWith) {
    lastReport_ = report;
    if (report_) report_->close();
    report_ = new RunReportWindow(report, writtenWith, this);
    connect(report_, &RunReportWindow::retryRequested, this,
            [this](const std::vector<std::string>& funds) { StartRun(funds); });
    report_->show();
    lblActivity_->setText(QString::fromStdString(RunReportSummary(report, InterfaceLanguage())));
    lblActivity_->setVisible(true);
}

void MainWindow::ShowEndOfRun(const QString& endMessage, std::size_t fundsWithWarnings) {
    // One message at the end: how the run went, and the funds to look at.
    QString text = endMessage;
    if (fundsWithWarnings > 0 && settings().bShowNotif) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += OwnTextQ("MainWindow.FundsWithWarnings").arg(static_cast<qulonglong>(fundsWithWarnings));
    }
    if (text.isEmpty()) return;
    if (ui_.NobodyWatches())
        ShowClosingNotice(this, text);
    else
        ShowMessage(this, text);
}

void MainWindow::AfterRun(bool stoppedByUser) {
    ui_.SetNobodyWatches(false);
    // A run the person stopped never closes the program or the computer.
    if (stoppedByUser || (!shutDownAfterRun_ && !bExitTallyvane_)) return;
    if (shutDownAfterRun_) {
        if (shutDownHook)
            shutDownHook(*this);
        else
            ShutDownAfterRun(this);
    }
    // The run's last notices count down on their own; the window closes after them.
    auto* wait = new QTimer(this);
    wait->setInterval(250);
    connect(wait, &QTimer::timeout, this, [this, wait] {
        if (ClosingNoticesOpen()) return;
        wait->stop();
        wait->deleteLater();
        close();
    });
    wait->start();
}

// ---------------------------------------------------------------- chart

QWidget* MainWindow::OpenChart(const QString& code, const QString& name) {
    const std::string wantedCode = code.toStdString(), wantedName = name.toStdString();
    std::vector<std::string> folders = RunOutputFolders(settings(), ListNameOf(SelectedListFile().toStdString()));
    auto found = FundsInOutputFiles(folders, settings());
    // The file the last run wrote for this fund goes first.
    for (const auto& fund : lastReport_.funds) {
        if (fund.code != wantedCode || fund.file.empty()) continue;
        std::stable_partition(found.begin(), found.end(), [&](const FundInFile& f) { return f.file == fund.file; });
    }
    const FundInFile* fund = FindFund(found, wantedCode, wantedName);
    if (fund == nullptr) {
        ShowMessage(this, OwnTextQ("MainWindow.NoChartFile").arg(code));
        return nullptr;
    }
    ChartWindow* chart = ChartWindow::OpenForFile(QString::fromStdString(fund->file), settings(),
                                                  QString::fromStdString(fund->code), this);
    if (chart != nullptr && !name.isEmpty()) chart->SetFundName(name);
    return chart;
}

void MainWindow::OpenChartOfSelectedFund() {
    if (fundSelector_->currentIndex() < 0) return;
    const auto [code, name] = CodeAndName(fundSelector_->currentText());
    OpenChart(code, name);
}

}  // namespace tv::gui
