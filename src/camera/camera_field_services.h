// What the cameras and post effects ask of the field world, which lives above them: the camera
// of the field's camera holder, the per-map camera settings, the field characters and the
// player, the talk camera, the field state on top and the collision scene the camera's rays use.
// The program's entry installs the field area's implementation; tests install their own. Until
// then, and after a null install, the neutral services know no field camera, no settings (the field
// camera then has no areas), no character, no state core and no collision scene. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CCamera;
}
namespace vantor {
class VNCollisionScene;
}
class CameraC;
class CameraFieldChara;
class CameraMapSettings;

class CameraFieldServices {
public:
    virtual ~CameraFieldServices() = default;
    // The camera the field's camera holder holds; null when there is no holder or camera.
    virtual const mgfx::CCamera* fieldCamera() { return nullptr; }
    // New settings of the map (vantor::newObject; the caller deletes them with
    // vantor::deleteObject); null without memory or field. A map without a file has no areas.
    virtual CameraMapSettings* createCameraSettings(std::int32_t /*mapId*/) { return nullptr; }
    // The current field map id; -1 without a field.
    virtual std::int32_t currentFieldMapId() { return -1; }
    // The field character with the event id, the player; null when there is none. Good for the
    // frame.
    virtual CameraFieldChara* findFieldCharacter(std::int32_t /*eventId*/) { return nullptr; }
    virtual CameraFieldChara* player() { return nullptr; }
    // Stores the field controller in the talk camera (null clears it when it is the one kept).
    virtual void registerTalkCamera(CameraC* /*controller*/) {}
    virtual void unregisterTalkCamera(CameraC* /*controller*/) {}
    // The type of the field state on top; false when there is no state core.
    virtual bool currentStateType(std::int32_t& /*type*/) { return false; }
    // The collision scene of the field camera's rays; null without one.
    virtual vantor::VNCollisionScene* collisionScene() { return nullptr; }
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
