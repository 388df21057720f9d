#pragma once
// The user interface of the window program, for the window's own thread and
// for the download worker alike.
//
// Threading rules:
// - The object lives on the GUI thread; every window it opens is opened there.
// - SetProgress, SetActivity, SetUsage and ReportProgress only emit signals. Called from the
//   worker they reach the window queued (the worker never waits for them);
//   called on the GUI thread they are delivered at once.
// - ShowMessage, MsgCstm and OpenSettingsDialog need an answer. On the GUI
//   thread they open the window directly; from the worker they are handed to
//   the GUI thread with Qt::BlockingQueuedConnection and the worker waits
//   until the person has answered. The worker holds no lock meanwhile.
// - The GUI thread must never wait for the worker while a question may be on
//   its way (that would deadlock): it waits for the worker's finished signal
//   in its event loop and joins the thread only after that.
// - SetClosing(true): the program is closing. From then on notices are not
//   shown and questions are answered "closed" (0) without asking, and any
//   message window that is open is closed, so a waiting worker ends quickly.
// - SetNobodyWatches(true): the run will close the program or shut the
//   computer down, so nobody may be there to answer. Notices are shown
//   without waiting and close by themselves after a countdown; a question
//   with one button is such a notice too; any other is answered "closed"
//   (0) without asking, as closing the box would.
// - ShowEndMessage keeps the run's end notice; the window takes it with
//   TakeEndMessage after the run and shows it with the rest of the outcome.

#include <atomic>
#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "base/UserInterface.h"

Q_DECLARE_METATYPE(tv::RunProgress)

namespace tv::gui {

class GuiUserInterface final : public QObject, public UserInterface {
    Q_OBJECT
public:
    explicit GuiUserInterface(QWidget* window);

    void ShowMessage(std::string_view text, const MessageOptions& options) override;
    QuestionAnswer MsgCstm(const Question& question) override;
    void SetProgress(long value, long maximum) override;
    void SetActivity(std::string_view text) override;
    void SetUsage(std::string_view text) override;
    void ReportProgress(const RunProgress& event) override;
    void OpenSettingsDialog() override;
    bool IsUnattended() const override { return false; }

    void ShowEndMessage(std::string_view text) override;

    void SetClosing(bool closing);
    void SetNobodyWatches(bool nobody) { nobodyWatches_ = nobody; }
    bool NobodyWatches() const { return nobodyWatches_.load(); }
    // The end notice the run left, emptied by taking it. Call after the run.
    QString TakeEndMessage();
    bool IsClosing() const { return closing_.load(); }

signals:
    void progressChanged(long value, long maximum);
    void activityChanged(const QString& text);
    void usageChanged(const QString& text);
    void runProgress(const tv::RunProgress& event);
    void settingsDialogRequested();

private:
    // Runs the call on the GUI thread and returns when it is done.
    void OnGuiThread(const std::function<void()>& call);

    QPointer<QWidget> window_;
    std::atomic<bool> closing_{false};
    std::atomic<bool> nobodyWatches_{false};
    QString endMessage_;  // written by the run, read after it has ended
};

}  // namespace tv::gui
