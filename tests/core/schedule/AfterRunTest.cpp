/*
 * Both after-run settings count only when they are switched on and a fixed start time is set; the
 * test checks all four combinations. ShutDownMessage says nothing after a started shutdown and
 * gives a fixed text when rights are lacking. For a refusal it adds the system's reason, or a
 * sentence saying no reason was given when that reason is empty.
 */
#include "schedule/AfterRun.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(AfterRun, AutoStartAndShutDownCountOnlyWithAFixedTime) {
    struct Case {
        bool setting, fixedTime, applies;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(AutoStartApplies(c.setting, c.fixedTime), c.applies) << c.setting << c.fixedTime;
        EXPECT_EQ(ShutDownSettingApplies(c.setting, c.fixedTime), c.applies) << c.setting << c.fixedTime;
    }
}

TEST(AfterRun, ShutDownMessages) {
    EXPECT_EQ(ShutDownMessage({ShutDownOutcome::Started, {}}, "English"), "");
    EXPECT_EQ(ShutDownMessage({ShutDownOutcome::NotAllowed, {}}, "English"),
              "Insufficient rights to shut down system.");
    EXPECT_EQ(ShutDownMessage({ShutDownOutcome::NotAllowed, {}}, "Nederlands"),
              "Geen rechten om het systeem af te sluiten.");
    EXPECT_EQ(ShutDownMessage({ShutDownOutcome::Refused, "Operation inhibited by \"backup\""}, "English"),
              "The computer was not shut down. The system said: Operation inhibited by \"backup\"");
    EXPECT_EQ(ShutDownMessage({ShutDownOutcome::Refused, {}}, "Nederlands"),
              "De computer is niet afgesloten. Het systeem meldde: er is geen reden opgegeven.");
}

}  // namespace
}  // namespace tv
