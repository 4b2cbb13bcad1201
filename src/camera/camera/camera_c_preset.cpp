// The preset camera: preset views, commands, hand-over and the per-frame transition.
#include "camera/camera/camera_c_preset.h"

#include <cmath>

#include "camera/camera/camera.h"
#include "camera/camera/camera_battle_scene.h"
#include "camera/camera_mode_services.h"

namespace {

// Keeps an eye position, base, on a spot from which the chosen battle actors fit the picture.
// setPreset or an event command sets the view angles, the offset and a transition mode; each
// update then turns the view, asks fit for the ideal eye and lets transition move base towards it
// before the camera is placed. All steps share base, rotation and viewOffset, so their order
// within a frame matters. The scene has to be set before setPreset for its own view to be used,
// and update does nothing without one.
constexpr float kPresetPi = 3.14159265f;
constexpr float kPresetDegree = kPresetPi / 180.0f;

Vector4 presetPresetDegrees(float pitch, float yaw) {
    return {pitch * kPresetDegree, yaw * kPresetDegree, 0.0f, 0.0f};
}

// Rotates a vector along -z, the view direction at zero angles, and adds it to the start. With no
// rotation, (0, 200, 0) and length 500 give (0, 200, -500); w is passed through.
Vector4 presetAhead(const Vector4& from, const Vector4& rotation, float length) {
    const Matrix4 r = matrixRotationXYZ(rotation.x, rotation.y, rotation.z);
    const Vector4 d = r.rotateVector({0.0f, 0.0f, -length, 0.0f});
    return {from.x + d.x, from.y + d.y, from.z + d.z, from.w};
}

// The fit recomputed from a base that already frames the actors may differ in the last bits:
// closer than a thousandth of a unit counts as arrived.
bool presetSamePoint(const Vector4& a, const Vector4& b) {
    return std::fabs(a.x - b.x) <= 0.001f && std::fabs(a.y - b.y) <= 0.001f &&
           std::fabs(a.z - b.z) <= 0.001f;
}

// Times arrive as whole hundredths, so 25 means 0.25 s. The fallback is in seconds and is not
// divided.
float presetHundredths(const EventCommand& cmd, int index, float fallback) {
    std::int32_t value = 0;
    return readArgInt(cmd, index, value) ? static_cast<float>(value) / 100.0f : fallback;
}

std::int32_t presetWord(const EventCommand& cmd, int index) {
    // The result of readArgInt is ignored below, so this start value is what an absent word reads
    // as.
    std::int32_t value = 0;
    readArgInt(cmd, index, value);
    return value;
}

}  // namespace

// The angles are radians, about -9.6 degrees of pitch and -49.3 of yaw. The three position helpers
// start at the same point as the default of fitted.
CameraCPreset::CameraCPreset()
    : rotation{-0.16757f, -0.85972f, 0.0f, 0.0f},
      accel(Vector4{0.0f, 200.0f, 600.0f, 0.0f}),
      spring(Vector4{0.0f, 200.0f, 600.0f, 0.0f}),
      approach(Vector4{0.0f, 200.0f, 600.0f, 0.0f}, 0.1f),
      pitchEase(15.0f * kPresetDegree, 15.0f * kPresetDegree),
      yawEase(30.0f * kPresetDegree, 30.0f * kPresetDegree),
      offsetEase(0.0f, 0.1f) {}

