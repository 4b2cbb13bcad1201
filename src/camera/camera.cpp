// The game camera and its screen set-up.
#include "camera/camera.h"

#include <cmath>

#include "app/memory/screen.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera_controller.h"

// Keeps a camera that is moved by one exchangeable controller, and sets up a view that matches the
// screen in pixels. Each update runs the controller before the base camera, so the base works from
// what the controller has just placed. The camera owns its controller and deletes it on a change
// of kind or at its own end.
Camera::Camera() = default;

Camera::~Camera() { vantor::deleteObject(m_controller); }

void Camera::setControllerKind(std::int32_t kind) {
    if (m_controller == nullptr) {
        m_controller = createCameraController(kind);
        return;
    }
    if (m_controller->getKind() == kind) return;
    // Both points are copied before the old controller is deleted, so the new one can start from
    // the same view.
    const Vector4 eyePoint = m_controller->getPoint(0);
    const Vector4 targetPoint = m_controller->getPoint(1);
    vantor::deleteObject(m_controller);
    m_controller = createCameraController(kind);
    if (m_controller != nullptr) m_controller->takeOver(eyePoint, targetPoint);
}

bool Camera::update(float dt) {
    bool placed = false;
    if (m_controller != nullptr) {
        // Cleared each frame so that an old shake does not carry over.
        m_controller->setShakeOffset({0.0f, 0.0f, 0.0f, 0.0f});
        placed = m_controller->update(dt, *this);
    }
    mgfx::CCamera::update(true, true);
    return placed;
}

void Camera::setNearPlane(float distance) {
    nearDistance = distance;
    projectionDirty = true;
}

void Camera::setFarPlane(float distance) {
    farDistance = distance;
    projectionDirty = true;
}

void setupScreenCamera(Camera& camera) {
    constexpr float kQuarterPi = 0.78539816f;
    const float width = static_cast<float>(vantor::getScreenWidth());
    const float height = static_cast<float>(vantor::getScreenHeight());
    const float halfWidth = width / 2.0f;
    const float halfHeight = height / 2.0f;
    // At this distance the plane z = 0 fills the view exactly: for height 720 it is 360 /
    // tan(22.5°), about 869.
    const float eye[4] = {halfWidth, halfHeight, -halfHeight / std::tan(kQuarterPi / 2.0f), 1.0f};
    const float target[4] = {halfWidth, halfHeight, 0.0f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.setup(eye, target, up, 0.0f, kQuarterPi, 50.0f, 50000.0f, width / height, 1.0f);
}
