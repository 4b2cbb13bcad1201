// Event positions for the cameras and effects, resolved through the installed lookup.
#include "event/camera_services.h"

#include <cmath>
#include <utility>

#include "app/framework/active_object_registry.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"

namespace vantor {
namespace {

const EventRunner* innermostEventRunner() {
    return static_cast<const EventRunner*>(activeObjectRegistry().top(kSlotEventRunner));
}

}  // namespace

Vector4 EventCameraChara::getReferencePoint(std::int32_t kind) const {
    const Vector4& p = m_chara->position();
    Vector4 point{p.x, p.y, p.z, 1.0f};
    if (kind > 0 && kind < kPointCount) {
        const Vector4& off = m_offsets[static_cast<std::size_t>(kind)];
        point.x += off.x;
        point.y += off.y;
        point.z += off.z;
    }
    return point;
}

Vector4 EventCameraChara::getRotation() const {
    const Vector4& r = m_chara->transforms[0].rotation;
    return {r.x, r.y, r.z, 0.0f};
}

float EventCameraChara::getHeading() const { return m_chara->yaw(); }

void EventCameraChara::setPointOffset(std::int32_t kind, const Vector4& offset) {
    if (kind > 0 && kind < kPointCount) m_offsets[static_cast<std::size_t>(kind)] = offset;
}

CameraChara* EventCameraServices::findEventCharacter(std::int32_t kind, std::int32_t id) {
    const auto it = m_characters.find({kind, id});
    return it == m_characters.end() ? nullptr : it->second.get();
}

float EventCameraServices::charaCamHeight(std::int32_t row) { return getCharaCamHeight(row); }

float EventCameraServices::charaCamRadius(std::int32_t row) { return getCharaCamRadius(row); }

bool EventCameraServices::isEventRunning() {
    const EventRunner* runner = innermostEventRunner();
    return runner != nullptr && runner->isRunning();
}

bool EventCameraServices::hasCurrentEventId() {
    const EventRunner* runner = innermostEventRunner();
    return runner != nullptr && runner->currentEventId() >= 0;
}

EventCameraChara* EventCameraServices::registerCharacter(std::int32_t kind, std::int32_t id,
                                                         Chara* chara, std::int32_t dataRow) {
    unregisterCharacter(kind, id);
    if (chara == nullptr) return nullptr;
    auto view = std::make_unique<EventCameraChara>(chara, dataRow);
    EventCameraChara* raw = view.get();
    m_characters[{kind, id}] = std::move(view);
    return raw;
}

void EventCameraServices::unregisterCharacter(std::int32_t kind, std::int32_t id) {
    m_characters.erase({kind, id});
}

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
