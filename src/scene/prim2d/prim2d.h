// 2D primitives: small pieces of vertex-coloured, optionally textured geometry that keep their
// vertices in a region of the shared 2D vertex pool, upload them when they changed and draw
// themselves with one draw call per shader pass (plus optional drop-shadow and bold-outline
// draws of the same vertices).
//
// Vertex edits change only the CPU copy; the next draw of a visible primitive uploads it. A
// primitive without a region (none allocated, or the pool refused one) draws nothing. Regions
// are allocated and released through the pool's lock on any thread; editing and drawing a
// primitive, and the 2D shader roles, belong to the game thread.
#pragma once

#include <cstdint>
#include <string>

#include "scene/prim2d/prim2d_vertex_pool.h"

namespace mgfx {
class CDX9GraphicsDevice;
class CDX9VertexDeclaration;
class CShader;
class IMemoryAllocator;
struct S_DX9_GD_TEXTURE;
}  // namespace mgfx

namespace vantor {

// ---- Colour words ------------------------------------------------------------------------------
// A colour word holds red in bits 0-7, green 8-15, blue 16-23 and alpha 24-31.

// (r, g, b, a), each byte divided by 255.
void colorWordToFloats(std::uint32_t word, float out[4]);
// Each component times 255, truncated (clamped to 0..255 first).
std::uint32_t floatsToColorWord(const float color[4]);

// ---- The three built-in 2D shaders
// ---------------------------------------------------------------

enum VNPrim2DShaderRole : std::uint32_t {
    PRIM2D_SHADER_TEXTURED,    // shader mode 0 with a texture
    PRIM2D_SHADER_COLOR_ONLY,  // shader mode 0 without a texture
    PRIM2D_SHADER_HDR_OFF,     // shader mode 1
    PRIM2D_SHADER_ROLE_COUNT,
};

// Parameter indices of one role's shader in its own parameter table; -1 where it lacks one.
struct VNPrim2DShaderHandles {
    std::int32_t materialColor = -1;
    std::int32_t maskFlag = -1;
    std::int32_t ignoreVtxColorFlag = -1;
};

// Names the three shaders (each may be null), keeping one reference to each until they are
// replaced. Their indices stay as they were until lookupPrim2DShaderHandles.
void setPrim2DShaders(mgfx::CShader* textured, mgfx::CShader* colorOnly, mgfx::CShader* hdrOff);
// Finds "materialColor", "maskFlag" and "ignoreVtxColorFlag" in each of the three shaders.
void lookupPrim2DShaderHandles();
mgfx::CShader* getPrim2DShader(VNPrim2DShaderRole role);
VNPrim2DShaderHandles getPrim2DShaderHandles(VNPrim2DShaderRole role);

// ---- The base of every kind
// ------------------------------------------------------------------------

class VNPrimBase2D {
public:
    // Device primitive types.
    enum : std::int32_t {
        PRIM_POINT_LIST = 0,
        PRIM_LINE_LIST = 1,
        PRIM_LINE_STRIP = 2,
        PRIM_TRIANGLE_LIST = 3,
        PRIM_TRIANGLE_STRIP = 4,
        PRIM_TRIANGLE_FAN = 5,
        PRIM_NONE = 8,  // before initialize
    };
    static constexpr std::uint32_t kDefaultBlendWord = 0x00554400;
    static constexpr std::uint32_t kPaletteBytes = 128 * 48;

    VNPrimBase2D();
    virtual ~VNPrimBase2D();
    VNPrimBase2D(const VNPrimBase2D&) = delete;
    VNPrimBase2D& operator=(const VNPrimBase2D&) = delete;

    // Every vertex of the capacity takes the colour word, unless vertex 0 already has it.
    virtual void setVertexColor(std::uint32_t color);
    // Every vertex's alpha byte, unless vertex 0 already has it.
    virtual void setAlpha(std::uint8_t alpha);
    virtual void draw(mgfx::CDX9GraphicsDevice* device);
    // position (x, y, z, 0) and size (w, h) of the used vertices; all zero without a region,
    // an empty rectangle at vertex 0 with a region and no used vertex.
    virtual void getBounds(float position[4], float size[2]) const;

