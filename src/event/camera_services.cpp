// Event positions for the cameras and effects, resolved through the installed lookup.
#include "event/camera_services.h"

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

EventCameraServices& eventCameraServices() {
    static EventCameraServices services;
    return services;
}

}  // namespace vantor