Vector4 CameraCPreset::getPoint(std::int32_t index) const {
    if (index == 0) return base;
    if (index == 1) return presetAhead(base, rotation, 500.0f);
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

// Derives the angles so that presetAhead looks from the eye back at the target. An eye at (0, 300,
// 400) over the origin gives flat = 400, yaw 0, pitch -atan2(300, 400) = -0.6435, and a view
// offset depth of 500.
void CameraCPreset::takeOver(const Vector4& eyePoint, const Vector4& targetPoint) {
    const float dx = eyePoint.x - targetPoint.x;
    const float dy = eyePoint.y - targetPoint.y;
    const float dz = eyePoint.z - targetPoint.z;
    const float flat = std::sqrt(dx * dx + dz * dz);
    base = eyePoint;
    // atan2 of two zeros is 0: coincident points give a level view along -z.
    rotation.y = std::atan2(dx, dz);
    rotation.x = -std::atan2(dy, flat);
    rotation.z = 0.0f;
    viewOffset = {0.0f, 0.0f, std::sqrt(flat * flat + dy * dy), 0.0f};
}

bool CameraCPreset::executeCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    switch (static_cast<std::uint32_t>(cmd[0])) {
        case 0x74000015u:
            setPreset(presetWord(cmd, 1));
            return true;
        case 0x74000016u:
            rotation = {static_cast<float>(presetWord(cmd, 1)) * kPresetDegree,
                        static_cast<float>(presetWord(cmd, 2)) * kPresetDegree,
                        static_cast<float>(presetWord(cmd, 3)) * kPresetDegree, 0.0f};
            dirty = 1;
            return true;
        case 0x74000017u:
            // An absent mode reads as 0, which is a mode of its own, while an absent time becomes
            // 1 s. The number is not range-checked; transition treats unlisted ones as a jump.
            transitionMode = presetWord(cmd, 1);
            transitionTime = presetHundredths(cmd, 2, 1.0f);
            dirty = 1;
            return true;
        default:
            return false;
    }
}

void CameraCPreset::setPreset(std::int32_t id) {
    if (id == presetId) {
        // Asking for the current preset again keeps its view and only switches to jumping, except
        // for 2, 6 and 16, which keep the mode they have.
        if (id != 2 && id != 6 && id != 16) transitionMode = 4;
        return;
    }
    // Settings are layered from here: general defaults first, then the scene's view, then the
    // preset's own values. Mode 5 remains for presets whose case does not choose another.
    transitionMode = 5;
    rotationSpeed = {0.0f, 0.0f, 0.0f, 0.0f};
    transitionTime = 0.25f;
    dirty = 1;
    presetId = id;
    points.clear();
    rotation = presetPresetDegrees(-13.5f, -10.3f);
    viewOffset = {0.0f, 41.0f, 180.0f, 0.0f};
    if (const CameraBattleSceneInfo* info = sceneInfo()) {
        viewOffset = info->viewOffset;
        rotation = info->rotation;
        // A locked scene replaces the requested preset by 13, except for 2 and 6. The switch below
        // therefore has to test presetId and not id.
        if (info->lock != 0 && id != 2 && id != 6) presetId = 13;
    }
    const Vector4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    switch (presetId) {
        case 2:
            rotation = presetPresetDegrees(-6.0f, 140.0f);
            // The speed is per second, so the view takes 36 s for a full turn.
            rotationSpeed.y = 10.0f * kPresetDegree;
            viewOffset = {-35.0f, 9.0f, -48.0f, 0.0f};
            base = zero;
            points.push_back({0.0f, 50.0f, 400.0f, 0.0f});
            transitionMode = 4;
            break;
        case 3:
            rotation = presetPresetDegrees(-15.0f, -49.0f);
            viewOffset = {50.0f, 10.0f, 400.0f, 0.0f};
            base = zero;
            transitionMode = 4;
            break;
        // These keep the scene's or the default view and only move base to the origin.
        case 4:
        case 5:
            base = zero;
            transitionMode = 4;
            break;
        case 6:
            rotation = presetPresetDegrees(-20.0f, -10.0f);
            rotationSpeed.y = 5.0f * kPresetDegree;
            viewOffset = {0.0f, 0.0f, 1000.0f, 0.0f};
            base = zero;
            points.push_back({0.0f, 50.0f, 0.0f, 0.0f});
            transitionMode = 4;
            break;
        case 13:
        case 16:
            transitionMode = 4;
            break;
        case 23:
        case 24:
            rotation = presetPresetDegrees(-30.0f, 180.0f);
            viewOffset = {0.0f, 0.0f, 300.0f, 0.0f};
            transitionTime = 0.25f;
            // Makes the next transition step start from the current base with the new duration
            // instead of continuing an earlier move.
            transitionStarted = 0;
            transitionMode = 1;
            break;
        default:
            break;
    }
}

void CameraCPreset::setBattleScene(CameraBattleScene* battleScene, const BtlField* field) {
    scene = battleScene;
    battleField = field;
}

const CameraBattleSceneInfo* CameraCPreset::sceneInfo() const {
    return scene != nullptr ? scene->sceneInfo() : nullptr;
}

