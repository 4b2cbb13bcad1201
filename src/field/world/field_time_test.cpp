// The clock's environment calls: each reaches the live environment (the game time counted off
// its weather, the period's preset) and is counted, and without an environment answers none.
#include "field/world/field_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "field/env/environment_manager.h"
#include "save/state/game_clock.h"

namespace field_time_test {
namespace {

struct Case {
    const char* call;
    std::function<void()> run;
    // What the environment shows afterwards (minutes left, weather kind, preset).
    std::int32_t minutes, weather, preset;
};

TEST(FieldTimeEnvironment, TheClocksCallsReachTheLiveEnvironment) {
    resetFieldTimeState();
    ::setTimeZone(0);  // morning: the clock's period the weather's preset takes
    EXPECT_FALSE(environmentExists());
    EXPECT_EQ(environmentWeather(), -1);
    advanceEnvironmentTime(false, 0, 1, 0, 0);
    setEnvironmentTimeOfDay(2, true);
    EXPECT_EQ(fieldTimeState().environmentAdvances, 1) << "counted without an environment too";

    std::optional<EnvironmentManager> environment;
    environment.emplace();
    ASSERT_TRUE(environmentExists());
    environment->setWeatherState(8);  // rain, 240 minutes
    const std::vector<Case> cases = {
        {"the time counted off the weather", [] { advanceEnvironmentTime(false, 0, 1, 30, 4); },
         150, 2, -1},
        {"no time", [] { advanceEnvironmentTime(true, 0, 0, 0, 0); }, 150, 2, -1},
        {"a negative part", [] { advanceEnvironmentTime(false, 0, -1, 500, 0); }, 150, 2, -1},
        {"the period's preset keeps the weather", [] { setEnvironmentTimeOfDay(3, false); }, 150, 2,
         20},
        {"another period", [] { setEnvironmentTimeOfDay(0, true); }, 150, 2, 2},
        {"the weather runs out: clear without a row",
         [] { advanceEnvironmentTime(false, 1, 0, 0, 1); }, 240, 0, 0},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(environment->remainingMinutes(), c.minutes) << c.call;
        EXPECT_EQ(environment->weatherKind(), c.weather) << c.call;
        EXPECT_EQ(environmentWeather(), c.weather) << c.call;
        EXPECT_EQ(environment->skyPreset(), c.preset) << c.call;
    }
    const FieldTimeState& s = fieldTimeState();
    EXPECT_EQ(s.environmentAdvances, 5);
    EXPECT_EQ(s.lastAdvance[1], 1);
    EXPECT_EQ(s.lastAdvance[4], 1);
    EXPECT_EQ(s.period, 0);
    EXPECT_TRUE(s.periodAppliedAtOnce);

    environment.reset();
    EXPECT_FALSE(environmentExists());
    EXPECT_EQ(environmentWeather(), -1);
    resetFieldTimeState();
}

}  // namespace
}  // namespace field_time_test
