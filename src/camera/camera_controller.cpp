// Camera controllers: the base and the manual kind.
#include "camera/camera_controller.h"

#include <cmath>

#include "app/modes/core/object_heap.h"
#include "camera/camera.h"

// Gives the controller base its do-nothing answers and implements the manual kind, which passes a
// stored eye and target on to the camera. takeOver stores the two points, and update sends them
// out on each call with the shake added. The stored points themselves stay unshaken, so getPoint
// and getHeading do not see the shake and it cannot build up from frame to frame.
bool CameraC::update(float /*dt*/, Camera& /*camera*/) { return true; }

Vector4 CameraC::getPoint(std::int32_t /*index*/) const { return {0.0f, 0.0f, 0.0f, 0.0f}; }

void CameraC::takeOver(const Vector4& /*eye*/, const Vector4& /*target*/) {}

bool CameraCManual::update(float /*dt*/, Camera& camera) {
    const float eyePoint[4] = {eye.x + shakeOffset.x, eye.y + shakeOffset.y, eye.z + shakeOffset.z,
                               1.0f};
    const float targetPoint[4] = {target.x + shakeOffset.x, target.y + shakeOffset.y,
                                  target.z + shakeOffset.z, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.setEye(eyePoint);
    camera.setTarget(targetPoint);
    camera.setUp(up);
    camera.viewDirty = true;
    return true;
}

Vector4 CameraCManual::getPoint(std::int32_t index) const {
    if (index == 0) return eye;
    if (index == 1) return target;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

float CameraCManual::getHeading() const {
    const float dx = target.x - eye.x;
    const float dy = target.y - eye.y;
    const float dz = target.z - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With the initial eye (0, 2, 6) and the origin as target, dz is -6 and the length about
    // 6.325, so dot is 0.949 and the heading about 0.32 rad. When both points coincide, the zero
    // dot gives a quarter turn.
    float dot = length > 0.0f ? -dz / length : 0.0f;
    // Written as a negated comparison so that a NaN, which fails every comparison, is also
    // replaced by the limit instead of reaching acos.
    if (!(dot < 0.999999f)) dot = 0.999999f;
    if (!(dot > -0.999999f)) dot = -0.999999f;
    return std::acos(dot);
}

void CameraCManual::takeOver(const Vector4& eyePoint, const Vector4& targetPoint) {
    eye = eyePoint;
    target = targetPoint;
}

CameraC* createCameraController(std::int32_t kind) {
    if (kind == 1) return vantor::newObject<CameraCManual>();
    return nullptr;
}
