// Terrain detail selection: the frustum walk over the quadtree, the range groups and the
// caster boxes of a list.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "gfx/model/gfx_math.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/terrain/terrain_draw.h"

namespace mgfx {

namespace terrain_select_detail {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kFlatViewEpsilon = 1.1920929e-5f;

// Child visiting order per quadrant of the forward direction: front to back.
constexpr std::uint8_t kChildOrder[4][4] = {
    {0, 1, 2, 3},
    {1, 3, 0, 2},
    {2, 0, 3, 1},
    {3, 2, 1, 0},
};

// What one selection walk reads; lives on the stack of buildDrawList.
struct Walk {
    CTerrainDisplayList* list;
    const S_TERRAIN_PATCH* patches;
    std::uint32_t patchCount;
    STerrainFrustum frustum;
    float nx, nz, w, absX, absZ;
    const std::uint8_t* order;
};

// The split distance of the root level for a detail value.
float splitThreshold(float detail, std::uint32_t levelCount, float cellSize, float fovY) {
    if (detail == FLT_MAX) return -FLT_MAX;
    if (detail > 0.0f) {
        const float levelSpan = std::ldexp(1.0f, static_cast<int>(levelCount) - 1);
        return levelSpan * cellSize / (std::tan(fovY * 0.5f) * (2.0f * detail));
    }
    return FLT_MAX;
}

// Visits a node with the split distance of its level: lists it or descends, front to back.
// Recurses for the first three children and continues the loop with the fourth.
void visitNode(Walk& walk, const S_TERRAIN_NODE* node, float threshold) {
    while (node != nullptr) {
        if (!node->hasChildren() && !node->hasGeometry()) return;
        if (walk.frustum.isOutside(node->centre, node->halfExtent)) return;
        const float centreDistance =
            walk.nx * node->centre[0] + walk.nz * node->centre[2] + node->centre[3] * walk.w;
        const float reach = walk.absX * node->halfExtent[0] + walk.absZ * node->halfExtent[2];
        const float nearDistance = centreDistance - reach;
        const float farDistance = centreDistance + reach;
        if (node->hasGeometry() && !(node->hasChildren() && threshold > nearDistance)) {
            // Indices were checked at load; a full list drops the entry.
            if (node->patchIndex < walk.patchCount)
                walk.list->addEntry(node, walk.patches + node->patchIndex, nearDistance,
                                    farDistance);
            return;
        }
        if (!node->hasChildren()) return;
        threshold *= 0.5f;
        S_TERRAIN_NODE* const* children = node->children();
        const S_TERRAIN_NODE* last = nullptr;
        for (int k = 0; k < 4; ++k) {
            const S_TERRAIN_NODE* child = children[walk.order[k]];
            if (child == nullptr) continue;
            if (last != nullptr) visitNode(walk, last, threshold);
            last = child;
        }
        node = last;
    }
}

// The shadow pass's per-patch step: the patch's world matrix and "scale".
struct SecondShaderSteps final : STerrainDrawSteps {
    SecondShaderSteps(CShader* s, const CTerrain& t, const CTerrainDisplayList& l)
        : shader(s), terrain(t), list(l) {}
    void setupPatch(const S_TERRAIN_PATCH&, const S_TERRAIN_MATERIAL& material) override {
        setTerrainPatchWorld(shader, terrain, list, material);
    }
    CShader* shader;
    const CTerrain& terrain;
    const CTerrainDisplayList& list;
};

}  // namespace terrain_select_detail

bool CTerrain::buildDrawList(CTerrainDisplayList* list, const S_CAMERA& camera, const float* matrix,
                             float detail) const {
    namespace d = terrain_select_detail;
    if (list == nullptr) return false;
    if (m_vertexStream == nullptr || m_indexStream == nullptr) return true;
    if (matrix == nullptr) matrix = d::kIdentity;

    list->m_count = 0;
    list->m_camera = camera;
    bool moved = false;
    for (int i = 0; i < 16; ++i) {
        list->m_matrix[i] = matrix[i];
        if (matrix[i] != d::kIdentity[i]) moved = true;
    }
    list->m_listFlags = moved ? CTerrainDisplayList::kMatrixNotIdentity : 0u;

    d::Walk walk;
    walk.list = list;
    walk.patches = m_patches;
    walk.patchCount = m_counts.patches;
    walk.frustum.build(camera, matrix);

    // The forward direction flattened onto the ground: the near plane's normal.
    const float* forward = walk.frustum.planes[5];
    const float flat = forward[0] * forward[0] + forward[2] * forward[2];
    float* plane = list->m_viewPlane;
    if (flat > d::kFlatViewEpsilon) {
        const float length = std::sqrt(flat);
        plane[0] = forward[0] / length;
        plane[1] = 0.0f;
        plane[2] = forward[2] / length;
        float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
        if (moved) {
            float inverse[16];
            for (int i = 0; i < 16; ++i) inverse[i] = d::kIdentity[i];
            invertOrthogonalAffine(inverse, matrix);
            const float x = eye[0], y = eye[1], z = eye[2];
            for (int c = 0; c < 3; ++c)
                eye[c] = x * inverse[c] + y * inverse[4 + c] + z * inverse[8 + c] + inverse[12 + c];
        }
        plane[3] = -(plane[0] * eye[0] + plane[2] * eye[2]);
    } else {
        plane[0] = plane[1] = plane[2] = plane[3] = 0.0f;
    }
    list->m_absNormal[0] = std::fabs(plane[0]);
    list->m_absNormal[1] = 0.0f;
    list->m_absNormal[2] = std::fabs(plane[2]);
    list->m_zero = 0.0f;
    list->m_threshold =
        d::splitThreshold(detail, m_parameters.levelCount(), m_parameters.cellSize(), camera.fovY);
    list->m_quadrant = (forward[0] < 0.0f ? 1u : 0u) | (forward[2] < 0.0f ? 2u : 0u);

    walk.nx = plane[0];
    walk.nz = plane[2];
    walk.w = plane[3];
    walk.absX = list->m_absNormal[0];
    walk.absZ = list->m_absNormal[2];
    walk.order = d::kChildOrder[list->m_quadrant];
    d::visitNode(walk, m_counts.nodes != 0 ? m_nodes : nullptr, list->m_threshold);
    return true;
}

bool CTerrain::collectNodeBoxes(const CTerrainDisplayList* list,
                                SShadowCasterBounds* collector) const {
    if (list == nullptr || collector == nullptr) return false;
    const std::uint32_t count = list->getCount();
    if (collector->count > collector->capacity || collector->capacity - collector->count < count)
        return false;
    for (std::uint32_t j = 0; j < count; ++j)
        if (list->getNode(j) == nullptr) return false;

    for (int i = 0; i < 16; ++i) collector->matrix.m[i] = list->terrainMatrix()[i];
    const float* m = collector->matrix.m;
    for (std::uint32_t j = 0; j < count; ++j) {
        const S_TERRAIN_NODE& node = *list->getNode(j);
        SShadowCasterBox box;
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 4; ++c) box.m[4 * row + c] = m[4 * row + c] * node.halfExtent[row];
        const float x = node.centre[0], y = node.centre[1], z = node.centre[2];
        for (int c = 0; c < 4; ++c)
            box.m[12 + c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
        box.m[15] = 1.0f;
        collector->add(box);
    }
    return true;
}

void CTerrain::selectRanges(const S_TERRAIN_PATCH& patch, std::uint32_t variant, std::int32_t type,
                            std::uint32_t& first, std::uint32_t& end) const {
    const std::uint32_t b = patch.firstRange;
    const std::uint32_t flags = patch.flags;
    std::uint32_t from = 0;
    std::uint32_t to = 0;  // relative to b; from == to: nothing
    if (variant == 0) {
        switch (flags & 6) {
            case 2:
                variant = 6;
                break;
            case 4:
                variant = 7;
                break;
            case 6:
                variant = 8;
                break;
            default:
                break;
        }
    }
    auto group = [&](std::uint32_t a, std::uint32_t z) {
        from = a;
        to = z;
    };
    switch (variant) {
        case 1:
            if (flags & 1) group(1, patch.endB);
            break;
        case 2:
        case 4:
        case 5:
            group(0, 1);
            break;
        case 3:
            group(1, patch.rangeCount);
            break;
        case 6:
            if (flags & 2) group(patch.endB, patch.endD);
            break;
        case 7:
            if (flags & 4) group(patch.endD, patch.rangeCount);
            break;
        case 8:
            if ((flags & 6) != 6) break;
            if (type == 1)
                group(patch.endB, patch.endC);
            else if (type == 2)
                group(patch.endC, patch.endD);
            else if (type == 3)
                group(patch.endD, patch.rangeCount);
            break;
        default:
            break;
    }
    // Groups stay inside the patch's own ranges; a group ending before its start is empty.
    if (to > patch.rangeCount) to = patch.rangeCount;
    if (to < from) to = from;
    first = b + from;
    end = b + to;
}

void CTerrain::drawWithSecondShader(CDX9GraphicsDevice* device, const CTerrainDisplayList* list) {
    if (list == nullptr) return;
    terrain_select_detail::SecondShaderSteps steps(m_secondShader, *this, *list);
    runTerrainDrawLoop(*this, device, list, m_secondShader, 2, steps);
}

}  // namespace mgfx
