// The debug camera controller: free flight from the pad.
#include "camera/camera/camera_c_debug.h"

#include <cmath>

#include "app/input/input.h"
#include "app/memory/screen.h"
#include "camera/camera/camera.h"

namespace {

constexpr const char* kDebugCameraLabel = "#DebugCamera";
constexpr float kDebugCameraDamping = 0.8f;
constexpr float kDebugCameraDeadZone = 0.25f;

// (0, 0, distance) turned by (-pitch, yaw, 0): the eye's offset from the position.
Vector4 debugCameraOrbit(float distance, float pitch, float yaw) {
    // Shared by update and getPoint, so the eye reported matches the eye placed, apart from the
    // shake.
    return matrixRotationXYZ(-pitch, yaw, 0.0f).rotateVector({0.0f, 0.0f, distance, 0.0f});
}

}  // namespace

// Only stores inputs; update turns them into motion. Update does not clear them, so this has to be
// called every frame, or the camera keeps flying on the last values.
bool CameraCDebug::handlePadControl() {
    float s = vantor::isPadButton(3, vantor::PAD_QUERY_PRESSED, kDebugCameraLabel) ? 5.0f : 1.0f;
    if (vantor::isPadButton(0, vantor::PAD_QUERY_PRESSED, kDebugCameraLabel)) s *= 0.2f;
    inputPitch = vantor::getCameraRotationInput(1) * s;
    inputYaw = vantor::getCameraRotationInput(0) * s;
    inputDistance = vantor::getCameraRotationInput(2) * s * 100.0f;

    float stickX = 0.0f;
    float stickY = 0.0f;
    vantor::getPadStickLeft(&stickX, &stickY, kDebugCameraLabel, kDebugCameraDeadZone);
    const bool up = vantor::isPadButton(5, vantor::PAD_QUERY_HELD, kDebugCameraLabel);
    const bool down = vantor::isPadButton(4, vantor::PAD_QUERY_HELD, kDebugCameraLabel);
    // Both buttons held, or neither, give no vertical motion.
    const float vertical = up == down ? 0.0f : (up ? 1.0f : -1.0f);
    // At yaw 0 and pitch 0 the eye sits on the +z side and looks along -z, so the negated stickY
    // makes a positive stick value move forward in the view. The vector is then turned by the yaw
    // alone, so looking up or down does not tilt the flight path.
    const Vector4 local{s * 100.0f * stickX, s * 100.0f * vertical, -s * 100.0f * stickY, 0.0f};
    inputTranslation = matrixRotationY(yaw).rotateVector(local);
    return true;
}

bool CameraCDebug::update(float dt, Camera& camera) {
    // With a constant input i the velocity climbs toward 4 x i, because v = (v + i) x 0.8 settles
    // there: an input of 100 gives 80, then 144, and in the end 400. With the input at zero, each
    // call leaves 80 percent of the speed, so the camera glides to a stop.
    velocity = {(velocity.x + inputTranslation.x) * kDebugCameraDamping,
                (velocity.y + inputTranslation.y) * kDebugCameraDamping,
                (velocity.z + inputTranslation.z) * kDebugCameraDamping,
                (velocity.w + inputTranslation.w) * kDebugCameraDamping};
    distanceVelocity = (distanceVelocity + inputDistance) * kDebugCameraDamping;
    pitchVelocity = (pitchVelocity + inputPitch) * kDebugCameraDamping;
    yawVelocity = (yawVelocity + inputYaw) * kDebugCameraDamping;

    // Integrated after the velocities, so a new input already moves the camera in this frame.
    position = {position.x + velocity.x * dt, position.y + velocity.y * dt,
                position.z + velocity.z * dt, position.w + velocity.w * dt};
    distance += distanceVelocity * dt;
    pitch += pitchVelocity * dt;
    yaw += yawVelocity * dt;

    const Vector4 orbit = debugCameraOrbit(distance, pitch, yaw);
    // The shake is added to eye and target alike, which shifts the view without turning it. It is
    // not written to position, so it does not build up from frame to frame, and getPoint answers
    // without it.
    const float eye[4] = {position.x + orbit.x + shakeOffset.x,
                          position.y + orbit.y + shakeOffset.y,
                          position.z + orbit.z + shakeOffset.z, 1.0f};
    const float target[4] = {position.x + shakeOffset.x, position.y + shakeOffset.y,
                             position.z + shakeOffset.z, 1.0f};
    // The roll is applied by turning the up vector, which is why setup gets 0 as its roll below.
    const Vector4 upVector = makeRotationZ(roll).rotateVector({0.0f, 1.0f, 0.0f, 0.0f});
    const float up[4] = {upVector.x, upVector.y, upVector.z, 0.0f};

    camera.setOrthographic(!perspective);
    if (perspective) {
        const int height = vantor::getScreenHeight();
        // A back buffer without height would divide by zero, so the aspect falls back to 1.
        const float aspect =
            height > 0 ? static_cast<float>(vantor::getScreenWidth()) / static_cast<float>(height)
                       : 1.0f;
        // Field of view and extra are passed back as the camera holds them, so a value that
        // Camera::update has just written from its curve survives the set-up.
        camera.setup(eye, target, up, 0.0f, camera.fovY, 0.5f, 50000.0f, aspect, camera.extra);
    } else {
        camera.setup(eye, target, up, 0.0f, camera.fovY, -100.0f, 100.0f, 1.0f, camera.extra);
    }
    return true;
}

Vector4 CameraCDebug::getPoint(std::int32_t index) const {
    if (index == 0) {
        const Vector4 orbit = debugCameraOrbit(distance, pitch, yaw);
        return {position.x + orbit.x, position.y + orbit.y, position.z + orbit.z, position.w};
    }
    if (index == 1) return position;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

void CameraCDebug::takeOver(const Vector4& eye, const Vector4& target) {
    // The target becomes the orbit's centre, so getPoint(1) answers the same point after the
    // switch.
    position = target;
    const float dx = eye.x - target.x;
    const float dy = eye.y - target.y;
    const float dz = eye.z - target.z;
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Measured from +z toward +x: an eye 3 units along +x of the target gives atan2(3, 0), a
    // quarter turn. Coinciding points give 0.
    yaw = std::atan2(dx, dz);
    const float hypot = std::sqrt(distance * distance + dy * dy);
    // Coinciding points give no angle: level.
    float ratio = hypot > 0.0f ? distance / hypot : 1.0f;
    if (ratio > 1.0f) ratio = 1.0f;
    pitch = std::acos(ratio);
}
