// The player brain's frame: the stick, the world move, walk and run, the turn, the swing and the
// idle motions.
#include "field/script/fm_brain_user.h"

#include <algorithm>
#include <cmath>

#include "app/input/input.h"
#include "app/memory/random.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain_user_detail.h"
#include "field/script/script_core.h"
#include "field/world/current_field_map.h"
#include "gfx/model/gfx_math.h"
#include "save/state/user_data_item.h"
#include "sound/calls/sound_calls.h"
#include "widgets/screen/button_help.h"

namespace fm_brain_user_detail {

float length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Folds by whole turns: 3.5 gives floor((3.5 + 3.14) / 6.28) = 1, so the result is about -2.78.
// NaN and infinity come back unchanged, so callers can still receive a non-finite angle.
float wrapPi(float angle) {
    if (!std::isfinite(angle)) return angle;
    const float wrapped = angle - kTwoPi * std::floor((angle + kPi) / kTwoPi);
    // Rounding may land on +pi: the range is [-pi, pi).
    return wrapped >= kPi ? wrapped - kTwoPi : wrapped;
}

}  // namespace fm_brain_user_detail

namespace ubd = fm_brain_user_detail;

float FMBrainUser::maxSpeed() {
    return std::max(ubd::kMinTopSpeed, fieldMoveSpeedPercent() * ubd::kTopSpeed * 0.01f);
}

// The result is either zero or at least kStickThreshold long, so readStick can divide by any
// positive length. It isn't normalised, so a diagonal may exceed 1.
Vector4 FMBrainUser::stickDirection(float x, float y) {
    const Vector4 r{x, 0.0f, -y, 0.0f};
    return ubd::length3(r) >= ubd::kStickThreshold ? r : ubd::kZero;
}

void FMBrainUser::initialize(const Vector4& position, const Vector4& rotation, const Vector4& scale,
                             std::int32_t ignored) {
    FMIBrain::initialize(position, rotation, scale, ignored);
    actionState = 0;
}

// Leaves jumping, jumpPhase and idleTime as they are; setJumping switches the jump separately.
void FMBrainUser::resetState() {
    actionState = 0;
    jumpTween = UtilMove<float>(0.0f, 1.0f, 1.0f, 0.0f);
    swingTween = UtilMove<float>(0.0f, 1.0f, 1.0f, 0.0f);
    jumpTime = 0.0f;
    jumpVoiceChance = ubd::kFirstVoiceChance;
}

// While actionState is 2, moveStep is skipped, so neither stick nor jump is read. The frame that
// finds the queue empty still returns here, and movement resumes on the next call.
bool FMBrainUser::input(float dt, float cameraYaw) {
    if (chara == nullptr) return true;
    if (actionState == 2) {
        // The swing lasts while the commands the script queued for the player run.
        if (chara->eventExec().rootQueue().isEmpty()) actionState = 0;
        buttonHelpHideTime = 1.0f;
        return true;
    }
    moveStep(dt, cameraYaw);
    return true;
}

bool FMBrainUser::update(float dt) {
    jumpTween.update(dt);
    swingTween.update(dt);
    // input refills this timer to one second while the player moves or swings, so the hide request
    // repeats each frame until about a second after the last refill.
    if (buttonHelpHideTime > 0.0f) {
        if (ButtonHelp* help = ButtonHelp::instance()) help->requestHide();
        buttonHelpHideTime -= dt;
    }
    return true;
}

void FMBrainUser::readStick(float dt, Vector4& m, Vector4& r) {
    float x = 0.0f;
    float y = 0.0f;
    vantor::getPadStickLeft(&x, &y, "Move", ubd::kStickDeadZone);
    r = stickDirection(x, y);
    const float length = ubd::length3(r);
    m = ubd::kZero;
    if (length > 0.0f) {
        // Tilt sets the speed, capped at full tilt. With a top speed of 750 and dt 0.02, a length
        // of 0.5 gives a 7.5 cm step, and 1.2 gives 15 cm, not 18.
        const float scale = std::min(length, 1.0f) * maxSpeed() * dt / length;
        m = {r.x * scale, r.y * scale, r.z * scale, r.w * scale};
    }
    if (ubd::length3(m) > 0.0f) buttonHelpHideTime = 1.0f;
}

