// The application's start-up registers the shaders that take the character lights.
#include <gtest/gtest.h>

#include <vector>

#include "app/main/tolm_app.h"
#include "app/input/input.h"
#include "scene/manager/chara_light.h"
#include "scene/manager/scene_manager.h"
#include "scene/task/task.h"

namespace {

// Runs the real start-up over a table already holding 128 entries of 500 and reads back all 128
// slots, so leftovers show up as well as wrong numbers. The task lists have to exist before the
// application initialises, and the tasks are destroyed before it finalises.
TEST(TolmAppCharaLight, StartUpRegistersExactlyItsThirtyShaderNumbers) {
    vantor::setTaskListAllocator(nullptr);
    ASSERT_TRUE(vantor::createTaskLists());
    // Something else first, so that the start-up has to replace it.
    std::vector<std::int32_t> before(128, 500);
    ASSERT_TRUE(vantor::VNSceneManager::setCharaLightShaders(before.data(), 128));
    {
        TolmApp app;
        app.initializeApplication();
        std::vector<std::int32_t> expected;
        for (std::int32_t n = 0; n <= 27; ++n) expected.push_back(n);
        expected.push_back(97);
        expected.push_back(98);
        // 0 to 27 gives 28 numbers, and 97 and 98 make 30. Slots 30 to 127 must then read -1, not
        // 500.
        ASSERT_EQ(vantor::VNCharaLight::shaderNumberCount(), 30u);
        std::vector<std::int32_t> table;
        for (std::uint32_t i = 0; i < 128; ++i)
            table.push_back(vantor::VNCharaLight::shaderNumber(i));
        expected.resize(128, -1);
        EXPECT_EQ(table, expected);
        vantor::destroyAllTasks();
        app.finalizeApplication();
    }
    vantor::setPadButtonSwap(false);
    vantor::VNSceneManager::setCharaLightShaders(nullptr, 0);
}

}  // namespace
