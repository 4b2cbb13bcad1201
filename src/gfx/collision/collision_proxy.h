// Collision proxies of the least collision library: one shape each with a reference count,
// group bits, an exclusion mask, a pose (position and orientation quaternion) and a spin lock.
//
// Shape kinds: 0 box, 1 sphere, 2 cylinder, 3 capsule, 4 triangle, 5 convex polyhedron (not
// made here), 6 triangle mesh, 7 height field. A proxy keeps its shape in its own frame and the
// pose puts it in the world: the box's, sphere's, cylinder's and capsule's centre, the
// triangle's first vertex, the mesh's origin and the height field's world origin sit at the
// position. A height field's grid starts at minus its offsets in that frame, and its heights
// are lowered by its y offset; it ignores the orientation (it stays upright).
// Group bits say what a proxy is; its exclusion mask names the groups it ignores. Its callback
// class bits (16 bits, 1 when made) say which groups of a space's callbacks see it, and its user
// value is its owner's. Group, mask, class bits, user value and pose change under the proxy's
// spin lock from any thread; mask and pose mark the proxy dirty, and the space it is in clears
// the mark in its next pass. Proxies come from CCollisionWorld with one reference and the C
// runtime's memory.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/collision/collision_geometry.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionMeshData;
class CCollisionSpace;
class CCollisionHeightFieldData;


// A small lock of its own: test-and-set, yielding between tries.
class CCollisionSpinLock {
public:
    void lock();
    void unlock() { m_flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

class CCollisionProxy : public CResource {
public:
    std::int32_t shapeKind() const { return m_kind; }

    void setPosition(const Vector4& position);
    Vector4 getPosition() const;
    // A zero or non-finite quaternion is taken as the identity.
    void setOrientation(const Vector4& quaternion);
    Vector4 getOrientation() const;
    void setGroup(std::uint32_t group);
    std::uint32_t getGroup() const;
    void setMask(std::uint32_t mask);
    std::uint32_t getMask() const;
    // Class bits, group bits, mask and user value in one step.
    void setCallbackUser(std::uint16_t classBits, std::uint32_t group, std::uint32_t mask,
                         void* user);
    std::uint16_t getClassBits() const;
    // Whether class bit g is set (never from 16 on).
    bool inClass(std::uint32_t g) const;
    void* getUser() const;
    bool isDirty() const { return m_dirty.load(std::memory_order_acquire); }
    void clearDirty() { m_dirty.store(false, std::memory_order_release); }
    // The space holding it, or null (set by the space).
    CCollisionSpace* space() const { return m_space; }

    // The first point of the segment start..end (world) on the shape, as the shape's ray cast
    // from start answers it (from inside a solid: where the segment leaves it), with t in
    // [0, 1] along the segment and the normal turned to face start. radius widens spheres and
    // capsules; the other shapes take the segment as a line (radius 0). A segment of zero or
    // non-finite length misses.
    bool raycast(const cgeo::V3& start, const cgeo::V3& end, float radius, cgeo::Hit& hit) const;
    // A lower bound of the distance between the segment a..b (world) and the shape, 0 on
    // contact; cylinders count as their enclosing capsule. Not for height fields (-1).
    float segmentDistance(const cgeo::V3& a, const cgeo::V3& b) const;
    // The shape's world end points of a capsule or cylinder axis.
    void axisEnds(cgeo::V3& a, cgeo::V3& b) const;
    // Height field only: the height at world x, z and whether x, z lies over the grid.
    bool heightAt(float x, float z, float& height) const;

    const CCollisionHeightFieldData* heightField() const { return m_field; }
    float radius() const { return m_radius; }
    float halfLength() const { return m_half; }

    void onFinalRelease() override;

private:
    friend class CCollisionWorld;
    friend class CCollisionSpace;
    explicit CCollisionProxy(std::int32_t kind) : m_kind(kind) {}
    ~CCollisionProxy() override;
    void markDirty() { m_dirty.store(true, std::memory_order_release); }
    struct Pose {
        cgeo::V3 position;
        float q[4] = {0, 0, 0, 1};
    };
    Pose pose() const;
    // The shape placed by the pose against a world ray (unit direction): its kind's cast, the
    // point w 1. widen is added to a sphere's or capsule's radius; reach bounds the
    // height-field march.
    bool castShape(const Pose& pose, const SCollisionRay& ray, float widen, float reach,
                   Vector4& point, Vector4& normal) const;
    // Triangle t of the mesh (by its winding) in the world.
    void meshTriangle(const Pose& pose, std::uint32_t t, cgeo::V3 out[3]) const;
    // The field's world-space surface height at x, z of the proxy's frame.
    float fieldHeight(float x, float z) const;

    const std::int32_t m_kind;
    mutable CCollisionSpinLock m_lock;
    std::uint32_t m_group = 0;
    std::uint32_t m_mask = 0;
    std::uint16_t m_classBits = 1;
    void* m_user = nullptr;
    float m_position[4] = {0, 0, 0, 0};
    float m_orientation[4] = {0, 0, 0, 1};
    std::atomic<bool> m_dirty{false};
    CCollisionSpace* m_space = nullptr;

    // Shape in its own frame.
    cgeo::Basis m_basis;       // box axes; the mesh matrix's upper rows (scale included)
    cgeo::V3 m_halfExtents;    // box
    cgeo::V3 m_axis{0, 1, 0};  // unit axis of a cylinder or capsule
    float m_radius = 0.0f;     // sphere, cylinder, capsule
    float m_half = 0.0f;       // cylinder half height, capsule half segment
    cgeo::V3 m_triangle[3];    // relative to the first vertex
    CCollisionMeshData* m_mesh = nullptr;
    bool m_meshFlip = false;   // the instance's winding flag
    CCollisionHeightFieldData* m_field = nullptr;
};

}  // namespace mgfx
