// The field effect core: the effect manager it owns with the default draw groups, the single
// spawns filling the manager's spawn record, and the order of its placed-effect and player-aura
// calls.
#include "field/element/fm_effect_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_object.h"

namespace {

TEST(FieldEffectCore, InitializeMakesAManagerWithTheDefaultGroupsAndReleaseDeletesIt) {
    FMEffectCore effects;
    EXPECT_EQ(FMEffectCore::instance(), &effects);
    EXPECT_EQ(effects.effectManager(), nullptr);
    effects.suspend();  // nothing to kill yet

    effects.initialize();
    ASSERT_NE(effects.effectManager(), nullptr);
    EXPECT_EQ(effects.effectManager()->drawMode(), EffectManager::kDrawDefault);
    EXPECT_FALSE(EffectManager::claimGroup(0)) << "group 0 is claimed by the field's manager";

    effects.release();
    EXPECT_EQ(effects.effectManager(), nullptr);
    EXPECT_TRUE(EffectManager::claimGroup(0)) << "released with the manager";
    EXPECT_TRUE(EffectManager::releaseGroup(0));

    // A reset for a new map: released, then made again; the core's death deletes it.
    effects.initialize();
    effects.initialize();
    EXPECT_NE(effects.effectManager(), nullptr);
}

TEST(FieldEffectCore, RespawnAndResumePlaceTheMapsEffectsAgain) {
    FMEffectCore effects;
    effects.initialize();
    effects.killAllTracked();
    effects.spawnPlacedEffects();
    effects.respawnPlacedEffects();
    effects.suspend();
    effects.resume();
    effects.update(0.1f);
    effects.release();
    EXPECT_EQ(
        effects.calls.lines(),
        (std::vector<std::string>{"initialize", "killAllTracked", "spawnPlacedEffects",
                                  "respawnPlacedEffects", "killAllTracked", "spawnPlacedEffects",
                                  "suspend", "resume", "spawnPlacedEffects", "update", "release"}));
}

TEST(FieldEffectCore, ResumeLeavesTheAuraRespawnPendingAndTheAuraCallsAreRecorded) {
    FMEffectCore effects;
    EXPECT_FALSE(effects.auraRespawnPending);
    effects.suspend();
    EXPECT_FALSE(effects.auraRespawnPending) << "only the return from a battle sets it";
    effects.resume();
    EXPECT_TRUE(effects.auraRespawnPending);
    effects.calls.clear();
    effects.stopPlayerAura();
    effects.respawnPlayerAura();
    effects.movePlayerAura();
    effects.fadePlayerAura();
    EXPECT_TRUE(effects.auraRespawnPending) << "the core never clears it";
    EXPECT_EQ(effects.calls.lines(),
              (std::vector<std::string>{"stopPlayerAura", "respawnPlayerAura", "movePlayerAura",
                                        "fadePlayerAura"}));
}

// Spawns into a field effect core over registered effects (recording what their containers
// were sent).
class FieldEffectSpawnTest : public camera_effect_test::CameraEffectTest {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        if (HasFatalFailure()) return;
        core = std::make_unique<FMEffectCore>();
        core->initialize();
        ASSERT_NE(core->effectManager(), nullptr);
    }
    void TearDown() override {
        core.reset();
        CameraEffectTest::TearDown();
    }
    EffectObject* effect(std::int32_t handle) { return core->effectManager()->getEffect(handle); }

    std::unique_ptr<FMEffectCore> core;
};

TEST_F(FieldEffectSpawnTest, APlainSpawnStandsAtThePositionInTheFirstGroupWithoutLimits) {
    const Vector4 at{1.0f, 2.0f, 3.0f, 0.0f};
    const std::int32_t handle = core->spawnEffect(camera_effect_test::kPlainEffect, &at);
    ASSERT_GE(handle, 0);
    EffectObject* object = effect(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->position.x, 1.0f);
    EXPECT_FLOAT_EQ(object->position.y, 2.0f);
    EXPECT_FLOAT_EQ(object->position.z, 3.0f);
    EXPECT_EQ(object->getLayer(), 0) << "the manager's first default group";
    EXPECT_EQ(object->getTimeLimit(), -1.0f);
    ASSERT_NE(firstContainer(object), nullptr);
    EXPECT_EQ(sentParameterMask(*firstContainer(object)), 0u) << "no start time, no parameters";
    EXPECT_EQ(core->calls.lines(), std::vector<std::string>{"initialize"}) << "not recorded";
}

TEST_F(FieldEffectSpawnTest, AFullSpawnSetsScaleLimitStartTimeParametersAndTheGroupOfItsFlag) {
    struct Case {
        std::int32_t groupFlag;
        std::int32_t layer;
    };
    const Vector4 at{-4.0f, 0.5f, 9.0f, 0.0f};
    const Vector4 size{2.0f, 3.0f, 4.0f, 0.0f};
    const Vector4 params{0.5f, 0.25f, 0.125f, 0.75f};
    for (const Case& c : {Case{1, 0}, Case{7, 0}, Case{-1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.groupFlag);
        const std::int32_t handle = core->spawnEffectEx(camera_effect_test::kPlainEffect, &at,
                                                        &size, 2.5f, 0.75f, &params, c.groupFlag);
        EffectObject* object = effect(handle);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getLayer(), c.layer);
        EXPECT_FLOAT_EQ(object->position.x, -4.0f);
        EXPECT_FLOAT_EQ(object->position.z, 9.0f);
        EXPECT_FLOAT_EQ(object->scale.x, 2.0f);
        EXPECT_FLOAT_EQ(object->scale.y, 3.0f);
        EXPECT_FLOAT_EQ(object->scale.z, 4.0f);
        EXPECT_EQ(object->getTimeLimit(), 2.5f);
        const mgfx::CEffectContainer* container = firstContainer(object);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(sentParameter(*container, 0), 0.75f) << "the start time";
        EXPECT_EQ(sentParameter(*container, 8), 0.5f);
        EXPECT_EQ(sentParameter(*container, 9), 0.25f);
        EXPECT_EQ(sentParameter(*container, 10), 0.125f);
        EXPECT_EQ(sentParameter(*container, 11), 0.75f);
    }

    // Without vectors: placement and scale stay as made, no parameters are sent.
    EffectObject* bare = effect(core->spawnEffectEx(camera_effect_test::kPlainEffect, nullptr,
                                                    nullptr, -1.0f, 0.0f, nullptr, 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_FLOAT_EQ(bare->position.x, 0.0f);
    EXPECT_FLOAT_EQ(bare->scale.x, 1.0f);
    EXPECT_EQ(bare->getTimeLimit(), -1.0f);
    EXPECT_EQ(sentParameterMask(*firstContainer(bare)), 0u);
}

TEST_F(FieldEffectSpawnTest, AFailedSpawnAnswersNegativeAndLeavesNoEffect) {
    const Vector4 at{1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_LT(core->spawnEffect(-1, &at), 0);
    EXPECT_LT(core->spawnEffectEx(-5, &at, &at, 1.0f, 0.0f, &at, 1), 0);
    EXPECT_EQ(core->effectManager()->countEffects(), 0);

    core->release();
    EXPECT_EQ(core->spawnEffect(camera_effect_test::kPlainEffect, &at), -1) << "no manager";
    EXPECT_EQ(core->spawnEffectEx(camera_effect_test::kPlainEffect, &at, &at, 1.0f, 0.0f, &at, 1),
              -1);
}

}  // namespace
