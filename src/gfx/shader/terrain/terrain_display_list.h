// The terrain display list: the patches a terrain chose for one camera, front to back, with
// their near and far distances along the flattened view direction, and what the draws derive
// from them (transition type and morph plane).
//
// One block (tag 21) from its allocator: the object, then capacity entries. One reference at
// creation; the block goes back to the allocator at the last release. Refilled by every
// buildDrawList; game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/camera.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CTerrain;
class IMemoryAllocator;
struct S_TERRAIN_NODE;
struct S_TERRAIN_PATCH;

struct S_TERRAIN_LIST_ENTRY {
    const S_TERRAIN_NODE* node;
    const S_TERRAIN_PATCH* patch;
    float nearDistance;
    float farDistance;
};

class CTerrainDisplayList : public CResource {
public:
    static constexpr std::uint32_t kAllocationTag = 21;
    static constexpr std::uint32_t kMatrixNotIdentity = 0x1;
    static constexpr float kDefaultMorphRatio = 0.6666667f;

    // Count 0, morph ratio 0.6666667, identity matrix; null allocator: the graphics system's.
    // Null when the allocation fails or the size does not fit.
    static CTerrainDisplayList* create(std::uint32_t capacity, IMemoryAllocator* allocator);

    void onFinalRelease() override;

    // False for a null node or patch or a full list.
    bool addEntry(const S_TERRAIN_NODE* node, const S_TERRAIN_PATCH* patch, float nearDistance,
                  float farDistance);
    void clear() { m_count = 0; }
    std::uint32_t getCapacity() const { return m_capacity; }
    std::uint32_t getCount() const { return m_count; }
    // Entry j below getCount.
    const S_TERRAIN_LIST_ENTRY& entry(std::uint32_t j) const { return m_entries[j]; }
    float getNear(std::uint32_t j) const { return m_entries[j].nearDistance; }
    float getFar(std::uint32_t j) const { return m_entries[j].farDistance; }
    const S_TERRAIN_NODE* getNode(std::uint32_t j) const { return m_entries[j].node; }
    const S_TERRAIN_PATCH* getPatch(std::uint32_t j) const { return m_entries[j].patch; }
    std::uint32_t getQuadrant() const { return m_quadrant; }
    float getMorphRatio() const { return m_morphRatio; }
    // Clamped to 0..1 (NaN gives 0).
    void setMorphRatio(float ratio);
    // 1, 2 or 3; morphPlane receives four floats.
    std::int32_t getTransitionType(float* morphPlane, std::uint32_t j,
                                   std::uint32_t patchLevel) const;

    const S_CAMERA& camera() const { return m_camera; }
    const float* terrainMatrix() const { return m_matrix; }
    const float* viewPlane() const { return m_viewPlane; }
    const float* absoluteNormal() const { return m_absNormal; }
    float threshold() const { return m_threshold; }
    std::uint32_t listFlags() const { return m_listFlags; }

private:
    friend class CTerrain;
    CTerrainDisplayList() = default;
    ~CTerrainDisplayList() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    S_CAMERA m_camera{};
    float m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_viewPlane[4] = {0, 0, 0, 0};  // nx, 0, nz, w in terrain space
    float m_absNormal[3] = {0, 0, 0};
    float m_zero = 0.0f;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_quadrant = 0;
    float m_threshold = 0.0f;
    float m_morphRatio = kDefaultMorphRatio;
    std::uint32_t m_listFlags = 0;
    S_TERRAIN_LIST_ENTRY* m_entries = nullptr;  // behind the object, in the same block
};

// The frustum a selection builds on its stack: left, right, bottom, top, far, near, in
// terrain space (inward normals, not normalised), with each normal's absolute values.
struct STerrainFrustum {
    float planes[6][4];
    float absNormals[6][4];

    // From the camera record's near, far, fovY and aspect (the orthographic flag is ignored)
    // and M = terrain matrix x view matrix.
    void build(const S_CAMERA& camera, const float* terrainMatrix);
    // Outside when, for some plane, p.c + |p.x| e.x + |p.y| e.y + |p.z| e.z <= 0.
    bool isOutside(const float* centre, const float* halfExtent) const;
};

}  // namespace mgfx
