// A field map's settings file: its read, its camera section and the sections written into the
// field's scene objects.
#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/memory/byte_buffer.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_wind.h"
#include "field/env/field_camera_settings.h"
#include "field/env/scene_settings_file.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/data/coded_file.h"
#include "system/files/data/xml_document.h"
#include "system/files/file_faults.h"
#include "ui/node/dollmake_xml.h"

namespace {

// Turns a map's settings file into camera values and live scene state. load finds the map's name
// in the data table, decodes the file and parses it, while loadDocument starts from plain text;
// both reset first and finish in applySections. That passes each section of the root to a step
// that reads its values with defaults and writes them to the targets that are present. The stage
// core also keeps copies of the fog, lights and character lights, and the camera section fills
// this object's own areas and points.
constexpr const char* kSettingsWhat = "field settings file";
constexpr float kSettingsShadowFade = 300.0f;
constexpr SceneSettingsForm kField = SceneSettingsForm::field;

using vantor::readXmlAttribute;
using vantor::readXmlCFloat;
using vantor::readXmlVector3;

// "x,y,z" x 100, w 0.
Vector4 settingsPosition(const tinyxml2::XMLElement* e, const char* name, const Vector4& fallback) {
    // The fallback is in metres like the file, since it is scaled with the rest: -400 comes out as
    // -40000.
    const Vector4 v = readXmlVector3(e, name, {fallback.x, fallback.y, fallback.z, 0.0f});
    return {v.x * kSettingsMetre, v.y * kSettingsMetre, v.z * kSettingsMetre, 0.0f};
}

// "XZ" 0, "Y" 1, "XYZ" 2; any other text 0.
std::int32_t settingsZoomMode(const char* text) {
    if (text == nullptr) return 0;
    if (std::strcmp(text, "Y") == 0) return 1;
    if (std::strcmp(text, "XYZ") == 0) return 2;
    return 0;
}

// Exactly one of the kind names; any other text, the default's prefixed name included, is 0.
std::int32_t settingsAreaKind(const char* text) {
    // The index found is returned as the kind, so the order of the names has to match the kind
    // constants that cameraPointAt switches on.
    static constexpr const char* kNames[] = {"CLOSELY_X", "CLOSELY_Y", "CLOSELY_Z", "CLOSELY_XZ",
                                             "VERTEX_LENGTH"};
    if (text == nullptr) return CLOSELY_X;
    for (std::int32_t i = 0; i < 5; ++i) {
        if (std::strcmp(text, kNames[i]) == 0) return i;
    }
    return CLOSELY_X;
}

void settingsStoreDirectional(FMPortalCore* core, const SceneLightParam& light) {
    if (core == nullptr) return;
    FMPortalCore::StoredLights& stored = core->storedLights();
    // Colour and direction are pushed together, so the same index in both lists means the same
    // light.
    stored.directionalColors.push_back(light.color);
    stored.directionalDirections.push_back(light.direction);
}

void settingsStorePoint(FMPortalCore* core, const SceneLightParam& light) {
    if (core == nullptr) return;
    FMPortalCore::StoredLights::Point point;
    point.position = light.position;
    point.colorA = light.color;
    point.colorB = light.ambient;
    point.strength = light.att0;
    point.value = light.att1;
    point.falloff = light.falloff;
    point.rangeSquared = light.range;
    point.attenuation = light.att2;
    core->storedLights().points.push_back(point);
}

// Applied only while the scene has no fog entry; the stage core keeps the map's base fog.
void settingsApplyFog(const tinyxml2::XMLElement* fog, const FieldSettingsTargets& t) {
    // A scene that already has fog skips the stored copy too. reset does not clear that copy
    // either, so record0 keeps the values of the load that added the fog.
    if (fog == nullptr || t.scene == nullptr || !t.scene->lightRegistry.empty()) return;
    const SceneLightParam record = readSceneFog(fog);
    applySceneFog(*t.scene, record);
    if (t.stageCore == nullptr) return;
    FMPortalCore::StoredLights& stored = t.stageCore->storedLights();
    stored.hasRecord0 = true;
    // The order of the five slots is fixed: whoever restores the base fog reads them by index. The
    // distances are in scene units, so a start of 15 metres is held as 1500.
    stored.record0[0] = record.start;
    stored.record0[1] = record.end;
    stored.record0[2] = record.fogAmbient;
    stored.record0[3] = record.mieG;
    stored.record0[4] = record.rayleighPow;
    stored.record0ColorA = record.mieColor;
    stored.record0ColorB = record.rayleighColor;
}

// Applied only while the scene's light list holds no ambient colour.
void settingsApplyLights(const tinyxml2::XMLElement* section, const FieldSettingsTargets& t) {
    if (section == nullptr || t.scene == nullptr || t.scene->lightList.ambientCount() != 0) return;
    vantor::VNSceneManager& scene = *t.scene;
    const Vector4 ambient = vantor::readXmlVector4(section, "ambient", {1.0f, 1.0f, 1.0f, 1.0f});
    // The ambient colour is set even when the attribute is missing, as white. Its presence is what
    // makes the check above skip the lights on a second load.
    scene.lightList.setAmbientLight(ambient, -1);
    if (t.stageCore != nullptr) t.stageCore->storedLights().ambient = ambient;
    // Kept outside the loop so that each param's type is read with the previous param's type at
    // hand, parallel for the first.
    std::int32_t type = SCENE_LIGHT_PARALLEL;
    for (const tinyxml2::XMLElement* param = section->FirstChildElement("param"); param != nullptr;
         param = param->NextSiblingElement("param")) {
        type = readSceneLightType(param, type);
        SceneLightParam light = readSceneLight(param, type, kField);
        // Registering comes before the copies because its result is the index that an attached
        // light hands on below.
        const std::int32_t index = registerSceneLight(scene, light);
        // Only parallel and point lights have copies in the stage core; a light of another type is
        // registered in the scene and nothing more.
        if (type == SCENE_LIGHT_PARALLEL) {
            settingsStoreDirectional(t.stageCore, light);
        } else if (type == SCENE_LIGHT_POINT && light.registered) {
            settingsStorePoint(t.stageCore, light);
            // The first point light marked attached follows the player.
            if (t.attachedLight != nullptr && *t.attachedLight < 0 &&
                vantor::readXmlInt(param, "attach", 0) != 0)
                *t.attachedLight = index;
        }
    }
}

void settingsApplyHdr(const tinyxml2::XMLElement* hdr, const FieldSettingsTargets& t) {
    if (hdr == nullptr || t.stageCore == nullptr) return;
    const SceneHdrValues values = readSceneHdr(hdr);
    t.stageCore->setHdrThreshold(values.threshold);
    t.stageCore->setGlowAddRate(values.glowAddRate);
    t.stageCore->setGlowLimit(values.glowLimit);
}

void settingsApplyCharaShader(const tinyxml2::XMLElement* element, const FieldSettingsTargets& t) {
    if (element == nullptr || t.scene == nullptr) return;
    // The scene is written first and the returned values are then copied to the stage core, so no
    // second read of the element is needed. Without a scene the element is not read at all, and
    // the copies keep what reset gave them.
    const SceneCharaLights values = applySceneCharaLights(element, *t.scene);
    if (t.stageCore == nullptr) return;
    FMPortalCore::StoredLights& stored = t.stageCore->storedLights();
    stored.extraVector1 = values.lightDirection;
    stored.charaLightColor = values.lightColor;
    stored.extraVector2 = values.rimLightDirection;
    stored.rimLightColor = values.rimLightColor;
    stored.pointLightStrength = values.pointLightStrength;
}

void settingsApplyCameraCollision(const tinyxml2::XMLElement* element,
                                  const FieldSettingsTargets& t) {
    if (element == nullptr || t.stageCore == nullptr) return;
    static constexpr const char* kBoxes[3] = {"box_size_offset", "box_size_offset2",
                                              "box_size_offset3"};
    FMPortalCore& core = *t.stageCore;
    // The speed is taken as written, while the radius and the three boxes are lengths in metres:
    // the default radius of 1.5 becomes 150.
    core.setCameraCollisionSpeed(readXmlCFloat(element, "trans_speed", 0.5f));
    core.setCameraSphere(readXmlCFloat(element, "camera_radius", 1.5f) * kSettingsMetre);
    for (std::int32_t i = 0; i < 3; ++i)
        core.setOcclusionMargin(i, settingsPosition(element, kBoxes[i], kSettingsZero));
}

void settingsApplyDisplayRanges(const tinyxml2::XMLElement* element,
                                const FieldSettingsTargets& t) {
    if (element == nullptr) return;
    // The order is that of the four display distances: slot 0 takes "chara" and slot 3 takes
    // "eff". A missing attribute sets its slot to 100 metres, whereas a missing element leaves all
    // four unchanged.
    static constexpr const char* kRanges[4] = {"chara", "obj1", "obj2", "eff"};
    if (t.displayDistances != nullptr) {
        for (std::int32_t i = 0; i < 4; ++i)
            t.displayDistances[i] = readXmlCFloat(element, kRanges[i], 100.0f) * kSettingsMetre;
    }
    const float shadow = readXmlCFloat(element, "shadow", 100.0f) * kSettingsMetre;
    if (t.scene != nullptr) t.scene->shadowCasterDistance = shadow;
    if (t.stage != nullptr) {
        // The fade covers the last 300 units before the shadow distance: 100 metres gives a fade
        // from 9700 to 10000. At 2 metres the begin would be 200 - 300 = -100, so it is held at 0.
        t.stage->setShadowFadeBegin(std::max(shadow - kSettingsShadowFade, 0.0f));
        t.stage->setShadowFadeEnd(shadow);
    }
}

}  // namespace