bool CameraCPreset::isPresetActive() const {
    return presetId != -1 && presetId != 0 && presetId != 1 && scene != nullptr;
}

bool CameraCPreset::update(float dt, Camera& camera) {
    // Written as a negation so that a NaN dt is refused as well.
    if (!isPresetActive() || !(dt > 0.0f)) return false;
    // The eases advance before transition runs, because mode 7 there only reads their current
    // values.
    pitchEase.update(dt);
    yawEase.update(dt);
    offsetEase.update(dt);
    // The turn comes before fit, so the actors are measured in the view that this frame will show.
    if (rotationSpeed.x != 0.0f || rotationSpeed.y != 0.0f || rotationSpeed.z != 0.0f ||
        rotationSpeed.w != 0.0f) {
        rotation.x += rotationSpeed.x * dt;
        rotation.y += rotationSpeed.y * dt;
        rotation.z += rotationSpeed.z * dt;
        rotation.w += rotationSpeed.w * dt;
        dirty = 1;
    }
    fitted = fit(camera.fovY, camera.aspect);
    // A non-zero keepDirty, the default, clears the mark once the fit is done; with 0 the mark
    // stays set.
    if (keepDirty != 0) dirty = 0;
    transition(dt);
    // The length of 100 only gives the camera a direction to look in. The up vector is fixed at
    // +y, whatever the rotation holds.
    placeCamera(camera, base, presetAhead(base, rotation, 100.0f), {0.0f, 1.0f, 0.0f, 0.0f},
                shakeOffset);
    return true;
}

// fitted is computed anew every frame, so the gradual modes aim at it again on each step and
// follow actors that move during the transition.
void CameraCPreset::transition(float dt) {
    if (presetSamePoint(base, fitted)) return;
    const float seconds = transitionTime > 0.0f ? transitionTime : 0.0f;
    switch (transitionMode) {
        case 0:
            approach.target = fitted;
            approach.update(dt);
            base = approach.current;
            break;
        case 1:
            if (transitionStarted == 0) {
                approach.current = base;
                approach.target = fitted;
                approach.setDuration(seconds);
                transitionStarted = 1;
            }
            approach.target = fitted;
            approach.update(dt);
            base = approach.current;
            break;
        // Holds the eye where it is, although the fit is still measured every frame.
        case 2:
            break;
        case 3:
            spring.target = fitted;
            // Takes no dt, so this mode advances per call and not by elapsed time.
            spring.update();
            base = spring.current;
            break;
        // Cuts to the fit under a post effect. Since base then equals fitted, the early return
        // above prevents another request until the fit moves by more than 0.001.
        case 5:
            cameraModeServices().requestPostEffect(3, 0, seconds);
            base = fitted;
            break;
        case 6:
            // The first step cuts like mode 5 and seats the helper on the fit, so later steps
            // follow the actors from there instead of from an old position.
            if (transitionStarted == 0) {
                cameraModeServices().requestPostEffect(3, 0, seconds);
                base = fitted;
                approach.current = approach.target = fitted;
                transitionStarted = 1;
                break;
            }
            approach.target = fitted;
            approach.update(dt);
            base = approach.current;
            break;
        case 7:
            if (transitionStarted == 0) {
                approach.current = base;
                approach.target = fitted;
                approach.setDuration(seconds);
                // Only loads the angle and depth eases. They were already advanced in update, so
                // on this first step rotation and depth keep their start values and begin to move
                // on the next frame, while approach takes its first step now.
                pitchEase.current = rotation.x;
                pitchEase.target = rotationGoal.x;
                pitchEase.setDuration(seconds);
                yawEase.current = rotation.y;
                yawEase.target = rotationGoal.y;
                yawEase.setDuration(seconds);
                offsetEase.current = viewOffset.z;
                // The z of rotationGoal is a depth for the view offset, not an angle.
                offsetEase.target = rotationGoal.z;
                offsetEase.setDuration(seconds);
                transitionStarted = 1;
            }
            approach.target = fitted;
            approach.update(dt);
            rotation.x = pitchEase.current;
            rotation.y = yawEase.current;
            viewOffset.z = offsetEase.current;
            base = approach.current;
            break;
        // Mode 4 and unlisted numbers jump to the fit without a post effect.
        default:
            base = fitted;
            break;
    }
}
