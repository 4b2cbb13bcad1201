// Test fixture of the game's effect objects and manager: effects registered by number from a
// pack in the data folder (their effects recording effects), the engine's effect system on a
// recording device, and a curve whose value, motion and heading the test scripts.
#pragma once

#include <gtest/gtest.h>

#include "camera/effect/move_data.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_manager.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/effect_test_support.h"
#include "scene/effect/numbered_resource_table.h"
#include "testing/recording_effect.h"

namespace camera_effect_test {

// Effect numbers: 300 plays until told to stop, 301 plays 1 s, 302 has two containers. 399 is
// not registered.
inline constexpr int kPlainEffect = 300;
inline constexpr int kTimedEffect = 301;
inline constexpr int kPairEffect = 302;
inline constexpr int kUnknownEffect = 399;

class CameraEffectTest : public vantor::effect_test::EffectPackTest {
protected:
    void SetUp() override {
        EffectPackTest::SetUp();
        if (HasFatalFailure()) return;
        z64test::EffectPackPlan plan;
        plan.effects = {"300_plain", "301_timed", "302_pair"};
        plan.data = {{}, timedEffectData(1.0f), effectDataOfContainers(2)};
        plan.stem = "camera_effect_pack";
        writePack("Effect/000_camera.vantor", plan);
        writeIndex({{"Effect/000_camera.vantor", {kPlainEffect, kTimedEffect, kPairEffect}}});
        ASSERT_TRUE(vantor::VNNumberedResourceTable::create(vantor::effect_test::kEffectIndexPath));
        ASSERT_TRUE(effectData(0, 1) != nullptr && effectData(0, 2) != nullptr);
        vantor::initializeEffectSystem();
        ASSERT_TRUE(vantor::isEffectSystemRunning());
    }

    static mgfx::CEffectContainer* firstContainer(const vantor::VNEffectObject* object) {
        if (object == nullptr || object->getInstance() == nullptr) return nullptr;
        return object->getInstance()->getContainer(0);
    }

    // Effects made while the fixture lives play until they are stopped.
    z64test::ScopedRecordingEffects recording;
};

// A curve the test drives: update only counts; value, motion, look mode and heading are set.
class ScriptedCurve : public MoveData {
public:
    ScriptedCurve() = default;
    void update(float dt) override {
        ++updates;
        lastDt = dt;
    }
    void setCurrent(const Vector4& value) { m_current = value; }
    void setMoving(bool on) { m_moving = on ? 1 : 0; }
    void setNotice(bool on) { m_notice = on ? 1 : 0; }
    void setHeading(const Vector4& heading, bool valid) {
        m_heading = heading;
        m_headingValid = valid ? 1 : 0;
    }

    int updates = 0;
    float lastDt = -1.0f;
};

}  // namespace camera_effect_test
