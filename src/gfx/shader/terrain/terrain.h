// The terrain: a quadtree of nodes over patches of indexed triangle strips in one vertex and one
// index stream, read from a blend-map ("NQGM") or cover ("DQGM") terrain file, with the layer
// and material tables its shaders read, its embedded textures and its height field.
//
// A terrain is one block (tag 21) from its allocator: the object, then the layer, material,
// node, patch and draw-range tables. It starts with one reference and frees the block through
// the allocator at the last release. Every index a record holds was checked at load. Only its
// shaders and its depth-offset flag change after loading. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionHeightFieldData;
class CDX9GraphicsDevice;
class CDX9IndexStream;
class CDX9TexContext;
class CDX9Texture;
class CDX9VertexDeclaration;
class CDX9VertexStream;
class CShader;
class CTerrainDisplayList;
class IInputStream;
class IMemoryAllocator;
struct S_CAMERA;
struct SShadowCasterBounds;

// The 80-byte terrain parameters, kept whole: the terrain's shaders take the block as their
// draw-state description; the terrain reads the fields below.
struct S_TERRAIN_PARAMETERS {
    std::uint8_t bytes[80];

    std::uint32_t drawStateWord() const { return word(28); }
    float materialValue() const { return real(60); }
    float cellSize() const { return real(64); }
    float secondSize() const { return real(68); }
    std::uint8_t levelCount() const { return bytes[76]; }
    std::uint8_t indexSize() const { return bytes[78]; }
    bool physicallyBased() const { return bytes[79] != 0; }