void FMBrainUser::moveStep(float dt, float cameraYaw) {
    const bool grounded = chara->isGrounded();
    bool canAct = true;
    chara->brainBusy = 0;
    Vector4 m = ubd::kZero;
    Vector4 r = ubd::kZero;
    readStick(dt, m, r);
    // Runs before the camera rotation because it takes m and canAct by reference: whatever it
    // leaves in m becomes the world move, and clearing canAct skips the ground motions below.
    jumpStep(dt, m, grounded, canAct);

    // m as a row vector through the camera's turn about y.
    const Vector4 w = matrixRotationY(cameraYaw).rotateVector(m);
    moveDelta = w;
    if (positionMover != nullptr) {
        Vector4& p = positionMover->position;
        p = {p.x + w.x, p.y + w.y, p.z + w.z, p.w + w.w};
        positionMover->setMoveData(nullptr);
    }

    // Stays false in the air, while moving and when a swing starts, which zeroes idleTime at the
    // end of the step.
    bool idle = false;
    if (canAct && grounded && jumping == 0) {
        const FMPlayer* player = chara->isPlayer() ? static_cast<const FMPlayer*>(chara) : nullptr;
        const std::int32_t interactKind = player != nullptr ? player->interactKind : 0;
        if (!isCurrentFieldMapKind19to21() && interactKind == 0 &&
            vantor::isPadButton(ubd::kSwingButton, vantor::PAD_QUERY_PRESSED, "Swing")) {
            // Sets actionState to 2, so from the next input call the swing branch takes over from
            // moveStep.
            wandAttack();
        } else if (dt == 0.0f) {
            // A zero dt must be caught before the division by dt below.
            idleMotion();
            idle = true;
        } else {
            const float s = ubd::length3(m) / dt;
            float k = ubd::kRunSpeedFactor;
            if (s >= ubd::kRunFraction * maxSpeed()) {
                static_cast<void>(
                    chara->setMotion(ubd::kMotionRun, 0, ubd::kMoveBlend, true, false));
            } else if (s > 0.0f) {
                static_cast<void>(
                    chara->setMotion(ubd::kMotionWalk, -1, ubd::kMoveBlend, true, false));
                k = ubd::kWalkSpeedFactor;
            } else if (chara->motionTag == ubd::kMotionJump) {
                // Without stick movement a jump motion plays to its end before the idle starts,
                // though idle time already counts. Walking or running cuts it short, as those
                // cases are tested first.
                idle = true;
                if (chara->isMotionEnd()) idleMotion();
            } else {
                idleMotion();
                idle = true;
            }
            // Converts cm/s to m/s before applying the factor. The floor of 1 keeps idle and slow
            // steps at normal playback speed.
            chara->setMotionSpeed(std::max(1.0f, s * 0.01f * k));
        }
    }

    // With dt 0 the move is zero even if the stick is held, so the facing stays put.
    if (ubd::length3(m) > 0.0f && ubd::length3(r) > 0.0f) {
        const float y0 = chara->getBrainRotation().y;
        // Wrapping the difference picks the shorter way round: from 3.0 to -3.0 the raw difference
        // is -6.0, which becomes about 0.28, a small turn across pi.
        const float a = ubd::wrapPi(std::atan2(r.x, r.z) + cameraYaw - y0);
        const float limit = ubd::kTurnRate * dt;
        const float target = ubd::wrapPi(y0 + std::clamp(a, -limit, limit));
        setRotationAtOnce({0.0f, target, 0.0f, 0.0f});
    }
    idleTime = idle ? idleTime + dt : 0.0f;
}

void FMBrainUser::wandAttack() {
    // Set before the charaId test, so a character with another id also enters the swing state;
    // input clears it once its queue is empty.
    actionState = 2;
    if (chara == nullptr || chara->charaId != 0) return;
    if (chara->isPlayer()) static_cast<FMPlayer*>(chara)->resetAction();
    if (nspSQ::ScriptCore* core = nspSQ::ScriptCore::instance()) {
        core->callFunction1("wandAttack", 0);
    }
    swingTween = UtilMove<float>(0.0f, 1.0f, 0.0f, ubd::kSwingSeconds);
    playVoice(vantor::randomIntRange(ubd::kSwingVoiceFirst, ubd::kSwingVoiceLast), 0);
    moveDelta = ubd::kZero;
}

void FMBrainUser::idleMotion() {
    if (chara->motionTag == ubd::kMotionWaitLong && chara->motionVariant == 0) {
        if (!chara->isMotionEnd()) return;
        // Only the base variant of the long idle gets here, once it has ended. The else-if keeps
        // it from restarting in the same call, so the ordinary wait motion follows.
        idleTime = vantor::randomFloatRange(0.0f, ubd::kLongIdleRepeatSpread);
    } else if (idleTime >= ubd::kLongIdleAfter) {
        static_cast<void>(chara->setMotion(ubd::kMotionWaitLong, 0, idleBlend, false, false));
        playVoice(vantor::randomIntRange(ubd::kIdleVoiceFirst, ubd::kIdleVoiceLast), 0);
        return;
    }
    static_cast<void>(chara->setMotion(kMotionFWait, 0, idleBlend, true, false));
}
