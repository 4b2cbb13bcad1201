// Event positions for the cameras and effects, resolved as event targets.
#include "event/camera_services.h"

#include <algorithm>
#include <utility>

#include "app/framework/active_object_registry.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/script/event_targets.h"

namespace vantor {
namespace {

// The cast is unchecked and relies on this slot holding only event runners. Callers test the
// result for null.
const EventRunner* innermostEventRunner() {
    return static_cast<const EventRunner*>(activeObjectRegistry().top(kSlotEventRunner));
}

}  // namespace

// Kind 0 and kinds outside the table give the bare position. An offset is added along the world
// axes, not turned with the character: position (10, 0, 5) with offset (0, 1.5, 0) gives (10, 1.5,
// 5).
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

// Entry 0 is never written, since kind 0 stands for the position itself; other kinds outside the
// table are ignored.
void EventCameraChara::setPointOffset(std::int32_t kind, const Vector4& offset) {
    if (kind > 0 && kind < kPointCount) m_offsets[static_cast<std::size_t>(kind)] = offset;
}

CameraChara* EventCameraServices::findEventCharacter(std::int32_t kind, std::int32_t id) {
    // Registered views come first and hide whatever character the event lookup would find under
    // the same key.
    const auto it = m_characters.find({kind, id});
    if (it != m_characters.end()) return it->second.get();
    // The leading :: is needed: without it the name means this member, which would call itself
    // without end.
    Chara* chara = ::findEventCharacter(kind, id);
    if (chara == nullptr) return nullptr;
    // One view per (kind, id), pointed at whichever character answers now.
    std::unique_ptr<EventCameraChara>& view = m_queried[{kind, id}];
    // An unchanged character keeps its view and the point offsets set on it. A new character or
    // data row replaces the view, which loses those offsets and ends the life of pointers handed
    // out earlier.
    if (!view || view->chara() != chara || view->getDataRow() != chara->getRowCharaId())
        view = std::make_unique<EventCameraChara>(chara, chara->getRowCharaId());
    return view.get();
}

float EventCameraServices::charaCamHeight(std::int32_t row) { return getCharaCamHeight(row); }

float EventCameraServices::charaCamRadius(std::int32_t row) { return getCharaCamRadius(row); }

bool EventCameraServices::isEventRunning() {
    const EventRunner* runner = innermostEventRunner();
    return runner != nullptr && runner->isRunning();
}

bool EventCameraServices::hasCurrentEventId() {
    const EventRunner* runner = innermostEventRunner();
    // Ids count from 0. Whether the runner is running is not asked, so this can differ from
    // isEventRunning.
    return runner != nullptr && runner->currentEventId() >= 0;
}

EventCameraChara* EventCameraServices::registerCharacter(std::int32_t kind, std::int32_t id,
                                                         Chara* chara, std::int32_t dataRow) {
    // The old view goes even when chara is null, so registering null amounts to unregistering.
    // Pointers to the old view end here.
    unregisterCharacter(kind, id);
    if (chara == nullptr) return nullptr;
    auto view = std::make_unique<EventCameraChara>(chara, dataRow);
    // Taken before the move, which leaves view empty; the map owns the object and the caller only
    // borrows it.
    EventCameraChara* raw = view.get();
    m_characters[{kind, id}] = std::move(view);
    return raw;
}

void EventCameraServices::unregisterCharacter(std::int32_t kind, std::int32_t id) {
    // Erasing an absent key does nothing, and the views kept in m_queried are not touched.
    m_characters.erase({kind, id});
}

bool EventCameraServices::resolveEventTarget(std::int32_t kind, std::int32_t target,
                                             std::int32_t point, Vector4& position,
                                             float& heading) {
    // Resolved with a zero offset; the result is true for every target.
    position =
        resolveEventPositionWithOffset(kind, target, point, {0.0f, 0.0f, 0.0f, 0.0f}, &heading);
    return true;
}

bool EventCameraServices::blurTargetPosition(std::int32_t kind, std::int32_t target,
                                             std::int32_t point, const Vector4& offset,
                                             Vector4& position) {
    // The null says that no heading is wanted.
    position = resolveEventPositionWithOffset(kind, target, point, offset, nullptr);
    return true;
}

Vector4 EventCameraServices::readEventPosition(const EventCommand& words, std::size_t& cursor,
                                               float* heading) {
    // Past the end the words read as absent; a cursor beyond an int cannot be inside the list.
    int at = static_cast<int>(std::min<std::size_t>(cursor, words.size()));
    const Vector4 position = ::readEventPosition(words, at, heading);
    // The cursor never moves back: with 8 words and a cursor of 12, reading starts at 8, and the
    // cursor stays at 12 unless at ends beyond it.
    cursor = std::max(cursor, static_cast<std::size_t>(at));
    return position;
}

EventCameraServices& eventCameraServices() {
    // Built on the first call and shared, so a character registered by one caller is found by the
    // others.
    static EventCameraServices services;
    return services;
}

}  // namespace vantor
