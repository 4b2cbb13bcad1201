// What the cameras and post effects ask of the field world, which lives above them: the camera
// of the field's camera holder. The program's entry installs the field area's implementation;
// tests install their own. Until then, and after a null install, the neutral services know no
// field camera. Game thread only.
#pragma once

namespace mgfx {
class CCamera;
}

class CameraFieldServices {
public:
    virtual ~CameraFieldServices() = default;
    // The camera the field's camera holder holds; null when there is no holder or camera.
    virtual const mgfx::CCamera* fieldCamera() { return nullptr; }
};

// The installed services (the neutral ones when none is installed).
CameraFieldServices& cameraFieldServices();
// Installs services that outlive their use; null restores the neutral ones. Answers the
// services installed before (null for the neutral ones).
CameraFieldServices* setCameraFieldServices(CameraFieldServices* services);

// Installs services for a scope and puts back what was installed before.
class ScopedCameraFieldServices {
public:
    explicit ScopedCameraFieldServices(CameraFieldServices* services)
        : m_previous(setCameraFieldServices(services)) {}
    ~ScopedCameraFieldServices() { setCameraFieldServices(m_previous); }
    ScopedCameraFieldServices(const ScopedCameraFieldServices&) = delete;
    ScopedCameraFieldServices& operator=(const ScopedCameraFieldServices&) = delete;

private:
    CameraFieldServices* m_previous;
};
