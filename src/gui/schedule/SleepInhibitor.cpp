/*
 * Asks logind over D-Bus for an "idle:sleep" block in "block" mode and keeps its own duplicate of
 * the returned descriptor. Closing that descriptor in Release or the destructor ends the block.
 */
#include "gui/schedule/SleepInhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

#include "gui/schedule/LogindShutDown.h"

namespace tv::gui {

namespace {
constexpr int kCallTimeoutMs = 5'000;
}

SleepInhibitor::SleepInhibitor(QDBusConnection bus) : bus_(std::move(bus)) {}

SleepInhibitor::~SleepInhibitor() { Release(); }

bool SleepInhibitor::Acquire(const QString& why) {
    if (Held()) return true;
    if (!bus_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, "Inhibit");
    // The four arguments are, in order, what is blocked, who holds the block, why, and the mode;
    // only the reason comes from the caller.
    call.setArguments({QStringLiteral("idle:sleep"), QStringLiteral("Tallyvane"), why, QStringLiteral("block")});
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    // An error reply, a reply after five seconds, or one without arguments returns false and
    // leaves fd_ at -1.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const auto handle = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
    if (!handle.isValid()) return false;
    // Our own copy: the block lasts exactly as long as this descriptor is open.
    fd_ = ::fcntl(handle.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    return Held();
}

void SleepInhibitor::Release() {
    // Setting fd_ back to -1 makes a second Release, such as the destructor's, close nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace tv::gui