FieldSettingsTargets FieldSettingsTargets::ofField() {
    // The pointers lead into live objects that this struct does not own, so a set is built for one
    // load and not kept. Each singleton is checked by itself; without a world, for example, just
    // the display distances stay null.
    FieldSettingsTargets t;
    if (FMPortalCore* core = FMPortalCore::instance()) {
        t.stageCore = core;
        t.scene = core->sceneManager();
        t.sky = core->sky();
        t.stage = core->fieldStage();
        t.wind = core->wind();
    }
    if (FMWorld* world = FMWorld::instance()) t.displayDistances = world->displayDistances;
    if (FMElementCore* elements = FMElementCore::instance())
        t.attachedLight = &elements->attachedLightIndex;
    return t;
}

void FieldCameraSettings::reset() { reset(FMPortalCore::instance()); }

void FieldCameraSettings::reset(FMPortalCore* stageCore) {
    m_areas.clear();
    m_centreMode = kCentreNone;
    m_centre = kSettingsZero;
    m_boundaryMin = kSettingsZero;
    m_boundaryMax = kSettingsZero;
    m_zoomMode = 0;
    m_userZoomLimit = kDefaultUserZoomLimit;
    m_freeCamera = false;
    m_trackingY = false;
    // Without a stage core this object is still fully reset; only the stored copies are left out.
    if (stageCore == nullptr) return;
    FMPortalCore::StoredLights& stored = stageCore->storedLights();
    stored.directionalColors.clear();
    stored.directionalDirections.clear();
    stored.points.clear();
    // The defaults come from a fresh SceneCharaLights, the type the "chara_shader" step fills, so
    // they are written down in one place.
    const SceneCharaLights defaults;
    stored.extraVector1 = defaults.lightDirection;
    stored.charaLightColor = defaults.lightColor;
    stored.extraVector2 = defaults.rimLightDirection;
    stored.rimLightColor = defaults.rimLightColor;
    stored.pointLightStrength = defaults.pointLightStrength;
}

