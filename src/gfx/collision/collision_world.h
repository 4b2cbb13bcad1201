// The collision world of the least collision library: it makes spaces, character bodies,
// proxies of every shape and triangle-mesh data from "OC9V" files.
//
// Everything it makes carries one reference for the caller; null on a bad description or when
// memory fails. Proxies come from global new; mesh data from the graphics system's allocator,
// or from global new when there is no graphics system. Tests may install a space factory so that
// createSpace hands out their own (recording) space. One world for the program
// (getCollisionWorld); it keeps no state but the factory, which is set from the game thread.
// hasCollisionWorld tells its users that the world is there; a test hook takes it away.
#pragma once

#include <cstdint>

#include "gfx/collision/collision_character.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/collision_proxy.h"
#include "gfx/collision/collision_space.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

class IInputStream;

class CCollisionWorld {
public:
    using SpaceFactory = CCollisionSpace* (*)(std::uint32_t capacity, const float* bounds);

    // A new space; capacity and bounds (six floats or null) size nothing here.
    CCollisionSpace* createSpace(std::uint32_t capacity, const float* bounds);
    // A character body over an upright capsule (the description's axis is not used).
    CCollisionCharacter* createCharacter(const SCollisionCapsule& capsule);
    CCollisionProxy* createBoxProxy(const SCollisionBox& box);
    CCollisionProxy* createSphereProxy(const SCollisionSphere& sphere);
    CCollisionProxy* createCylinderProxy(const SCollisionCylinder& cylinder);
    CCollisionProxy* createCapsuleProxy(const SCollisionCapsule& capsule);
    CCollisionProxy* createTriangleProxy(const SCollisionTriangle& triangle);
    // Over the instance's mesh data (one reference taken), placed by its matrix (which
    // contains the scale) and read with its winding; null without data or with a matrix that
    // is not finite.
    CCollisionProxy* createMeshProxy(const SCollisionMeshInstance& instance);
    // Takes a reference on the field; null without one.
    CCollisionProxy* createHeightFieldProxy(const SCollisionHeightField& field);
    // readCollisionMesh over the stream with the world's allocator.
    CCollisionMeshData* loadMeshData(IInputStream& stream);

    // Null restores the library's own spaces.
    static void setSpaceFactory(SpaceFactory factory);
};

CCollisionWorld* getCollisionWorld();
// True unless a test has taken the world away (setCollisionWorldPresentForTests).
bool hasCollisionWorld();
// Test hook: false makes hasCollisionWorld answer false until it is set true again;
// getCollisionWorld keeps answering its world.
void setCollisionWorldPresentForTests(bool present);

}  // namespace mgfx
