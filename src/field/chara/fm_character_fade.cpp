// The field character's camera fade (hidden when the camera comes too near, faded out beyond
// the far distance) and the talk check.
#include <algorithm>
#include <cmath>

#include "app/input/input.h"
#include "camera/camera/camera.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "gfx/model/gfx_math.h"

namespace fm_character_fade_detail {

// Added to the character's own camera radius: a radius of 100 hides it up to a distance of 130.
constexpr float kNearMargin = 30.0f;
// Keeps a gap between fading out and coming back. With a far distance of 1000 the character goes
// beyond 1000 and returns at 700, so a camera hovering around the limit does not make it flicker.
constexpr float kFarReturnMargin = 300.0f;
constexpr float kFarFadeTime = 0.2f;
// Shorter than a frame at usual rates, so the alpha arrives in a single step.
constexpr float kNearFadeTime = 0.001f;
// Model ids that keep their colour when first hidden.
constexpr std::int32_t kKeepColourModelA = 657;
constexpr std::int32_t kKeepColourModelB = 669;

constexpr float kTalkDistance = 100.0f;
constexpr float kTalkAngle = 1.3089969f;  // 75 degrees
constexpr std::int32_t kTalkIcon = 7;
constexpr std::int32_t kPresentIcon = 2;
constexpr std::int32_t kPresentSecond = 7;
constexpr std::uint32_t kTalkButton = 2;
constexpr std::uint32_t kPresentButton = 0;

float distance3(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace fm_character_fade_detail

// The parts route must be the same one in hiding and showing, since each route undoes only its own
// switch. The caller passes true for the player, whose hidden flag is left untouched.
void FMICharacter::hideForCamera(bool parts) {
    if (chara == nullptr) return;
    if (parts) {
        chara->setPartVisible(false, nullptr);
    } else {
        chara->hidden = true;
    }
}

void FMICharacter::showForCamera(bool parts) {
    if (chara == nullptr) return;
    if (parts) {
        chara->setPartVisible(true, nullptr);
    } else {
        chara->hidden = false;
    }
}

// Runs a small state machine, one step per call: 0 is not judged yet, 1 shown, 2 hidden because
// the camera is near, 3 out because it is far. Every early return leaves the state as it is, so
// the fade resumes from there.
void FMICharacter::updateCameraFade() {
    namespace d = fm_character_fade_detail;
    const FMCamera* holder = FMCamera::instance();
    const Camera* camera = holder != nullptr ? holder->camera() : nullptr;
    if (camera == nullptr || fieldHasCurrentEventId()) return;
    if (const FMStateCore* states = FMStateCore::instance();
        states != nullptr && states->getCurrentStateType() == FMStateCore::kTypeEvent) {
        return;
    }
    const Vector4 eye{camera->eye[0], camera->eye[1], camera->eye[2], 0.0f};
    // With the eye exactly on its target the camera has no viewing direction, so its position is
    // not used for a decision.
    if (eye.x == camera->target[0] && eye.y == camera->target[1] && eye.z == camera->target[2]) {
        return;
    }
    // Ids that stand for a model row have no camera radius under their own number; the row is
    // looked up through the model id.
    const std::int32_t row = isModelRowCharaId(charaId) ? findCharaByModel(modelId) : charaId;
    const float nearDistance = getCharaCamRadius(row) + d::kNearMargin;
    const float distance = d::distance3(eye, getAnchorPosition(3));
    const FMWorld* world = FMWorld::instance();
    // Without a world the distance is -1, and any negative value switches the far test off.
    const float farDistance = world != nullptr ? world->displayDistances[0] : -1.0f;
    const bool parts = isPlayer();
    // The near limit itself still counts as near, whereas the far limit itself does not count as
    // far.
    const bool tooNear = distance <= nearDistance;
    const bool tooFar = distance > farDistance && farDistance >= 0.0f;
    // The character is made visible as the alpha starts to rise, not when it has arrived, or the
    // fade in could not be seen.
    const auto showOver = [&](float seconds) {
        alphaMove.moveTo(1.0f, seconds);
        showForCamera(parts);
        fadeState = 1;
    };

    switch (fadeState) {
        case 0:
            if (!tooNear && !tooFar) {
                if (chara != nullptr) {
                    Vector4 colour = chara->color;
                    colour.w = 1.0f;
                    chara->setColor(colour);
                }
                fadeState = 1;
                break;
            }
            // The first decision is not faded: a character that starts out of range must not be
            // seen fading away.
            alphaMove.set(0.0f);
            if (chara != nullptr && chara->modelId != d::kKeepColourModelA &&
                chara->modelId != d::kKeepColourModelB) {
                chara->setColor({1.0f, 1.0f, 1.0f, 0.0f});
                // The keys are dropped so that a colour curve still running cannot replace the
                // alpha just set.
                chara->colorCurve.clearKeys();
            }
            hideForCamera(parts);
            // Near wins when both limits are broken, which can happen if the far distance is
            // smaller than the near one.
            fadeState = tooNear ? 2 : 3;
            break;
        case 1: {
            if (!(alphaMove.current > 0.0f)) break;
            if (!parts && chara != nullptr && chara->hidden) chara->hidden = false;
            // The talk camera's return keeps the player hidden (engine characters have no
            // keep-visible mark).
            const FMCameraNpcTalk* talk = FMCameraNpcTalk::instance();
            const bool talkHide = parts && talk != nullptr && talk->returning;
            if (!tooNear && !tooFar && !talkHide) break;
            hideForCamera(parts);
            // Only a purely far case takes the slow fade and the far state; near and the talk
            // camera share the quick one.
            if (tooFar && !tooNear && !talkHide) {
                alphaMove.moveTo(0.0f, d::kFarFadeTime);
                fadeState = 3;
            } else {
                alphaMove.moveTo(0.0f, d::kNearFadeTime);
                fadeState = 2;
            }
            break;
        }
        case 2:
            if (distance > nearDistance && alphaMove.current <= 1.0f) {
                showOver(d::kNearFadeTime);
            } else if (parts) {
                // The player's parts are hidden again on every call while the camera stays near,
                // in case something else has shown them.
                hideForCamera(parts);
            }
            break;
        case 3:
            // The lower bound of 0 keeps the limit from going negative when the far distance is
            // under 300.
            if (distance <= std::max(farDistance - d::kFarReturnMargin, 0.0f) &&
                alphaMove.current <= 1.0f) {
                showOver(d::kFarFadeTime);
            }
            break;
        default:
            break;
    }
}

// Called on the person to be addressed, with the player passed in. Returns true only when the
// matching button was pressed this frame; the prompt icon is set or removed on the way. With force
// set, distance, angle and visibility no longer matter.
bool FMICharacter::checkTalk(const FMICharacter& player, std::int32_t kind, bool force) {
    namespace d = fm_character_fade_detail;
    const Vector4 own = getPosition();
    const Vector4 from = player.getPosition();
    const float dx = own.x - from.x, dy = own.y - from.y, dz = own.z - from.z;
    const bool shown = chara == nullptr || (chara->visible && !chara->hidden);
    bool facing = false;
    // The reach ignores height, but the angle below does not. A person 50 ahead and 200 above is
    // within reach, yet about 76 degrees off the facing and so refused.
    if (std::sqrt(dx * dx + dz * dz) < d::kTalkDistance && shown) {
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // At the same spot there is no direction to divide out, so the person counts as not faced.
        if (length > 0.0f) {
            const float yaw = player.getBrainRotation().y;
            const Vector4 forward = matrixRotationY(yaw).rotateVector({0.0f, 0.0f, 1.0f, 0.0f});
            const Vector4 toward{dx / length, dy / length, dz / length, 0.0f};
            // The dot product is clamped because rounding could push it slightly past 1, where
            // acos gives no number.
            facing = std::fabs(std::acos(vector3DotClamped(forward, toward))) <= d::kTalkAngle;
        }
    }
    FMAdvertiseCore* advertise = FMAdvertiseCore::instance();
    if (!force && !facing) {
        if (advertise != nullptr) advertise->hideTalkPromptIcon();
        return false;
    }
    // Kind 0 is talking; every other value is treated as a present.
    const bool talk = kind == 0;
    const std::int32_t icon = talk ? d::kTalkIcon : d::kPresentIcon;
    const std::int32_t second = talk ? -1 : d::kPresentSecond;
    if (advertise != nullptr)
        advertise->setPromptIcon(FMAdvertiseCore::kTalkPromptId, icon, second);
    return vantor::isPadButton(talk ? d::kTalkButton : d::kPresentButton, vantor::PAD_QUERY_PRESSED,
                               talk ? "Talk" : "Present");
}
