// Event targets resolved through the current manager's value queries.
#include "event/script/event_targets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "event/chara/chara.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_owner.h"

namespace {

// The code is sent as the first word of a query, ahead of its operands, and also fixes the type
// behind the answer's object pointer.
constexpr std::int32_t kTargetQueryChara = 0x76000002;
constexpr std::int32_t kTargetQueryCamera = 0x76000003;
constexpr std::int32_t kTargetQueryCameraValue = 0x76000008;
constexpr std::int32_t kTargetQueryObject = 0x7600000D;
constexpr std::int32_t kTargetQueryValue = 0x76000014;
constexpr std::int32_t kTargetQueryPoint = 0x76000018;
constexpr std::int32_t kTargetNoValue = 1000 * 100;

// The fallback for every target that cannot be resolved. Its w is 0, while a character's point has
// w 1.
const Vector4 kTargetOrigin{0.0f, 0.0f, 0.0f, 0.0f};

// Asks the manager that owns the running runner; the empty record without one.
EventQueryResult askEventTargetQuery(std::int32_t code, std::initializer_list<std::int32_t> args) {
    // Both links may be missing: no runner is running, or the runner has no owner. Either way
    // callers get the empty record, whose object they read as null.
    EventRunner* runner = getRunningEventRunner();
    EventRunnerOwner* owner = runner != nullptr ? runner->getOwner() : nullptr;
    if (owner == nullptr) return EventQueryResult{};
    EventCommand cmd;
    cmd.push_back(code);
    for (std::int32_t word : args) cmd.push_back(word);
    return owner->queryEvent(cmd);
}

// A character's reference point, as a position (w 1).
Vector4 eventTargetCharaPoint(Chara& chara, int point) {
    Vector4 p = chara.getReferencePoint(point);
    p.w = 1.0f;
    return p;
}

// The rotation of the character, or of the one it rides on.
Vector4 eventTargetCharaRotation(const Chara& chara) {
    // Goes up one level only: a parent that is itself attached still gives its own rotation.
    const Chara& owner = chara.parent != nullptr ? *chara.parent : chara;
    return owner.transforms[0].rotation;
}

// The next word, 0 past the end (the cursor moves only over existing words).
std::int32_t takeEventTargetWord(const EventCommand& args, int& cursor) {
    if (cursor < 0 || static_cast<std::size_t>(cursor) >= args.size()) return 0;
    return args[static_cast<std::size_t>(cursor++)];
}

// The offset when all three words exist (cursor past them), else zero (cursor kept).
Vector4 takeEventTargetOffset(const EventCommand& args, int& cursor) {
    // The sign is tested before the cast because -1 would become the largest size_t, and adding 3
    // would wrap it to 2 and pass. With 6 words and the cursor at 4, 4 + 3 exceeds 6, so the two
    // words left are not consumed.
    if (cursor < 0 || static_cast<std::size_t>(cursor) + 3 > args.size()) return kTargetOrigin;
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
    // The words are whole world units in x, y, z order, unscaled; w stays 0 so that adding the
    // offset keeps the position's w.
    float* parts[3] = {&offset.x, &offset.y, &offset.z};
    for (float* part : parts) *part = static_cast<float>(takeEventTargetWord(args, cursor));
    return offset;
}

}  // namespace

// ---- Program positions ----------------------------------------------------------------------

void ProgramPositions::set(int slot, const Vector4& position) {
    if (slot < 0 || slot >= kCount) return;
    m_positions[static_cast<std::size_t>(slot)] = position;
}

Vector4 ProgramPositions::get(int slot) const {
    if (slot < 0 || slot >= kCount) return kTargetOrigin;
    return m_positions[static_cast<std::size_t>(slot)];
}

Vector4 ProgramPositions::forTarget(int point) const {
    // Clamping means a target is never out of range: 7 reads slot 2 and -3 reads slot 0. Slot 3
    // can be stored but no target reaches it.
    return get(std::clamp(point, 0, kTargetCount - 1));
}

ProgramPositions& programPositions() {
    // Built on the first call and kept until the process ends, so positions outlive the event that
    // set them unless clear() is called.
    static ProgramPositions positions;
    return positions;
}

// ---- Queries --------------------------------------------------------------------------------

Chara* findEventCharacter(int kind, int id) {
    // The cast is unchecked: whoever answers this code must store a Chara pointer. The kind
    // travels with the id, so the answering side can tell character kinds apart.
    return static_cast<Chara*>(askEventTargetQuery(kTargetQueryChara, {kind, id}).object);
}

Camera* getEventCamera(int id) {
    return static_cast<Camera*>(askEventTargetQuery(kTargetQueryCamera, {id}).object);
}

EventSceneObject* findEventObject(int id) {
    return static_cast<EventSceneObject*>(askEventTargetQuery(kTargetQueryObject, {id}).object);
}

EventPlacedPoint* findEventPoint(int id) {
    return static_cast<EventPlacedPoint*>(askEventTargetQuery(kTargetQueryPoint, {id}).object);
}

