// Provisional: the least field stage core, the holder of the field stage's collision scene.
//
// Constructed with a field visit (tests construct it directly), its scene's space made at
// construction; null outside a field. Game thread only.
#pragma once

#include "app/memory/singleton.h"
#include "scene/collision/collision_scene.h"

class FMPortalCore : public vantor::VNSingleton<FMPortalCore> {
public:
    FMPortalCore();
    ~FMPortalCore() override;

    vantor::VNCollisionScene& collisionScene() { return m_scene; }

private:
    vantor::VNCollisionScene m_scene;
};
