// The scene sections of a settings file (fog, glow, lights, character lights, sky sphere, ground
// pattern and light-map scalers) as the title's scene settings file, a field map's settings file
// and a battle field's file read them, and the title's reader of its town's file ("Saves/field/"
// + map name + ".xml", plain XML), which applies them to a scene, its sky, its stage and the post
// effects. The field's reader (field_camera_settings.h) adds its camera, wind and range sections,
// the battle field's its camera, terrain and spot lights.
//
// Distances in the files are metres (x 100 here), angles degrees; numbers are read as the C
// library reads them in the C locale (a present text that is no number reads 0). The title's
// reader reads a missing element as one without attributes (its defaults apply), except that no
// light entry means no light; a file it cannot read changes nothing. Game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "ui/node/scene_light.h"

class PostEffectManager;

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {
class VNFieldStage;
class VNModelLayerSet;
class VNSceneManager;
}  // namespace vantor

// The files' units: metres (x 100 here) and degrees (to radians); the zero vector of their
// defaults.
inline constexpr float kSettingsMetre = 100.0f;
inline constexpr float kSettingsDegree = 0.017453292f;
inline constexpr Vector4 kSettingsZero{0.0f, 0.0f, 0.0f, 0.0f};

// How the two files differ: the title's positions and offsets are "x,y,z,w" (w as read) and a
// parallel light's "rot" turns (0, 0, 1) about Y, then about X; the field's are "x,y,z" (w 0)
// and its "rot" turns about X, then about Y.
enum class SceneSettingsForm { title, field };

// The character lights of a "chara_shader" section; constructed with the section's defaults.
struct SceneCharaLights {
    static constexpr float kGrey = 0.76862746f;
    Vector4 lightDirection{2.0f, -1.0f, -1.0f, 0.0f};
    Vector4 lightColor{kGrey, kGrey, kGrey, 0.2f};
    Vector4 rimLightDirection{2.56f, -2.67f, 1.0f, 0.0f};
    Vector4 rimLightColor{kGrey, kGrey, kGrey, 0.14f};
    Vector4 pointLightStrength{0.3f, 0.0f, 0.0f, 0.0f};
};

// An "hdr" section.
struct SceneHdrValues {
    float threshold = 0.85f;
    float glowAddRate = 1.0f;
    float glowLimit = 1.0f;
};

// ---- The sections both files read ------------------------------------------------------------
// "false" in any letter case.
bool sceneSettingsIsFalse(const char* text);
// The first child of the root with the name; null without a root or such a child.
const tinyxml2::XMLElement* sceneSettingsSection(const tinyxml2::XMLElement* root,
                                                 const char* name);
// A "fog" section as a fog record (a null element gives the defaults), and the record made fog
// entry 0 of the scene.
SceneLightParam readSceneFog(const tinyxml2::XMLElement* fog);
void applySceneFog(vantor::VNSceneManager& scene, const SceneLightParam& fog);
// An "hdr" section over the reader's defaults.
SceneHdrValues readSceneHdr(const tinyxml2::XMLElement* hdr, const SceneHdrValues& defaults = {});
// The type of a "param" entry: absent is a parallel light; an unknown name keeps the previous
// entry's type.
std::int32_t readSceneLightType(const tinyxml2::XMLElement* param, std::int32_t previous);
// A "param" entry of that type, as read (not registered).
SceneLightParam readSceneLight(const tinyxml2::XMLElement* param, std::int32_t type,
                               SceneSettingsForm form);
// Gives the light to the scene's light list: a parallel light is appended with its angles, a
// point light (while the list holds fewer than eight) gets its light slot and is appended; a
// spot light is not taken. Answers the light's index in its kind (registered set), or -1.
std::int32_t registerSceneLight(vantor::VNSceneManager& scene, SceneLightParam& light);
// The character lights of the section (a null element gives the defaults) written to the scene
// and its shaders; answers them.
SceneCharaLights applySceneCharaLights(const tinyxml2::XMLElement* element,
                                       vantor::VNSceneManager& scene);
// A "sphere" section; an absent "tracking_camera" follows the camera unless the reader's default
// says otherwise.
void applySceneSphere(const tinyxml2::XMLElement* sphere, vantor::VNModelLayerSet& sky,
                      SceneSettingsForm form, bool trackingWhenAbsent = true);
void applyScenePatternMap(const tinyxml2::XMLElement* element, vantor::VNFieldStage& stage);
void applySceneLightMap(const tinyxml2::XMLElement* element, vantor::VNSceneManager& scene);

// ---- The title's file ---------------------------------------------------------------------------
// What the settings change; any of them may be null (its elements are then skipped).
struct SceneSettingsTargets {
    vantor::VNSceneManager* scene = nullptr;
    vantor::VNModelLayerSet* sky = nullptr;  // the "sphere" element applies only with a sky
    vantor::VNFieldStage* stage = nullptr;
    PostEffectManager* postEffects = nullptr;
};

// Applies the root element's children; answers every light entry read, in file order.
std::vector<SceneLightParam> applySceneSettings(const tinyxml2::XMLElement* root,
                                                const SceneSettingsTargets& targets);
// Reads "ROOT:" + name and applies it; false (nothing changed) when it cannot be read.
bool loadSceneSettings(const char* name, const SceneSettingsTargets& targets);