    std::uint32_t word(std::size_t at) const {
        std::uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
    float real(std::size_t at) const {
        float v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
};
static_assert(sizeof(S_TERRAIN_PARAMETERS) == 80);

// A layer (32 bytes, as in the file).
struct S_TERRAIN_LAYER {
    std::int16_t baseTexture;    // index into the layer texture set
    std::int16_t secondTexture;  // index into the layer texture set
    std::uint8_t flags;          // bit 0: second texture used; bit 2: parameter vector used
    std::uint8_t rotation;       // cover terrain: quarter turns 0..3
    std::uint8_t reserved[2];
    float uScale;
    float vScale;
    float parameter[4];
};
static_assert(sizeof(S_TERRAIN_LAYER) == 32);

// A material (48 bytes, as in the file).
struct S_TERRAIN_MATERIAL {
    float heightScale;
    float heightOffset;
    std::int16_t secondBlendIndex;  // second blend set and material texture set
    std::int16_t firstBlendIndex;   // first blend set (the range's texture offset is added)
    std::uint8_t reserved[4];
    float texsizeFar[4];
    float bmsize[4];
};
static_assert(sizeof(S_TERRAIN_MATERIAL) == 48);

// A quadtree node: the 40 bytes of the file's node data, then room to 48 bytes; a node with
// children is followed by its four child pointers (null where the file had none).
struct S_TERRAIN_NODE {
    static constexpr std::uint8_t kHasChildren = 0x01;
    static constexpr std::uint8_t kNoGeometry = 0x04;

    float centre[4];      // x, y, z, w
    float halfExtent[3];  // x, y, z
    std::uint32_t reserved0;
    std::uint32_t patchIndex;  // nodes with geometry only
    std::uint8_t reserved1;
    std::uint8_t flags;
    std::uint8_t reserved2[2];
    std::uint8_t pad[8];

    bool hasChildren() const { return (flags & kHasChildren) != 0; }
    bool hasGeometry() const { return (flags & kNoGeometry) == 0; }
    // The four child pointers; only for a node with children.
    S_TERRAIN_NODE* const* children() const {
        return reinterpret_cast<S_TERRAIN_NODE* const*>(this + 1);
    }
    S_TERRAIN_NODE** children() { return reinterpret_cast<S_TERRAIN_NODE**>(this + 1); }
};
static_assert(sizeof(S_TERRAIN_NODE) == 48);
// Bytes a node takes in the node table.
inline constexpr std::size_t kTerrainLeafBytes = sizeof(S_TERRAIN_NODE);
inline constexpr std::size_t kTerrainBranchBytes =
    sizeof(S_TERRAIN_NODE) + 4 * sizeof(S_TERRAIN_NODE*);

// A patch: the 16-byte head from the file and its two base offsets.
struct S_TERRAIN_PATCH {
    std::uint32_t firstRange;
    std::uint16_t rangeCount;  // o4: end of all ranges, relative to firstRange
    std::uint16_t endB;        // o6
    std::uint16_t endC;        // o8
    std::uint16_t endD;        // o10
    std::int16_t material;
    std::uint8_t level;
    std::uint8_t flags;          // bits 0-2 select the range groups
    std::uint32_t vertexOffset;  // bytes into the vertex stream
    std::uint32_t firstIndex;    // the stored byte offset divided by the index size
};
static_assert(sizeof(S_TERRAIN_PATCH) == 24);

// A draw range: an indexed triangle strip with up to three layers.
struct S_TERRAIN_DRAW_RANGE {
    // The variation key from the file; a blend-map terrain with a shader attached holds the
    // index of the shader's variation instead.
    std::uint16_t key;
    std::uint8_t flags;
    std::uint8_t textureOffset;
    std::uint8_t layerCount;  // 0..3
    std::uint8_t layers[3];   // indices into the layer table
    std::uint32_t minVertex;
    std::uint32_t vertexSpan;
    std::uint32_t startIndex;  // relative to the patch's first index
    std::uint32_t indexCount;  // strip: indexCount - 2 triangles
};
static_assert(sizeof(S_TERRAIN_DRAW_RANGE) == 24);

// The 28-byte vertex format: stride, element count (at most 3), then the elements in the
// device's element form.
struct S_TERRAIN_VERTEX_FORMAT {
    std::uint8_t stride;
    std::uint8_t elementCount;
    std::uint8_t reserved[2];
    std::uint8_t elements[3][8];
};
static_assert(sizeof(S_TERRAIN_VERTEX_FORMAT) == 28);

// The counts of a terrain file.
struct S_TERRAIN_COUNTS {
    std::uint32_t layers;     // L
    std::uint32_t materials;  // M
    std::uint32_t nodes;      // N
    std::uint32_t leaves;     // K
    std::uint32_t patches;    // P
    std::uint32_t ranges;     // R
    std::uint32_t vertexBytes;
    std::uint32_t indexBytes;
};
static_assert(sizeof(S_TERRAIN_COUNTS) == 32);

// The reader the framework installs for the height field inside terrain files.
using TerrainHeightFieldReader = CCollisionHeightFieldData* (*)(IInputStream* stream,
                                                                IMemoryAllocator* allocator);

class CTerrain : public CResource {
public:
    static constexpr std::uint32_t kAllocationTag = 21;
    static constexpr std::uint32_t kDepthOffsetEnabled = 0x1;

    // The one height-field hook; null uninstalls it.
    static void setHeightFieldReader(TerrainHeightFieldReader reader);
    static TerrainHeightFieldReader heightFieldReader();
    static bool hasHeightFieldReader() { return heightFieldReader() != nullptr; }

    // Drops the textures, the height field, the declaration and the streams.
    ~CTerrain() override;
    // The destructor, then the block goes back to its allocator.
    void onFinalRelease() override;

    // ---- Virtual operations ----------------------------------------------------------------
    virtual bool setup(CDX9GraphicsDevice* /*device*/) { return true; }
    virtual std::uint32_t getMaxKeyCount() const = 0;
    // Writes at most bytes / 4 keys; answers the count written.
    virtual std::uint32_t collectVariationKeys(std::uint32_t* keys, std::uint32_t bytes) const = 0;
    virtual bool getConstantFlag() const = 0;
    virtual bool usesTransitionBands() const = 0;
    virtual std::uint32_t getKind() const = 0;
    // texture1, texture2: the caller's textures (the pre-pass's screen textures), or null.
    virtual void draw(CDX9GraphicsDevice* device, const CTerrainDisplayList* list,
                      CDX9Texture* texture1, CDX9Texture* texture2) = 0;
    virtual void drawWithSecondShader(CDX9GraphicsDevice* device, const CTerrainDisplayList* list);
    virtual void drawOffsetPass(CDX9GraphicsDevice* device, const CTerrainDisplayList* list) = 0;

    // ---- Shaders -----------------------------------------------------------------------------
    // The terrain's own shader (the blend-map kind checks it and converts the range keys).
    virtual bool setShader(CShader* shader) = 0;
    // The second (shadow-pass) shader; one reference, the previous one dropped. Always true.
    bool setSecondShader(CShader* shader);
    CShader* secondShader() const { return m_secondShader; }

    // ---- Selection (terrain_select.cpp) --------------------------------------------------------
    // Fills the list for the camera: front to back, culled, detail per node. False only for a
    // null list; a terrain without vertex and index data leaves the list untouched.
    // matrix: the terrain's world matrix (16 floats; null: identity).
    bool buildDrawList(CTerrainDisplayList* list, const S_CAMERA& camera, const float* matrix,
                       float detail) const;
    // Sets the collector's matrix to the list's terrain matrix and appends one box per entry
    // (the unit cube mapped onto the node's box in the collector's space). False for a null
    // list or collector, an entry without a node, or a collector without room for every entry.
    bool collectNodeBoxes(const CTerrainDisplayList* list, SShadowCasterBounds* collector) const;
    // The draw ranges [first, end) of a patch for a range variant and transition type.
    void selectRanges(const S_TERRAIN_PATCH& patch, std::uint32_t variant, std::int32_t type,
                      std::uint32_t& first, std::uint32_t& end) const;

    // ---- Accessors -----------------------------------------------------------------------------
    std::uint32_t getLeafCount() const { return m_counts.leaves; }
    const S_TERRAIN_COUNTS& counts() const { return m_counts; }
    const S_TERRAIN_PARAMETERS& parameters() const { return m_parameters; }
    const S_TERRAIN_VERTEX_FORMAT& vertexFormat() const { return m_vertexFormat; }
    const S_TERRAIN_LAYER* layers() const { return m_layers; }
    const S_TERRAIN_MATERIAL* materials() const { return m_materials; }
    const S_TERRAIN_NODE* root() const { return m_nodes; }
    const S_TERRAIN_PATCH* patches() const { return m_patches; }
    const S_TERRAIN_DRAW_RANGE* ranges() const { return m_ranges; }
    S_TERRAIN_DRAW_RANGE* ranges() { return m_ranges; }
    CDX9TexContext* layerTextures() const { return m_layerTextures; }
    // The stage's terrain texture: one reference taken as the layer texture set only while the
    // terrain has none; true when taken.
    bool setDefaultTexture(CDX9TexContext* textures);
    CDX9TexContext* materialTextures() const { return m_materialTextures; }
    CCollisionHeightFieldData* heightField() const { return m_heightField; }
    CDX9VertexDeclaration* vertexDeclaration() const { return m_declaration; }
    CDX9VertexStream* vertexStream() const { return m_vertexStream; }
    CDX9IndexStream* indexStream() const { return m_indexStream; }
    std::uint8_t vertexStride() const { return m_stride; }
    float depthOffset() const { return m_depthOffset; }
    std::uint32_t terrainFlags() const { return m_flags; }
    void setDepthOffsetEnabled(bool on) {
        if (on)
            m_flags |= kDepthOffsetEnabled;
        else
            m_flags &= ~kDepthOffsetEnabled;
    }
    IMemoryAllocator* allocator() const { return m_allocator; }

protected:
    CTerrain() = default;
    friend struct TerrainReader;

    IMemoryAllocator* m_allocator = nullptr;
    S_TERRAIN_COUNTS m_counts{};
    S_TERRAIN_PARAMETERS m_parameters{};
    S_TERRAIN_VERTEX_FORMAT m_vertexFormat{};
    S_TERRAIN_LAYER* m_layers = nullptr;
    S_TERRAIN_MATERIAL* m_materials = nullptr;
    S_TERRAIN_NODE* m_nodes = nullptr;
    S_TERRAIN_PATCH* m_patches = nullptr;
    S_TERRAIN_DRAW_RANGE* m_ranges = nullptr;
    std::uint32_t m_reserved = 0;
    CDX9TexContext* m_layerTextures = nullptr;
    CDX9TexContext* m_materialTextures = nullptr;
    CCollisionHeightFieldData* m_heightField = nullptr;  // one reference
    CDX9VertexDeclaration* m_declaration = nullptr;
    CDX9VertexStream* m_vertexStream = nullptr;
    CDX9IndexStream* m_indexStream = nullptr;
    std::uint8_t m_stride = 0;
    float m_depthOffset = 0.0f;
    std::uint32_t m_listMask = 0;
    std::uint32_t m_flags = 0;
    CShader* m_secondShader = nullptr;
};

class CBlendMapTerrain : public CTerrain {
public:
    // Drops both shaders and both blend texture sets.
    ~CBlendMapTerrain() override;

    // Chooses the depth offset from the device's frame-buffer format and enables it.
    bool setup(CDX9GraphicsDevice* device) override;
    std::uint32_t getMaxKeyCount() const override { return 549; }
    std::uint32_t collectVariationKeys(std::uint32_t* keys, std::uint32_t bytes) const override;
    bool getConstantFlag() const override { return true; }
    bool usesTransitionBands() const override { return true; }
    std::uint32_t getKind() const override { return 0; }
    void draw(CDX9GraphicsDevice* device, const CTerrainDisplayList* list, CDX9Texture* texture1,
              CDX9Texture* texture2) override;
    void drawOffsetPass(CDX9GraphicsDevice* device, const CTerrainDisplayList* list) override;

    // Turns the ranges' variation indices back into keys, drops the old shader, then checks
    // the new one and turns the keys into its variation indices (false, keys kept, shader not
    // kept, when one is missing or the physically based kinds disagree). Null only drops.
    bool setShader(CShader* shader) override;
    CShader* shader() const { return m_shader; }
    CDX9TexContext* firstBlendTextures() const { return m_firstBlend; }
    CDX9TexContext* secondBlendTextures() const { return m_secondBlend; }

protected:
    friend struct TerrainReader;
    CShader* m_shader = nullptr;
    CDX9TexContext* m_firstBlend = nullptr;
    CDX9TexContext* m_secondBlend = nullptr;
};

class CCoverTerrain : public CTerrain {
public:
    ~CCoverTerrain() override;

    std::uint32_t getMaxKeyCount() const override { return 3; }
    std::uint32_t collectVariationKeys(std::uint32_t* keys, std::uint32_t bytes) const override;
    bool getConstantFlag() const override { return false; }
    bool usesTransitionBands() const override { return false; }
    std::uint32_t getKind() const override { return 1; }
    void draw(CDX9GraphicsDevice* device, const CTerrainDisplayList* list, CDX9Texture* texture1,
              CDX9Texture* texture2) override;
    void drawOffsetPass(CDX9GraphicsDevice*, const CTerrainDisplayList*) override {}

    // A plain counted assignment (null clears); always true.
    bool setShader(CShader* shader) override;
    CShader* shader() const { return m_shader; }

protected:
    friend struct TerrainReader;
    CShader* m_shader = nullptr;
};

// The readers. Null allocator: the graphics system's; null staging allocator: vertex and index
// data go straight into the locked device buffers. Null for any fault, nothing left allocated.
CTerrain* loadTerrainData(IInputStream* stream, CDX9GraphicsDevice* device,
                          IMemoryAllocator* allocator, IMemoryAllocator* staging);
CBlendMapTerrain* loadBlendMapTerrainData(IInputStream* stream, CDX9GraphicsDevice* device,
                                          IMemoryAllocator* allocator, IMemoryAllocator* staging);
CCoverTerrain* loadCoverTerrainData(IInputStream* stream, CDX9GraphicsDevice* device,
                                    IMemoryAllocator* allocator, IMemoryAllocator* staging);

// The depth offset a blend-map terrain takes for a frame-buffer format code.
float terrainDepthOffsetFor(std::uint32_t formatCode);

}  // namespace mgfx
