// Fuzz target of the title scene's settings: the input is the text of
// "Saves/field/T01_TOWN_04.xml", applied to a fresh scene, sky, stage and post-effect manager.
// Whatever the text, the scene keeps at most its light list's lights, every point light it
// registers is one of the entries read, and the values it stores can be read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "field/env/scene_settings_file.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "fuzz_decode.h"
#include "scene/light/light_list.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/data/xml_document.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_scene_settings {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(scene_settings)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    vantor::VNXMLDocument document;
    if (document.parse(reinterpret_cast<const char*>(data), size) != vantor::XML_ID_SUCCESS)
        return 0;
    vantor::VNSceneManager scene;
    vantor::VNModelLayerSet sky;
    vantor::VNFieldStage stage;
    PostEffectManager postEffects;
    postEffects.initialize();  // makes the glow
    const SceneSettingsTargets targets{&scene, &sky, &stage, &postEffects};
    const std::vector<SceneLightParam> lights =
        applySceneSettings(document.RootElement(), targets);

    const vantor::VNLightList& list = scene.lightList;
    fuzzCheck(list.directionalCount() >= 0 &&
              list.directionalCount() <= vantor::VNLightList::kDirectionalCapacity);
    fuzzCheck(list.pointCount() >= 0 && list.pointCount() <= vantor::VNLightList::kPointCapacity);
    std::int32_t registeredPoints = 0;
    for (const SceneLightParam& light : lights) {
        fuzzCheck(light.type >= SCENE_LIGHT_PARALLEL && light.type <= SCENE_LIGHT_SPOT);
        if (light.type == SCENE_LIGHT_SPOT) fuzzCheck(!light.registered);
        if (light.type == SCENE_LIGHT_POINT && light.registered) ++registeredPoints;
    }
    fuzzCheck(registeredPoints == list.pointCount());
    float sum = scene.lightList.ambientLight().x + stage.patternMap().areaWidth() +
                sky.referencePosition.y + postEffects.glow()->hdrThreshold();
    for (std::int32_t i = 0; i < list.pointCount(); ++i) sum += list.pointLight(i)->attenuation.z;
    if (const vantor::VNLightParam* fog = scene.lightRegistry.findLight(0)) sum += fog->start;
    static_cast<void>(sum);
    return 0;
}

bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_scene_settings
