// A scene's collision space: the space itself, the collision data loaded for its map and every
// collision object the scene made (character capsules, boxes, capsules, cylinders, spheres,
// triangles, triangle meshes and the terrain height field). Game code creates objects through
// the scene, moves them, steps the space once a frame and asks it rays, heights and sweeps.
//
// Each scene has its own change flag: adding, removing or moving a shape sets it, and the next
// ray or height query brings this scene's space up to date once and clears it. Game thread only
// (the space may run its own passes on worker threads).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {
class CCollisionCharacter;
class CCollisionHeightFieldData;
class CCollisionMeshData;
class CCollisionObjectSet;
class CCollisionProxy;
class CCollisionSpace;
struct SCollisionHeightGrid;
}  // namespace mgfx

namespace vantor {

// Passed to the space's detection pass for its three parallel options (off by default).
extern bool collisionThreading;

class VNCollisionScene;

// The bytes of a collision file ("OC9V" collision data, or a package of such chunks) and, once
// loaded, the object set the collision world built from it. Reference counted; the bytes are a
// private copy.
class VNCollisionData : public mgfx::CResource {
public:
    // A copy of size bytes (default heap, tag 45), one reference; null when memory fails.
    static VNCollisionData* create(const void* bytes, std::uint32_t size);

    const std::uint8_t* bytes() const { return m_bytes; }
    std::uint32_t size() const { return m_size; }
    // The set built from a single "OC9V" file (null for a package or before loading).
    mgfx::CCollisionObjectSet* objectSet() const { return m_set; }
    // The set's triangle-mesh data, or null.
    mgfx::CCollisionMeshData* mesh() const;
    // Takes one reference on set and drops the previous one.
    void setObjectSet(mgfx::CCollisionObjectSet* set);

    void onFinalRelease() override;

private:
    VNCollisionData() = default;
    ~VNCollisionData() override;
    std::uint8_t* m_bytes = nullptr;
    std::uint32_t m_size = 0;
    mgfx::CCollisionObjectSet* m_set = nullptr;
};

// One shape of the scene: a character body or a proxy (exactly one is set), with the offset from
// the position the game gives to the shape's reference point.
class VNCollisionObject {
public:
    VNCollisionObject() = default;
    VNCollisionObject(const VNCollisionObject&) = delete;
    VNCollisionObject& operator=(const VNCollisionObject&) = delete;

    // Height := position.y - offset.y; a character is placed at (x, height, z, 1), a proxy at
    // (x, height, z, w).
    void setPosition(const Vector4& position);
    // A character's stored position, else the proxy's centre; w is 0.
    Vector4 getPosition() const;
    // Proxies only.
    void setOrientation(const Vector4& quaternion);
    // (0, 0, 0, 1) for a character.
    Vector4 getOrientation() const;
    void setGroup(std::uint32_t group);
    void setMask(std::uint32_t mask);
    std::uint32_t getGroup() const;
    // 3 (capsule) for a character, else the proxy's shape kind.
    std::int32_t getShapeKind() const;
    void setOffset(const Vector4& offset) { offset_ = offset; }
    const Vector4& offset() const { return offset_; }
    // Character only: moves added up until stepCharacter resolves them as the body's pending
    // offset (and starts the next sum from zero).
    void moveCharacter(const Vector4& motion);
    void stepCharacter(float time);

    mgfx::CCollisionCharacter* character() const { return character_; }
    mgfx::CCollisionProxy* proxy() const { return proxy_; }

private:
    friend class VNCollisionScene;
    VNCollisionScene* scene_ = nullptr;  // whose change flag moves set
    mgfx::CCollisionCharacter* character_ = nullptr;
    mgfx::CCollisionProxy* proxy_ = nullptr;
    Vector4 offset_{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 pendingMove_{0.0f, 0.0f, 0.0f, 0.0f};
    // The group and mask the body had before a body word of -1 took it out of the tests.
    std::uint32_t keptGroup_ = 0;
    std::uint32_t keptMask_ = 0;
    bool filteredOut_ = false;
};

struct VNCollisionHit {
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 normal{0.0f, 0.0f, 0.0f, 0.0f};
    VNCollisionObject* object = nullptr;  // the scene's object hit, or null
    bool hit = false;
};

// Shapes are made by the collision world (mgfx::getCollisionWorld); without one nothing is made
// and no space exists.
class VNCollisionScene {
public:
    // Empty, room for 128 objects reserved; no space until createWorld.
    VNCollisionScene();
    ~VNCollisionScene();
    VNCollisionScene(const VNCollisionScene&) = delete;
    VNCollisionScene& operator=(const VNCollisionScene&) = delete;

