#pragma once
// Runs one download on a thread of its own, on copies of the settings and
// the request taken when GO was pressed, so the window stays responsive and
// nothing the person changes meanwhile reaches the run. The run talks to the
// window only through GuiUserInterface (see its threading rules).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QObject>

#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/ErrorHandler.h"
#include "app/RunDownload.h"
#include "app/Session.h"
#include "download/ServiceErrors.h"
#include "download/SourceHosts.h"
#include "gui/main/GuiUserInterface.h"
#include "system/PlatformServices.h"

namespace tv::gui {

// Everything one run works on: copies, owned by the run (set up by the session).
using RunSnapshot = RunSetup;

class DownloadWorker final : public QObject {
    Q_OBJECT
public:
    DownloadWorker(GuiUserInterface& ui, PlatformServices& platform, ErrorHandlerOptions errorOptions);
    ~DownloadWorker() override;  // stops and joins a run still going

    // Starts the run; false when one is still going.
    bool Start(RunSnapshot snapshot);

    // The Stop button: the transfer in flight is aborted and the run ends.
    // A Stop while the run is still being prepared is kept by that run.
    void Stop();

    // True from Start until the finished signal has been handled and Join ran.
    bool IsRunning() const { return thread_.joinable(); }

    // Waits for the thread. Window events keep running until the run has
    // ended, so a question the worker is waiting on cannot deadlock.
    void Join();

    // The run's copies and result, valid after finished.
    const RunSnapshot& Snapshot() const { return snapshot_; }
    const RunResult& Result() const { return result_; }

signals:
    // Emitted once from the worker when the run has ended; queued to the window.
    void finished();

private:
    void Run();

    GuiUserInterface& ui_;
    PlatformServices& platform_;
    ErrorHandlerOptions errorOptions_;
    RunSnapshot snapshot_;
    RunResult result_;
    std::shared_ptr<StopToken> stop_;  // the running run's, new for every run
    mutable std::mutex stopMutex_;     // guards stop_ itself, not the token
    std::atomic<bool> done_{true};
    std::thread thread_;
};

}  // namespace tv::gui
