// The terrain display list and the selection's frustum record.
#include "gfx/shader/terrain/terrain_display_list.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

#include "gfx/model/gfx_math.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace terrain_display_list_detail {

// Rounds the object's size up to the entry alignment, so the entry array behind it starts aligned;
// with an alignment of 8, a size of 204 would become 208.
constexpr std::size_t kListHeadBytes =
    (sizeof(CTerrainDisplayList) + alignof(S_TERRAIN_LIST_ENTRY) - 1) &
    ~(alignof(S_TERRAIN_LIST_ENTRY) - 1);
constexpr std::size_t kListAlignment = 16;

}  // namespace terrain_display_list_detail

CTerrainDisplayList* CTerrainDisplayList::create(std::uint32_t capacity,
                                                 IMemoryAllocator* allocator) {
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr) return nullptr;
    using terrain_display_list_detail::kListAlignment;
    using terrain_display_list_detail::kListHeadBytes;
    // A 32-bit capacity of entries cannot wrap a 64-bit size.
    static_assert((SIZE_MAX - kListHeadBytes) / sizeof(S_TERRAIN_LIST_ENTRY) >= UINT32_MAX);
    // Capacity 0 still gives a valid list, one whose addEntry refuses every entry.
    const std::size_t bytes = kListHeadBytes + std::size_t{capacity} * sizeof(S_TERRAIN_LIST_ENTRY);
    const S_ALLOCATION_INFO info{static_cast<std::int32_t>(kAllocationTag), 0};
    void* block = allocator->allocateAligned(bytes, kListAlignment, &info);
    if (block == nullptr) return nullptr;
    auto* list = new (block) CTerrainDisplayList();
    list->m_allocator = allocator;
    list->m_capacity = capacity;
    // The entries stay uninitialised; only those below m_count have been written.
    list->m_entries =
        reinterpret_cast<S_TERRAIN_LIST_ENTRY*>(static_cast<std::uint8_t*>(block) + kListHeadBytes);
    list->addRef();
    return list;
}

void CTerrainDisplayList::onFinalRelease() {
    // Copied out first, because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTerrainDisplayList();
    allocator->free(this);
}

bool CTerrainDisplayList::addEntry(const S_TERRAIN_NODE* node, const S_TERRAIN_PATCH* patch,
                                   float nearDistance, float farDistance) {
    // The list never grows: a refused entry leaves the count and the stored entries as they were.
    if (node == nullptr || patch == nullptr || m_count >= m_capacity) return false;
    m_entries[m_count++] = {node, patch, nearDistance, farDistance};
    return true;
}

void CTerrainDisplayList::setMorphRatio(float ratio) {
    if (ratio >= 1.0f)
        m_morphRatio = 1.0f;
    else if (ratio > 0.0f)
        m_morphRatio = ratio;
    else
        m_morphRatio = 0.0f;  // also NaN
}

std::int32_t CTerrainDisplayList::getTransitionType(float* morphPlane, std::uint32_t j,
                                                    std::uint32_t patchLevel) const {
    // D: the split distance of the patch's parent level; the band runs from S to D.
    const float levelScale = static_cast<float>(std::uint32_t{1} << (patchLevel & 31));
    // Each level halves the distance: with threshold 100, level 0 gives d = 200 and level 1 gives
    // d = 100. At level 0 and ratio 0.6666667, h is 100 and s about 166.7.
    const float d = (2.0f / levelScale) * m_threshold;
    const float h = 0.5f * d;
    const float s = h + m_morphRatio * (d - h);
    if (d - s > 0.0f) {
        const float k = 1.0f / (d - s);
        // Scaled so that the plane gives (distance - s) / (d - s): 0 where the band starts, 1
        // where it ends. Ratio 1 makes s equal d, and the zero plane then avoids the division.
        morphPlane[0] = m_viewPlane[0] * k;
        morphPlane[1] = 0.0f;
        morphPlane[2] = m_viewPlane[2] * k;
        morphPlane[3] = m_viewPlane[3] * k - s * k;
    } else {
        for (int i = 0; i < 4; ++i) morphPlane[i] = 0.0f;
    }
    // With d = 200 and s = 166.7, an entry from 210 on is type 3, one ending at 150 is type 1, and
    // one spanning 150 to 180 is type 2.
    if (m_entries[j].nearDistance >= d) return 3;
    if (s > m_entries[j].farDistance) return 1;
    return 2;
}

void STerrainFrustum::build(const S_CAMERA& camera, const float* terrainMatrix) {
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m[16];
    multiplyMatrix(m, terrainMatrix ? terrainMatrix : kIdentity, camera.view);

    const float t = std::tan(camera.fovY * 0.5f);
    const float h = std::fabs(camera.aspect) * t;
    // Gives the side normals unit length in view space: a 90 degree fovY with aspect 1 has h = 1
    // and s1 = 0.7071, so the left plane is (0.7071, 0, -0.7071, 0).
    const float s1 = 1.0f / std::sqrt(h * h + 1.0f);
    const float s2 = 1.0f / std::sqrt(t * t + 1.0f);
    const float n = camera.nearDistance;
    const float f = camera.farDistance;
    // View space, looking down -z, normals inwards: left, right, bottom, top, far, near.
    const float view[6][4] = {
        {s1, 0.0f, -s1 * h, 0.0f},  {-s1, 0.0f, -s1 * h, 0.0f}, {0.0f, s2, -s2 * t, 0.0f},
        {0.0f, -s2, -s2 * t, 0.0f}, {0.0f, 0.0f, 1.0f, f},      {0.0f, 0.0f, -1.0f, -n},
    };
    // p . (x M) = (M p) . x: each plane becomes M times the plane as a column.
    for (int k = 0; k < 6; ++k) {
        const float* p = view[k];
        for (int row = 0; row < 4; ++row) {
            const float* r = m + 4 * row;
            planes[k][row] = r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + r[3] * p[3];
        }
        for (int c = 0; c < 3; ++c) absNormals[k][c] = std::fabs(planes[k][c]);
        absNormals[k][3] = 0.0f;
    }
}

bool STerrainFrustum::isOutside(const float* centre, const float* halfExtent) const {
    for (int k = 0; k < 6; ++k) {
        const float* p = planes[k];
        const float* a = absNormals[k];
        // The box's largest signed value against the plane; centre[3] scales the plane's offset,
        // so it must be 1 for an ordinary point. Plane and absolute normal share one scale, so the
        // sign holds without normalising.
        const float distance = p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] +
                               p[3] * centre[3] + a[0] * halfExtent[0] + a[1] * halfExtent[1] +
                               a[2] * halfExtent[2];
        if (!(distance > 0.0f)) return true;  // a NaN box counts as outside
    }
    // Conservative: a box beyond a frustum corner can pass all six tests and still be invisible.
    return false;
}

}  // namespace mgfx
