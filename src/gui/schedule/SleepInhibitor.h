#pragma once
// Keeps the computer from going to sleep by itself while a timed wait or a
// download is going: a logind "idle:sleep" block, held as a file descriptor
// and released by closing it. Without logind nothing is held and nothing fails.

#include <QDBusConnection>
#include <QString>

namespace tv::gui {

class SleepInhibitor {
public:
    explicit SleepInhibitor(QDBusConnection bus = QDBusConnection::systemBus());
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    // Takes the block when it is not held yet; false when logind refused or is absent.
    bool Acquire(const QString& why);
    // Gives the block back at once.
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    QDBusConnection bus_;
    int fd_ = -1;
};

}  // namespace tv::gui