bool FieldCameraSettings::load(std::int32_t mapIndex) {
    return load(mapIndex, FieldSettingsTargets::ofField());
}

bool FieldCameraSettings::load(std::int32_t mapIndex, const FieldSettingsTargets& targets) {
    // Resetting before the checks means that a load that fails leaves no areas or camera values of
    // an earlier map behind.
    reset(targets.stageCore);
    if (mapIndex < 0 || mapIndex >= kMapCount) return false;
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* row = table != nullptr ? table->getMapEntry(mapIndex) : nullptr;
    if (row == nullptr || row->name == nullptr) return false;
    const std::string path = std::string("ROOT:") + kFolder + row->name + ".xml";
    // This name serves the fault messages alone; loadCodedFile is given the path without ".e".
    const std::string file = path + ".e";
    ByteBuffer decoded;
    if (!vantor::loadCodedFile(path.c_str(), decoded, kDecodeSlack)) {
        vantor::reportUnreadableFile(kSettingsWhat, file.c_str());
        return false;
    }
    vantor::VNXMLDocument document;
    // text points into decoded, so the buffer has to stay alive and unchanged while it is parsed.
    const char* text = reinterpret_cast<const char*>(decoded.getData());
    // Three cases end here: no decoded data, text that does not parse, and a document without a
    // root element. No section has been applied by then, so the scene is untouched.
    if (text == nullptr || document.parse(text, decoded.getLength()) != vantor::XML_ID_SUCCESS ||
        document.RootElement() == nullptr) {
        vantor::reportFileFault(kSettingsWhat, file.c_str(), vantor::FileFault::notOfFormat);
        return false;
    }
    // The elements belong to document and go away with it when this function returns, so a target
    // has to copy what it needs and keep no element pointer.
    applySections(document.RootElement(), targets);
    return true;
}

