// The battle field's settings file: its read, the battle's own elements (camera, terrain, spot
// lights, the shader refresh) and the scene sections it shares with the title and the field.
#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "battle/btl_field.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "field/env/scene_settings_file.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/buffered_stream.h"
#include "system/files/data/xml_document.h"
#include "system/files/file_faults.h"
#include "ui/node/dollmake_xml.h"

namespace {

constexpr const char* kBtlSettingsWhat = "battle field settings file";
constexpr int kBtlSettingsPriority = 2;
constexpr SceneSettingsForm kBtlSettingsForm = SceneSettingsForm::field;
constexpr float kBtlSettingsAtt2Epsilon = 1.1920929e-7f;
// The glow's defaults here: threshold 0.5, add rate 1 (the limit is read and not used).
constexpr SceneHdrValues kBtlSettingsHdr{0.5f, 1.0f, 1.0f};

// The shaders whose light counts are brought up to the scene's after the lights.
constexpr std::int32_t kBtlRefreshFirst[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                             10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                             20, 21, 22, 23, 24, 25, 26, 27, 97, 98};
constexpr std::int32_t kBtlRefreshSecond[] = {63, 64, 65, 66, 67, 68, 69, 70,
                                              71, 72, 82, 83, 84, 85, 86, 29};

// "x,y,z" times the factor, w 0.
Vector4 btlSettingsVector(const tinyxml2::XMLElement* e, const char* name, float factor) {
    const Vector4 v = vantor::readXmlVector3(e, name, kSettingsZero);
    return {v.x * factor, v.y * factor, v.z * factor, 0.0f};
}

bool btlSceneHasLights(const vantor::VNLightList& list) {
    return list.ambientCount() != 0 || list.directionalCount() != 0 || list.pointCount() != 0;
}

// A spot light as the battle keeps it: att2 raised as a point light's is, and the direction
// (0, 0, 1) turned about Y by rot.y, then about X by rot.x.
void btlSettingsSpot(SceneLightParam& light) {
    const Vector4 xAxis{1.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 yAxis{0.0f, 1.0f, 0.0f, 0.0f};
    const Vector4 forward{0.0f, 0.0f, 1.0f, 0.0f};
    light.att2 += kBtlSettingsAtt2Epsilon;
    const Vector4 turned = rotateAroundAxis(forward, yAxis, light.angles.y * kSettingsDegree);
    light.direction = rotateAroundAxis(turned, xAxis, light.angles.x * kSettingsDegree);
    light.direction.w = 0.0f;
    light.registered = true;
}

}  // namespace

// The file is read whole up to its limit and parsed; what cannot be read changes nothing.
void BtlField::readSettings() {
    if (m_mapName.empty()) return;
    const std::string path = std::string("ROOT:") + kSettingsFolder + m_mapName + ".xml";
    vantor::VNBufferedFileInputStreamMemory stream;
    if (!stream.open(path.c_str(), 0, kBtlSettingsPriority, 0) || stream.getData() == nullptr) {
        vantor::reportUnreadableFile(kBtlSettingsWhat, path.c_str());
        return;
    }
    const std::size_t length = std::min<std::size_t>(stream.getSize(), kSettingsLimit);
    vantor::VNXMLDocument document;
    if (document.parse(reinterpret_cast<const char*>(stream.getData()), length) !=
            vantor::XML_ID_SUCCESS ||
        document.RootElement() == nullptr) {
        vantor::reportFileFault(kBtlSettingsWhat, path.c_str(), vantor::FileFault::notOfFormat);
        return;
    }
    applySettingsRoot(document.RootElement());
}

// Each element is the root's first child of its name; an absent one changes nothing.
void BtlField::applySettingsRoot(const tinyxml2::XMLElement* root) {
    vantor::VNSceneManager* scene = m_links.scene;
    if (const tinyxml2::XMLElement* camera = sceneSettingsSection(root, "camera")) {
        m_settingsCameraDirection = btlSettingsVector(camera, "dir", kSettingsDegree);
        m_settingsCameraOffset = btlSettingsVector(camera, "offset", kSettingsMetre);
        m_cameraDirection = m_settingsCameraDirection;
        m_cameraOffset = m_settingsCameraOffset;
    }
    if (const tinyxml2::XMLElement* terrain = sceneSettingsSection(root, "terrain"))
        m_stage->setTerrainOffset(btlSettingsVector(terrain, "offset", kSettingsMetre));
    if (const tinyxml2::XMLElement* sphere = sceneSettingsSection(root, "sphere")) {
        if (m_sky != nullptr) applySceneSphere(sphere, *m_sky, kBtlSettingsForm, false);
    }
    if (const tinyxml2::XMLElement* pattern = sceneSettingsSection(root, "pattern_map")) {
        if (m_hasStage) applyScenePatternMap(pattern, *m_stage);
    }
    if (const tinyxml2::XMLElement* hdr = sceneSettingsSection(root, "hdr")) {
        PostEffectGlow* glow =
            m_links.postEffects != nullptr ? m_links.postEffects->glow() : nullptr;
        if (glow != nullptr) {
            const SceneHdrValues values = readSceneHdr(hdr, kBtlSettingsHdr);
            glow->setHdrThreshold(values.threshold);
            glow->setGlowAddRate(values.glowAddRate);
        }
    }
    if (scene == nullptr) return;
    // The fog only tunes a scene that has fog.
    if (const tinyxml2::XMLElement* fog = sceneSettingsSection(root, "fog")) {
        if (!scene->lightRegistry.empty()) applySceneFog(*scene, readSceneFog(fog));
    }
    applyLightSection(sceneSettingsSection(root, "light"));
    scene->refreshShaderStates(kBtlRefreshFirst, std::size(kBtlRefreshFirst));
    scene->refreshShaderStates(kBtlRefreshSecond, std::size(kBtlRefreshSecond));
    if (const tinyxml2::XMLElement* chara = sceneSettingsSection(root, "chara_shader"))
        applySceneCharaLights(chara, *scene);
}

// Only a scene without lights takes the element, ambient and params alike. A light beyond its
// kind's room in the list is not added: a ninth point light, and a third parallel one, which the
// list of two directional lights cannot hold.
void BtlField::applyLightSection(const tinyxml2::XMLElement* light) {
    vantor::VNSceneManager& scene = *m_links.scene;
    if (light == nullptr || btlSceneHasLights(scene.lightList)) return;
    scene.lightList.setAmbientLight(
        vantor::readXmlVector4(light, "ambient", {1.0f, 1.0f, 1.0f, 1.0f}), -1);
    m_spotLights.clear();
    std::int32_t type = SCENE_LIGHT_PARALLEL;
    for (const tinyxml2::XMLElement* param = light->FirstChildElement("param"); param != nullptr;
         param = param->NextSiblingElement("param")) {
        type = readSceneLightType(param, type);
        SceneLightParam entry = readSceneLight(param, type, kBtlSettingsForm);
        if (type == SCENE_LIGHT_SPOT) {
            btlSettingsSpot(entry);
            m_spotLights.push_back(entry);
        } else {
            registerSceneLight(scene, entry);
        }
    }
}
