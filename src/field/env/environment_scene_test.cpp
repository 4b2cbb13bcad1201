// The environment on the field stage core's scene (map 20 with named parts, its four sky layers
// and named point lights): the 23 part groups against the 24 presets, a part or light in two
// groups taking the higher group's value, no preset leaving the groups alone, a light set written
// and read back, an unset value leaving the scene's value, and the capture of the field with its
// base fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "field/env/environment_manager.h"
#include "field/world/fm_portal_core_test_support.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"

namespace environment_scene_test {
namespace {

using fm_portal_test::kPlainMap;
using fm_portal_test::PortalCoreTest;

// The groups' patterns and the presets each is shown in, as the design's table gives them.
struct GroupRow {
    const char* pattern;
    std::initializer_list<int> shown;
};
const GroupRow kGroups[23] = {
    {"xOP_", {0, 1, 3, 5, 6, 7, 9, 11, 12, 13, 15, 17}},
    {"xCL_", {2, 4, 8, 10, 14, 16, 18, 19, 20, 21, 22, 23}},
    {"xRC_", {1, 7, 13, 19}},
    {"xRE_", {12, 13, 14, 15, 16, 17}},
    {"xOP_TW14", {0, 6}},
    {"xCL_TW14", {18}},
    {"xRC_TW14", {}},
    {"xRE_TW14", {12}},
    {"xOP_NL_TW14", {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
    {"xCL_NL_TW14", {19, 20, 21, 22, 23}},
    {"xRE_NL_TW14", {13, 14, 15, 16, 17}},
    {"xSO_", {0, 1, 3, 5, 6, 7, 9, 11, 12, 13, 15, 17}},
    {"xSC_", {2, 4, 8, 10, 14, 16, 18, 19, 20, 21, 22, 23}},
    {"xOP_TW01", {1, 2, 8}},
    {"xOP2_TW01", {6}},
    {"xOP3_TW01", {0, 5, 7, 11}},
    {"xOP4_TW01", {3, 4, 9, 10}},
    {"xRE_TW01", {12, 17}},
    {"xRE2_TW01", {13, 14}},
    {"xRE3_TW01", {15, 16}},
    {"xCL_TW01", {18, 23}},
    {"xCL2_TW01", {19, 20}},
    {"xCL3_TW01", {21, 22}},
};

bool shownIn(int group, int preset) {
    const auto& shown = kGroups[group].shown;
    return std::find(shown.begin(), shown.end(), preset) != shown.end();
}

std::string partName(int group) {
    return "p" + std::to_string(group) + "_" + kGroups[group].pattern;
}

class EnvironmentSceneTest : public PortalCoreTest {
protected:
    // Map 20 with one part per group (named after its pattern, so each part's own group is the
    // highest it belongs to), a part of no group, and the environment bound to the core.
    void SetUp() override {
        PortalCoreTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<z64test::PlacementInstance> parts;
        for (int g = 0; g < 23; ++g)
            parts.push_back(z64test::placementInstance(partName(g).c_str(),
                                                       {static_cast<float>(g), 0.0f, 0.0f}));
        parts.push_back(z64test::placementInstance("plain_rock", {30.0f, 0.0f, 0.0f}));
        FMPortalCore& c = loadPlain(parts);
        scene = c.sceneManager();
        sky = c.sky();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(c.fieldStage(), nullptr);
        for (const char* name : {"lamp_xCL_", "lamp_xOP_", "lamp_xOP_TW14", "lamp_plain"}) {
            vantor::VNPointLight light{};
            scene->lightList.setPointLight(light, -1);
            scene->lightList.pointLightName(scene->lightList.pointCount() - 1)->name = name;
        }
        environment.bind(&gameCamera(), nullptr, sky, scene);
        environment.setMap(kPlainMap, 0);  // no sky files: the groups only
    }
    vantor::VNFieldObject* part(const std::string& name) const {
        return scene->fieldStage->parts().findPartByName(name.c_str());
    }
    bool lampOn(int i) const { return scene->lightList.pointLightName(i)->enabled; }

    vantor::VNSceneManager* scene = nullptr;
    vantor::VNModelLayerSet* sky = nullptr;
    EnvironmentManager environment;
};

TEST_F(EnvironmentSceneTest, TheGroupsFollowTheTableForEveryPreset) {
    ASSERT_EQ(environment.partGroups().size(), 23u);
    for (int g = 0; g < 23; ++g) {
        EXPECT_EQ(MapPartGroup::pattern(g), std::string(kGroups[g].pattern)) << g;
        ASSERT_NE(part(partName(g)), nullptr) << partName(g);
    }
    EXPECT_EQ(MapPartGroup::pattern(23), nullptr);
    EXPECT_EQ(MapPartGroup::valueFor(0, 24), -1);
    EXPECT_EQ(environment.partGroups()[0].parts().size(), 4u)
        << "xOP_ is in the names of groups 0, 4, 8 and 13";

    for (int preset = 0; preset < 24; ++preset) {
        environment.setSky(preset, false);
        for (int g = 0; g < 23; ++g)
            EXPECT_EQ(part(partName(g))->visible, shownIn(g, preset))
                << partName(g) << " at " << skyPresetName(preset);
        EXPECT_TRUE(part("plain_rock")->visible);
    }
}

TEST_F(EnvironmentSceneTest, APartOrLightInTwoGroupsTakesTheHigherGroupsValue) {
    // Preset 1 (morning, cloudy): xOP_ shows, xOP_TW14 hides; preset 0 both show.
    environment.setSky(1, false);
    EXPECT_FALSE(part(partName(4))->visible);
    EXPECT_TRUE(part(partName(0))->visible);
    EXPECT_TRUE(lampOn(1)) << "lamp_xOP_";
    EXPECT_FALSE(lampOn(2)) << "lamp_xOP_TW14";
    EXPECT_FALSE(lampOn(0)) << "lamp_xCL_";
    EXPECT_TRUE(lampOn(3)) << "no group";

    environment.setSky(18, false);  // night, clear
    EXPECT_TRUE(lampOn(0));
    EXPECT_FALSE(lampOn(1));
    EXPECT_FALSE(lampOn(2));
    EXPECT_TRUE(part(partName(5))->visible) << "xCL_TW14 at night, clear";

    // No preset: the table has no column, the groups stay as they are.
    environment.setSky(-1, false);
    EXPECT_TRUE(lampOn(0));
    EXPECT_FALSE(lampOn(1));
    EXPECT_TRUE(part(partName(5))->visible);
    EXPECT_FALSE(part(partName(0))->visible);
}

// Each value its own: i / 10 + 0.5.
LightSet distinctSet() {
    LightSet s;
    for (std::size_t i = 0; i < s.values.size(); ++i)
        s.values[i] = static_cast<float>(i) / 10.0f + 0.5f;
    return s;
}

TEST_F(EnvironmentSceneTest, ALightSetWrittenIntoTheSceneReadsBackAndUnsetValuesLeaveTheScene) {
    const LightSet written = distinctSet();
    written.apply(scene, sky);
    LightSet read;
    read.capture(scene, sky);
    for (int v = 0; v < LightSet::kCount; ++v)
        EXPECT_NEAR(read.values[static_cast<std::size_t>(v)],
                    written.values[static_cast<std::size_t>(v)], 1e-5f)
            << LightSet::kColumns[v];
    // The parallel light points along its two angles.
    const Vector4& d = scene->lightList.directionalLight(0)->direction;
    EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);
    EXPECT_LT(d.y, 0.0f);
    EXPECT_EQ(d.w, 0.0f);

    // An all-unset set changes nothing but the stored angles, which it keeps as they stand.
    LightSet unset;
    unset.values.fill(LightSet::kUnset);
    const Vector4 direction = d;
    unset.apply(scene, sky);
    LightSet again;
    again.capture(scene, sky);
    for (int v = 0; v < LightSet::kCount; ++v) {
        const float expected = v == LightSet::kParallelRotX || v == LightSet::kParallelRotY
                                   ? LightSet::kUnset
                                   : written.values[static_cast<std::size_t>(v)];
        EXPECT_NEAR(again.values[static_cast<std::size_t>(v)], expected, 1e-5f)
            << LightSet::kColumns[v];
    }
    EXPECT_EQ(scene->lightList.directionalLight(0)->direction.x, direction.x);
    EXPECT_FLOAT_EQ(sky->getLayerAlpha(2), written[LightSet::kSphereNight]);
    EXPECT_FLOAT_EQ(scene->charaLight.pointLightStrength.x, written[LightSet::kPointStrength]);

    // Without a scene nothing is written; without layers the alphas are skipped.
    distinctSet().apply(nullptr, sky);
    LightSet other;
    other.values.fill(0.25f);
    other.apply(scene, nullptr);
    EXPECT_FLOAT_EQ(sky->getLayerAlpha(2), written[LightSet::kSphereNight]);
    EXPECT_FLOAT_EQ(scene->lightList.ambientLight().x, 0.25f);
}

TEST_F(EnvironmentSceneTest, TheFieldIsCapturedWithItsBaseFogRestored) {
    FMPortalCore::StoredLights& stored = core->storedLights();
    stored.hasRecord0 = true;
    stored.record0[0] = 1500.0f;  // start
    stored.record0[1] = 4000.0f;  // end
    stored.record0[2] = 0.75f;    // ambient
    stored.record0[3] = 0.5f;     // mieG
    stored.record0[4] = 10.0f;    // rayleighPow
    stored.record0ColorA = {0.9f, 0.8f, 0.7f, 1.0f};
    stored.record0ColorB = {0.1f, 0.2f, 0.3f, 1.0f};
    vantor::VNLightParam event;
    event.start = 1.0f;
    event.end = 2.0f;
    scene->lightRegistry.setLight(0, event);  // an event's fog, to be undone
    scene->lightList.setAmbientLight({0.3f, 0.3f, 0.3f, 1.0f}, 0);

    environment.applyImmediately();
    const LightSet& start = environment.startSet();
    EXPECT_FLOAT_EQ(start[LightSet::kFogStart], 15.0f);
    EXPECT_FLOAT_EQ(start[LightSet::kFogEnd], 40.0f);
    EXPECT_FLOAT_EQ(start[LightSet::kFogAmbient], 0.75f);
    EXPECT_FLOAT_EQ(start[LightSet::kFogMieG], 0.8f);
    EXPECT_FLOAT_EQ(start[LightSet::kFogRayleighB], 0.3f);
    EXPECT_FLOAT_EQ(start[LightSet::kAmbientR], 0.3f);
    EXPECT_FLOAT_EQ(scene->lightRegistry.findLight(0)->end, 4000.0f);
    EXPECT_EQ(environment.currentSet().values, start.values);
    EXPECT_EQ(environment.targetSet().values, start.values);
    EXPECT_EQ(environment.blendFraction(), 1.0f);

    // Outside a field the capture leaves the set as it was.
    core.reset();
    LightSet kept = distinctSet();
    kept.captureFromField();
    EXPECT_EQ(kept.values, distinctSet().values);
}

}  // namespace
}  // namespace environment_scene_test
