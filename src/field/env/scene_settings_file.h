// A map's scene settings file ("Saves/field/" + map name + ".xml", plain XML): fog, glow, ambient
// colour, lights, character lights, sky sphere, ground pattern and light-map scalers, applied to
// a scene, its sky, its stage and the post effects. The title reads its town's file; the field
// reads the file of the map it builds. Provisional: the camera, wind and display-range sections
// and the coded form come with the field's settings.
//
// Distances in the file are metres (x 100 here), angles degrees. A missing attribute takes its
// default; a missing element is read as one without attributes (its defaults apply), except
// that no light entry means no light. A file that cannot be read changes nothing. Game thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"

class PostEffectManager;

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {
class VNFieldStage;
class VNModelLayerSet;
class VNSceneManager;
}  // namespace vantor

// The light kinds of a "light/param" entry ("PARALLEL", "POINT", "SPOT").
enum SceneLightType : std::int32_t {
    SCENE_LIGHT_PARALLEL = 0,
    SCENE_LIGHT_POINT = 1,
    SCENE_LIGHT_SPOT = 2,
};

// One light entry as read (the fields its kind reads; the others keep these values).
struct SceneLightParam {
    std::int32_t type = SCENE_LIGHT_PARALLEL;
    Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};  // parallel
    Vector4 angles{0.0f, 0.0f, 0.0f, 0.0f};     // degrees: parallel and spot "rot"
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};   // x, y, z x 100
    float att0 = 1.0f;
    float att1 = 0.001f;
    float att2 = 0.1f;     // point: + 1.1920929e-7
    float range = 1.0f;    // point: (range x 100) squared; spot: x 100
    float falloff = 0.0f;  // point: (1 - att2 x att0) / (att2 x range), stored values
    float inner = 0.0f;    // spot, radians
    float outer = 0.0f;    // spot, radians
    std::string name = "none";
    bool enabled = true;
    bool registered = false;  // given to the scene's light list
};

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