bool FieldCameraSettings::loadDocument(const char* text, std::size_t length,
                                       const FieldSettingsTargets& targets) {
    reset(targets.stageCore);
    vantor::VNXMLDocument document;
    // A failure is told by the result alone, with no message, as there is no file to name. The
    // values have already been reset by then.
    if (text == nullptr || document.parse(text, length) != vantor::XML_ID_SUCCESS ||
        document.RootElement() == nullptr)
        return false;
    applySections(document.RootElement(), targets);
    return true;
}

void FieldCameraSettings::applySections(const tinyxml2::XMLElement* root,
                                        const FieldSettingsTargets& t) {
    // Below zero means that no light is attached. It has to be set before the lights are read,
    // because a marked light is taken only while the index is negative; an index left from another
    // map would block it.
    if (t.attachedLight != nullptr) *t.attachedLight = -1;
    readCameraSection(sceneSettingsSection(root, "camera"), t);
    settingsApplyFog(sceneSettingsSection(root, "fog"), t);
    settingsApplyLights(sceneSettingsSection(root, "light"), t);
    if (const tinyxml2::XMLElement* sphere = sceneSettingsSection(root, "sphere")) {
        if (t.sky != nullptr) applySceneSphere(sphere, *t.sky, kField);
    }
    settingsApplyHdr(sceneSettingsSection(root, "hdr"), t);
    settingsApplyCharaShader(sceneSettingsSection(root, "chara_shader"), t);
    if (const tinyxml2::XMLElement* pattern = sceneSettingsSection(root, "pattern_map")) {
        if (t.stage != nullptr) applyScenePatternMap(pattern, *t.stage);
    }
    settingsApplyCameraCollision(sceneSettingsSection(root, "camera_ct"), t);
    if (const tinyxml2::XMLElement* wind = sceneSettingsSection(root, "wind_root")) {
        if (t.wind != nullptr) t.wind->setup(wind);
    }
    // Without this section the limit stays at the default that reset gave. With the section but no
    // attribute it is 8.2 degrees, about 0.143 radians.
    if (const tinyxml2::XMLElement* zoom = sceneSettingsSection(root, "user_zoom"))
        m_userZoomLimit = readXmlCFloat(zoom, "relative_limit", 8.2f) * kSettingsDegree;
    settingsApplyDisplayRanges(sceneSettingsSection(root, "disp_range"), t);
    if (const tinyxml2::XMLElement* lightMap = sceneSettingsSection(root, "light_map")) {
        if (t.scene != nullptr) applySceneLightMap(lightMap, *t.scene);
    }
    // "ssao" is looked up; nothing of it is read.
    static_cast<void>(sceneSettingsSection(root, "ssao"));
}

