// Test fixture of a character with an effect manager: the effect-manager query of the event
// bridge answers the fixture's manager while bridge.manager points at it (a test may clear it to
// run without one).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/modes/core/object_heap.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "save/state/event_bridge_services.h"

namespace chara_effect_support {

class EffectManagerBridge : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        GameModeQueryAnswer answer;
        if (!words.empty() && words[0] == EffectManager::kQueryEffectManager && manager) {
            answer.found = true;
            answer.object = manager;
        }
        return answer;
    }
    EffectManager* manager = nullptr;
};

class CharaEffectFixture : public camera_effect_test::CameraEffectTest {
protected:
    explicit CharaEffectFixture(std::int32_t charaId = 1)
        : chara(std::make_unique<Chara>(charaId)) {}

    void SetUp() override {
        CameraEffectTest::SetUp();
        if (HasFatalFailure()) return;
        manager = std::make_unique<EffectManager>();
        bridge.manager = manager.get();
        setEventBridgeServices(&bridge);
    }
    void TearDown() override {
        bridge.manager = manager.get();
        chara.reset();  // kills its effects in the manager
        manager.reset();
        setEventBridgeServices(nullptr);
        CameraEffectTest::TearDown();
    }

    // A playing effect bound to the character as a new attached record.
    std::int32_t attachEffect(bool followAlpha) {
        const std::int32_t handle =
            manager->createEffect(camera_effect_test::kPlainEffect, EffectCreateParams{});
        auto* record = vantor::newObject<CharaAttachedEffect>();
        record->handle = handle;
        record->followAlpha = followAlpha ? 1 : 0;
        chara->attachedEffects.push_back(record);
        return handle;
    }

    std::unique_ptr<Chara> chara;
    std::unique_ptr<EffectManager> manager;
    EffectManagerBridge bridge;
};

}  // namespace chara_effect_support
