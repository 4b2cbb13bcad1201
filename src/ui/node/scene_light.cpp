// The scene light records: the light set's slots and the turn about an axis.
#include "ui/node/scene_light.h"

#include <cmath>

#include "scene/light/light_list.h"

bool SceneLightSet::setLight(const LightSlot& slot, std::int32_t index) {
    if (index < 0 || index >= kSlots) return false;
    vantor::VNPointLightName* record = m_lights.pointLightName(index);
    if (record == nullptr) return false;
    record->id = slot.kind;
    record->name = slot.name;
    record->enabled = slot.enabled;
    return true;
}

Vector4 rotateAroundAxis(const Vector4& v, const Vector4& axis, float angle) {
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(length > 0.0f)) return v;
    const float kx = axis.x / length, ky = axis.y / length, kz = axis.z / length;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rodrigues: v c + (k x v) s + k (k . v)(1 - c).
    const float cross[3] = {ky * v.z - kz * v.y, kz * v.x - kx * v.z, kx * v.y - ky * v.x};
    const float along = (kx * v.x + ky * v.y + kz * v.z) * (1.0f - c);
    return {v.x * c + cross[0] * s + kx * along, v.y * c + cross[1] * s + ky * along,
            v.z * c + cross[2] * s + kz * along, v.w};
}
