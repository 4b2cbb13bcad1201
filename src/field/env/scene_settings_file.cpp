// The scene sections of a settings file, and the title's scene settings file.
#include "field/env/scene_settings_file.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "scene/light/light_list.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/data/xml_document.h"
#include "ui/node/dollmake_xml.h"

namespace {

// Turns the XML sections of a settings file into fog, glow, lights, character lights, sky, ground
// pattern and light-map values, and writes them to the objects that use them. Lights and fog pass
// through a plain record first: a read function fills it from the attributes or their defaults,
// and a second function hands it to the scene. The other sections are read and written in one
// step. The form argument picks between the title's and the field's reading of positions, offsets,
// scales and turns. At the end, the title's loader opens a file and runs the sections in a fixed
// order over the targets it was given.
constexpr float kSettingsAtt2Epsilon = 1.1920929e-7f;
constexpr Vector4 kSettingsWhite{1.0f, 1.0f, 1.0f, 1.0f};

using vantor::readXmlCFloat;
using vantor::readXmlVector3;
using vantor::readXmlVector4;

// Only x, y and z are lengths; w passes through unscaled, so "1,2,3,1" becomes (100, 200, 300, 1).
Vector4 settingsScaledXyz(Vector4 v) {
    v.x *= kSettingsMetre;
    v.y *= kSettingsMetre;
    v.z *= kSettingsMetre;
    return v;
}

// A position x 100: "x,y,z,w" with w as read for the title, "x,y,z" with w 0 for the field.
Vector4 settingsPosition(const tinyxml2::XMLElement* e, const char* name, SceneSettingsForm form) {
    const Vector4 v = form == SceneSettingsForm::title ? readXmlVector4(e, name, kSettingsZero)
                                                       : readXmlVector3(e, name, kSettingsZero);
    return settingsScaledXyz(v);
}

// (0, 0, 1) turned by the angles (degrees) of a parallel light's "rot", normalised.
Vector4 settingsParallelDirection(const Vector4& angles, SceneSettingsForm form) {
    const Vector4 xAxis{1.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 yAxis{0.0f, 1.0f, 0.0f, 0.0f};
    const float x = angles.x * kSettingsDegree;
    const float y = angles.y * kSettingsDegree;
    const Vector4 forward{0.0f, 0.0f, 1.0f, 0.0f};
    // The order of the two turns changes the result. With a rot of "30,90" the title's Y turn lays
    // the vector along the X axis, where the X turn no longer moves it; the field's X turn comes
    // first and leaves a y part of size 0.5 that the Y turn keeps.
    const Vector4 d = form == SceneSettingsForm::title
                          ? rotateAroundAxis(rotateAroundAxis(forward, yAxis, y), xAxis, x)
                          : rotateAroundAxis(rotateAroundAxis(forward, xAxis, x), yAxis, y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero length gives a zero direction instead of a division by zero.
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    return {d.x * scale, d.y * scale, d.z * scale, 0.0f};
}

void settingsReadParallel(const tinyxml2::XMLElement* param, SceneLightParam& light,
                          SceneSettingsForm form) {
    light.color = readXmlVector4(param, "color", kSettingsWhite);
    light.direction = readXmlVector3(param, "dir", kSettingsZero);
    // The angles are filled even when "rot" is absent, so a light with only "dir" still records 30
    // and 45 degrees, which then do not describe its direction.
    light.angles = readXmlVector3(param, "rot", {30.0f, 45.0f, 0.0f, 0.0f});
    // A present "rot" wins over "dir". Without it the direction stays as written in the file, not
    // normalised.
    if (param != nullptr && param->Attribute("rot") != nullptr)
        light.direction = settingsParallelDirection(light.angles, form);
}

void settingsReadPoint(const tinyxml2::XMLElement* param, SceneLightParam& light,
                       SceneSettingsForm form) {
    light.position = settingsPosition(param, "pos", form);
    light.color = readXmlVector4(param, "color", kSettingsWhite);
    light.ambient = readXmlVector4(param, "ambient", kSettingsWhite);
    light.att0 = readXmlCFloat(param, "att0", 1.0f);
    light.att1 = readXmlCFloat(param, "att1", 0.001f);
    const float range = readXmlCFloat(param, "range", 1.0f) * kSettingsMetre;
    // The small addition keeps an att2 of 0 from making the falloff below divide by zero, so it
    // has to come before that line.
    light.att2 = readXmlCFloat(param, "att2", 0.1f) + kSettingsAtt2Epsilon;
    // The record holds the squared range from here on, and the falloff depends on that. The spot
    // reader keeps its range unsquared.
    light.range = range * range;
    // Chosen so that att0 + falloff x squared range equals 1 / att2. With the defaults, att0 1,
    // att2 0.1 and a range of 1 m (100, squared 10000), it is about 0.9 / 1000 = 0.0009, and 1 +
    // 0.0009 x 10000 = 10.
    light.falloff = (1.0f - light.att2 * light.att0) / (light.att2 * light.range);
    light.name = vantor::readXmlString(param, "name", "none");
    light.enabled = true;
}

// Spot lights are read for their record only; the scene takes none.
void settingsReadSpot(const tinyxml2::XMLElement* param, SceneLightParam& light,
                      SceneSettingsForm form) {
    light.position = settingsPosition(param, "pos", form);
    light.color = readXmlVector4(param, "color", kSettingsWhite);
    light.ambient = readXmlVector4(param, "ambient", kSettingsWhite);
    light.att0 = readXmlCFloat(param, "att0", 1.0f);
    light.att1 = readXmlCFloat(param, "att1", 0.001f);
    light.range = readXmlCFloat(param, "range", 1.0f) * kSettingsMetre;
    // The cone angles are stored in radians, while the "rot" angles below stay in degrees.
    light.inner = readXmlCFloat(param, "inner", 10.0f) * kSettingsDegree;
    light.outer = readXmlCFloat(param, "outer", 30.0f) * kSettingsDegree;
    light.att2 = readXmlCFloat(param, "att2", 0.1f);
    light.angles = readXmlVector3(param, "rot", {90.0f, 0.0f, 0.0f, 0.0f});
}

}  // namespace

// ---- Shared sections ----------------------------------------------------------------------------

bool sceneSettingsIsFalse(const char* text) {
    static constexpr char kFalse[] = "false";
    if (text == nullptr) return false;
    // The loop also compares the terminating zero, so "falsehood" does not match, and a shorter
    // text such as "fal" stops at its own end before anything past it is read.
    for (std::size_t i = 0; i < sizeof kFalse; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kFalse[i]) return false;
    }
    return true;
}

// Passing a null root through as null lets lookups be nested: a file without "light" gives a null
// section, and the search for its "param" children then finds none.
const tinyxml2::XMLElement* sceneSettingsSection(const tinyxml2::XMLElement* root,
                                                 const char* name) {
    return root != nullptr ? root->FirstChildElement(name) : nullptr;
}

// Only start and end are lengths and get scaled, giving 1000 and 3000 by default; the other values
// are kept as read. The record's type is left at its own default, which applySceneFog passes on as
// the entry's kind.
SceneLightParam readSceneFog(const tinyxml2::XMLElement* fog) {
    SceneLightParam record;
    record.start = readXmlCFloat(fog, "start", 10.0f) * kSettingsMetre;
    record.end = readXmlCFloat(fog, "end", 30.0f) * kSettingsMetre;
    record.fogAmbient = readXmlCFloat(fog, "ambient", 1.0f);
    record.mieG = readXmlCFloat(fog, "mieG", 0.5f);
    record.rayleighPow = readXmlCFloat(fog, "rayleighPow", 10.0f);
    record.mieColor = readXmlVector4(fog, "mieRGB", kSettingsWhite);
    record.rayleighColor = readXmlVector4(fog, "rayleighRGB", kSettingsWhite);
    return record;
}

// Builds a fresh entry, so a field not copied here takes the entry type's default, not what entry
// 0 held before.
void applySceneFog(vantor::VNSceneManager& scene, const SceneLightParam& fog) {
    vantor::VNLightParam entry;
    entry.kind = fog.type;
    entry.start = fog.start;
    entry.end = fog.end;
    entry.ambient = fog.fogAmbient;
    entry.mieG = fog.mieG;
    entry.rayleighPow = fog.rayleighPow;
    entry.mieColor = fog.mieColor;
    entry.rayleighColor = fog.rayleighColor;
    scene.lightRegistry.setLight(0, entry);
}

SceneHdrValues readSceneHdr(const tinyxml2::XMLElement* hdr, const SceneHdrValues& defaults) {
    // Starting from the reader's defaults and using the current value as the fallback means an
    // absent attribute keeps that reader's own number.
    SceneHdrValues values = defaults;
    values.threshold = readXmlCFloat(hdr, "threshold", values.threshold);
    values.glowAddRate = readXmlCFloat(hdr, "glow_add_rate", values.glowAddRate);
    values.glowLimit = readXmlCFloat(hdr, "glow_limit", values.glowLimit);
    return values;
}

// The comparison is case-sensitive, so "point" counts as an unknown name. For the entries POINT,
// an unknown name, then no type at all, the results are point, point and parallel: absence does
// not inherit.
std::int32_t readSceneLightType(const tinyxml2::XMLElement* param, std::int32_t previous) {
    const char* text = vantor::readXmlAttribute(param, "type");
    if (text == nullptr) return SCENE_LIGHT_PARALLEL;
    if (std::strcmp(text, "PARALLEL") == 0) return SCENE_LIGHT_PARALLEL;
    if (std::strcmp(text, "POINT") == 0) return SCENE_LIGHT_POINT;
    if (std::strcmp(text, "SPOT") == 0) return SCENE_LIGHT_SPOT;
    return previous;
}

SceneLightParam readSceneLight(const tinyxml2::XMLElement* param, std::int32_t type,
                               SceneSettingsForm form) {
    SceneLightParam light;
    light.type = type;
    if (type == SCENE_LIGHT_POINT) {
        settingsReadPoint(param, light, form);
    } else if (type == SCENE_LIGHT_SPOT) {
        settingsReadSpot(param, light, form);
    } else {
        // Any type other than point or spot is read as a parallel light, while the record keeps
        // the type number passed in.
        settingsReadParallel(param, light, form);
    }
    return light;
}

std::int32_t registerSceneLight(vantor::VNSceneManager& scene, SceneLightParam& light) {
    vantor::VNLightList& list = scene.lightList;
    if (light.type == SCENE_LIGHT_PARALLEL) {
        // The count before appending is the index the new light will take. It is fetched first
        // because the angles are stored by index once the light is in the list.
        const std::int32_t index = list.directionalCount();
        if (index < 0 || index >= vantor::VNLightList::kDirectionalCapacity) return -1;
        list.setDirectionalLight({light.direction, light.color}, -1);
        list.setDirectionalAngles(index, light.angles);
        light.registered = true;
        return index;
    }
    if (light.type != SCENE_LIGHT_POINT) return -1;
    const std::int32_t index = list.pointCount();
    // Both limits must hold, since the same index addresses the light slot and the point light. A
    // refused light changes neither and its registered flag is not set.
    if (index < 0 || index >= SceneLightSet::kSlots || index >= vantor::VNLightList::kPointCapacity)
        return -1;
    SceneLightSet(list).setLight(LightSlot(0, light.name, true), index);
    const vantor::VNPointLight point{light.position,
                                     light.color,
                                     light.ambient,
                                     {light.att0, light.att1, light.falloff, light.range}};
    // The attenuation vector carries att0, att1, the derived falloff and the squared range; att2
    // takes part only through the falloff.
    list.setPointLight(point, -1);
    light.registered = true;
    return index;
}

SceneCharaLights applySceneCharaLights(const tinyxml2::XMLElement* element,
                                       vantor::VNSceneManager& scene) {
    SceneCharaLights values;
    values.lightDirection = readXmlVector3(element, "light_dir", values.lightDirection);
    values.lightColor = readXmlVector4(element, "light_color", values.lightColor);
    values.rimLightDirection = readXmlVector3(element, "rim_light_dir", values.rimLightDirection);
    values.rimLightColor = readXmlVector4(element, "rim_light_color", values.rimLightColor);
    values.pointLightStrength =
        readXmlVector4(element, "point_light_strength", values.pointLightStrength);
    // The scene's own fields are filled before the shader calls, because those calls are given the
    // addresses of these fields and not of the local values.
    vantor::VNCharaLight& light = scene.charaLight;
    light.lightDirection = values.lightDirection;
    light.lightColor = values.lightColor;
    light.rimLightDirection = values.rimLightDirection;
    light.rimLightColor = values.rimLightColor;
    light.pointLightStrength = values.pointLightStrength;
    constexpr std::int32_t kFour = vantor::VNCharaLight::kVector4Type;
    scene.setShaderParameter("atCharaLightColor", kFour, 1, &light.lightColor);
    scene.applyCharaLight(true, false);
    scene.setShaderParameter("atCharaRimLightColor", kFour, 1, &light.rimLightColor);
    scene.applyCharaLight(false, true);
    scene.setShaderParameter("atCharaPointLightStrength", kFour, 1, &light.pointLightStrength);
    return values;
}

void applySceneSphere(const tinyxml2::XMLElement* sphere, vantor::VNModelLayerSet& sky,
                      SceneSettingsForm form, bool trackingWhenAbsent) {
    const bool title = form == SceneSettingsForm::title;
    const Vector4 offset = title ? readXmlVector4(sphere, "offset", kSettingsZero)
                                 : readXmlVector3(sphere, "offset", kSettingsZero);
    const Vector4 unit{1.0f, 1.0f, 1.0f, 0.0f};
    const Vector4 scale =
        title ? readXmlVector4(sphere, "scale", unit) : readXmlVector3(sphere, "scale", unit);
    const char* tracking = vantor::readXmlAttribute(sphere, "tracking_camera");
    sky.setScale(scale);
    sky.referencePosition = settingsScaledXyz(offset);
    // Any present text other than "false" turns following on, including "0" or an empty one. The
    // caller's default counts only when the attribute is absent.
    sky.followCamera = tracking == nullptr ? trackingWhenAbsent : !sceneSettingsIsFalse(tracking);
}

// The area sizes are metres and get scaled, 50 becoming 5000; the two speeds are passed on as
// read.
void applyScenePatternMap(const tinyxml2::XMLElement* element, vantor::VNFieldStage& stage) {
    stage.patternMap().setParams(readXmlCFloat(element, "speed_u", 0.0777f),
                                 readXmlCFloat(element, "speed_v", 0.0333f),
                                 readXmlCFloat(element, "area_width", 50.0f) * kSettingsMetre,
                                 readXmlCFloat(element, "area_height", 50.0f) * kSettingsMetre);
}

// A missing section or attribute sets white and does not keep the scene's earlier colour.
void applySceneLightMap(const tinyxml2::XMLElement* element, vantor::VNSceneManager& scene) {
    scene.stageColor = readXmlVector4(element, "terrain_diffuse_scaler3", kSettingsWhite);
    scene.sceneColor = readXmlVector4(element, "object_diffuse_scaler3", kSettingsWhite);
}

// ---- The title's file ---------------------------------------------------------------------------

std::vector<SceneLightParam> applySceneSettings(const tinyxml2::XMLElement* root,
                                                const SceneSettingsTargets& targets) {
    std::vector<SceneLightParam> lights;
    if (root == nullptr) return lights;
    constexpr SceneSettingsForm kTitle = SceneSettingsForm::title;
    vantor::VNSceneManager* scene = targets.scene;
    // A section missing from the file is still applied with its defaults, so a bare root element
    // overwrites the scene's earlier fog. Only a null target skips a section.
    if (scene != nullptr) applySceneFog(*scene, readSceneFog(sceneSettingsSection(root, "fog")));
    if (targets.postEffects != nullptr) {
        if (PostEffectGlow* glow = targets.postEffects->glow()) {
            const SceneHdrValues hdr = readSceneHdr(sceneSettingsSection(root, "hdr"));
            glow->setHdrThreshold(hdr.threshold);
            glow->setGlowAddRate(hdr.glowAddRate);
        }
    }
    const tinyxml2::XMLElement* lightSection = sceneSettingsSection(root, "light");
    if (scene != nullptr) {
        scene->lightList.setAmbientLight(readXmlVector4(lightSection, "ambient", kSettingsWhite),
                                         0);
    }
    // The type lives outside the loop because an entry with an unknown type name takes over the
    // one before it; a first entry of that kind is parallel.
    std::int32_t type = SCENE_LIGHT_PARALLEL;
    for (const tinyxml2::XMLElement* param = sceneSettingsSection(lightSection, "param");
         param != nullptr; param = param->NextSiblingElement("param")) {
        type = readSceneLightType(param, type);
        SceneLightParam light = readSceneLight(param, type, kTitle);
        // Registering comes before the copy into the result, so the returned record carries the
        // registered flag. Lights are appended to whatever the scene's list already holds; nothing
        // here empties it.
        if (scene != nullptr) registerSceneLight(*scene, light);
        // Entries the scene did not take, such as spot lights, are returned too, and so are all
        // entries when there is no scene.
        lights.push_back(light);
    }
    if (scene != nullptr) applySceneCharaLights(sceneSettingsSection(root, "chara_shader"), *scene);
    if (targets.sky != nullptr)
        applySceneSphere(sceneSettingsSection(root, "sphere"), *targets.sky, kTitle);
    if (targets.stage != nullptr)
        applyScenePatternMap(sceneSettingsSection(root, "pattern_map"), *targets.stage);
    if (scene != nullptr) applySceneLightMap(sceneSettingsSection(root, "light_map"), *scene);
    return lights;
}

bool loadSceneSettings(const char* name, const SceneSettingsTargets& targets) {
    vantor::VNXMLDocument document;
    // Both failure checks come before the first write, which is what leaves the targets unchanged
    // on false.
    if (document.loadRootFile(name) != vantor::XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) return false;
    // The root belongs to the local document, so everything must be applied before this function
    // returns. The list of lights is dropped here; a caller that needs it has to call
    // applySceneSettings itself.
    applySceneSettings(root, targets);
    return true;
}
