// Test fixture of the gimmick object: the field tables loaded, a bare field world (its element
// core with the advertise, character and gimmick cores, the animation core, the minimap, the
// overlay and the environment), the field effect core with its manager, the state stack, a
// running field mode for the object characters, and a least player with a brain whose answers
// the tests set, on map 20 by day. Placements are built in code.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/modes/core/object_heap.h"
#include "event/services/running_mode_test_support.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_gimmick.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_core.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_world.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/game_clock.h"

namespace fm_gimmick_test {

constexpr std::int32_t kMap = 20;
constexpr std::int32_t kFieldArea = 18;
constexpr float kPlayerRadius = 40.0f;

// A brain whose interact, jump, encounter and swing answers the tests set.
class GimmickTestBrain : public FMIBrain {
public:
    explicit GimmickTestBrain(FMICharacter* owner) : FMIBrain(owner) {}
    bool canInteract() const override { return interact; }
    bool isJumping() const override { return jumping; }
    std::int32_t getEncounterId() const override { return encounter; }
    bool isSwinging() const override { return swinging; }
    float getSwingProgress() const override { return progress; }
    bool interact = true;
    bool jumping = false;
    std::int32_t encounter = -1;
    bool swinging = false;
    float progress = 0.0f;
};

// A placement of the kind at the position (metres) with the kind's default size, no facing
// requirement, always placed, no sound, a box shape.
inline FMGimmickRecord placed(std::int32_t kind, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    FMGimmickRecord r;
    r.kind = kind;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
    return r;
}

inline void setParamsA(FMGimmickRecord& r, std::array<std::int32_t, 5> words) {
    r.hasParamsA = true;
    for (int i = 0; i < 5; ++i) r.paramsA[i] = words[static_cast<std::size_t>(i)];
}

template <class Base = ::testing::Test>
class GimmickFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        kinds.load();
        info.load();
        collect.load();
        animation.load();
        world = std::make_unique<FMWorld>();
        settleOverlay();
        setCurrentFieldMap(kMap, kFieldArea);
        onMap(kMap);
        setClockTime(10, 0);
        setTimeZone(timeZoneOf(10, 0));
        effects.initialize();
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        AchievementBridge::resetForTests();
        player = std::make_unique<FMPlayer>();
        player->charaId = 0;
        brain = vantor::newObject<GimmickTestBrain>(player.get());
        ASSERT_NE(brain, nullptr);
        player->adoptBrain(brain);
        player->grounded = 1;
        player->collisionRadius = kPlayerRadius;
        characters().player = player.get();
        ASSERT_NE(FMGimmickCore::instance(), nullptr);
        ASSERT_NE(FMAdvertiseCore::instance(), nullptr);
    }
    void TearDown() override {
        gimmicks.clear();
        if (world) characters().player = nullptr;
        player.reset();
        FMStateCore::destroy();
        states = nullptr;
        effects.release();
        world.reset();
        clearCurrentFieldMap();
        AchievementBridge::resetForTests();
        Base::TearDown();
    }

    // A new overlay counts as running for its first poll: that poll is taken here, as the
    // world's first frame would.
    void settleOverlay() { static_cast<void>(world->isContrastRunning()); }
    // The world on the map (its area kind from the information table).
    void onMap(std::int32_t map) {
        world->currentMap = map;
        world->currentAreaKind = info.getAreaKind(map);
    }
    FMCharacterCore& characters() { return *world->elementCore()->characterCore(); }
    FMAdvertiseCore& hud() { return *world->elementCore()->advertiseCore(); }
    FMGimmickCore& core() { return *FMGimmickCore::instance(); }

    // A gimmick the test owns (deleted before the world), set up unless told otherwise.
    FMGimmick& make(const FMGimmickRecord& record, std::int32_t id = 7, std::int32_t state = 0,
                    bool setUp = true) {
        gimmicks.push_back(std::make_unique<FMGimmick>(id, state, record));
        FMGimmick& g = *gimmicks.back();
        if (setUp) g.setup();
        return g;
    }
    // The player standing at the position (centimetres), facing the yaw.
    void stand(const Vector4& at, float yaw = 0.0f) {
        player->setPosition(at);
        player->setRotation({0.0f, yaw, 0.0f, 0.0f});
    }
    // A new world (the old one's cores, characters and gimmicks gone) on the map, the player
    // lent to its character core again.
    void resetWorld(std::int32_t map = kMap) {
        gimmicks.clear();
        characters().player = nullptr;
        world.reset();
        world = std::make_unique<FMWorld>();
        settleOverlay();
        setCurrentFieldMap(map, info.getAreaKind(map));
        onMap(map);
        characters().player = player.get();
    }
    // A fresh state stack: no requests recorded.
    void freshStates() {
        FMStateCore::destroy();
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
    }

    FMDataGimmick kinds;
    FMDataInfomation info;
    FMDataCollect collect;
    FMDataAnimation animation;
    ScopedRunningMode field{kSlotFieldMode};
    std::unique_ptr<FMWorld> world;
    FMEffectCore effects;
    FMStateCore* states = nullptr;
    std::unique_ptr<FMPlayer> player;
    GimmickTestBrain* brain = nullptr;  // the player's
    std::vector<std::unique_ptr<FMGimmick>> gimmicks;
};

}  // namespace fm_gimmick_test
