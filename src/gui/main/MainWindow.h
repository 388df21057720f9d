#pragma once
// The main window frmTallyvane: the download source, latest or historical
// quotes with their dates, a whole download list or one fund, and GO. It is
// a view of the session (folders, settings, the download request, the date
// range), hands it the person's choices, and runs downloads on a worker
// thread (DownloadWorker) while it stays usable.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/Session.h"
#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/ErrorHandler.h"
#include "download/ServiceErrors.h"
#include "download/ServiceProfiles.h"
#include "gui/main/GuiUserInterface.h"
#include "gui/schedule/ScheduleWindow.h"
#include "report/RunReport.h"
#include "system/PlatformServices.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tv::gui {

class AutoStartWait;
class DateSelection;
class DownloadWorker;
class ListEditor;
class RunReportWindow;
class SleepInhibitor;

// The maker's web site and support address (set by the build).
struct MakerLinks {
    std::string website;
    std::string mail;
};
MakerLinks BuiltInMakerLinks();

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    // Pages of the settings dialog.
    static constexpr int kGeneralPage = 0;
    static constexpr int kOutputFormatPage = 1;
    static constexpr int kAccountsPage = 2;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the desktop services (web, mail, folders); before StartUp.
    void SetPlatformServices(PlatformServices* platform);

    // The load sequence up to the shown window: folders, settings, language,
    // lists, dates and funds, output format check, error log clean-up. Then
    // shows the window at its remembered place and selects the remembered
    // dates and fund.
    void StartUp(const std::string& programFolder);

    // The other windows. OpenSettingsDialog shows the settings dialog (modal)
    // on a page and applies what OK saved; during a run it opens when the run
    // has ended. OpenListEditor shows the list editor (not modal). The
    // schedule window runs before a run when "Schedule" is ticked; false
    // when the run must not go on. Each hook, when set, replaces the window
    // (tests).
    void OpenSettingsDialog(int page);
    void OpenListEditor();
    bool RunScheduleWindow();
    std::function<void(MainWindow&, int page)> settingsDialogHook;
    std::function<void(MainWindow&)> listEditorHook;
    std::function<ScheduleResult(MainWindow&, const ScheduleSetup&)> scheduleWindowHook;
    // The shut-down after a run that asked for it; the window closes afterwards.
    std::function<void(MainWindow&)> shutDownHook;

    // Takes the settings the dialog saved: sources by their keys, language,
    // usage label, lists and funds.
    // openedWith: what the dialog was opened with (see Session::TakeSavedSettings).
    void ApplySettings(const Settings& saved, const Settings* openedWith = nullptr);
    // The list editor changed lists or funds: refill and select `listFile`
    // (empty: keep the selection when it is still there).
    void FollowListEditor(const QString& listFile);
    // The chart of a fund from the last run's files (the fund selector's
    // "Chart"); null when nothing can be shown.
    QWidget* OpenChart(const QString& code, const QString& name);
    void OpenChartOfSelectedFund();

    // The windows now open (null when closed).
    ListEditor* listEditor() const;
    RunReportWindow* reportWindow() const;
    const RunReport& lastReport() const { return lastReport_; }
    bool AutoStartWaiting() const;

    // Refills the date selectors, the list selector and/or the fund selector
    // (the list editor calls this after every change).
    void FillSelectors(bool dates, bool lists, bool funds);
    // Takes the API keys anew (after the settings dialog saved them).
    void EnableDisableCmdGo();
    // The source buttons: flags, usage label, sources without a key unticked.
    void UpdateSourceChoice();

    // GO and Stop, as the buttons do.
    void cmdGo_Click();
    // Starts a run of only these "code,name" lines (Continue, or the report
    // window's retry); none: the run GO starts.
    void StartRun(std::vector<std::string> onlyFunds);
    // Continue is offered when the resume file keeps funds of the chosen list and source.
    void UpdateContinueButton();
    void cmdStop_Click();
    bool IsRunning() const;

    // Saves the last download choices and the usage counters (at exit and at
    // the end of the desktop session).
    void SaveDownloadChoicesNow();

    ProgramFolders& folders() { return session_.folders(); }
    Settings& settings() { return session_.settings(); }
    const Settings& settings() const { return session_.settings(); }
    DownloadRequest& request() { return session_.request(); }
    Session& session() { return session_; }
    ErrorSink& errors();
    GuiUserInterface& ui() { return ui_; }
    bool AnyApiKey() const { return bAnyApiKey_; }

