// The scene light records the settings readers fill: a light or fog record as read, the slot
// that names and switches a point light, the scene's set of those slots, and the turn of a
// vector about an axis that gives a parallel light its direction. No state; game thread (the
// light set writes the scene's light list).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "gfx/model/gfx_math.h"

namespace vantor {
class VNLightList;
}

// The light kinds of a settings "param" entry ("PARALLEL", "POINT", "SPOT").
enum SceneLightType : std::int32_t {
    SCENE_LIGHT_PARALLEL = 1,
    SCENE_LIGHT_POINT = 2,
    SCENE_LIGHT_SPOT = 3,
};

// One light entry, or one fog record, as read: each reader fills the fields of its kind and
// leaves the others as constructed (kind 0, positions and colours zero, orientation identity).
struct SceneLightParam {
    std::int32_t type = 0;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};  // x 100
    Vector4 color{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 ambient{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};  // parallel
    Vector4 angles{0.0f, 0.0f, 0.0f, 0.0f};     // degrees: parallel and spot "rot"
    Matrix4 orientation{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                         0.0f, 0.0f, 0.0f, 1.0f}};
    float att0 = 0.0f;
    float att1 = 0.0f;
    float att2 = 0.0f;     // point: + 1.1920929e-7
    float range = 0.0f;    // point: (range x 100) squared; spot: x 100
    float falloff = 0.0f;  // point: (1 - att2 x att0) / (att2 x range), stored values
    float inner = 0.0f;    // spot, radians
    float outer = 0.0f;    // spot, radians
    // Fog: distances x 100 and the scattering terms.
    float start = 0.0f;
    float end = 0.0f;
    float fogAmbient = 0.0f;
    float mieG = 0.0f;
    float rayleighPow = 0.0f;
    Vector4 mieColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 rayleighColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::string name = "none";
    bool enabled = true;
    bool registered = false;  // given to the scene's light list
};

// What names and switches point light n of a scene.
struct LightSlot {
    LightSlot() = default;
    LightSlot(std::int32_t slotKind, std::string slotName, bool slotEnabled)
        : kind(slotKind), name(std::move(slotName)), enabled(slotEnabled) {}

    std::int32_t kind = 0;
    std::string name = "none";
    bool enabled = true;
};

// The slots of a scene's point lights, kept in its light list. The list must outlive the set.
class SceneLightSet {
public:
    static constexpr std::int32_t kSlots = 8;

    explicit SceneLightSet(vantor::VNLightList& lights) : m_lights(lights) {}
    // Stores the slot at index 0..7 (false, nothing stored, outside); the switch takes effect
    // when the list next copies its lights.
    bool setLight(const LightSlot& slot, std::int32_t index);

private:
    vantor::VNLightList& m_lights;
};

// v (x, y, z) turned by the angle (radians, right-handed) about the axis (x, y, z, normalised
// here; an axis of no length leaves v as it is); w is v's.
Vector4 rotateAroundAxis(const Vector4& v, const Vector4& axis, float angle);
