// The least terrain: block boxes, display lists and the frustum test that fills them.
#include "gfx/model/terrain.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/model/camera.h"
#include "gfx/model/frustum.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

namespace {

// Graphics-library blocks.
constexpr S_ALLOCATION_INFO kTerrainListInfo{7, 0};

// Row-major identity that setBase copies when it is given no matrix.
constexpr float kTerrainIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The block's box placed by the matrix, as the frustum test takes it: the centre transformed
// as a point, each axis the matrix row made unit length with its length moved to the extent.
SCollisionBox terrainPlacedBox(const STerrainBlock& block, const float* m) {
    SCollisionBox box;
    float centre[3];
    float half[3];
    for (int i = 0; i < 3; ++i) {
        // A block from -200 to -100 along x gives centre -150 and half 50.
        centre[i] = 0.5f * (block.minCorner[i] + block.maxCorner[i]);
        half[i] = 0.5f * (block.maxCorner[i] - block.minCorner[i]);
    }
    for (int c = 0; c < 3; ++c) {
        // Row-vector convention: the point multiplies from the left, so the translation sits in
        // m[12] to m[14].
        box.centre[c] = centre[0] * m[c] + centre[1] * m[4 + c] + centre[2] * m[8 + c] + m[12 + c];
    }
    box.centre[3] = 1.0f;
    for (int r = 0; r < 3; ++r) {
        const float* row = m + 4 * r;
        const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        // A row of length zero would divide by zero here. Its axis becomes all zeros instead, and
        // the extent below comes out as 0.
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        for (int c = 0; c < 3; ++c) box.rotation[r][c] = row[c] * inverse;
        box.rotation[r][3] = 0.0f;
        // The scale moves from the axis to the extent: a row (2, 0, 0) with half 50 becomes axis
        // (1, 0, 0) and extent 100, so the box keeps its size.
        box.halfExtents[r] = half[r] * length;
    }
    box.halfExtents[3] = 0.0f;
    return box;
}

}  // namespace

// ---- display list

bool CTerrainDisplayList::addVisible(const STerrainBlock& block) {
    // Keeps m_visible at or below m_capacity, the number of blocks that createDisplayList
    // constructed behind the object.
    if (m_visible >= m_capacity) return false;
    m_blocks[m_visible++] = block;
    return true;
}

void CTerrainDisplayList::setBase(const float* matrix, std::uint32_t value) {
    // Reads 16 floats. The source must not overlap m_base, as memcpy needs separate ranges, so do
    // not pass the list's own baseMatrix().
    std::memcpy(m_base, matrix != nullptr ? matrix : kTerrainIdentity, sizeof m_base);
    m_value = value;
}

// Undoes createDisplayList. The members are copied to locals first because they may not be read
// once the destructor has run. The loop covers the capacity and not just the visible blocks, since
// all of them were constructed. Object and blocks share one allocation, so a single free returns
// both, to the allocator it came from.
void CTerrainDisplayList::onFinalRelease() {
    IMemoryAllocator* allocator = m_allocator;
    STerrainBlock* blocks = m_blocks;
    const std::uint32_t capacity = m_capacity;
    for (std::uint32_t i = 0; i < capacity; ++i) blocks[i].~STerrainBlock();
    this->~CTerrainDisplayList();
    if (allocator != nullptr) {
        allocator->free(this);
    } else {
        std::free(this);
    }
}

// ---- terrain

CTerrain::CTerrain(std::uint32_t columns, std::uint32_t rows, float blockSize, float originX,
                   float originZ, float minY, float maxY)
    : m_blockSize(blockSize > 0.0f ? blockSize : 1.0f),
      m_originX(originX),
      m_originZ(originZ),
      m_minY(minY < maxY ? minY : maxY),
      m_maxY(minY < maxY ? maxY : minY) {
    // A grid whose block count does not fit the count stays empty.
    if (std::uint64_t{columns} * rows <= 0xFFFFFFFFu) {
        // The 64-bit test above keeps the 32-bit product in blockCount() from wrapping. 0x10000 by
        // 0x10000 is 2^32, one too many, so both sizes stay 0.
        m_columns = columns;
        m_rows = rows;
    }
}

CTerrain::~CTerrain() {
    safeRelease(m_shader);
    safeRelease(m_shadowShader);
    safeRelease(m_defaultTexture);
}

