/*
 * Asks logind over D-Bus whether the computer may be powered off, then asks it to power off, and
 * turns each reply into an outcome. CallManager builds every blocking call to the manager object,
 * with no password prompt. ShutDown first checks the connection, then asks CanPowerOff, and calls
 * PowerOff only when the answer is "yes". ErrorText and IsPermissionError sort a failed reply into
 * NotAllowed, or into Refused with a reason.
 */
#include "gui/schedule/LogindShutDown.h"

#include <QDBusMessage>
#include <QVariant>

namespace tv::gui {
namespace {

// Each blocking call waits at most ten seconds; a call that runs out of time comes back as an
// error reply and so ends as Refused.
constexpr int kCallTimeoutMs = 10'000;

QDBusMessage CallManager(QDBusConnection& bus, const char* method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, method);
    call.setArguments(arguments);
    // No password prompt: an unattended shut-down must not wait for a person.
    call.setInteractiveAuthorizationAllowed(false);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

std::string ErrorText(const QDBusMessage& reply) {
    // The readable message comes first; the bare error name is used when the message is empty.
    const QString text = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return text.toStdString();
}

// Only these two error names mean the caller lacked the right; any other error stays Refused with
// its text.
bool IsPermissionError(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
           name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");
}

}  // namespace

LogindShutDown::LogindShutDown(QDBusConnection bus) : bus_(std::move(bus)) {}

ShutDownResult LogindShutDown::ShutDown() {
    if (!bus_.isConnected()) return {ShutDownOutcome::Refused, bus_.lastError().message().toStdString()};

    const QDBusMessage can = CallManager(bus_, "CanPowerOff");
    if (can.type() != QDBusMessage::ReplyMessage) return {ShutDownOutcome::Refused, ErrorText(can)};
    // A reply without arguments gives an empty string, which matches none of the known answers
    // below and so ends as Refused.
    const QString answer = can.arguments().value(0).toString();
    // "challenge" means only with a password, which an unattended run cannot give.
    if (answer == QLatin1String("no") || answer == QLatin1String("challenge")) return {ShutDownOutcome::NotAllowed, {}};
    if (answer != QLatin1String("yes")) return {ShutDownOutcome::Refused, "CanPowerOff: " + answer.toStdString()};

    // The false argument is logind's interactive flag, so logind itself also asks nobody for a
    // password.
    const QDBusMessage off = CallManager(bus_, "PowerOff", {QVariant(false)});
    if (off.type() == QDBusMessage::ReplyMessage) return {ShutDownOutcome::Started, {}};
    // PowerOff can still be denied for rights after CanPowerOff said "yes"; that counts as
    // NotAllowed, the same as "no".
    if (IsPermissionError(off)) return {ShutDownOutcome::NotAllowed, {}};
    return {ShutDownOutcome::Refused, ErrorText(off)};
}

}  // namespace tv::gui