    // A zeroed region of vertexCount vertices from the engine's pool (capacity 0 when it is
    // refused). A region still held is released first. The used count stays.
    bool initialize(std::int32_t primitiveType, std::uint32_t vertexCount,
                    mgfx::S_DX9_GD_TEXTURE* texture);
    // Gives the region back; capacity and used count become 0.
    void release();

    // Per-vertex access; indices outside the capacity are ignored (getters answer zeros).
    // Positions are (x, y, z); w is always 1. Raises the used count to n + 1.
    void setVertexPosition(std::uint32_t n, float x, float y, float z);
    void getVertexPosition(std::uint32_t n, float out[4]) const;
    void setVertexUV(std::uint32_t n, float u, float v);
    void setVertexColorAt(std::uint32_t n, std::uint32_t color);
    std::uint32_t getVertexColorAt(std::uint32_t n) const;
    void setVertexAlphaAt(std::uint32_t n, std::uint8_t alpha);  // marks dirty
    std::uint8_t getVertexAlphaAt(std::uint32_t n) const;

    void setBlendMode(std::uint32_t word) { m_blendWord = word; }
    void setCullMode(std::int32_t mode) { m_cullMode = mode; }
    void setTexture(mgfx::S_DX9_GD_TEXTURE* texture) { m_texture = texture; }
    void setShaderName(const char* name) { m_shaderName = name ? name : ""; }
    void setIgnoreVertexColor(bool on) { m_ignoreVertexColor = on; }
    void setMaterialColor(std::uint32_t color);
    std::uint32_t getMaterialColor() const;
    void setBoldColor(std::uint32_t color);
    std::uint32_t getBoldColor() const;
    // Uploads the region now; true.
    bool uploadVertices();

    std::uint32_t getCapacity() const { return m_capacity; }
    std::uint32_t getUsedCount() const { return m_usedCount; }
    std::int32_t getPrimitiveType() const { return m_primitiveType; }
    mgfx::S_DX9_GD_TEXTURE* getTexture() const { return m_texture; }
    bool isDirty() const { return m_dirty; }
    void markDirty() { m_dirty = true; }
    std::uint32_t getBlendMode() const { return m_blendWord; }
    std::int32_t getCullMode() const { return m_cullMode; }
    const std::string& getShaderName() const { return m_shaderName; }
    bool getIgnoreVertexColor() const { return m_ignoreVertexColor; }
    const float* materialColor() const { return m_materialColor; }
    const float* boldColor() const { return m_boldColor; }
    const VNPrim2DVertexRegion* region() const { return m_region; }
    mgfx::CDX9VertexDeclaration* declaration() const { return m_declaration; }

    // Plain fields the owners set directly.
    float worldMatrix[16];  // row vectors; identity at construction
    bool visible = true;
    bool dropShadow = false;
    float boldSize = 0.0f;
    std::int32_t magFilter = 0;  // 0 point, 1 linear, 2 anisotropic
    std::int32_t minFilter = 1;
    std::int32_t shaderMode = 0;  // 0 the 2D shaders, 1 the HDR-off shader
    std::int32_t addressU = 1;    // 0 wrap, 1 clamp, 2 mirror, 3 border
    std::int32_t addressV = 1;
    bool maskFlag = false;

protected:
    // One draw with the material colour multiplied by color and the world matrix followed by
    // a translation by offset.
    void drawTinted(mgfx::CDX9GraphicsDevice* device, const float color[4], const float offset[3]);
    void drawBold(mgfx::CDX9GraphicsDevice* device);
    // One shaded draw of the uploaded vertices.
    void render(mgfx::CDX9GraphicsDevice* device);
    // The CPU copy of the region, or null.
    VNPrim2DVertex* vertexAt(std::uint32_t n);
    const VNPrim2DVertex* vertexAt(std::uint32_t n) const;
    // Every vertex of the capacity takes the colour; marks dirty.
    void fillColor(std::uint32_t color);

    mgfx::CDX9VertexDeclaration* m_declaration = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_usedCount = 0;
    std::int32_t m_primitiveType = PRIM_NONE;
    mgfx::S_DX9_GD_TEXTURE* m_texture = nullptr;
    bool m_dirty = true;
    std::uint32_t m_blendWord = kDefaultBlendWord;
    std::int32_t m_cullMode = 1;
    VNPrim2DVertexRegion* m_region = nullptr;
    mgfx::IMemoryAllocator* m_regionHeap = nullptr;  // where the region object came from
    float m_materialColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_boldColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool m_ignoreVertexColor = false;
    std::string m_shaderName;
};

// One quad as a four-vertex strip.
class VNPrimSprite2D : public VNPrimBase2D {
public:
    VNPrimSprite2D();
    ~VNPrimSprite2D() override = default;