bool CTerrain::blockBounds(std::uint32_t index, float minCorner[4], float maxCorner[4]) const {
    // Also guards the divisions below: with zero columns the block count is 0, so every index
    // returns here.
    if (index >= blockCount()) return false;
    // Index 4 in a grid of 3 columns is column 1, row 1.
    const float c = static_cast<float>(index % m_columns);
    const float r = static_cast<float>(index / m_columns);
    minCorner[0] = m_originX + c * m_blockSize;
    minCorner[1] = m_minY;
    minCorner[2] = m_originZ + r * m_blockSize;
    minCorner[3] = 0.0f;
    maxCorner[0] = minCorner[0] + m_blockSize;
    maxCorner[1] = m_maxY;
    maxCorner[2] = minCorner[2] + m_blockSize;
    maxCorner[3] = 0.0f;
    return true;
}

bool CTerrain::setShader(CResource* shader) {
    if (shader == nullptr) return false;
    // The new reference is taken before the old one is dropped, so setting the shader already held
    // cannot bring its count to zero in between.
    shader->addRef();
    CResource* previous = m_shader;
    m_shader = shader;
    if (previous != nullptr) previous->release();
    return true;
}

void CTerrain::setShadowShader(CResource* shader) {
    if (shader != nullptr) shader->addRef();
    CResource* previous = m_shadowShader;
    m_shadowShader = shader;
    if (previous != nullptr) previous->release();
}

bool CTerrain::setDefaultTexture(CDX9TexContext* texture) {
    if (texture == nullptr || m_defaultTexture != nullptr) return false;
    texture->addRef();
    m_defaultTexture = texture;
    return true;
}

CTerrainDisplayList* CTerrain::createDisplayList(std::uint32_t blockCount,
                                                 IMemoryAllocator* allocator) const {
    // Rounds the object's size up to the block alignment, a power of two, so the array behind it
    // starts aligned. With alignment 4, a size of 101 would become 104.
    constexpr std::size_t head =
        (sizeof(CTerrainDisplayList) + alignof(STerrainBlock) - 1) & ~(alignof(STerrainBlock) - 1);
    const std::size_t bytes = head + std::size_t{blockCount} * sizeof(STerrainBlock);
    void* memory =
        allocator != nullptr ? allocator->allocate(bytes, &kTerrainListInfo) : std::malloc(bytes);
    if (memory == nullptr) return nullptr;
    auto* list = new (memory) CTerrainDisplayList();
    list->m_allocator = allocator;
    list->m_blocks = reinterpret_cast<STerrainBlock*>(static_cast<unsigned char*>(memory) + head);
    // Constructs the whole capacity, which onFinalRelease relies on when it destroys the same
    // number.
    for (std::uint32_t i = 0; i < blockCount; ++i) new (list->m_blocks + i) STerrainBlock();
    list->m_capacity = blockCount;
    list->addRef();
    return list;
}

void CTerrain::buildDrawList(CTerrainDisplayList* list, const CCamera* camera, const float* matrix,
                             std::uint32_t value) const {
    if (list == nullptr) return;
    list->clear();
    // Must come before the loop, because the frustum test reads the matrix back from the list; a
    // null matrix has become the identity by then.
    list->setBase(matrix, value);
    CFrustum frustum;
    if (camera != nullptr) {
        frustum.setFromMatrix(camera->viewProjection,
                              (camera->flags & S_CAMERA::kReversedDepth) != 0, 0);
    }
    const std::uint32_t count = blockCount();
    // A full list ends the walk, so with room for 3 of 4 visible blocks the last in block order is
    // left out.
    for (std::uint32_t i = 0; i < count && list->visibleCount() < list->blockCount(); ++i) {
        STerrainBlock block;
        block.index = i;
        // The list keeps the box in block space; only the temporary box for the test below is
        // placed by the matrix.
        blockBounds(i, block.minCorner, block.maxCorner);
        if (camera != nullptr &&
            !frustum.intersectsShape(terrainPlacedBox(block, list->baseMatrix())))
            continue;
        list->addVisible(block);
    }
}

CBlendMapTerrain* CBlendMapTerrain::create(std::uint32_t columns, std::uint32_t rows,
                                           float blockSize, float originX, float originZ,
                                           float minY, float maxY) {
    auto* terrain =
        new (std::nothrow) CBlendMapTerrain(columns, rows, blockSize, originX, originZ, minY, maxY);
    // The count starts at 0, so this gives the caller the one reference that its release() drops.
    if (terrain != nullptr) terrain->addRef();
    return terrain;
}

}  // namespace mgfx
