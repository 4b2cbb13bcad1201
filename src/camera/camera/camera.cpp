// The game camera: frame step, controller switch, field-of-view curve and the screen set-ups.
#include "camera/camera/camera.h"

#include <cmath>

#include "app/memory/screen.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/event_exec_camera.h"

namespace {

constexpr float kCameraPi = 3.14159265f;

bool cameraValidControllerKind(std::int32_t kind) { return kind >= 0 && kind <= 8 && kind != 7; }

}  // namespace

// Made in one order and deleted in the reverse one, with the controller, which is made later,
// going first. The controller stays null here, so update and handleInput answer false until
// setControllerKind or adoptController supplies one.
Camera::Camera() {
    m_eventExec = vantor::newObject<EventExecCamera>(this);
    m_quake = vantor::newObject<CameraQuake>();
    m_fov = vantor::newObject<CameraFov>();
}

Camera::~Camera() {
    vantor::deleteObject(m_controller);
    vantor::deleteObject(m_fov);
    vantor::deleteObject(m_quake);
    vantor::deleteObject(m_eventExec);
}

void Camera::setControllerKind(std::int32_t kind) {
    // A kind that makes no controller keeps the one there is.
    if (!cameraValidControllerKind(kind)) return;
    // The first controller gets no takeOver, as there is no earlier eye or target to pass on; it
    // starts from its own default values.
    if (m_controller == nullptr) {
        m_controller = createCameraController(kind);
        return;
    }
    // The test goes by the kind the controller reports, not by the number it was made from.
    if (m_controller->getKind() == kind) return;
    // The replacement is made before the old controller is touched, so a failed creation leaves
    // the camera with a working controller.
    CameraC* next = createCameraController(kind);
    if (next == nullptr) return;
    // Both points must be read before the delete below, since the old controller computes them
    // from its own state.
    const Vector4 eyePoint = m_controller->getPoint(0);
    const Vector4 targetPoint = m_controller->getPoint(1);
    vantor::deleteObject(m_controller);
    m_controller = next;
    m_controller->takeOver(eyePoint, targetPoint);
}

bool Camera::update(float dt) {
    if (m_controller == nullptr) return false;
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
    if (m_quake != nullptr) {
        m_quake->update(dt);
        offset = m_quake->getOffset();
    }
    // The offset has to arrive before the controller's update, because the controller adds it
    // while placing eye and target. Without a quake it is zero, which also clears the offset of an
    // earlier frame.
    m_controller->setShakeOffset(offset);
    // The curve runs before the controller because a controller may hand fovY back to setup, as
    // CameraCDebug does; the other way round it would place the camera with last frame's value. An
    // idle curve leaves fovY as it is.
    if (m_fov != nullptr) {
        m_fov->advance(dt);
        if (m_fov->isRunning()) setFovY(m_fov->evaluate());
    }
    const bool placed = m_controller->update(dt, *this);
    // The rebuild comes last so that the matrices hold this frame's eye, target and field of view.
    // This is the base class overload, which does not step the quake, the curve or the controller.
    mgfx::CCamera::update(true, true);
    return placed;
}

bool Camera::handleInput(float dt) {
    if (m_controller == nullptr) return false;
    return m_controller->handleInput(dt, *this);
}

void Camera::startFov(float targetFovRadians, float duration, std::int32_t curveId) {
    if (m_fov == nullptr) return;
    // The ease starts from fovY at the time of the call, so one begun while another is running
    // carries on from the value reached instead of jumping back.
    m_fov->start(curveId, fovY, targetFovRadians, duration);
}

void Camera::startQuake(std::int32_t quakeId, float duration) {
    if (m_quake != nullptr) m_quake->start(quakeId, duration);
}

void Camera::releaseController() {
    vantor::deleteObject(m_controller);
    // Cleared so that neither the destructor nor a later setControllerKind deletes the same
    // controller again, and so that the null checks in the other methods hold.
    m_controller = nullptr;
}

void Camera::adoptController(CameraC* controller) {
    // Without this check, adopting the current controller would delete it and then keep the
    // dangling pointer.
    if (controller == m_controller) return;
    vantor::deleteObject(m_controller);
    m_controller = controller;
}

bool Camera::isControllerReady() const {
    return m_controller != nullptr && m_controller->isReady();
}

void Camera::resetControllerFov() {
    if (m_controller != nullptr) m_controller->resetFov();
}

