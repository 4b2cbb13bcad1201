// The shop talk camera: the moves in and back, and what it hands the field camera controller.
#include "field/chara/fm_camera_npc_talk.h"

#include <cmath>

#include "camera/camera/camera_c_field_map.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"

namespace {

constexpr std::int32_t kHeadAnchor = 3;

// Subtracts w as well, so plus with the same offset restores all four parts.
Vector4 minus(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

Vector4 plus(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// From the value to the target over the talk camera's time, whatever the tween held.
template <class T>
void startMove(UtilMove<T>& move, const T& from, const T& to) {
    // The start and current values both become the from value, so the move shows no jump before
    // its first update. Writing the remaining time makes an unfinished move begin again with the
    // full 0.5 s.
    move.start = from;
    move.current = from;
    move.target = to;
    move.remaining = FMCameraNpcTalk::kMoveSeconds;
}

FMICharacter* talkCameraPlayer() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr ? characters->getPlayer() : nullptr;
}

void setCameraReturnFlag(bool on) {
    if (FMStateCore* states = FMStateCore::instance()) states->talkCameraReturning = on;
}

}  // namespace

void FMCameraNpcTalk::registerController(CameraC* controller) {
    // The cast gives null for a null pointer as well as for another kind, and the controller
    // already kept then stays.
    if (auto* field = dynamic_cast<CameraCFieldMap*>(controller)) setController(field);
}

void FMCameraNpcTalk::unregisterController(CameraC* controller) {
    // The comparison lets another controller unregister without dropping the one in use.
    if (controller != nullptr && m_controller == controller) m_controller = nullptr;
}

float FMCameraNpcTalk::framingHeight(float fov, float dy) {
    // With a field of view of 45 degrees, h is tan(22.5 degrees) x 150 x 0.5, about 31.07. A dy of
    // 30 gives 1.07, a dy of -20 gives 11.07, and a dy of 60 or -40 gives 0, so the heads are
    // never raised.
    const float h = std::tan(fov * 0.5f) * kTalkDistance * 0.5f;
    if (dy > 0.0f) return h > dy ? h - dy : 0.0f;
    return h > std::fabs(dy) ? h + dy : 0.0f;
}

void FMCameraNpcTalk::begin(FMICharacter* talkPerson, std::int32_t kind) {
    if (m_controller == nullptr) return;
    person = talkPerson;
    // Must be read before the next line writes -1, or the return would restore -1 instead of the
    // selection in force before the talk. The person is likewise stored before startTalkView,
    // which reads it.
    savedSelection = m_controller->getAreaSelection();
    m_controller->setAreaSelection(-1);
    m_controller->setEnabled(false);
    if (kind == 0) startTalkView();
    startKind = kind;
}

void FMCameraNpcTalk::startTalkView() {
    if (m_controller == nullptr) return;
    const Vector4 offset = m_controller->getTargetOffset();
    savedDistance = m_controller->getDistance();
    // Both points are stored without the offset, and update adds the offset of the moment back. A
    // change of offset during the talk therefore carries through to the view.
    savedEye = minus(m_controller->getPoint(0), offset);
    savedTarget = minus(m_controller->getPoint(1), offset);
    FMICharacter* player = talkCameraPlayer();
    if (player == nullptr || person == nullptr) return;
    if (player->chara != nullptr) player->chara->setPartVisible(false, nullptr);
    Vector4 p = player->getAnchorPosition(kHeadAnchor);
    Vector4 n = person->getAnchorPosition(kHeadAnchor);
    // For heads at 100 and 130 and 45 degrees, h is about 1.07: the eye goes to 98.93 and the
    // target to 128.93. Both drop equally, so the slope between them is kept.
    const float h = framingHeight(m_controller->getFov(), n.y - p.y);
    p.y -= h;
    n.y -= h;
    startMove(eyeMove, savedEye, minus(p, offset));
    startMove(targetMove, savedTarget, minus(n, offset));
    startMove(distanceMove, m_controller->getDistance(), kTalkDistance);
    moving = true;
}

void FMCameraNpcTalk::end() {
    if (m_controller == nullptr) return;
    const Vector4 offset = m_controller->getTargetOffset();
    // Starts from the controller's present view, not from the talk view's target, so a talk ended
    // halfway turns back without a jump. The way back takes the full 0.5 s however short it is.
    startMove(eyeMove, minus(m_controller->getPoint(0), offset), savedEye);
    startMove(targetMove, minus(m_controller->getPoint(1), offset), savedTarget);
    startMove(distanceMove, m_controller->getDistance(), savedDistance);
    moving = true;
    returning = true;
    setCameraReturnFlag(true);
}

bool FMCameraNpcTalk::update(float dt) {
    if (m_controller == nullptr) return false;
    // Both holds come before the tweens advance, so no time is lost: the remaining time is the
    // same when the hold ends. A pending return also waits, with its flag still raised.
    if (const FMWorld* world = FMWorld::instance();
        world != nullptr && !world->programEvents().empty())
        return false;
    if (isFieldEventRunning()) return false;
    if (moving) {
        eyeMove.update(dt);
        targetMove.update(dt);
        distanceMove.update(dt);
        // The controller's direct view takes world points and frames them through its offset.
        const Vector4 offset = m_controller->getTargetOffset();
        // Runs also in the frame in which the tweens finish, so the controller receives the exact
        // end values before moving is cleared below.
        m_controller->placeLookAt(plus(eyeMove.current, offset), plus(targetMove.current, offset),
                                  distanceMove.current, true, kPitchFloor);
    }
    if (isMoving()) return true;
    moving = false;
    if (returning) {
        // Reached only once no tween runs, so the area logic cannot pull at the view during the
        // way back. The returning flag is cleared last and makes this happen once for each return.
        m_controller->setAreaSelection(savedSelection);
        m_controller->setEnabled(true);
        setCameraReturnFlag(false);
        returning = false;
    }
    return true;
}

void FMCameraNpcTalk::stop() {
    // Setting each tween to its own current value leaves it no distance to cover. As moving is not
    // cleared here, the next update that is not held places this view once more and then clears
    // it.
    eyeMove.set(eyeMove.current);
    targetMove.set(targetMove.current);
    distanceMove.set(distanceMove.current);
}

bool FMCameraNpcTalk::isMoving() const {
    return eyeMove.isRunning() || targetMove.isRunning() || distanceMove.isRunning();
}
