#pragma once
// Shut-down through systemd-logind on the system bus: asks CanPowerOff, then
// PowerOff without interactive authorisation. logind and the desktop close
// the other programs in their orderly way; this program signals no process.

#include <QDBusConnection>

#include "system/ShutDown.h"

namespace tv::gui {

class LogindShutDown final : public SystemShutDown {
public:
    // The bus that logind is on; tests give a private bus with a fake logind.
    explicit LogindShutDown(QDBusConnection bus = QDBusConnection::systemBus());
    ShutDownResult ShutDown() override;

private:
    QDBusConnection bus_;
};

// Where logind answers on the bus.
inline constexpr const char* kLogindService = "org.freedesktop.login1";
inline constexpr const char* kLogindPath = "/org/freedesktop/login1";
inline constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

}  // namespace tv::gui
