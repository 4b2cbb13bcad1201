// The scene manager's construction, render lists and camera update.
#include "scene/manager/scene_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gfx/model/camera.h"
#include "scene/chara/chara_base.h"
#include "scene/coordinator/scene_coordinators.h"
#include "scene/posteffect/post_effect_manager.h"

namespace vantor {
namespace {

// Checks the manager's behaviour without a graphics device: what the constructor leaves behind,
// how the render lists and the post effect pointer react to odd input, and how update repairs a
// camera. These tests do not call setup, so the shadow slot is the only one filled and there is no
// work buffer. The managers keep plain pointers to objects on the test's stack.
TEST(SceneManagerTest, ConstructionMakesOnlyTheShadowCoordinator) {
    VNSceneManager manager;
    for (std::uint32_t j = 0; j < VNSceneManager::kSlots; ++j) {
        if (j == VNSceneManager::kShadowSlot) continue;
        EXPECT_EQ(manager.coordinators[j], nullptr) << j;
    }
    auto* shadow =
        dynamic_cast<VNSceneCoordinatorNormal*>(manager.coordinators[VNSceneManager::kShadowSlot]);
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->flag);
    // Negative means that shadow casters have no distance limit.
    EXPECT_EQ(manager.shadowCasterDistance, -1.0f);
    EXPECT_TRUE(manager.cullingEnabled);
    EXPECT_EQ(manager.sceneColor.w, 1.0f);
    EXPECT_EQ(manager.workBuffer, nullptr);
}

TEST(SceneManagerTest, RenderListsKeepDuplicatesAndRemoveOneAtATime) {
    VNSceneManager manager;
    VNCharacterBase a, b;
    manager.addObject(&a, 0);
    manager.addObject(&a, 0);
    manager.addObject(&b, 1);
    // An index without a list is ignored, which the two lists below confirm.
    manager.addObject(&b, 2);  // not a list
    EXPECT_EQ(manager.renderLists[0], (std::vector<VNCharacterBase*>{&a, &a}));
    EXPECT_EQ(manager.renderLists[1], (std::vector<VNCharacterBase*>{&b}));

    // Takes out one entry per call, so an object added twice stays until it is removed twice.
    manager.removeObject(&a);
    EXPECT_EQ(manager.renderLists[0], (std::vector<VNCharacterBase*>{&a}));
    manager.removeObject(&b);  // not in list 0: from list 1
    EXPECT_TRUE(manager.renderLists[1].empty());
    // Neither null nor an object found in no list may disturb the remaining entry.
    manager.removeObject(nullptr);
    manager.removeObject(&b);  // absent
    EXPECT_EQ(manager.renderLists[0], (std::vector<VNCharacterBase*>{&a}));
}

TEST(SceneManagerTest, ANullPostEffectManagerKeepsTheOldOne) {
    VNSceneManager manager;
    VNPostEffectManager first;
    manager.setPostEffectManager(&first);
    // Null is ignored and does not clear the pointer, so this call cannot be used to detach a
    // manager.
    manager.setPostEffectManager(nullptr);
    EXPECT_EQ(manager.postEffectManager, &first);
}

TEST(SceneManagerTest, UpdateCleansTheCamera) {
    VNSceneManager manager;
    manager.update(0.5f);  // no camera: only the value
    EXPECT_EQ(manager.frameValue, 0.5f);

    mgfx::CCamera camera;
    // The eye stands exactly above the target and up is parallel to the view, so the view matrix
    // has no defined sideways axis.
    const float eye[4] = {0.0f, 5.0f, 0.0f, 1.0f};
    const float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.setup(eye, target, up, 0.0f, 1.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    manager.camera = &camera;
    manager.update(0.25f);
    EXPECT_EQ(manager.frameValue, 0.25f);
    EXPECT_EQ(camera.eye[0], 0.0f);
    EXPECT_EQ(camera.eye[1], 5.0f);
    // Moved from 0 to 1 along z, which tilts the view off the up axis.
    EXPECT_EQ(camera.eye[2], 1.0f);
    EXPECT_FALSE(camera.viewDirty);
    // Normalising a cross product of length zero would leave NaN in the matrix.
    for (float v : camera.view) EXPECT_FALSE(std::isnan(v));

    // NaN coordinates become 0 (and the eye then lies above the target again).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    camera.eye[0] = nan;
    camera.target[1] = nan;
    // Once the NaN values are 0, both x are equal but z is 1 against 4, so the eye is no longer
    // straight above the target.
    camera.target[2] = 4.0f;
    manager.update(0.0f);
    EXPECT_EQ(camera.eye[0], 0.0f);
    EXPECT_EQ(camera.target[1], 0.0f);
    EXPECT_EQ(camera.eye[2], 1.0f);  // x equal, z differs: not moved
}

}  // namespace
}  // namespace vantor