    void setRect(float x, float y, float z, float w, float h);
    // Top-left (ul, vt), bottom-right (ur, vb).
    void setUV(float ul, float vt, float ur, float vb);
};

// A filled circle or sector: the centre, then segments rim vertices from the start angle
// (0 at the top, clockwise for a positive sweep).
class VNPrimFan2D : public VNPrimBase2D {
public:
    VNPrimFan2D();
    ~VNPrimFan2D() override = default;

    // A new segment count re-allocates the region; then the vertices are rebuilt.
    void setShape(const float centre[4], float radius, float uOffset, float vOffset,
                  float textureWidth, float textureHeight, std::int32_t segments, float startAngle,
                  float sweep);
    void rebuild(float sweep);

    const float* centre() const { return m_centre; }
    float radius() const { return m_radius; }
    std::int32_t segments() const { return m_segments; }
    float startAngle() const { return m_startAngle; }

private:
    float m_centre[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_radius = 10.0f;
    float m_uOffset = 0.0f;
    float m_vOffset = 0.0f;
    float m_textureWidth = 1.0f;
    float m_textureHeight = 1.0f;
    std::int32_t m_segments = 64;
    float m_startAngle = 0.0f;
};

// Quads in one triangle strip: quad n is vertices 6n .. 6n + 5 (top-left, top-right,
// bottom-left, bottom-right three times); the position and texture-coordinate setters also
// write the quad's top-left into vertex 6n - 1 so that the joins are degenerate. Fill quads in
// increasing order.
class VNPrimQuads2D : public VNPrimBase2D {
public:
    VNPrimQuads2D() = default;  // no region until setQuadCount
    VNPrimQuads2D(std::uint32_t count, mgfx::S_DX9_GD_TEXTURE* texture);
    ~VNPrimQuads2D() override = default;

    // A new region of count quads, all white (release the old one first).
    void setQuadCount(std::uint32_t count, mgfx::S_DX9_GD_TEXTURE* texture);
    // Makes this primitive what a new one of the same quad count would be, keeping the region,
    // for an owner that rewrites the positions, texture coordinates and colours of its first
    // keptQuads quads: those vertices stay as they are, the later ones become zero and white;
    // the used count, texture and draw settings start again.
    void renewQuads(std::uint32_t keptQuads, mgfx::S_DX9_GD_TEXTURE* texture);
    // Corners are (x, y, z).
    void setQuadCorners(std::uint32_t n, const float topLeft[3], const float topRight[3],
                        const float bottomLeft[3], const float bottomRight[3]);
    void setQuadPosSize(std::uint32_t n, float x, float y, float z, float w, float h);
    void setQuadUV(std::uint32_t n, float ul, float vt, float ur, float vb);
    void setQuadColor(std::uint32_t n, std::uint32_t color);
    // Quad n in one pass: what setQuadPosSize, then setQuadUV (uv is ul, vt, ur, vb; null
    // leaves the texture coordinates) and setQuadColor write.
    void setQuad(std::uint32_t n, float x, float y, float z, float w, float h, const float* uv,
                 std::uint32_t color);
    // corner 0 top-left, 1 top-right, 2 bottom-left, any other bottom-right.
    void setCornerColor(std::uint32_t n, std::uint32_t corner, std::uint32_t color);
    std::uint32_t getQuadCount() const { return m_capacity / 6; }
};

// Independent lines: line n is vertices 2n and 2n + 1.
class VNPrimLines2D : public VNPrimBase2D {
public:
    VNPrimLines2D() = default;  // no region until setLineCount
    explicit VNPrimLines2D(std::uint32_t count);
    ~VNPrimLines2D() override = default;

    void setLineCount(std::uint32_t count);
    // start and end are (x, y, z).
    void setLine(std::uint32_t n, const float start[3], const float end[3]);
    void setLineColor(std::uint32_t n, std::uint32_t color);
    std::uint32_t getLineCount() const { return m_lineCount; }

private:
    std::uint32_t m_lineCount = 0;
};

}  // namespace vantor