// An answer's float; 0 when it is not a number, so no NaN reaches a position.
float finiteEventTargetFloat(const EventQueryResult& result) {
    const float value = result.position(0);
    return std::isfinite(value) ? value : 0.0f;
}

float getEventCameraValue() {
    return finiteEventTargetFloat(askEventTargetQuery(kTargetQueryCameraValue, {}));
}

float queryEventValue(const float* value) {
    // Null, NaN, infinity and large values all leave this word in place. The 2.0e7 limit keeps the
    // product at 2.0e9, inside the 32-bit range, where the cast is defined. 2.5 is sent as 250.
    std::int32_t word = kTargetNoValue;
    // A value the word cannot hold asks as if none were given.
    if (value != nullptr && std::isfinite(*value) && std::fabs(*value) < 2.0e7f)
        word = static_cast<std::int32_t>(*value * 100.0f);
    return finiteEventTargetFloat(askEventTargetQuery(kTargetQueryValue, {word}));
}

// ---- Resolution -----------------------------------------------------------------------------

Vector4 resolveEventPosition(int kind, int id, int point, Vector4* rotation) {
    // Only kinds 3, 4 and the default write the rotation, and only after the target was found, so
    // callers must preset it.
    switch (kind) {
        case 0:
            return kTargetOrigin;
        case 2: {
            Camera* camera = getEventCamera(id);
            if (camera == nullptr || camera->controller() == nullptr) return kTargetOrigin;
            // The point is passed on with the controller's own w, and no rotation is written;
            // offsets for this kind ask for the camera angle separately.
            return camera->controller()->getPoint(point);
        }
        case 3: {
            EventSceneObject* object = findEventObject(id);
            if (object == nullptr || object->chara == nullptr) return kTargetOrigin;
            if (rotation != nullptr) *rotation = eventTargetCharaRotation(*object->chara);
            return eventTargetCharaPoint(*object->chara, point);
        }
        case 4: {
            EventPlacedPoint* placed = findEventPoint(id);
            if (placed == nullptr) return kTargetOrigin;
            // A placed point has only a facing, which goes into y, where a character's turn about
            // the vertical axis is also read.
            if (rotation != nullptr) *rotation = {0.0f, placed->angle, 0.0f, 0.0f};
            return placed->position;
        }
        case 6:
            return programPositions().forTarget(point);
        default: {
            Chara* chara = findEventCharacter(kind, id);
            if (chara == nullptr) return kTargetOrigin;
            if (rotation != nullptr) *rotation = eventTargetCharaRotation(*chara);
            return eventTargetCharaPoint(*chara, point);
        }
    }
}

Vector4 resolveEventPositionWithOffset(int kind, int id, int point, const Vector4& offset,
                                       float* angle) {
    // Starts at zero because an unresolved target leaves it untouched; the angle is then 0 and the
    // offset is added unturned.
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 position = resolveEventPosition(kind, id, point, &rotation);
    float used = 0.0f;
    // Points 14..27 keep the world axes; only targets that face somewhere turn the offset.
    if ((point < 14 || point > 27) && kind >= 1 && kind <= 5) {
        // Kinds 1 and 2 turn with the camera, kinds 3 to 5 with the target's own facing.
        used = (kind == 1 || kind == 2) ? getEventCameraValue() : rotation.y;
    }
    if (used != 0.0f) {
        float s = 0.0f;
        float c = 1.0f;
        fastSinCos(used, &s, &c);
        // For an angle of a quarter turn, s is about 1 and c about 0, so offset (100, 0, 0) on a
        // point at (300, 0, 400) gives (300, 0, 300).
        position.x += offset.x * c + offset.z * s;
        position.y += offset.y;
        position.z += -offset.x * s + offset.z * c;
        position.w += offset.w;
    } else {
        position.x += offset.x;
        position.y += offset.y;
        position.z += offset.z;
        position.w += offset.w;
    }
    if (angle != nullptr) *angle = used;
    return position;
}

Vector4 readEventPosition(const EventCommand& args, int& cursor, float* angle) {
    // Each word is read in its own statement because C++ leaves the order of function arguments
    // open, and the cursor must meet kind, id and point in that order.
    const int kind = takeEventTargetWord(args, cursor);
    const int id = takeEventTargetWord(args, cursor);
    const int point = takeEventTargetWord(args, cursor);
    const Vector4 offset = takeEventTargetOffset(args, cursor);
    return resolveEventPositionWithOffset(kind, id, point, offset, angle);
}

Vector4 readEventRotation(const EventCommand& args, int& cursor) {
    const int kind = takeEventTargetWord(args, cursor);
    const int id = takeEventTargetWord(args, cursor);
    const int point = takeEventTargetWord(args, cursor);
    // Read just to move the cursor past the offset, so the next operand is found where
    // readEventPosition would leave it.
    takeEventTargetOffset(args, cursor);
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
    resolveEventPosition(kind, id, point, &rotation);
    return rotation;
}
