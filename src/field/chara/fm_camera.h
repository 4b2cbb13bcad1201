// The field camera holder: the field's handle on the game camera. It owns one camera (made by
// createCamera, deleted by destroyCamera and with the holder), forwards the frame and the pad
// input to it, switches its controller and holds the collision scene the camera's rays use (not
// owned). Without a camera every operation does nothing and answers false or null.
//
// Made by the field world with it (no camera yet); null outside a field. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"

class Camera;
class CameraC;
namespace vantor {
class VNCollisionScene;
}

class FMCamera : public vantor::VNSingleton<FMCamera> {
public:
    // The field-map controller's kind.
    static constexpr std::int32_t kFieldMapController = 8;

    FMCamera();
    ~FMCamera() override;

    // A new camera in the field's starting state (any previous one deleted first); false when
    // its allocation fails.
    bool createCamera();
    // Nothing without a camera.
    void destroyCamera();

    // The camera's frame and input step.
    bool update(float dt);
    bool handleInput(float dt);
    // Resets the camera to the field's default view and switches its controller kind.
    void setControllerKind(std::int32_t kind);
    bool hasController() const;
    CameraC* getController() const;
    // Asks the controller whether it is ready.
    void callControllerSlot5();

    Camera* camera() const { return m_camera; }

    vantor::VNCollisionScene* collisionScene() const { return m_collisionScene; }
    // The scene must outlive its holding; null holds none.
    void setCollisionScene(vantor::VNCollisionScene* scene) { m_collisionScene = scene; }

private:
    Camera* m_camera = nullptr;  // owned
    vantor::VNCollisionScene* m_collisionScene = nullptr;
};
