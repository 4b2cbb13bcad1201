// The scene sections of a field map's settings file, applied to the stage core's scene.
#include "field/env/field_map_settings.h"

#include <string>

#include "field/data/fm_data_infomation.h"
#include "field/env/scene_settings_file.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/scene_manager.h"

namespace {

// The scene's lights as the settings left them, kept for the reset commands.
void storeFieldSceneLights(FMPortalCore& stage, const vantor::VNSceneManager& scene) {
    FMPortalCore::StoredLights& stored = stage.storedLights();
    // Starting from a fresh value empties the lists first, because the loops below append; without
    // it a second map's lights would land behind the first map's.
    stored = FMPortalCore::StoredLights{};
    const vantor::VNLightList& lights = scene.lightList;
    for (std::int32_t i = 0; i < lights.directionalCount(); ++i) {
        // Empty slots are skipped, so an index in the stored lists counts the lights present and
        // is not the slot number: with slots 0 and 2 filled, slot 2's light is stored at index 1.
        if (const vantor::VNDirectionalLight* light = lights.directionalLight(i)) {
            stored.directionalColors.push_back(light->color);
            stored.directionalDirections.push_back(light->direction);
        }
    }
    for (std::int32_t i = 0; i < lights.pointCount(); ++i) {
        if (const vantor::VNPointLight* light = lights.pointLight(i)) {
            FMPortalCore::StoredLights::Point point;
            point.position = light->position;
            point.colorA = light->color;
            point.colorB = light->color2;
            point.strength = light->attenuation.x;
            point.value = light->attenuation.y;
            point.falloff = light->attenuation.z;
            point.rangeSquared = light->attenuation.w;
            stored.points.push_back(point);
        }
    }
    stored.ambient = lights.ambientLight();
    stored.charaLightColor = scene.charaLight.lightColor;
    stored.rimLightColor = scene.charaLight.rimLightColor;
    stored.pointLightStrength = scene.charaLight.pointLightStrength;
    // The order start, end, ambient, mieG, rayleighPow is a contract with
    // LightSet::captureFromField, which reads record0 back by the same indices and does so only
    // when hasRecord0 is set.
    if (const vantor::VNLightParam* record = scene.lightRegistry.findLight(0)) {
        stored.hasRecord0 = true;
        stored.record0[0] = record->start;
        stored.record0[1] = record->end;
        stored.record0[2] = record->ambient;
        stored.record0[3] = record->mieG;
        stored.record0[4] = record->rayleighPow;
        stored.record0ColorA = record->mieColor;
        stored.record0ColorB = record->rayleighColor;
    }
}

}  // namespace

bool applyFieldMapSettings(std::int32_t mapIndex) {
    FMPortalCore* stage = FMPortalCore::instance();
    if (stage == nullptr || stage->sceneManager() == nullptr) return false;
    const FMDataInfomation* info = FMDataInfomation::instance();
    // A missing table and a missing row both end as a null row, so the one test below covers them.
    const FMMapEntryRow* row = info != nullptr ? info->getMapEntry(mapIndex) : nullptr;
    if (row == nullptr || row->name == nullptr) return false;
    const std::string path = std::string("Saves/field/") + row->name + ".xml";
    const SceneSettingsTargets targets{stage->sceneManager(), stage->sky(), stage->fieldStage(),
                                       fieldModeLink().postEffectManager()};
    // Leaving here on failure keeps the stored lights of the last settings that loaded.
    if (!loadSceneSettings(path.c_str(), targets)) return false;
    // This has to follow the load, since it copies what the scene holds at this moment.
    storeFieldSceneLights(*stage, *stage->sceneManager());
    return true;
}
