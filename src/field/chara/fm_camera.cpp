// The field camera holder and the camera it owns.
#include "field/chara/fm_camera.h"

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"

FMCamera::FMCamera() : VNSingleton(this) {}

// The body runs before the singleton base is torn down, so the base is still intact while the
// camera is deleted.
FMCamera::~FMCamera() { destroyCamera(); }

bool FMCamera::createCamera() {
    // Frees the old camera before allocating, so a failed allocation leaves the holder empty
    // rather than holding the previous camera.
    destroyCamera();
    m_camera = vantor::newObject<Camera>();
    if (m_camera == nullptr) return false;
    setupFieldCamera(*m_camera);
    return true;
}

void FMCamera::destroyCamera() {
    // Cleared first: the controller asks the services about the camera while it dies.
    Camera* camera = m_camera;
    m_camera = nullptr;
    vantor::deleteObject(camera);
}

bool FMCamera::update(float dt) { return m_camera != nullptr && m_camera->update(dt); }

bool FMCamera::handleInput(float dt) { return m_camera != nullptr && m_camera->handleInput(dt); }

void FMCamera::setControllerKind(std::int32_t kind) {
    if (m_camera == nullptr) return;
    // The view is reset before the switch, and without comparing kinds, so asking for the present
    // kind again still restores the default view.
    setupFieldCamera(*m_camera);
    m_camera->setControllerKind(kind);
}

bool FMCamera::hasController() const {
    return m_camera != nullptr && m_camera->controller() != nullptr;
}

CameraC* FMCamera::getController() const {
    return m_camera != nullptr ? m_camera->controller() : nullptr;
}

// The readiness answer is discarded.
void FMCamera::callControllerSlot5() {
    if (CameraC* controller = getController()) static_cast<void>(controller->isReady());
}
