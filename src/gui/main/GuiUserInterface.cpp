/*
 * Carries the run's messages, questions and progress to the window: progress, activity and usage
 * calls only emit signals, while calls that need an answer are run on the GUI thread, directly
 * there or from another thread through a blocking queued call, and the closing and nobody-watches
 * flags decide whether anything is shown at all.
 */
#include "gui/main/GuiUserInterface.h"

#include <utility>

#include <QCoreApplication>
#include <QThread>

#include "gui/common/MessageWindows.h"

namespace tv::gui {

// Registering RunProgress lets the runProgress signal carry it across threads through a queued
// connection.
GuiUserInterface::GuiUserInterface(QWidget* window) : window_(window) { qRegisterMetaType<tv::RunProgress>(); }

void GuiUserInterface::OnGuiThread(const std::function<void()>& call) {
    // On the object's own thread the call runs at once; a blocking queued call to the same thread
    // would wait on itself and deadlock.
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void GuiUserInterface::ShowMessage(std::string_view text, const MessageOptions& options) {
    if (closing_) return;
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (nobodyWatches_) {
        // Handed over without waiting: the run goes on at once.
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                // closing_ is read again when the queued notice is finally shown, since the
                // program may have begun closing after it was handed over.
                if (!closing_) tv::gui::ShowClosingNotice(window_, shown);
            },
            Qt::AutoConnection);
        return;
    }
    // Capturing by reference works here because OnGuiThread returns only after the call has run.
    OnGuiThread([&] {
        if (!closing_) tv::gui::ShowMessage(window_, shown, options);
    });
}

QuestionAnswer GuiUserInterface::MsgCstm(const Question& question) {
    QuestionAnswer answer;
    if (closing_) return answer;
    if (nobodyWatches_) {
        // A notice with OK is shown without waiting; a real choice is not
        // made for the person: it is answered as a closed box (0).
        if (question.buttons.size() <= 1) {
            ShowMessage(question.prompt, {});
            // Button 1 reports the one-button notice as acknowledged; with two or more buttons the
            // answer keeps its default, counted as a closed box.
            answer.button = 1;
        }
        return answer;
    }
    OnGuiThread([&] {
        if (!closing_) answer = tv::gui::MsgCstm(window_, question);
    });
    return answer;
}

void GuiUserInterface::ShowEndMessage(std::string_view text) {
    // Only kept, never shown here, so the worker does not wait on it.
    endMessage_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString GuiUserInterface::TakeEndMessage() { return std::exchange(endMessage_, QString()); }

void GuiUserInterface::SetProgress(long value, long maximum) { emit progressChanged(value, maximum); }

void GuiUserInterface::SetActivity(std::string_view text) {
    emit activityChanged(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void GuiUserInterface::SetUsage(std::string_view text) {
    emit usageChanged(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void GuiUserInterface::ReportProgress(const RunProgress& event) { emit runProgress(event); }

void GuiUserInterface::OpenSettingsDialog() {
    if (closing_) return;
    OnGuiThread([&] {
        if (!closing_) emit settingsDialogRequested();
    });
}

void GuiUserInterface::SetClosing(bool closing) {
    closing_ = closing;
    // Closing the open message windows ends any blocking question, so a worker waiting on one
    // returns.
    if (closing) CloseOpenMessageWindows();
}

}  // namespace tv::gui
