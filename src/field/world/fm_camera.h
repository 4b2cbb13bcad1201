// Provisional: the least field camera holder (the field world drives it later).
//
// One per field world. It owns the field's camera (set up for the field, with the field
// controller, kind 8), forwards input and update to it, and holds the collision scene the
// camera's rays use (not owned). The field's views (the soft depth of field among them) follow
// this camera. Game thread only.
#pragma once

class Camera;
namespace vantor {
class VNCollisionScene;
}

class FMCamera {
public:
    // The holder, or null when none exists.
    static FMCamera* instance();
    // Makes the holder with its camera unless one exists; answers it (null without memory; the
    // camera is null when its allocation failed).
    static FMCamera* create();
    static void destroy();

    FMCamera(const FMCamera&) = delete;
    FMCamera& operator=(const FMCamera&) = delete;

    Camera* camera() const { return m_camera; }
    // The camera's input step and frame; false without a camera.
    bool handleInput(float dt);
    bool update(float dt);

    vantor::VNCollisionScene* collisionScene() const { return m_collisionScene; }
    // The scene must outlive its holding; null holds none.
    void setCollisionScene(vantor::VNCollisionScene* scene) { m_collisionScene = scene; }

private:
    FMCamera();
    ~FMCamera();

    Camera* m_camera = nullptr;
    vantor::VNCollisionScene* m_collisionScene = nullptr;
};
