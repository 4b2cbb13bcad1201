// Where event positions lie, for the cameras and effects below the event area: targets are
// resolved through a position lookup that the world installs (tests install their own). With no
// lookup, or when the lookup does not know the target, the answer is "unknown" and the reader
// takes the origin with heading 0. The program's entry installs the process-wide services for
// the run. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "camera/camera_event_services.h"

namespace vantor {

// A resolved target: the world position of the asked point and the target's heading (radians).
struct EventTargetPlace {
    Vector4 position;
    float heading;
};

// (kind, target id, point) -> the place, or nothing when the target is unknown.
using EventPositionLookup =
    std::function<std::optional<EventTargetPlace>(std::int32_t, std::int32_t, std::int32_t)>;

class EventCameraServices : public CameraEventServices {
public:
    bool resolveEventTarget(std::int32_t kind, std::int32_t target, std::int32_t point,
                            Vector4& position, float& heading) override;
    bool blurTargetPosition(std::int32_t kind, std::int32_t target, std::int32_t point,
                            const Vector4& offset, Vector4& position) override;
    // Replaces the lookup; an empty one knows no target.
    void setPositionLookup(EventPositionLookup lookup) { m_lookup = std::move(lookup); }

private:
    EventPositionLookup m_lookup;
};

// The process-wide services (no lookup until one is set).
EventCameraServices& eventCameraServices();

}  // namespace vantor
