/*
 * Installs each mix of null and real query functions in turn and checks that both answers follow
 * the latest call, then leaves none installed.
 */
#include "scene/services/scene_queries.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

bool sceneQueriesTestYes() { return true; }
bool sceneQueriesTestNo() { return false; }

TEST(SceneQueries, AnswerWhatIsInstalledAndFalseWithout) {
    setSceneQueries(nullptr, nullptr);
    EXPECT_FALSE(sceneQuitting());
    EXPECT_FALSE(sceneDeviceRestored());

    setSceneQueries(&sceneQueriesTestYes, &sceneQueriesTestNo);
    EXPECT_TRUE(sceneQuitting());
    EXPECT_FALSE(sceneDeviceRestored());

    // Swapping the null to the other side shows that a null clears the earlier quitting answer
    // instead of keeping it.
    setSceneQueries(nullptr, &sceneQueriesTestYes);
    EXPECT_FALSE(sceneQuitting());
    EXPECT_TRUE(sceneDeviceRestored());

    setSceneQueries(nullptr, nullptr);
    EXPECT_FALSE(sceneDeviceRestored());
}

}  // namespace
}  // namespace vantor
