#pragma once
// The rules for what happens around a timed run: when the start-up wait and
// the shut-down setting count, and the message after a shut-down request.

#include <string>

#include "system/ShutDown.h"

namespace tv {

// "Auto start" and "Shut down" of the settings count only together with a
// fixed download time: without one there is no time to start at, and a
// left-over tick would otherwise switch the computer off after a run by hand.
bool AutoStartApplies(bool bAutoStart, bool bFixedDLtime);
bool ShutDownSettingApplies(bool bShutSystemDown, bool bFixedDLtime);

// The message after a shut-down request in the interface language; empty
// when the shut-down was started.
std::string ShutDownMessage(const ShutDownResult& result, const std::string& language);

}  // namespace tv
