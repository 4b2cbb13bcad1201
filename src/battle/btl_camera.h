// Provisional: the battle's camera with the least the camera kinds need, until the battle lands.
// A game camera holding the battle scene (not owned) and the battle's value, which it hands to
// each new controller of kind 4 or 6 (scene and value) and 5 (scene). Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/camera.h"

class CameraBattleScene;

class BtlCamera : public Camera {
public:
    BtlCamera(CameraBattleScene* scene, std::int32_t value) : m_scene(scene), m_value(value) {}

    // The camera's switch; a controller it created gets the scene.
    void setControllerKind(std::int32_t kind) override;

    CameraBattleScene* scene() const { return m_scene; }
    std::int32_t value() const { return m_value; }

private:
    CameraBattleScene* m_scene;
    std::int32_t m_value;
};
