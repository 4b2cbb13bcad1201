// A map's scene settings file.
#include "field/env/scene_settings_file.h"

#include <tinyxml2.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "ui/node/dollmake_xml.h"
#include "scene/light/light_list.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/data/xml_document.h"

namespace {

constexpr float kSettingsMetre = 100.0f;
constexpr float kSettingsDegree = 0.017453292f;
constexpr float kSettingsAtt2Epsilon = 1.1920929e-7f;
constexpr std::int32_t kScenePointLights = 8;

using vantor::readXmlVector3;
using vantor::readXmlVector4;

// The attribute's text through atof, or the default when the element or attribute is absent.
float settingsFloat(const tinyxml2::XMLElement* element, const char* name, float fallback) {
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    return text != nullptr ? static_cast<float>(std::atof(text)) : fallback;
}

// "false" in any letter case.
bool settingsIsFalse(const char* text) {
    static constexpr char kFalse[] = "false";
    for (std::size_t i = 0; i < sizeof kFalse; ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (c != kFalse[i]) return false;
    }
    return true;
}

Vector4 settingsScaledXyz(Vector4 v) {
    v.x *= kSettingsMetre;
    v.y *= kSettingsMetre;
    v.z *= kSettingsMetre;
    return v;
}

const tinyxml2::XMLElement* settingsChild(const tinyxml2::XMLElement* element, const char* name) {
    return element != nullptr ? element->FirstChildElement(name) : nullptr;
}

void settingsApplyFog(const tinyxml2::XMLElement* fog, vantor::VNSceneManager& scene) {
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    const float start = settingsFloat(fog, "start", 10.0f) * kSettingsMetre;
    const float end = settingsFloat(fog, "end", 30.0f) * kSettingsMetre;
    const float ambient = settingsFloat(fog, "ambient", 1.0f);
    const float mieG = settingsFloat(fog, "mieG", 0.5f);
    const float rayleighPow = settingsFloat(fog, "rayleighPow", 10.0f);
    const Vector4 mie = readXmlVector4(fog, "mieRGB", white);
    const Vector4 rayleigh = readXmlVector4(fog, "rayleighRGB", white);
    scene.lightRegistry.setLightFields(0, start, end, mie, rayleigh, mieG, rayleighPow, ambient);
}

void settingsApplyHdr(const tinyxml2::XMLElement* hdr, PostEffectManager& postEffects) {
    PostEffectGlow* glow = postEffects.glow();
    if (glow == nullptr) return;
    glow->setHdrThreshold(settingsFloat(hdr, "threshold", 0.85f));
    glow->setGlowAddRate(settingsFloat(hdr, "glow_add_rate", 1.0f));
}

// The type of an entry: absent is a parallel light; an unknown name keeps the previous type.
std::int32_t settingsLightType(const tinyxml2::XMLElement* param, std::int32_t previous) {
    const char* text = param->Attribute("type");
    if (text == nullptr) return SCENE_LIGHT_PARALLEL;
    if (std::strcmp(text, "PARALLEL") == 0) return SCENE_LIGHT_PARALLEL;
    if (std::strcmp(text, "POINT") == 0) return SCENE_LIGHT_POINT;
    if (std::strcmp(text, "SPOT") == 0) return SCENE_LIGHT_SPOT;
    return previous;
}

void settingsReadParallel(const tinyxml2::XMLElement* param, SceneLightParam& light,
                          vantor::VNSceneManager* scene) {
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    light.color = readXmlVector4(param, "color", white);
    light.direction = readXmlVector3(param, "dir", {0.0f, 0.0f, 0.0f, 0.0f});
    light.angles = readXmlVector3(param, "rot", {30.0f, 45.0f, 0.0f, 0.0f});
    if (param->Attribute("rot") != nullptr) {
        const float x = light.angles.x * kSettingsDegree;
        const float y = light.angles.y * kSettingsDegree;
        const float cy = std::cos(y);
        const float d[3] = {std::sin(y), -cy * std::sin(x), cy * std::cos(x)};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        light.direction = {d[0] * scale, d[1] * scale, d[2] * scale, 0.0f};
    }
    if (scene == nullptr) return;
    scene->lightList.setDirectionalLight({light.direction, light.color}, -1);
    light.registered = true;
}

void settingsReadPoint(const tinyxml2::XMLElement* param, SceneLightParam& light,
                       vantor::VNSceneManager* scene) {
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    light.position = settingsScaledXyz(readXmlVector4(param, "pos", {0.0f, 0.0f, 0.0f, 0.0f}));
    light.color = readXmlVector4(param, "color", white);
    light.ambient = readXmlVector4(param, "ambient", white);
    light.att0 = settingsFloat(param, "att0", 1.0f);
    light.att1 = settingsFloat(param, "att1", 0.001f);
    const float range = settingsFloat(param, "range", 1.0f) * kSettingsMetre;
    light.att2 = settingsFloat(param, "att2", 0.1f) + kSettingsAtt2Epsilon;
    light.range = range * range;
    light.falloff = (1.0f - light.att2 * light.att0) / (light.att2 * light.range);
    const char* name = param->Attribute("name");
    light.name = name != nullptr ? name : "none";
    light.enabled = true;
    if (scene == nullptr || scene->lightList.pointCount() >= kScenePointLights) return;
    const std::int32_t slot = scene->lightList.pointCount();
    if (vantor::VNPointLightName* record = scene->lightList.pointLightName(slot)) {
        record->id = slot;
        record->name = light.name;
        record->enabled = true;
    }
    const vantor::VNPointLight point{light.position,
                                     light.color,
                                     light.ambient,
                                     {light.att0, light.att1, light.falloff, light.range}};
    scene->lightList.setPointLight(point, -1);
    light.registered = true;
}

// Spot lights are read for their record only; the scene takes none.
void settingsReadSpot(const tinyxml2::XMLElement* param, SceneLightParam& light) {
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    light.position = settingsScaledXyz(readXmlVector4(param, "pos", {0.0f, 0.0f, 0.0f, 0.0f}));
    light.color = readXmlVector4(param, "color", white);
    light.ambient = readXmlVector4(param, "ambient", white);
    light.att0 = settingsFloat(param, "att0", 1.0f);
    light.att1 = settingsFloat(param, "att1", 0.001f);
    light.range = settingsFloat(param, "range", 1.0f) * kSettingsMetre;
    light.inner = settingsFloat(param, "inner", 10.0f) * kSettingsDegree;
    light.outer = settingsFloat(param, "outer", 30.0f) * kSettingsDegree;
    light.att2 = settingsFloat(param, "att2", 0.1f);
    light.angles = readXmlVector3(param, "rot", {90.0f, 0.0f, 0.0f, 0.0f});
}

void settingsApplyLights(const tinyxml2::XMLElement* lightElement, vantor::VNSceneManager* scene,
                         std::vector<SceneLightParam>& out) {
    if (scene != nullptr) {
        scene->lightList.setAmbientLight(
            readXmlVector4(lightElement, "ambient", {1.0f, 1.0f, 1.0f, 1.0f}), 0);
    }
    std::int32_t type = SCENE_LIGHT_PARALLEL;
    for (const tinyxml2::XMLElement* param = settingsChild(lightElement, "param"); param != nullptr;
         param = param->NextSiblingElement("param")) {
        type = settingsLightType(param, type);
        SceneLightParam light;
        light.type = type;
        if (type == SCENE_LIGHT_POINT) {
            settingsReadPoint(param, light, scene);
        } else if (type == SCENE_LIGHT_SPOT) {
            settingsReadSpot(param, light);
        } else {
            settingsReadParallel(param, light, scene);
        }
        out.push_back(light);
    }
}

void settingsApplyCharaShader(const tinyxml2::XMLElement* element, vantor::VNSceneManager& scene) {
    constexpr float kGrey = 0.76862746f;
    vantor::VNCharaLight& light = scene.charaLight;
    light.lightDirection = readXmlVector3(element, "light_dir", {2.0f, -1.0f, -1.0f, 0.0f});
    light.lightColor = readXmlVector4(element, "light_color", {kGrey, kGrey, kGrey, 0.2f});
    light.rimLightDirection = readXmlVector3(element, "rim_light_dir", {2.56f, -2.67f, 1.0f, 0.0f});
    light.rimLightColor = readXmlVector4(element, "rim_light_color", {kGrey, kGrey, kGrey, 0.14f});
    light.pointLightStrength =
        readXmlVector4(element, "point_light_strength", {0.3f, 0.0f, 0.0f, 0.0f});
    constexpr std::int32_t kFour = vantor::VNCharaLight::kVector4Type;
    scene.setShaderParameter("atCharaLightColor", kFour, 1, &light.lightColor);
    scene.setShaderParameter("atCharaRimLightColor", kFour, 1, &light.rimLightColor);
    scene.setShaderParameter("atCharaPointLightStrength", kFour, 1, &light.pointLightStrength);
    scene.applyCharaLight(true, true);
}

void settingsApplySphere(const tinyxml2::XMLElement* sphere, vantor::VNModelLayerSet& sky) {
    const Vector4 offset = readXmlVector4(sphere, "offset", {0.0f, 0.0f, 0.0f, 0.0f});
    const Vector4 scale = readXmlVector4(sphere, "scale", {1.0f, 1.0f, 1.0f, 0.0f});
    const char* tracking = sphere != nullptr ? sphere->Attribute("tracking_camera") : nullptr;
    sky.setScale(scale);
    sky.referencePosition = settingsScaledXyz(offset);
    sky.followCamera = tracking == nullptr || !settingsIsFalse(tracking);
}

void settingsApplyPatternMap(const tinyxml2::XMLElement* element, vantor::VNFieldStage& stage) {
    stage.patternMap().setParams(settingsFloat(element, "speed_u", 0.0777f),
                                 settingsFloat(element, "speed_v", 0.0333f),
                                 settingsFloat(element, "area_width", 50.0f) * kSettingsMetre,
                                 settingsFloat(element, "area_height", 50.0f) * kSettingsMetre);
}

void settingsApplyLightMap(const tinyxml2::XMLElement* element, vantor::VNSceneManager& scene) {
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    scene.stageColor = readXmlVector4(element, "terrain_diffuse_scaler3", white);
    scene.sceneColor = readXmlVector4(element, "object_diffuse_scaler3", white);
}

}  // namespace

