// The battle field's test fixture: map 102 "BF_POINT02" with its stage package (the stage
// fixture's entries), its sky domes, the default sky presets (preset n's values all (n + 1) / 100)
// and a placement file of one effect, a scene made fresh for each field, a post-effect manager
// with its glow and a bare effect manager.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "battle/btl_field.h"
#include "battle/btl_field_table.h"
#include "camera/effect/effect_manager.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/effect_placement.h"
#include "field/env/light_set.h"
#include "scene/chara/chara_base.h"
#include "scene/curve/curve_file.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/field_stage_test_support.h"
#include "testing/coded_file_writer.h"

namespace btl_field_test {

// SetUp registers the sky packages named by map 102's table row, writes the preset and placement
// files, and builds the scene and both effect managers. The stage packages are left to the test,
// which calls registerStage() for them. make() then drops the old field, replaces the scene and
// creates a field from links(). The test reads the outcome through scene(), effect(),
// countPlaying() and describe(). TearDown lets go of the field before the objects it was given
// pointers to.
inline constexpr std::int32_t kField = 2;  // map 102
inline constexpr std::int32_t kMap = 102;
inline constexpr const char* kStageName = "BF_POINT02";
inline constexpr const char* kSettings = "Saves/field/BF_POINT02.xml";
inline constexpr const char* kStagePath = "Field/BF_POINT02/BF_POINT02.vantor.gz";
inline constexpr const char* kStageObjectPath = "Field/BF_POINT02/BF_POINT02_Obj.vantor.gz";
// Preset = period x 6 + weather: day clear, day rain, day thunder storm, no preset.
inline constexpr std::int32_t kDayClear = 6;
// Period 1, weather 2: 1 x 6 + 2 = 8.
inline constexpr std::int32_t kDayRain = 8;
inline constexpr std::int32_t kDayStorm = 10;
inline constexpr std::int32_t kNoPreset = -1;
// Must equal the eff_no in the placement file SetUp writes.
inline constexpr std::int32_t kPlacedEffect = 300;
inline constexpr float kDegree = 0.017453292f;
inline constexpr float kEpsilon = 1.1920929e-7f;

// Every value of preset n.
inline float presetValue(std::int32_t n) { return static_cast<float>(n + 1) * 0.01f; }

// The tolerance is absolute: from 128 up, neighbouring floats lie more than 1e-5 apart, so there
// it demands exact equality.
inline void expectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

// Hands the field back through deleteObject instead of plain delete; unique_ptr skips the call
// when it holds null.
struct FieldDelete {
    void operator()(BtlField* field) const { vantor::deleteObject(field); }
};
using FieldPtr = std::unique_ptr<BtlField, FieldDelete>;

class BtlFieldTest : public vantor::stage_test::FieldStageTest {
protected:
    void SetUp() override {
        FieldStageTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here.
        if (HasFatalFailure()) return;
        // No curve table, easing base 0: kind 0 is a linear tween.
        savedEasingBase = vantor::getCurveEasingBase();
        vantor::loadCurveDocument(nullptr, 0);
        vantor::releaseCurveFile();
        table.emplace();
        table->load();
        const FMMapEntryRow* entry = table->getMapEntry(kMap);
        ASSERT_NE(entry, nullptr);
        // One package per sky set of the row, each with a dome model and a texture set under the
        // set's own name.
        for (int i = 0; i < kFieldMapSkySets; ++i) {
            const std::string name = std::string("Field/C_SPHERE/") + entry->skySets[i];
            skies.push_back(
                package(name, {modelHandle(name + "/dome"), textureSetHandle(name + "/tex")}));
            ASSERT_NE(skies.back(), nullptr);
        }
        std::vector<z64test::XmlRow> rows;
        // A value read back names its preset: 0.09 can only come from preset 8. The + 1 keeps
        // preset 0 apart from a plain zero.
        for (std::int32_t n = 0; n < SkyPresetTable::kPresets; ++n) {
            z64test::XmlRow row;
            for (int v = 0; v < LightSet::kCount; ++v)
                row.emplace_back(LightSet::kColumns[v], std::to_string(presetValue(n)));
            rows.push_back(row);
        }
        z64test::writeCodedFile(folder, SkyPresetTable::kDefaultFile,
                                z64test::xmlTableText(rows, "sky", "preset"));
        writeHost(
            EffectPlacementSet::filePath(kMap),
            vantor::files_test::bytesOf(
                R"(<root><effect eff_no="300" pos="1,2,3" rot="0,0,0" scale="1,1,1"/></root>)"));
        // Gives scene() and links() a manager even before the first make(), which replaces it.
        makeManager();
        postEffects.emplace();
        postEffects->initialize();  // makes the glow
        effects.emplace();
    }
    void TearDown() override {
        // The field goes first because it was created with pointers to the effect managers and the
        // scene; the base class, which owns the rest, is torn down last.
        field.reset();
        effects.reset();
        postEffects.reset();
        table.reset();
        releaseHandle(objects);
        for (vantor::VNResourceHandle*& sky : skies) releaseHandle(sky);
        skies.clear();
        // The easing base outlives the fixture, so the value found in SetUp is put back for later
        // tests.
        vantor::loadCurveDocument(nullptr, savedEasingBase);
        vantor::releaseCurveFile();
        FieldStageTest::TearDown();
    }

