/*
 * Runs one download on its own std::thread from a RunSnapshot. Start refuses while a thread is
 * still joinable. Stop signals the current StopToken under stopMutex_. Run posts finished back
 * through a queued call on the object's Qt thread. The destructor stops the run, marks the
 * interface as closing and then joins.
 */
#include "gui/main/DownloadWorker.h"

#include <QCoreApplication>
#include <QThread>

#include "app/CommandLine.h"
#include "app/TradingDayRequest.h"
#include "app/ErrorContextFromState.h"

namespace tv::gui {

DownloadWorker::DownloadWorker(GuiUserInterface& ui, PlatformServices& platform, ErrorHandlerOptions errorOptions)
    : ui_(ui), platform_(platform), errorOptions_(std::move(errorOptions)) {}

DownloadWorker::~DownloadWorker() {
    // The order matters: stop first, close the interface so that any pending question returns, and
    // only then wait.
    Stop();
    ui_.SetClosing(true);  // a question on its way is answered at once
    Join();
}

bool DownloadWorker::Start(RunSnapshot snapshot) {
    // A thread that has finished but has not been joined also blocks a new start.
    if (thread_.joinable()) return false;
    snapshot_ = std::move(snapshot);
    result_ = {};
    {
        std::lock_guard lock(stopMutex_);
        // Each run gets a fresh token, so a stop aimed at an earlier run does not carry over.
        stop_ = std::make_shared<StopToken>();
    }
    done_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void DownloadWorker::Stop() {
    std::lock_guard lock(stopMutex_);
    if (stop_) stop_->Request();
}

void DownloadWorker::Join() {
    if (!thread_.joinable()) return;
    // On the object's own thread, events are pumped while waiting for done_, so queued calls from
    // the run, including finished, still get delivered.
    if (QThread::currentThread() == thread()) {
        while (!done_) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
    }
    if (thread_.joinable()) thread_.join();  // the finished handler may have joined it meanwhile
}

void DownloadWorker::Run() {
    RunSnapshot& s = snapshot_;
    std::shared_ptr<StopToken> stop;
    {
        std::lock_guard lock(stopMutex_);
        // Copying the pointer under the lock keeps this run's token alive even if stop_ is
        // replaced.
        stop = stop_;
    }
    // The run's own error handler: its reports describe the run's choices.
    ErrorHandler errors(
        ui_, platform_, [&s] { return MakeErrorContext(s.settings, s.request, s.folders); }, errorOptions_);
    CommandLineEffects effects;
    if (PrepareRequestDates(s.settings, s.folders, s.request, ui_, errors, s.today, effects)) {
        RunEnvironment run = RunEnvironmentOf(s, ui_, errors, *stop);
        result_ = RunDownload(run);
    } else {
        // When the request dates are not prepared, the run counts as cancelled and only the
        // changes from the snapshot are kept.
        result_.cancelled = true;
        result_.changes = RunChangesOf(s.settings, s.missing);
    }
    // done_ is set before finished is posted, so the waiting loop in Join can end.
    done_ = true;
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

}  // namespace tv::gui
