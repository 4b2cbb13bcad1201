// Event positions for the cameras and effects, resolved through the installed lookup.
#include "event/camera_services.h"

#include <cmath>
#include <utility>

namespace vantor {

bool EventCameraServices::resolveEventTarget(std::int32_t kind, std::int32_t target,
                                             std::int32_t point, Vector4& position,
                                             float& heading) {
    if (!m_lookup) return false;
    const std::optional<EventTargetPlace> place = m_lookup(kind, target, point);
    if (!place) return false;
    position = place->position;
    heading = place->heading;
    return true;
}

bool EventCameraServices::blurTargetPosition(std::int32_t kind, std::int32_t target,
                                             std::int32_t point, const Vector4& offset,
                                             Vector4& position) {
    if (!m_lookup) return false;
    const std::optional<EventTargetPlace> place = m_lookup(kind, target, point);
    if (!place) return false;
    Vector4 turned = offset;
    // Points 14..27 keep the world axes; actor kinds 1..5 turn the offset with the target.
    if (kind >= 1 && kind <= 5 && (point < 14 || point > 27)) {
        const float s = std::sin(place->heading);
        const float c = std::cos(place->heading);
        turned.x = offset.x * c + offset.z * s;
        turned.z = -offset.x * s + offset.z * c;
    }
    position = {place->position.x + turned.x, place->position.y + turned.y,
                place->position.z + turned.z, place->position.w};
    return true;
}

EventCameraServices& eventCameraServices() {
    static EventCameraServices services;
    return services;
}

}  // namespace vantor