    // BF_POINT02's map package (the fixture's entries) and an empty object package.
    void registerStage() {
        stageEntries = makeEntries();
        mapHandle = z64test::registerTestPackage(
            kStagePath,
            {stageEntries.terrain, stageEntries.shader, stageEntries.shared, stageEntries.pattern,
             stageEntries.parts, stageEntries.model, stageEntries.mapCollision,
             stageEntries.terrainTexture, stageEntries.objectCollision});
        // A failure here leaves only registerStage(); the calling test runs on unless it checks
        // for it.
        ASSERT_NE(mapHandle, nullptr);
        objects = z64test::registerTestPackage(kStageObjectPath, {});
        ASSERT_NE(objects, nullptr);
    }
    void writeSettings(const std::string& text) {
        writeHost(kSettings, vantor::files_test::bytesOf(text));
    }
    // Takes the addresses of the moment: makeManager() replaces the scene, so call this after it,
    // and only once SetUp has filled both optionals.
    BtlFieldLinks links() { return {manager.get(), &camera, &*effects, &*postEffects}; }
    // The field of the number on a fresh scene (prepare runs on the scene first).
    BtlField* make(std::int32_t number = kField, std::int32_t preset = kNoPreset,
                   const std::function<void(vantor::VNSceneManager&)>& prepare = {}) {
        // The old field must be gone before makeManager() replaces the scene it was created on.
        field.reset();
        makeManager();
        if (prepare) prepare(*manager);
        field.reset(BtlField::create(links(), number, preset));
        // The fixture keeps ownership; the pointer holds until the next make() or TearDown.
        return field.get();
    }
    vantor::VNSceneManager& scene() { return *manager; }
    EffectObject* effect(std::int32_t handle) { return effects->getEffect(handle); }
    int countPlaying(int number) const {
        int count = 0;
        // Walks every slot and skips empty ones, so an effect playing twice counts as 2.
        for (int slot = 0; slot < vantor::VNEffectManager::kSlotCount; ++slot) {
            const EffectObject* e = effects->getSlotEffect(slot);
            if (e != nullptr && e->getEffectNumber() == number) ++count;
        }
        return count;
    }

    // What the settings may change, as one text to compare.
    std::string describe() {
        std::string out;
        // %g keeps six significant digits, so smaller differences don't show in the text:
        // 1.0000001 prints as 1.
        auto add = [&out](const char* what, const Vector4& v) {
            char text[160];
            std::snprintf(text, sizeof text, "%s %g %g %g %g\n", what, static_cast<double>(v.x),
                          static_cast<double>(v.y), static_cast<double>(v.z),
                          static_cast<double>(v.w));
            out += text;
        };
        const vantor::VNLightList& list = scene().lightList;
        out += "lights " + std::to_string(list.ambientCount()) + " " +
               std::to_string(list.directionalCount()) + " " + std::to_string(list.pointCount()) +
               " spots " + std::to_string(field->spotLights().size()) + "\n";
        add("ambient", list.ambientLight());
        const vantor::VNLightParam* fog = scene().lightRegistry.findLight(0);
        // Without a light under id 0 the line reads four times -1, so a missing fog still shows up
        // in a comparison.
        add("fog", fog != nullptr ? Vector4{fog->start, fog->end, fog->mieG, fog->ambient}
                                  : Vector4{-1, -1, -1, -1});
        add("chara light", scene().charaLight.lightDirection);
        add("chara colour", scene().charaLight.lightColor);
        add("glow",
            {postEffects->glow()->hdrThreshold(), postEffects->glow()->glowAddRate(), 0, 0});
        // Needs a field made beforehand, with a sky sphere whose first layer holds a character.
        const vantor::VNModelLayerSet* sky = field->skySphere();
        add("sky", sky->referencePosition);
        add("sky scale and tracking", {sky->layerCharacters[0].front()->transforms[0].scale[0],
                                       sky->followCamera ? 1.0f : 0.0f, 0, 0});
        // A field without a stage leaves out both lines, so its text differs from that of a field
        // with one.
        if (const vantor::VNFieldStage* stage = field->stage()) {
            add("pattern", {stage->patternMap().speedU(), stage->patternMap().speedV(),
                            stage->patternMap().areaWidth(), stage->patternMap().areaHeight()});
            add("terrain", stage->terrainOffset());
        }
        add("camera", field->cameraDirection());
        add("offset", field->cameraOffset());
        return out;
    }

    std::optional<FMDataInfomation> table;
    std::optional<EffectManager> effects;
    std::optional<PostEffectManager> postEffects;
    std::vector<vantor::VNResourceHandle*> skies;
    vantor::VNResourceHandle* objects = nullptr;
    MapEntries stageEntries;
    std::int32_t savedEasingBase = 0;
    // Declared last, so it is also destroyed first should TearDown not have emptied it.
    FieldPtr field;
};

}  // namespace btl_field_test