std::vector<SceneLightParam> applySceneSettings(const tinyxml2::XMLElement* root,
                                                     const SceneSettingsTargets& targets) {
    std::vector<SceneLightParam> lights;
    if (root == nullptr) return lights;
    vantor::VNSceneManager* scene = targets.scene;
    if (scene != nullptr) settingsApplyFog(settingsChild(root, "fog"), *scene);
    if (targets.postEffects != nullptr)
        settingsApplyHdr(settingsChild(root, "hdr"), *targets.postEffects);
    settingsApplyLights(settingsChild(root, "light"), scene, lights);
    if (scene != nullptr) settingsApplyCharaShader(settingsChild(root, "chara_shader"), *scene);
    if (targets.sky != nullptr) settingsApplySphere(settingsChild(root, "sphere"), *targets.sky);
    if (targets.stage != nullptr)
        settingsApplyPatternMap(settingsChild(root, "pattern_map"), *targets.stage);
    if (scene != nullptr) settingsApplyLightMap(settingsChild(root, "light_map"), *scene);
    return lights;
}

bool loadSceneSettings(const char* name, const SceneSettingsTargets& targets) {
    vantor::VNXMLDocument document;
    if (document.loadRootFile(name) != vantor::XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) return false;
    applySceneSettings(root, targets);
    return true;
}
