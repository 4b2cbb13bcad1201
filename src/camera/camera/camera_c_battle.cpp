// The battle camera kinds: start values, points, commands and pad speeds.
#include "camera/camera/camera_c_battle.h"

#include <algorithm>

#include "app/input/input.h"
#include "camera/camera_mode_services.h"

namespace {

constexpr float kBattlePi = 3.14159265f;
constexpr float kBattleDegree = kBattlePi / 180.0f;

// 5 when button 3 was pressed this frame, else 1; a fifth of that when button 0 was.
float battlePadSpeedScale() {
    float s = vantor::isPadButton(3, vantor::PAD_QUERY_PRESSED, "#") ? 5.0f : 1.0f;
    // Both buttons together cancel out: 5 x 0.2 = 1.
    if (vantor::isPadButton(0, vantor::PAD_QUERY_PRESSED, "#")) s *= 0.2f;
    return s;
}

}  // namespace

CameraCBattlePlayer::CameraCBattlePlayer()
    : third(5.0f),
      fourth(45.0f),
      lengthSpring(5.0f),
      target(Vector4{0.0f, 0.0f, 0.0f, 0.0f}, 5.5f),
      pitch(20.0f * kBattleDegree, 30.0f * kBattleDegree),
      yaw(90.0f * kBattleDegree, 70.0f * kBattleDegree),
      distance(4.0f, 3.0f) {
    // Hides the cut to this camera.
    cameraModeServices().requestPostEffect(3, 0, 0.25f);
}

// The eye is computed on each call from the current eases and offsets and is not cached, so an
// offset set by executeCommand shows in the next call. Turning (0, 0, distance) keeps its length,
// so the eye is distance.current away from the target at any angle.
Vector4 CameraCBattlePlayer::getPoint(std::int32_t index) const {
    if (index == 1) return target.current;
    if (index != 0) return {0.0f, 0.0f, 0.0f, 0.0f};
    const Matrix4 r = matrixRotationXYZ(-(pitch.current + pitchOffset.value),
                                        yaw.current + yawOffset.value, 0.0f);
    const Vector4 d = r.rotateVector({0.0f, 0.0f, distance.current, 0.0f});
    const Vector4& t = target.current;
    return {t.x + d.x, t.y + d.y, t.z + d.z, t.w};
}

float CameraCBattlePlayer::getHeading() const {
    const float limit = 15.0f * kBattleDegree;
    // Only the heading limits the offset. With yaw 90 and offset 40 degrees it answers 105, while
    // getPoint places the eye at the full 130.
    return yaw.current + std::clamp(yawOffset.value, -limit, limit);
}

bool CameraCBattlePlayer::handlePadControl() {
    // The speeds are replaced on each call, not summed, so a centred stick sets them back to 0.
    const float s = battlePadSpeedScale() * 0.4f;
    pitchOffset.speed = vantor::getCameraRotationInput(0) * s;
    yawOffset.speed = vantor::getCameraRotationInput(1) * s;
    return true;
}

bool CameraCBattlePlayer::setupFromCommand(const EventCommand& cmd) {
    // The empty test must come first, since cmd[0] needs at least one entry.
    return !cmd.empty() && static_cast<std::uint32_t>(cmd[0]) == 0x74000001u;
}

bool CameraCBattlePlayer::executeCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    // The results of readArgInt are not looked at, so these zeros are what counts for an argument
    // it does not write.
    std::int32_t a = 0;
    std::int32_t b = 0;
    switch (static_cast<std::uint32_t>(cmd[0])) {
        case 0x74000009u:
        case 0x74000011u:
        case 0x74000014u:
            return true;
        case 0x74000012u:
            readArgInt(cmd, 1, a);
            third.value = static_cast<float>(a);
            return true;
        case 0x74000013u:
            readArgInt(cmd, 1, a);
            readArgInt(cmd, 2, b);
            // The arguments are hundredths of a degree: 1500 becomes 15 degrees, or about 0.262
            // radians. The offset value itself is set, so the angle changes at once and not
            // through the speed.
            pitchOffset.value = static_cast<float>(a) / 100.0f * kBattleDegree;
            yawOffset.value = static_cast<float>(b) / 100.0f * kBattleDegree;
            return true;
        default:
            return false;
    }
}

CameraCBattlePlayer2::CameraCBattlePlayer2()
    : extraA(15.0f * kBattleDegree),
      extraB(0.0f),
      extraC(45.0f),
      extraSpringA(15.0f * kBattleDegree),
      extraEase(2.0f, 1.0f) {
    // These members belong to the base class, so they can only be assigned here, after its
    // constructor has run, and they replace the values it set.
    presetId = 22;
    transitionMode = 6;
    transitionTime = 0.25f;
    dirty = 1;
    keepDirty = 0;
    approach.rate = 5.0f;
    viewOffset = {0.0f, 0.0f, 0.0f, 0.0f};
    // Target and current start equal, so the ease is at rest at 30 degrees until someone sets
    // another target; the yaw below does the same at 90.
    pitchEase.target = pitchEase.current = 30.0f * kBattleDegree;
    pitchEase.rate = 30.0f * kBattleDegree;
    yawEase.target = yawEase.current = 90.0f * kBattleDegree;
    yawEase.rate = 30.0f * kBattleDegree;
}

bool CameraCBattlePlayer2::handlePadControl() {
    const float s = battlePadSpeedScale();
    extraA.speed = vantor::getCameraRotationInput(0) * s;
    extraB.speed = vantor::getCameraRotationInput(1) * s;
    // No pad axis drives the third value, so a speed left by someone else is cleared here on each
    // call.
    extraC.speed = 0.0f;
    return true;
}