signals:
    // A run has ended and the window is ready again.
    void runFinished(bool converted);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Relabel();
    void ArrangeTabOrder();
    void ReadSelectedList();
    void SelectDownloadList(const QString& name);
    void OnListSelected(int index);
    void OnHistoricalToggled(bool historical);
    void OnCompleteToggled(bool complete);
    void ApplySourceToButtons();
    void ShowSourceTip(QRadioButton* button, bool hasKey);
    void ShowUsageLabel();
    // The cost preview follows the choices: worked out once the events of a
    // change have settled.
    void ScheduleCostPreview();
    void ShowCostPreview();
    void SetRunDisplay(bool running);
    void OnRunFinished();
    void ShowRunReport(const RunReport& report, const Settings& writtenWith);
    void RefillListNames(const QString& select);
    void AfterRun(bool stoppedByUser);
    void ShowEndOfRun(const QString& endMessage, std::size_t fundsWithWarnings);
    void BeginAutoStart();
    void OnKeyringAnswered();
    bool OutputFormatReadable() const;
    void ShowHelp();
    void OpenWebSite();
    void OpenMail();
    // Opens a link or a folder on the desktop, and says so when nothing could.
    void OpenOrSaySo(const std::string& target, bool folder);
    QString SelectedListFile() const;
    DownloadSource ButtonSource() const;
    WindowChoices Choices() const;

    std::unique_ptr<PlatformServices> desktop_;
    PlatformServices* platform_ = nullptr;
    GuiUserInterface ui_;
    Session session_;
    std::unique_ptr<DownloadWorker> worker_;
    MakerLinks links_;
    bool bFormLoad_ = true;
    bool bAnyApiKey_ = false;
    bool closeRequested_ = false;
    bool started_ = false;
    int previousListIndex_ = -1;

    // Other windows and the schedule.
    QPointer<ListEditor> editor_;
    QPointer<RunReportWindow> report_;
    RunReport lastReport_;
    AutoStartWait* autoStart_ = nullptr;
    std::unique_ptr<SleepInhibitor> runInhibitor_;
    int pendingSettingsPage_ = -1;   // asked for during a run: opens after it
    bool bExitTallyvane_ = false;    // close the program after this run
    bool shutDownAfterRun_ = false;  // shut the computer down after this run
    bool stoppedByUser_ = false;
    bool goWhenKeyringAnswers_ = false;  // the auto start came before the keyring's keys
    std::size_t fundsFetched_ = 0;       // funds of this run handled so far
    std::size_t fundsInRun_ = 0;
    std::filesystem::file_time_type runStartedAt_{};  // files older than this are not the run's
    std::string runStartedText_;

    QGroupBox* dateFrame_ = nullptr;
    QCheckBox* latestQuotesButton_ = nullptr;
    QCheckBox* optHist_ = nullptr;
    QCheckBox* chkOnlyNewDays_ = nullptr;  // with historical quotes: only the days after each fund's file
    DateSelection* dates_ = nullptr;
    QLabel* lblDownload_ = nullptr;
    QCheckBox* optCompleet_ = nullptr;
    QCheckBox* oneFundButton_ = nullptr;
    QComboBox* cboDownloadList_ = nullptr;
    QComboBox* fundSelector_ = nullptr;
    std::vector<std::pair<QRadioButton*, DownloadSource>> sourceButtons_;
    QLabel* lblMsgRemaining_ = nullptr;
    QWidget* framBottom_ = nullptr;
    QLabel* imgConnected_ = nullptr;
    QLabel* imgDisConnected_ = nullptr;
    QToolButton* cmdSettings_ = nullptr;
    QToolButton* cmdEditList_ = nullptr;
    QToolButton* cmdGO_ = nullptr;
    QToolButton* cmdStop_ = nullptr;
    QCheckBox* chkSchedule_ = nullptr;
    QToolButton* cmdHelp_ = nullptr;
    QToolButton* cmdExit_ = nullptr;
    QToolButton* picWeb_ = nullptr;
    QToolButton* picMail_ = nullptr;
    QToolButton* cmdChart_ = nullptr;
    QLabel* lblActivity_ = nullptr;
    QPushButton* cmdContinue_ = nullptr;  // the funds an earlier run left for another day
    std::vector<std::string> continueFunds_;
    QLabel* lblCostPreview_ = nullptr;  // what the run will cost, under GO
    QTimer* costPreviewTimer_ = nullptr;
    QProgressBar* progBar_ = nullptr;
};

}  // namespace tv::gui
