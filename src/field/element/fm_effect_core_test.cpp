// The field effect core: the effect manager it owns with the default draw groups, the spawns
// filling the manager's spawn record, the tracked handles, the placed effects with and without
// their table record, the player aura, suspend and resume, and the culling by distance from the
// field camera.
#include "field/element/fm_effect_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera/camera.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_object.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/data/fm_data_effect.h"
#include "field/world/fm_world.h"
#include "scene/stage/map_parts.h"
#include "testing/expect_vector4.h"

namespace fm_effect_core_test {
namespace {

using camera_effect_test::kPlainEffect;
using camera_effect_test::kTimedEffect;

// Drives the effect core through its public calls and reads the outcome from the manager's
// effects, from the parameters their containers recorded and from the call log. The first tests
// use a bare core with no effects registered. The later ones build on FieldEffectSpawnTest, which
// supplies an initialized core, and the derived fixtures add a placed-effect source and table, a
// player, or a field world with a camera. Those objects are found through singletons, so each
// fixture sets up just what its tests need, and a missing one is itself a tested case.
TEST(FieldEffectCore, InitializeMakesAManagerWithTheDefaultGroupsAndReleaseDeletesIt) {
    FMEffectCore effects;
    EXPECT_EQ(FMEffectCore::instance(), &effects);
    EXPECT_EQ(effects.effectManager(), nullptr);
    effects.suspend();  // nothing to kill yet

    effects.initialize();
    ASSERT_NE(effects.effectManager(), nullptr);
    EXPECT_EQ(effects.effectManager()->drawMode(), EffectManager::kDrawDefault);
    // The claim is a static call on state shared by all managers, so a refusal here shows that the
    // core's manager holds the group.
    EXPECT_FALSE(EffectManager::claimGroup(0)) << "group 0 is claimed by the field's manager";

    effects.release();
    EXPECT_EQ(effects.effectManager(), nullptr);
    EXPECT_TRUE(EffectManager::claimGroup(0)) << "released with the manager";
    // The successful claim above belongs to the test and has to be given back, or the manager made
    // next would find group 0 taken.
    EXPECT_TRUE(EffectManager::releaseGroup(0));

    // A reset for a new map: released, then made again; the core's death deletes it.
    effects.initialize();
    // There is no release in between: initialize itself has to delete the first manager before it
    // makes the second.
    effects.initialize();
    EXPECT_NE(effects.effectManager(), nullptr);
}

TEST(FieldEffectCore, RespawnAndResumePlaceTheMapsEffectsAgain) {
    FMEffectCore effects;
    effects.initialize();
    effects.killAllTracked();
    // Neither a stage nor a source is set, so no effect is placed; this test is about the log.
    effects.spawnPlacedEffects();
    effects.respawnPlacedEffects();
    effects.suspend();
    effects.resume();
    effects.update(0.1f);
    effects.release();
    // A respawn logs itself and then the two calls it makes, which gives three lines. The release
    // adds a single line, because it kills the tracked effects through the function that does not
    // log.
    EXPECT_EQ(
        effects.calls.lines(),
        (std::vector<std::string>{"initialize", "killAllTracked", "spawnPlacedEffects",
                                  "respawnPlacedEffects", "killAllTracked", "spawnPlacedEffects",
                                  "suspend", "resume", "spawnPlacedEffects", "update", "release"}));
}

TEST(FieldEffectCore, ResumeLeavesTheAuraRespawnPendingAndTheAuraCallsAreRecorded) {
    // This core is never initialized, so suspend, resume and the aura calls all run with a null
    // manager and must still log and set the flag.
    FMEffectCore effects;
    EXPECT_FALSE(effects.auraRespawnPending);
    effects.suspend();
    EXPECT_FALSE(effects.auraRespawnPending) << "only the return from a battle sets it";
    effects.resume();
    EXPECT_TRUE(effects.auraRespawnPending);
    // Drops the lines of suspend and resume, so the list compared below holds the aura calls
    // alone.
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

// A core whose test records a handle as often as it likes.
class TrackingCore : public FMEffectCore {
public:
    using FMEffectCore::track;
};

// A field effect core over registered effects (recording what their containers were sent).
class FieldEffectSpawnTest : public camera_effect_test::CameraEffectTest {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        // A fatal failure in the base fixture does not stop this function by itself.
        if (HasFatalFailure()) return;
        core = std::make_unique<TrackingCore>();
        core->initialize();
        // manager() dereferences the pointer without a check, so a null has to end the test here.
        ASSERT_NE(core->effectManager(), nullptr);
    }
    void TearDown() override {
        // The core deletes its manager while the base fixture's set-up still stands.
        core.reset();
        CameraEffectTest::TearDown();
    }
    EffectManager& manager() { return *core->effectManager(); }
    EffectObject* effect(std::int32_t handle) { return manager().getEffect(handle); }
    // Answers a copy, which stays valid when the core changes its record. An absent key and a key
    // with an emptied list both give an empty vector.
    std::vector<std::int32_t> tracked(std::int32_t key) const {
        const auto found = core->trackedHandles().find(key);
        return found != core->trackedHandles().end() ? found->second : std::vector<std::int32_t>{};
    }

    std::unique_ptr<TrackingCore> core;
};

TEST_F(FieldEffectSpawnTest, APlainSpawnStandsAtThePositionInTheFirstGroupWithoutLimits) {
    const Vector4 at{1.0f, 2.0f, 3.0f, 0.0f};
    const std::int32_t handle = core->spawnEffect(kPlainEffect, &at);
    ASSERT_GE(handle, 0);
    EffectObject* object = effect(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->position.x, 1.0f);
    EXPECT_FLOAT_EQ(object->position.y, 2.0f);
    EXPECT_FLOAT_EQ(object->position.z, 3.0f);
    EXPECT_EQ(object->getLayer(), 0) << "the manager's first default group";
    // -1 is the limit of an effect that has none.
    EXPECT_EQ(object->getTimeLimit(), -1.0f);
    ASSERT_NE(firstContainer(object), nullptr);
    // The mask has one bit for each parameter index that was sent, so 0 means that none was.
    EXPECT_EQ(sentParameterMask(*firstContainer(object)), 0u) << "no start time, no parameters";
    EXPECT_EQ(core->calls.lines(), std::vector<std::string>{"initialize"}) << "not recorded";
    EXPECT_TRUE(core->trackedHandles().empty()) << "not tracked";
}

TEST_F(FieldEffectSpawnTest, AFullSpawnSetsScaleLimitStartTimeParametersAndTheGroupOfItsFlag) {
    struct Case {
        std::int32_t groupFlag;
        std::int32_t layer;
    };
    const Vector4 at{-4.0f, 0.5f, 9.0f, 0.0f};
    const Vector4 size{2.0f, 3.0f, 4.0f, 0.0f};
    const Vector4 params{0.5f, 0.25f, 0.125f, 0.75f};
    // Each non-zero flag must give layer 0, 7 and -1 included; only the flag 0 gives layer 1.
    for (const Case& c : {Case{1, 0}, Case{7, 0}, Case{-1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.groupFlag);
        const std::int32_t handle =
            core->spawnEffectEx(kPlainEffect, &at, &size, 2.5f, 0.75f, &params, c.groupFlag);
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
        // Index 0 carries the start time and 8 to 11 the four components of params. The values are
        // sums of powers of two, which floats hold exactly, so plain equality works.
        EXPECT_EQ(sentParameter(*container, 0), 0.75f) << "the start time";
        EXPECT_EQ(sentParameter(*container, 8), 0.5f);
        EXPECT_EQ(sentParameter(*container, 9), 0.25f);
        EXPECT_EQ(sentParameter(*container, 10), 0.125f);
        EXPECT_EQ(sentParameter(*container, 11), 0.75f);
    }

    // Without vectors: placement and scale stay as made, no parameters are sent.
    EffectObject* bare =
        effect(core->spawnEffectEx(kPlainEffect, nullptr, nullptr, -1.0f, 0.0f, nullptr, 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_FLOAT_EQ(bare->position.x, 0.0f);
    // The scale starts at 1, so a null scale must not be written as zeros.
    EXPECT_FLOAT_EQ(bare->scale.x, 1.0f);
    EXPECT_EQ(bare->getTimeLimit(), -1.0f);
    // A start time of 0 and null params send nothing at all, not even zeros.
    EXPECT_EQ(sentParameterMask(*firstContainer(bare)), 0u);
}

TEST_F(FieldEffectSpawnTest, AFailedSpawnAnswersNegativeAndLeavesNoEffect) {
    const Vector4 at{1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_LT(core->spawnEffect(-1, &at), 0);
    // The vectors are valid throughout this group, so the negative effect number alone makes the
    // spawns fail.
    EXPECT_LT(core->spawnEffectEx(-5, &at, &at, 1.0f, 0.0f, &at, 1), 0);
    EXPECT_LT(core->spawnTracked(-5, &at, &at, &at, 1.0f, 0.0f, &at, 1), 0);
    EXPECT_LT(core->spawnTracked(4, -5, &at, &at, 1.0f, 0.0f, &at, 1), 0);
    EXPECT_EQ(manager().countEffects(), 0);
    EXPECT_TRUE(core->trackedHandles().empty()) << "a failed spawn is not recorded";

    core->release();
    // The exact value can be tested now, because the core's own null check answers -1. The
    // failures above come from the manager, so only their sign is tested.
    EXPECT_EQ(core->spawnEffect(kPlainEffect, &at), -1) << "no manager";
    EXPECT_EQ(core->spawnEffectEx(kPlainEffect, &at, &at, 1.0f, 0.0f, &at, 1), -1);
    EXPECT_EQ(core->spawnTracked(kPlainEffect, &at, &at, 1.0f, 0.0f, &at, 1), -1);
    EXPECT_TRUE(core->trackedHandles().empty());
}

// ---- Tracked handles ---------------------------------------------------------------------------

TEST_F(FieldEffectSpawnTest, TrackedSpawnsGoUnderTheirKeyWithTheirRotation) {
    const Vector4 at{5.0f, 6.0f, 7.0f, 0.0f};
    const Vector4 turn{0.1f, 0.2f, 0.3f, 0.0f};
    const Vector4 size{2.0f, 2.0f, 2.0f, 0.0f};
    // The four calls take the four overloads in turn: with and without a rotation under the
    // default key, then the same pair under key 5.
    const std::int32_t placed =
        core->spawnTracked(kPlainEffect, &at, &turn, &size, 3.0f, 0.0f, nullptr, 1);
    const std::int32_t gathered =
        core->spawnTracked(kPlainEffect, &at, &size, 4.0f, 0.0f, nullptr, 0);
    const std::int32_t keyed =
        core->spawnTracked(5, kTimedEffect, &at, &turn, &size, -1.0f, 0.0f, nullptr, 1);
    const std::int32_t keyedPlain =
        core->spawnTracked(5, kPlainEffect, &at, &size, -1.0f, 0.0f, nullptr, 1);
    // The handles stay in the order in which they were started.
    EXPECT_EQ(tracked(FMEffectCore::kPlacedKey), (std::vector<std::int32_t>{placed, gathered}));
    EXPECT_EQ(tracked(5), (std::vector<std::int32_t>{keyed, keyedPlain}));

    ASSERT_NE(effect(placed), nullptr);
    Z64_EXPECT_VEC4_EQ(effect(placed)->rotation, 0.1f, 0.2f, 0.3f, 0.0f);
    Z64_EXPECT_VEC4_EQ(effect(placed)->position, 5.0f, 6.0f, 7.0f, 0.0f);
    EXPECT_FLOAT_EQ(effect(placed)->scale.x, 2.0f);
    EXPECT_EQ(effect(placed)->getLayer(), 0);
    // The overload without a rotation passes null on, which leaves the rotation as the effect was
    // made, at zero.
    Z64_EXPECT_VEC4_EQ(effect(gathered)->rotation, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(effect(gathered)->getLayer(), 1);
    EXPECT_EQ(effect(keyed)->getEffectNumber(), kTimedEffect);

    // The queries answer for tracked handles only.
    const std::int32_t loose = core->spawnEffect(kPlainEffect, &at);
    // The untracked effect gets a real limit in the manager, so the 0 expected for it below can
    // only come from the tracking check.
    manager().setEmitLife(loose, 9.0f);
    EXPECT_EQ(core->getTrackedEmitLife(placed), 3.0f);
    EXPECT_EQ(core->getTrackedEmitLife(loose), 0.0f);
    EXPECT_EQ(core->getTrackedEffect(keyed), effect(keyed));
    EXPECT_EQ(core->getTrackedEffect(loose), nullptr);
    const Vector4 there{-1.0f, -2.0f, -3.0f, 0.0f};
    core->setTrackedPosition(keyed, &there);
    core->setTrackedPosition(loose, &there);
    Z64_EXPECT_VEC4_EQ(effect(keyed)->position, -1.0f, -2.0f, -3.0f, 0.0f);
    // Still at its starting place, because setTrackedPosition ignores a handle that no key holds.
    Z64_EXPECT_VEC4_EQ(effect(loose)->position, 5.0f, 6.0f, 7.0f, 0.0f);

    // A group dies with its key; the rest stay.
    EXPECT_TRUE(core->killGroup(5));
    EXPECT_FALSE(core->killGroup(5)) << "the key is gone";
    EXPECT_EQ(effect(keyed), nullptr);
    EXPECT_EQ(effect(keyedPlain), nullptr);
    EXPECT_NE(effect(placed), nullptr);
    EXPECT_EQ(core->getTrackedEffect(keyed), nullptr);

    // All tracked ones die together; an untracked one lives on.
    core->killAllTracked();
    EXPECT_TRUE(core->trackedHandles().empty());
    EXPECT_EQ(effect(placed), nullptr);
    EXPECT_EQ(effect(gathered), nullptr);
    EXPECT_NE(effect(loose), nullptr);
    // The one effect left is the loose one; five were started, two died with key 5 and two with
    // the rest.
    EXPECT_EQ(manager().countEffects(), 1);
}

TEST_F(FieldEffectSpawnTest, KillTrackedRemovesTheFirstOccurrenceUnderEachKey) {
    const Vector4 at{0.0f, 0.0f, 0.0f, 0.0f};
    const std::int32_t twice =
        core->spawnTracked(7, kPlainEffect, &at, nullptr, -1.0f, 0.0f, nullptr, 1);
    const std::int32_t other =
        core->spawnTracked(7, kPlainEffect, &at, nullptr, -1.0f, 0.0f, nullptr, 1);
    // A spawn records its handle once, so the repeated entries are added by hand: a second one
    // under key 7 and one under key 9.
    core->track(7, twice);
    core->track(9, twice);
    ASSERT_EQ(tracked(7), (std::vector<std::int32_t>{twice, other, twice}));

    struct Step {
        bool killed;
        std::vector<std::int32_t> underSeven;
        std::vector<std::int32_t> underNine;
    };
    const Step steps[] = {
        // Killed under key 7 (the second key's kill finds it dead): still a kill.
        {true, {other, twice}, {}},
        {false, {other}, {}},  // the second occurrence goes; the effect was dead
        {false, {other}, {}},  // no key holds it any more
    };
    // The same handle is killed on each pass. The first call shortens both lists at once, the
    // second removes the last entry under key 7, and the third finds nothing.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core->killTracked(twice), steps[i].killed);
        EXPECT_EQ(tracked(7), steps[i].underSeven);
        // Key 9 is still in the record with an empty list, which tracked() shows the same way as
        // no key.
        EXPECT_EQ(tracked(9), steps[i].underNine);
        EXPECT_EQ(effect(twice), nullptr);
        EXPECT_NE(effect(other), nullptr);
    }
    // -1 was never recorded, so no key holds it.
    EXPECT_FALSE(core->killTracked(-1));
    // The repeated kills of its neighbour have left this effect alive, so it can still be killed
    // for real.
    EXPECT_TRUE(core->killTracked(other));
    EXPECT_EQ(manager().countEffects(), 0);
}

TEST_F(FieldEffectSpawnTest, AResetForgetsTheHandlesOfTheOldManager) {
    const Vector4 at{0.0f, 0.0f, 0.0f, 0.0f};
    const std::int32_t old =
        core->spawnTracked(kPlainEffect, &at, nullptr, -1.0f, 0.0f, nullptr, 1);
    core->startPlayerAura(kPlainEffect, kTimedEffect);
    // Called without a release first. No character core exists here, so the aura counts as
    // inactive and initialize does not start it again on the new manager.
    core->initialize();
    EXPECT_TRUE(core->trackedHandles().empty());
    EXPECT_EQ(core->auraHandleA(), -1);
    // The new manager numbers its handles from the start again: the old one names its effect.
    const std::int32_t fresh = core->spawnEffect(kPlainEffect, &at);
    EXPECT_EQ(fresh, old);
    // The number is in use again, so only the emptied record keeps this call from reaching the new
    // effect.
    EXPECT_FALSE(core->killTracked(old));
    EXPECT_NE(effect(fresh), nullptr) << "not killed through a handle of the old manager";
}

// ---- Placed effects ----------------------------------------------------------------------------

// Placed entries of a part set, the table of their records, and a field world for the update.
class FieldPlacedEffectTest : public FieldEffectSpawnTest {
protected:
    void SetUp() override {
        FieldEffectSpawnTest::SetUp();
        if (HasFatalFailure()) return;
        table.load();
        // The left torch's record says more than the defaults.
        auto* torch = const_cast<FieldEffectRecord*>(table.findByName("xxTorchLxx"));
        ASSERT_NE(torch, nullptr);
        // The lookup points at the table's own row, so these writes are what spawnPlacedEffects
        // reads later. The values differ from the defaults, so a field that is not passed on shows
        // up in the checks.
        torch->emitLimit = 4.0f;
        torch->preroll = 0.5f;
        torch->channels[0] = 0.25f;
        torch->channels[1] = 0.5f;
        torch->channels[2] = 0.75f;
        torch->channels[3] = 2.0f;
        torch->groupFlag = 0;
        const Vector4 turn{0.0f, 1.5f, 0.0f, 0.0f};
        const Vector4 size{1.0f, 2.0f, 1.0f, 0.0f};
        // An entry's name contains the name of its record: M_xxTorchLxx_1 finds the left torch's
        // row, while pond finds none and takes the core's defaults.
        parts.addLocator(kPlainEffect, {100.0f, 0.0f, 0.0f, 0.0f}, turn, size, "M_xxTorchLxx_1");
        parts.addLocator(kTimedEffect, {200.0f, 0.0f, 0.0f, 0.0f}, turn, size, "off_xxTorchRxx");
        parts.addLocator(kPlainEffect, {300.0f, 0.0f, 0.0f, 0.0f}, turn, size, "M_xxTorchRxx_2");
        // The number -1 makes the spawn fail in the middle of the list, so the pond after it shows
        // that the loop goes on.
        parts.addLocator(-1, {400.0f, 0.0f, 0.0f, 0.0f}, turn, size, "M_broken");
        parts.addLocator(kTimedEffect, {500.0f, 0.0f, 0.0f, 0.0f}, turn, size, "pond");
        std::vector<vantor::VNLocator*> off;
        parts.collectLocatorsByName("off_xxTorchRxx", off);
        ASSERT_EQ(off.size(), 1u);
        // The pointer leads into the set itself, so this switches off the entry that the core will
        // walk over.
        off[0]->present = 0;
        // The core keeps just the pointer. TearDown deletes the core before the fixture's members
        // are destroyed, so the set lives long enough.
        core->setPlacedEffectSource(&parts);
    }
    // The placed effects in the order they were placed.
    std::vector<EffectObject*> placed() {
        std::vector<EffectObject*> out;
        // A dead handle adds a null here, which the tests look for before they use the list.
        for (const std::int32_t handle : tracked(FMEffectCore::kPlacedKey))
            out.push_back(effect(handle));
        return out;
    }

    FMDataEffect table;
    vantor::VNMapPartSet parts;
};

TEST_F(FieldPlacedEffectTest, EntriesPlayWithTheirRecordOrUnmatchedAndTheDisabledAreSkipped) {
    core->spawnPlacedEffects();
    const std::vector<EffectObject*> effects = placed();
    ASSERT_EQ(effects.size(), 3u) << "the disabled entry and the failed spawn are left out";
    for (const EffectObject* e : effects) ASSERT_NE(e, nullptr);
    // As many effects live as are tracked, so none was started without being recorded.
    EXPECT_EQ(manager().countEffects(), 3);

    struct Expected {
        float x;
        int number;
        float limit;
        std::int32_t layer;
        std::uint32_t mask;  // parameters sent: 0 start time, 8..11 the params
        float start, p8, p9, p10, p11;
    };
    // The mask depends on the values as well: the pond's three zeros are not sent, which leaves
    // bit 11 alone. The left torch sends everything, so its mask is 0x1 + 0x700 + 0x800 = 0xF01.
    constexpr std::uint32_t kStart = 1u << 0;
    constexpr std::uint32_t kRgb = (1u << 8) | (1u << 9) | (1u << 10);
    constexpr std::uint32_t kAlpha = 1u << 11;
    const Expected expected[] = {
        {100.0f, kPlainEffect, 4.0f, 1, kStart | kRgb | kAlpha, 0.5f, 0.25f, 0.5f, 0.75f, 2.0f},
        // The table's defaults: no limit, parameters 1, group 0.
        {300.0f, kPlainEffect, -1.0f, 0, kRgb | kAlpha, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        // No record: no limit, parameters (0, 0, 0, 1), group 0.
        {500.0f, kTimedEffect, -1.0f, 0, kAlpha, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    };
    // The rows stand in the order of the entries, so row i describes the i-th placed effect.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Expected& x = expected[i];
        const EffectObject* e = effects[i];
        EXPECT_EQ(e->getEffectNumber(), x.number);
        Z64_EXPECT_VEC4_EQ(e->position, x.x, 0.0f, 0.0f, 0.0f);
        Z64_EXPECT_VEC4_EQ(e->rotation, 0.0f, 1.5f, 0.0f, 0.0f);
        Z64_EXPECT_VEC4_EQ(e->scale, 1.0f, 2.0f, 1.0f, 0.0f);
        EXPECT_EQ(e->getTimeLimit(), x.limit);
        EXPECT_EQ(e->getLayer(), x.layer);
        const mgfx::CEffectContainer& c = *firstContainer(e);
        EXPECT_EQ(sentParameterMask(c), x.mask);
        EXPECT_EQ(sentParameter(c, 0), x.start);
        EXPECT_EQ(sentParameter(c, 8), x.p8);
        EXPECT_EQ(sentParameter(c, 9), x.p9);
        EXPECT_EQ(sentParameter(c, 10), x.p10);
        EXPECT_EQ(sentParameter(c, 11), x.p11);
    }

    // A respawn replaces them; without a stage (and no source) nothing is placed.
    const std::vector<std::int32_t> first = tracked(FMEffectCore::kPlacedKey);
    core->respawnPlacedEffects();
    EXPECT_EQ(manager().countEffects(), 3);
    EXPECT_EQ(tracked(FMEffectCore::kPlacedKey).size(), 3u);
    // Three new effects are alive by now, and still no old handle names one of them.
    for (const std::int32_t handle : first) EXPECT_EQ(effect(handle), nullptr);
    core->setPlacedEffectSource(nullptr);
    core->respawnPlacedEffects();
    EXPECT_EQ(manager().countEffects(), 0);
}

TEST_F(FieldPlacedEffectTest, SuspendKillsEverythingAndResumePlacesTheEffectsAgain) {
    const Vector4 at{0.0f, 0.0f, 0.0f, 0.0f};
    core->spawnPlacedEffects();
    core->spawnTracked(3, kPlainEffect, &at, nullptr, -1.0f, 0.0f, nullptr, 1);
    core->spawnEffect(kPlainEffect, &at);
    core->startPlayerAura(kPlainEffect, kTimedEffect);
    // Three placed, one tracked under key 3, one untracked and the two of the aura.
    ASSERT_EQ(manager().countEffects(), 7);

    core->suspend();
    // The suspend reaches the untracked effect and the aura too, since it goes by the manager and
    // not by the record.
    EXPECT_EQ(manager().countEffects(), 0);
    EXPECT_EQ(core->auraHandleA(), -1);
    EXPECT_EQ(core->auraHandleB(), -1);
    EXPECT_FALSE(core->auraRespawnPending);

    core->resume();
    EXPECT_TRUE(core->auraRespawnPending);
    EXPECT_EQ(manager().countEffects(), 3) << "only the placed effects come back";
    // The one key left is kPlacedKey; key 3 was dropped with its dead effect.
    EXPECT_EQ(core->trackedHandles().size(), 1u) << "the other keys are forgotten";
    ASSERT_EQ(placed().size(), 3u);
    for (const EffectObject* e : placed()) EXPECT_NE(e, nullptr);
}

// ---- The player aura ---------------------------------------------------------------------------

class FieldAuraTest : public FieldEffectSpawnTest {
protected:
    void SetUp() override {
        FieldEffectSpawnTest::SetUp();
        if (HasFatalFailure()) return;
        // Builds the singleton that the core asks for the player's position and for the aura flag.
        characters.emplace();
        ASSERT_NE(characters->createPlayer(0), nullptr);
        // The height of 10 puts the aura at 90, which is what the tests expect at its start.
        characters->setPlayerPosition({100.0f, 10.0f, 50.0f, 0.0f});
    }
    void TearDown() override {
        core.reset();  // before the character core it asks
        characters.reset();
        FieldEffectSpawnTest::TearDown();
    }
    std::optional<FMCharacterCore> characters;
};

TEST_F(FieldAuraTest, StartsAboveThePlayerAndOnlyTheFirstEffectFollows) {
    core->startPlayerAura(kPlainEffect, kTimedEffect);
    const std::int32_t a = core->auraHandleA();
    const std::int32_t b = core->auraHandleB();
    ASSERT_NE(effect(a), nullptr);
    ASSERT_NE(effect(b), nullptr);
    EXPECT_EQ(effect(a)->getEffectNumber(), kPlainEffect);
    EXPECT_EQ(effect(b)->getEffectNumber(), kTimedEffect);
    // Both effects start at the same point, 10 + 80 high, although only the first is moved later.
    Z64_EXPECT_VEC4_EQ(effect(a)->position, 100.0f, 90.0f, 50.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(effect(b)->position, 100.0f, 90.0f, 50.0f, 0.0f);
    EXPECT_TRUE(core->trackedHandles().empty()) << "not tracked";

    characters->setPlayerPosition({-20.0f, 0.0f, 30.0f, 0.0f});
    core->update(0.1f);
    EXPECT_FLOAT_EQ(effect(a)->position.x, 100.0f) << "no aura time set: nothing follows";
    characters->auraActive = 1;
    core->update(0.1f);
    // The player now stands at height 0, so the following effect is at 80.
    Z64_EXPECT_VEC4_EQ(effect(a)->position, -20.0f, 80.0f, 30.0f, 0.0f);
    // B stays where it was started.
    Z64_EXPECT_VEC4_EQ(effect(b)->position, 100.0f, 90.0f, 50.0f, 0.0f);

    characters->setPlayerPosition({7.0f, 1.0f, 7.0f, 0.0f});
    // Moves the effect at once, without an update in between: 1 + 80 = 81.
    core->movePlayerAura();
    Z64_EXPECT_VEC4_EQ(effect(a)->position, 7.0f, 81.0f, 7.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(effect(b)->position, 100.0f, 90.0f, 50.0f, 0.0f);

    core->fadePlayerAura();
    // One stop reached the first effect's container and none the second's; fading ends emission
    // and kills nothing.
    EXPECT_EQ(recorded(*firstContainer(effect(a))).stops, 1);
    EXPECT_EQ(recorded(*firstContainer(effect(b))).stops, 0);
    EXPECT_EQ(core->auraHandleA(), a) << "the handles stay while it fades";

    // Works on a faded aura as well, because fading has kept both handles.
    core->stopPlayerAura();
    EXPECT_EQ(effect(a), nullptr);
    EXPECT_EQ(effect(b), nullptr);
    EXPECT_EQ(core->auraHandleA(), -1);
    EXPECT_EQ(core->auraHandleB(), -1);
}

TEST_F(FieldAuraTest, ANegativeNumberKillsTheAuraStartsNothingAndKeepsTheNumbers) {
    core->startPlayerAura(kPlainEffect, kTimedEffect);
    const std::int32_t a = core->auraHandleA();
    // One negative number is enough to refuse the pair. The valid 663 must not be kept either, or
    // a later respawn would mix two auras.
    core->startPlayerAura(663, -1);
    EXPECT_EQ(effect(a), nullptr);
    EXPECT_EQ(manager().countEffects(), 0);
    EXPECT_EQ(core->auraHandleA(), -1);
    EXPECT_EQ(core->auraNumberA(), kPlainEffect);
    EXPECT_EQ(core->auraNumberB(), kTimedEffect);

    // The kept numbers come back on a respawn; a running aura is not started twice.
    core->respawnPlayerAura();
    EXPECT_EQ(manager().countEffects(), 2);
    // The first handle is still set, so this second call returns before it spawns anything.
    core->respawnPlayerAura();
    EXPECT_EQ(manager().countEffects(), 2);
    EXPECT_EQ(effect(core->auraHandleB())->getEffectNumber(), kTimedEffect);
}

TEST_F(FieldAuraTest, AfterSuspendTheRespawnStartsItAgainAndSoDoesANewManager) {
    FMEffectCore fresh;  // never started: nothing to respawn
    fresh.initialize();
    // Both numbers are still -1, which makes the respawn return early.
    fresh.respawnPlayerAura();
    EXPECT_EQ(fresh.effectManager()->countEffects(), 0);
    fresh.release();

    core->startPlayerAura(kPlainEffect, kTimedEffect);
    core->suspend();
    EXPECT_EQ(manager().countEffects(), 0);
    // Possible because suspend has set the handles back to -1; with the old ones left in place the
    // aura would count as running.
    core->respawnPlayerAura();
    EXPECT_EQ(manager().countEffects(), 2);
    ASSERT_NE(effect(core->auraHandleA()), nullptr);
    Z64_EXPECT_VEC4_EQ(effect(core->auraHandleA())->position, 100.0f, 90.0f, 50.0f, 0.0f);

    // A reset for a new map brings it back while the aura time runs.
    core->release();
    // Set before initialize, which looks at the flag once, right after it has made the manager.
    characters->auraActive = 1;
    core->initialize();
    EXPECT_EQ(manager().countEffects(), 2);
    EXPECT_EQ(effect(core->auraHandleA())->getEffectNumber(), kPlainEffect);
    characters->auraActive = 0;
    // The numbers are still held, but with the flag at 0 the new manager starts without an aura.
    core->initialize();
    EXPECT_EQ(manager().countEffects(), 0);
}

// ---- Culling -----------------------------------------------------------------------------------

class FieldEffectCullTest : public FieldEffectSpawnTest {
protected:
    void SetUp() override {
        FieldEffectSpawnTest::SetUp();
        if (HasFatalFailure()) return;
        world.emplace();
        ASSERT_NE(FMCamera::instance(), nullptr);
        ASSERT_TRUE(FMCamera::instance()->createCamera());
        Camera* camera = FMCamera::instance()->camera();
        // The eye is kept away from the origin, so a distance measured from the origin would give
        // wrong results in the cases below.
        camera->eye[0] = 10.0f;
        camera->eye[1] = 20.0f;
        camera->eye[2] = 30.0f;
    }
    void TearDown() override {
        world.reset();
        FieldEffectSpawnTest::TearDown();
    }
    // An effect that far from the eye (along a 3-4-5 slant, exact in floats) in the state.
    std::int32_t effectAt(float distance, bool suspended) {
        // A distance of 1000 becomes an offset of 600 in x and 800 in z, and the root of 360000 +
        // 640000 is 1000 again.
        const Vector4 at{10.0f + distance * 3.0f / 5.0f, 20.0f, 30.0f + distance * 4.0f / 5.0f,
                         0.0f};
        const std::int32_t handle = core->spawnEffect(kPlainEffect, &at);
        EXPECT_NE(effect(handle), nullptr);
        // The starting state is forced, because inside the band the result depends on it.
        if (effect(handle) != nullptr) effect(handle)->setPaused(suspended);
        return handle;
    }

    std::optional<FMWorld> world;
};

TEST_F(FieldEffectCullTest, FarEffectsSleepAndNearOnesWakeWithABandBetween) {
    struct Case {
        float range;
        float distance;
        bool before;
        bool after;
    };
    const Case cases[] = {
        // Off: nothing changes, however far or near.
        {-1.0f, 5000.0f, false, false},
        {-1.0f, 0.0f, true, true},
        // At the range and beyond: suspended.
        {1000.0f, 1000.0f, false, true},
        {1000.0f, 4000.0f, false, true},
        // Inside the band the state stays.
        {1000.0f, 999.0f, false, false},
        {1000.0f, 999.0f, true, true},
        {1000.0f, 701.0f, true, true},
        // At range - 300 and nearer: woken.
        {1000.0f, 700.0f, true, false},
        {1000.0f, 0.0f, true, false},
        // A range below 300 wakes only at distance 0.
        {200.0f, 1.0f, true, true},
        {200.0f, 0.0f, true, false},
        {200.0f, 200.0f, false, true},
        // Range 0 suspends even at the eye.
        {0.0f, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " at " + std::to_string(c.distance));
        // A range of 1000 gives a wake bound of 700. For 200 the bound would be -100 and is raised
        // to 0, so an effect at distance 1 keeps its state.
        world->displayDistances[3] = c.range;
        const std::int32_t handle = effectAt(c.distance, c.before);
        // The core ignores the time step, so one update is enough to settle each case.
        core->update(1.0f / 60.0f);
        ASSERT_NE(effect(handle), nullptr);
        EXPECT_EQ(effect(handle)->isPaused(), c.after);
        // Leaves the manager empty, so each case is judged on an effect of its own.
        manager().kill(handle);
    }
}

TEST_F(FieldEffectCullTest, EveryLiveSlotIsCulledAndNothingWithoutCameraOrWorld) {
    world->displayDistances[3] = 1000.0f;
    world->displayDistances[1] = 1.0f;  // another list's range: not the effects'
    std::vector<std::int32_t> far, near;
    // The far ones stand at 1500 to 1900 and start awake, the near ones at 0 to 200 and start
    // paused, so each live effect has to change its state. Starting them in turn mixes the two
    // kinds in the manager's slots.
    for (int i = 0; i < 5; ++i) {
        far.push_back(effectAt(1500.0f + 100.0f * i, false));
        near.push_back(effectAt(50.0f * i, true));
    }
    manager().kill(far[2]);  // an empty slot between
    core->update(1.0f / 60.0f);
    for (int i = 0; i < 5; ++i) {
        // The killed effect has no object any more, so its handle must not be dereferenced.
        if (i != 2) {
            EXPECT_TRUE(effect(far[i])->isPaused()) << i;
        }
        EXPECT_FALSE(effect(near[i])->isPaused()) << i;
    }

    // The range lifted: culled effects stay as they are until it is set again.
    world->displayDistances[3] = -1.0f;
    // A paused effect right at the eye would be woken by any culling pass, so it shows whether one
    // ran.
    const std::int32_t nearNow = effectAt(0.0f, true);
    core->update(1.0f / 60.0f);
    EXPECT_TRUE(effect(far[0])->isPaused());
    EXPECT_TRUE(effect(nearNow)->isPaused());

    // Without a field camera nothing is culled.
    world->displayDistances[3] = 1000.0f;
    FMCamera::instance()->destroyCamera();
    core->update(1.0f / 60.0f);
    // The range is on again and the distance was 0, so the missing camera alone keeps the effect
    // paused.
    EXPECT_TRUE(effect(nearNow)->isPaused());
    ASSERT_TRUE(FMCamera::instance()->createCamera());

    // Nor without a field world.
    world.reset();
    // cullEffects asks for the world before the camera, so it stops at the first check and the
    // effect stays paused.
    core->update(1.0f / 60.0f);
    EXPECT_TRUE(effect(nearNow)->isPaused());
}

}  // namespace
}  // namespace fm_effect_core_test
