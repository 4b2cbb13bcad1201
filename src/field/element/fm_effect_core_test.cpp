// The field effect core: the effect manager it owns with the default draw groups, and the order
// of its placed-effect and player-aura calls.
#include "field/element/fm_effect_core.h"

#include <gtest/gtest.h>

#include "camera/effect/effect_manager.h"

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

}  // namespace
