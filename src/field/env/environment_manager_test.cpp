// The environment in its recording form: the set-up calls in order, the updates only counted.
#include "field/env/environment_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EnvironmentManagerRecord, SetUpCallsInOrderAndUpdatesCountedWithoutGrowingTheRecord) {
    EnvironmentManager environment;
    int token = 0;
    auto* sky = reinterpret_cast<vantor::VNModelLayerSet*>(&token);
    environment.applyImmediately();
    environment.bind(nullptr, nullptr, sky, nullptr);
    environment.setMap(3, 1);
    environment.setSkyPresetNow(EnvironmentManager::kSkyDayClear);
    for (int i = 0; i < 1000; ++i) environment.update(0.25f);
    environment.stopWeather();

    EXPECT_EQ(environment.calls, (std::vector<std::string>{"applyImmediately", "bind", "setMap 3 1",
                                                           "setSkyPresetNow 6", "stopWeather"}));
    EXPECT_EQ(environment.updates, 1000u);
    EXPECT_FLOAT_EQ(environment.lastDt, 0.25f);
    EXPECT_EQ(environment.sky(), sky);
    EXPECT_EQ(environment.mapIndex(), 3);
    EXPECT_EQ(environment.skyPreset(), 6);
}

}  // namespace
