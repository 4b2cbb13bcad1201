// Test fixture of the field stage core: map 20's packages made in code (the stage fixture's map
// entries with named parts placed), the field-map table, the field camera holder with a camera,
// a collision world for the stage's collision scene and a mode link whose post effects and quit
// answers the tests choose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera/camera.h"
#include "camera/posteffect/post_effect_manager.h"
#include "field/chara/fm_camera.h"
#include "field/data/fm_data_infomation.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "scene/curve/curve_file.h"
#include "scene/stage/field_stage_test_support.h"
#include "testing/collision_world_fixture.h"
#include "testing/resource_package.h"

namespace fm_portal_test {

inline constexpr std::int32_t kPlainMap = 20;
inline constexpr const char* kPlainName = "S01_PLAIN_01";
inline constexpr const char* kPlainMapPath = "Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz";
inline constexpr const char* kPlainObjectPath = "Field/S01_PLAIN_01/S01_PLAIN_01_Obj.vantor.gz";

// The mode's answers: its post effects (none by default) and a quit request from the given quit
// check on (1 = the first).
class PortalTestLink : public FieldModeLink {
public:
    PostEffectManager* postEffectManager() override { return postEffects; }
    bool isQuitting() override {
        ++checks;
        return quitFrom > 0 && checks >= quitFrom;
    }

    PostEffectManager* postEffects = nullptr;
    int quitFrom = 0;
    int checks = 0;
};

class PortalCoreTest : public vantor::stage_test::FieldStageTest {
protected:
    void SetUp() override {
        FieldStageTest::SetUp();
        if (HasFatalFailure()) return;
        collisionWorld = std::make_unique<z64test::ScopedCollisionWorld>();
        ASSERT_NE(collisionWorld->world(), nullptr);
        table.emplace();
        table->load();
        // No curve table, easing base 0: the part fades' curve 0 is a linear tween.
        savedEasingBase = vantor::getCurveEasingBase();
        vantor::loadCurveDocument(nullptr, 0);
        vantor::releaseCurveFile();
        holder.emplace();
        ASSERT_TRUE(holder->createCamera());
        setFieldModeLink(&link);
        // Map 20's sky sets, a dome each.
        for (int i = 0; i < kFieldMapSkySets; ++i) {
            const std::string name =
                std::string("Field/C_SPHERE/") + table->getMapEntry(kPlainMap)->skySets[i];
            skies.push_back(
                package(name, {modelHandle(name + "/dome"), textureSetHandle(name + "/tex")}));
            ASSERT_NE(skies.back(), nullptr);
        }
    }
    void TearDown() override {
        core.reset();
        setFieldModeLink(nullptr);
        holder.reset();
        table.reset();
        releaseHandle(plainObjects);
        for (vantor::VNResourceHandle*& sky : skies) releaseHandle(sky);
        skies.clear();
        collisionWorld.reset();
        vantor::loadCurveDocument(nullptr, savedEasingBase);
        vantor::releaseCurveFile();
        FieldStageTest::TearDown();
    }

    // Map 20's map package (the fixture's entries, with these parts placed when any are given)
    // and an empty object package.
    void registerPlain(const std::vector<z64test::PlacementInstance>& parts = {}) {
        MapEntries e = makeEntries();
        // Ground of 2 x 2 cells of 10 with its middle raised to 6.
        e.model->release();
        e.model = z64test::makeHeightField(2, 2, 10.0f, {0, 0, 0, 0, 6, 0, 0, 0, 0});
        if (!parts.empty()) {
            e.parts->release();
            z64test::PlacementFile plan;
            plan.objects.push_back(
                vantor::stage_test::placementModelGroup(z64test::kPlacementNoEntry, parts));
            e.parts = vantor::stage_test::placementData(plan, &placementAllocator);
            ASSERT_NE(e.parts, nullptr);
        }
        mapHandle = z64test::registerTestPackage(
            kPlainMapPath, {e.terrain, e.shader, e.shared, e.pattern, e.parts, e.model,
                            e.mapCollision, e.terrainTexture, e.objectCollision});
        ASSERT_NE(mapHandle, nullptr);
        plainObjects = z64test::registerTestPackage(kPlainObjectPath, {});
        ASSERT_NE(plainObjects, nullptr);
    }
    FMPortalCore& makeCore() {
        core = std::make_unique<FMPortalCore>();
        return *core;
    }
    // A core with map 20 loaded over the parts; its calls forgotten.
    FMPortalCore& loadPlain(const std::vector<z64test::PlacementInstance>& parts = {}) {
        registerPlain(parts);
        FMPortalCore& c = makeCore();
        EXPECT_TRUE(c.loadMap(kPlainMap));
        c.calls.clear();
        return c;
    }
    Camera& gameCamera() { return *holder->camera(); }
    void placeEye(const Vector4& eye) {
        gameCamera().eye[0] = eye.x;
        gameCamera().eye[1] = eye.y;
        gameCamera().eye[2] = eye.z;
    }

    std::unique_ptr<z64test::ScopedCollisionWorld> collisionWorld;
    std::optional<FMDataInfomation> table;
    std::optional<FMCamera> holder;
    PortalTestLink link;
    vantor::VNResourceHandle* plainObjects = nullptr;
    std::vector<vantor::VNResourceHandle*> skies;
    std::int32_t savedEasingBase = 0;
    std::unique_ptr<FMPortalCore> core;
};

}  // namespace fm_portal_test
