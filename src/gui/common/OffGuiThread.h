#pragma once
// Work that may wait on another process (the desktop keyring) runs on a
// thread of its own; its result comes back to the window's thread as a
// queued call. When the receiving window is gone by then, the result is
// dropped: the work owns everything it uses.

#include <memory>
#include <utility>

#include <QObject>
#include <QThread>

namespace tv::gui {

template <typename Work, typename Done>
void RunOffGuiThread(QObject* receiver, Work work, Done done) {
    using Result = decltype(work());
    auto result = std::make_shared<Result>();
    QThread* thread = QThread::create([result, work = std::move(work)]() mutable { *result = work(); });
    QObject::connect(thread, &QThread::finished, receiver,
                     [result, done = std::move(done)]() mutable { done(std::move(*result)); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace tv::gui
