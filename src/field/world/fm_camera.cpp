// The field's camera holder singleton and the camera it owns.
#include "field/world/fm_camera.h"

#include <new>

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"

namespace {
FMCamera* g_fieldCameraHolder = nullptr;
constexpr int kFieldControllerKind = 8;
}  // namespace

FMCamera::FMCamera() : m_camera(vantor::newObject<Camera>()) {
    if (m_camera == nullptr) return;
    setupFieldCamera(*m_camera);
    m_camera->setControllerKind(kFieldControllerKind);
}

FMCamera::~FMCamera() { vantor::deleteObject(m_camera); }

FMCamera* FMCamera::instance() { return g_fieldCameraHolder; }

FMCamera* FMCamera::create() {
    if (g_fieldCameraHolder == nullptr) g_fieldCameraHolder = new (std::nothrow) FMCamera();
    return g_fieldCameraHolder;
}

void FMCamera::destroy() {
    // Cleared first: the controller asks the services about the holder while it dies.
    FMCamera* holder = g_fieldCameraHolder;
    g_fieldCameraHolder = nullptr;
    delete holder;
}

bool FMCamera::handleInput(float dt) { return m_camera != nullptr && m_camera->handleInput(dt); }

bool FMCamera::update(float dt) { return m_camera != nullptr && m_camera->update(dt); }