    // ---- set-up and frame
    void createWorld();
    void bindCallbacks();
    void step();
    void update();
    // Empties and releases the space, then releases every object.
    void release();

    // ---- objects (null when memory fails; rotations are Euler angles in radians)
    VNCollisionObject* addCharacter(const Vector4& feet, float height, float radius,
                                    float parameter, std::uint32_t group);
    VNCollisionObject* addCapsule(const Vector4& centre, const Vector4& rotation, float height,
                                  float radius, std::uint32_t group);
    VNCollisionObject* addCylinder(const Vector4& centre, const Vector4& rotation, float height,
                                   float radius, std::uint32_t group);
    VNCollisionObject* addBox(const Vector4& position, const Vector4& rotation,
                              const Vector4& halfExtents, std::uint32_t group);
    VNCollisionObject* addSphere(const Vector4& centre, float radius, std::uint32_t group);
    VNCollisionObject* addTriangle(const Vector4& position, const Vector4& rotation, float angle,
                                   float length, std::uint32_t group);
    // Identity transform, scale 1, mask 7; null mesh: null.
    VNCollisionObject* addMeshData(mgfx::CCollisionMeshData* mesh, std::uint32_t group);
    // The terrain's height field built from the grid: group 1, mask 135. An invalid grid adds
    // nothing.
    void addModel(const mgfx::SCollisionHeightGrid& grid);
    // The same over height-field data already made (the proxy takes a reference of its own);
    // null adds nothing.
    void addModel(mgfx::CCollisionHeightFieldData* field);
    // "OC9V" data: the world's object set is kept in the data and one mesh object made over
    // its mesh data; a package: one mesh object per chunk, the last returned (null when empty);
    // null data, or a file without mesh data: null.
    VNCollisionObject* loadCollision(VNCollisionData* data, std::uint32_t group);
    // A package entry as the resource service built it: collision data (as loadCollision), or
    // the object set the engine's collision world read from an "OC9V" entry (one mesh object
    // over its mesh data); anything else, or null: null.
    VNCollisionObject* loadCollisionEntry(mgfx::CResource* entry, std::uint32_t group);

    // ---- membership in the space
    void addObject(VNCollisionObject* object);
    void removeObject(VNCollisionObject* object);
    void addAllObjects();
    void clearSpace();
    void destroyObject(VNCollisionObject* object);
    // The body's filter word: -1 takes it out of every test (group 0, so that no ray's mask
    // keeps it, and a mask of every bit, so that every pair with a grouped body is excluded);
    // any other word gives it back the group and mask it had before. Null is ignored.
    void setBodyWord(VNCollisionObject* object, std::int32_t word);
    void releaseObjects();

    // ---- queries
    VNCollisionHit castRay(const Vector4& start, const Vector4& end, float radius,
                           std::uint32_t mask);
    // 3.4028235e38 on no hit or when top is not above bottom.
    float heightBelow(float x, float z, std::uint32_t mask, float bottom, float top);
    void sweepFraction(float& fraction, VNCollisionObject* character, const Vector4& motion);

    mgfx::CCollisionSpace* space() const;
    const std::vector<VNCollisionObject*>& objects() const;
    bool changed() const;
    void markChanged();

private:
    struct Inner;
    // Wraps a new body or proxy (its creation reference passes to the object), lists it and adds
    // it to the space; on failure drops the reference and answers null.
    VNCollisionObject* adopt(mgfx::CCollisionCharacter* character, mgfx::CCollisionProxy* proxy,
                             const Vector4& offset);
    // Brings the space up to date once when this scene has a pending change.
    void refresh();
    Inner* m_inner = nullptr;
};

}  // namespace vantor