void Camera::adjustControllerFov(float a, float b) {
    if (m_controller != nullptr) m_controller->adjustFov(a, b);
}

// The forced rebuild makes changes that so far only marked the projection dirty, such as
// setNearPlane, show in the copy. The caller must provide room for 16 floats.
void Camera::getViewProjection(float out[16]) {
    mgfx::CCamera::update(true, true);
    for (int i = 0; i < 16; ++i) out[i] = viewProjection[i];
}

void Camera::setEyePoint(const Vector4& p) {
    const float point[4] = {p.x, p.y, p.z, 1.0f};
    setEye(point);
}

void Camera::setNearPlane(float distance) {
    nearDistance = distance;
    // The matrix itself is not rebuilt here; it follows with the next matrix update, for example
    // in Camera::update or getViewProjection.
    projectionDirty = true;
}

void Camera::setFarPlane(float distance) {
    farDistance = distance;
    projectionDirty = true;
}

namespace {

void setupCentredCamera(Camera& camera, float nearPlane) {
    constexpr float kQuarterPi = kCameraPi / 4.0f;
    const float width = static_cast<float>(vantor::getScreenWidth());
    const float height = static_cast<float>(vantor::getScreenHeight());
    const float halfWidth = width / 2.0f;
    const float halfHeight = height / 2.0f;
    // At distance (H/2) / tan(fov/2) the view is exactly H units high in the plane z = 0, so one
    // unit there covers one back-buffer pixel. For H = 720 that is 360 / 0.41421, or about 869.1,
    // which puts the eye at z = -869.1.
    const float eye[4] = {halfWidth, halfHeight, -halfHeight / std::tan(kQuarterPi / 2.0f), 1.0f};
    const float target[4] = {halfWidth, halfHeight, 0.0f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.setup(eye, target, up, 0.0f, kQuarterPi, nearPlane, 50000.0f, width / height, 1.0f);
}

}  // namespace

void setupScreenCamera(Camera& camera) { setupCentredCamera(camera, 50.0f); }

void setupBattleCamera(Camera& camera) { setupCentredCamera(camera, 10.0f); }

void setupFieldCamera(Camera& camera) {
    const float width = static_cast<float>(vantor::getScreenWidth());
    const float height = static_cast<float>(vantor::getScreenHeight());
    // Eye and target coincide, so this state has no view direction yet. CameraCFieldMap::applyArea
    // tests for exactly that and then does not derive a yaw from the camera.
    const float point[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.setup(point, point, up, 0.0f, kCameraPi / 8.0f, 50.0f, 100000.0f, width / height, 1.0f);
}

// Multiplies the point as a row vector (p.x, p.y, p.z, 1), so the translation sits in m[12] to
// m[15]; p.w is ignored. The result is in the fixed base layout size, whatever the size of the
// back buffer.
Vector4 projectToScreen(Camera& camera, const Vector4& p) {
    camera.mgfx::CCamera::update(true, true);
    const float* m = camera.viewProjection;
    const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    const float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    const float width = static_cast<float>(vantor::kBaseScreenWidth);
    const float height = static_cast<float>(vantor::kBaseScreenHeight);
    // Written as a negated comparison so that a w that is not a number takes this branch too, as
    // does a w of 0, before anything is divided by it.
    if (!(w > 0.0f) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        // Behind the eye plane: far off the layout, on the side the point lies (left and above
        // when it cannot be told), never on screen.
        const float offscreen = 1.0e6f;
        const float sx = (std::isfinite(x) && x > 0.0f) ? -1.0f : 1.0f;
        const float sy = (std::isfinite(y) && y > 0.0f) ? 1.0f : -1.0f;
        return {width / 2.0f + sx * offscreen, height / 2.0f + sy * offscreen, 0.0f, 0.0f};
    }
    // Maps -1..1 to the layout with y turned downward: x/w = 0.5 and y/w = 0.5 give (1.5 x 640,
    // 360 x 0.5) = (960, 180).
    const Vector4 out{(x / w + 1.0f) * width / 2.0f, height / 2.0f * (1.0f - y / w), -(z / w),
                      0.0f};
    // A tiny positive w passes the test above but can still overflow the division: 100 / 1e-37
    // exceeds the float range. Such points get a fixed position far outside the layout.
    if (std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z)) return out;
    return {-1.0e6f, -1.0e6f, 0.0f, 0.0f};
}
