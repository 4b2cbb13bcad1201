// The terrain of a map in its least form: a grid of square blocks over the x-z plane, each with
// a box; display lists of the blocks a camera sees; the shaders and default texture the terrain
// draws with; and the height field under it. Its three draws do nothing here: a terrain that
// draws overrides them (tests derive recording terrains from CBlendMapTerrain).
//
// Terrains and display lists are reference counted. The terrain holds one reference on each
// shader and on its default texture; the height field is not counted (this library lies below
// the collision library): whoever gives it keeps it alive as long as the terrain uses it.
// Game thread only.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CCamera;
class CDX9GraphicsDevice;
class CDX9TexContext;
class CDX9Texture;
class CHeightField;
class IMemoryAllocator;
struct SShadowCasterBounds;

// One block as a display list keeps it: the block's index and its box (corners, w 0).
struct STerrainBlock {
    std::uint32_t index = 0;
    float minCorner[4] = {0, 0, 0, 0};
    float maxCorner[4] = {0, 0, 0, 0};
};

// The blocks a camera sees, with the matrix that places them and the build's value. Room for
// blockCount blocks, fixed at creation.
class CTerrainDisplayList : public CResource {
public:
    std::uint32_t blockCount() const { return m_capacity; }
    std::uint32_t visibleCount() const { return m_visible; }
    // Block i of the visible ones (i below visibleCount).
    const STerrainBlock& visibleBlock(std::uint32_t i) const { return m_blocks[i]; }
    // Row-major, row-vector convention; identity until a build sets it.
    const float* baseMatrix() const { return m_base; }
    std::uint32_t value() const { return m_value; }

    void clear() { m_visible = 0; }
    // Appends a copy; false when the list is full.
    bool addVisible(const STerrainBlock& block);
    // matrix: 16 floats, or null for identity.
    void setBase(const float* matrix, std::uint32_t value);

    void onFinalRelease() override;

private:
    friend class CTerrain;
    CTerrainDisplayList() = default;
    ~CTerrainDisplayList() override = default;

    IMemoryAllocator* m_allocator = nullptr;  // null: the C runtime's memory
    STerrainBlock* m_blocks = nullptr;        // after the object, in the same block
    std::uint32_t m_capacity = 0;
    std::uint32_t m_visible = 0;
    float m_base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint32_t m_value = 0;
};

class CTerrain : public CResource {
public:
    // columns x rows blocks (0 makes an empty grid) of edge blockSize; block (c, r) spans x from
    // originX + c * blockSize, z from originZ + r * blockSize, and y from minY to maxY. Blocks
    // are numbered row by row. The count starts at 0.
    CTerrain(std::uint32_t columns, std::uint32_t rows, float blockSize, float originX,
             float originZ, float minY, float maxY);
    // Drops the shader and texture references.
    ~CTerrain() override;
    // Terrains live in the C runtime's memory.
    void onFinalRelease() override { delete this; }

    std::uint32_t columns() const { return m_columns; }
    std::uint32_t rows() const { return m_rows; }
    std::uint32_t blockCount() const { return m_columns * m_rows; }
    // The box of block index (corners, w 0); false (outputs untouched) past the last block.
    bool blockBounds(std::uint32_t index, float minCorner[4], float maxCorner[4]) const;

    // The shader the terrain draws with (a CShader; kept as the counted resource it is, since
    // the shader library lies above this one). One reference is taken and the previous one
    // dropped; false, with nothing changed, for null.
    bool setShader(CResource* shader);
    // The shadow-pass shader; one reference, the previous one dropped (null clears it).
    void setShadowShader(CResource* shader);
    CResource* shader() const { return m_shader; }
    CResource* shadowShader() const { return m_shadowShader; }

    // Takes a reference to texture only while the terrain has none; true when taken.
    bool setDefaultTexture(CDX9TexContext* texture);
    CDX9TexContext* defaultTexture() const { return m_defaultTexture; }

    void setHeightField(CHeightField* field) { m_heightField = field; }
    CHeightField* heightField() const { return m_heightField; }

    // A list with room for blockCount blocks, from allocator (null: the C runtime), one
    // reference; null when memory fails or the size does not fit in memory.
    CTerrainDisplayList* createDisplayList(std::uint32_t blockCount,
                                           IMemoryAllocator* allocator) const;
    // Empties the list, stores matrix (null: identity) and value, and appends every block whose
    // box, placed by the matrix, meets the camera's frustum (every block without a camera), in
    // block order, as far as the list has room. Nothing for a null list.
    void buildDrawList(CTerrainDisplayList* list, const CCamera* camera, const float* matrix,
                       std::uint32_t value) const;
    // Appends one caster box per visible block of the list (the list's base matrix rows scaled
    // by the block's half extents, the centre placed by it, w 1) while the bounds have room.
    // False for a null list or bounds. Defined with the caster bounds, in the shader library.
    bool addBlockBounds(const CTerrainDisplayList* list, SShadowCasterBounds* bounds) const;

private:
    std::uint32_t m_columns = 0;
    std::uint32_t m_rows = 0;
    float m_blockSize = 1.0f;
    float m_originX = 0.0f;
    float m_originZ = 0.0f;
    float m_minY = 0.0f;
    float m_maxY = 0.0f;
    CResource* m_shader = nullptr;
    CResource* m_shadowShader = nullptr;
    CDX9TexContext* m_defaultTexture = nullptr;
    CHeightField* m_heightField = nullptr;
};

// The terrain of a map package. Its draws are three consecutive virtual operations: the main
// pass, the shadow pass and the pre-pass.
class CBlendMapTerrain : public CTerrain {
public:
    using CTerrain::CTerrain;

    // A terrain with one reference, or null when memory fails.
    static CBlendMapTerrain* create(std::uint32_t columns, std::uint32_t rows, float blockSize,
                                    float originX, float originZ, float minY, float maxY);

    // screen: the colour texture the pre-pass drew into, or null.
    virtual void drawMainPass(CDX9GraphicsDevice* /*device*/, const CTerrainDisplayList* /*list*/,
                              CDX9Texture* /*screen*/, std::uint32_t /*value*/) {}
    virtual void drawShadowPass(CDX9GraphicsDevice* /*device*/,
                                const CTerrainDisplayList* /*list*/) {}
    virtual void drawPrePass(CDX9GraphicsDevice* /*device*/, const CTerrainDisplayList* /*list*/) {}
};

}  // namespace mgfx