void FieldCameraSettings::readCameraSection(const tinyxml2::XMLElement* camera,
                                            const FieldSettingsTargets& t) {
    // Without a camera section the values from reset stand: no areas, no centre and the free
    // camera off.
    if (camera == nullptr) return;
    if (readXmlAttribute(camera, "center_position") != nullptr) {
        m_centreMode = kCentrePosition;
        m_centre = settingsPosition(camera, "center_position", kSettingsZero);
    }
    // Read after the centre so that the pivot wins when both are given; they share m_centre, and
    // the mode tells which it holds. With neither, the mode stays at none and cameraPointAt leaves
    // the yaw alone.
    if (readXmlAttribute(camera, "pivot_position") != nullptr) {
        m_centreMode = kCentrePivot;
        m_centre = settingsPosition(camera, "pivot_position", kSettingsZero);
    }
    m_boundaryMin = settingsPosition(camera, "boundary_min", kSettingsZero);
    m_boundaryMax = settingsPosition(camera, "boundary_max", kSettingsZero);
    m_zoomMode = settingsZoomMode(readXmlAttribute(camera, "zoom_mode"));
    m_freeCamera = !sceneSettingsIsFalse(readXmlAttribute(camera, "free_camera"));
    const char* tracking = readXmlAttribute(camera, "tracking_y_vector");
    // The two flags differ when their attribute is missing: the free camera is then on, but
    // tracking is off, which is why this one needs the null check.
    m_trackingY = tracking != nullptr && !sceneSettingsIsFalse(tracking);
    // Written whenever there is a camera section, so a map without "bb_scale" puts the scale back
    // to 1 instead of keeping the last map's.
    if (t.scene != nullptr) t.scene->shadowBoundsScale = readXmlCFloat(camera, "bb_scale", 1.0f);

    // Areas are numbered in document order without gaps, as the search in cameraPointAt needs. The
    // order also sets priority: where two overlap, the earlier one is used.
    std::int32_t areaNumber = 0;
    for (const tinyxml2::XMLElement* area = camera->FirstChildElement("area"); area != nullptr;
         area = area->NextSiblingElement("area"), ++areaNumber) {
        // The area has to be stored before its points are read, since addPoint drops a point whose
        // area does not exist. Without corners it gets -40000 and 40000 in x and z.
        addArea(areaNumber, settingsPosition(area, "tlPosition", {-400.0f, 0.0f, -400.0f, 0.0f}),
                settingsPosition(area, "brPosition", {400.0f, 0.0f, 400.0f, 0.0f}),
                settingsAreaKind(readXmlAttribute(area, "tag")));
        std::int32_t pointNumber = 0;
        for (const tinyxml2::XMLElement* p = area->FirstChildElement("point"); p != nullptr;
             p = p->NextSiblingElement("point"), ++pointNumber) {
            // Read ahead because it is also the default of both pitch limits: a lookRad of 20 with
            // neither limit given makes both 20 degrees.
            const float look = readXmlCFloat(p, "lookRad", 0.0f);
            // Angles go in as degrees, even from "radian" and "lookRad", because addPoint converts
            // them; converting here too would shrink them twice. The length is scaled here
            // instead, so the default of 10 arrives as 1000.
            addPoint(
                areaNumber, pointNumber, readXmlCFloat(p, "length", 10.0f) * kSettingsMetre,
                readXmlCFloat(p, "radian", 0.0f), readXmlCFloat(p, "heigiht_lower_limit", 0.0f),
                look, readXmlCFloat(p, "lookRadOffsetMin", -10.0f),
                readXmlCFloat(p, "lookRadOffsetMax", 10.0f), readXmlCFloat(p, "pitchMax", look),
                readXmlCFloat(p, "pitchMin", look), readXmlCFloat(p, "fov", 22.5f),
                settingsPosition(p, "diffPosition", kSettingsZero),
                settingsPosition(p, "position", kSettingsZero),
                readXmlCFloat(p, "bumper_follow_speed", -1.0f),
                readXmlCFloat(p, "bumper_max_distance", 1.0f) * kSettingsMetre,
                readXmlCFloat(p, "zoom_time", 2.0f),
                readXmlCFloat(p, "zoom_distance", 0.0f) * kSettingsMetre);
        }
    }
}
