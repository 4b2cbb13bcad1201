// Reference-counted wrappers of the device's Direct3D objects: textures, surfaces, streams,
// declarations, shaders, 2D stream sets and texture contexts.
//
// Every wrapper is made by the graphics device from its allocator (request {5, 0}) and leaves
// its factory with count 1. At count 0 the wrapper goes back to the device singleton, which
// unlinks a listed object under the device lock, releases its Direct3D objects and frees it.
// Listed objects (render-target textures, listed surfaces, dynamic streams and stream sets)
// survive a device reset: only their Direct3D pointers change. Counts of CResource classes are
// plain (one thread at a time); declarations count under the device lock; texture-file lists
// under the system lock.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace d3d9 {
class IUnknown;
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DBaseTexture9;
class IDirect3DTexture9;
class IDirect3DCubeTexture9;
class IDirect3DVolumeTexture9;
class IDirect3DSurface9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
class ID3DXConstantTable;
}  // namespace d3d9

namespace mgfx {

class CDX9GraphicsDevice;

// The sampler description of a texture: compared and cached as four 32-bit words.
struct S_DX9_GD_SAMPLER {
    std::uint16_t addressing;  // nibble 0 U, 1 V, 2 W (volume); address codes
    std::uint16_t filter;      // nibble 0 mag, 1 min, bits 8-11 mip filter code
    std::uint8_t anisotropy;   // anisotropy code
    std::uint8_t maxMipLevel;
    std::uint8_t droppedLevels;
    std::uint8_t srgb;
    float mipBias;
    std::uint32_t spare;
};
static_assert(sizeof(S_DX9_GD_SAMPLER) == 16);

// Texture kinds in the descriptor.
enum : std::uint32_t { TEXTURE_KIND_2D = 0, TEXTURE_KIND_CUBE = 1, TEXTURE_KIND_VOLUME = 2 };

// The description of one texture that texture files, render textures and video textures share
// and that setTextureStage binds.
struct S_DX9_GD_TEXTURE {
    d3d9::IDirect3DBaseTexture9* texture;
    const void* taggedRecords;  // first tagged record of a texture-file texture, or null
    S_DX9_GD_SAMPLER sampler;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t depth;       // 1 for 2D, 6 for cube
    std::uint16_t descriptor;  // bits 0-7 format code, 8-10 kind, 11-15 level count

    std::int32_t formatCode() const { return descriptor & 0xFF; }
    std::uint32_t kind() const { return (descriptor >> 8) & 7; }
    std::uint32_t levelCount() const { return descriptor >> 11; }
};

// Locked bytes of a texture level or face.
struct S_DX9_GD_LOCKED {
    std::int32_t pitch;
    void* data;
};
struct S_DX9_GD_LOCKED_BOX {
    std::int32_t rowPitch;
    std::int32_t slicePitch;
    void* data;
};
// A box as callers give it.
struct S_DX9_GD_BOX {
    std::uint32_t left, top, front, right, bottom, back;
};

// Rectangles of a surface: {x, y, width, height}.
struct S_DX9_GD_RECT {
    std::int32_t x, y, width, height;
};

class CDX9Surface : public CResource {
public:
    // Owned surfaces never free themselves: reaching zero puts the count back to 1.
    void onFinalRelease() override;

    // Stores the arguments (the list head becomes the next pointer), reads the size from the
    // Direct3D surface and sets both rectangles to the full surface.
    void initialise(std::int32_t format, std::int32_t multiSample, std::uint8_t srgb,
                    CDX9Surface* listHead, bool listed);
    // rect given as {width, height, x, y}; sets the viewport and the scissor rectangle.
    void setRect(const std::int32_t rect[4]);
    void resetRect();
    void setScissor(const S_DX9_GD_RECT& rect);

    d3d9::IDirect3DSurface9* m_surface = nullptr;
    CDX9Surface* m_next = nullptr;
    std::int32_t m_format = 0;
    std::int32_t m_multiSample = 0;  // library multisample code
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::uint8_t m_listed = 0;
    std::uint8_t m_owned = 0;
    std::uint8_t m_srgb = 0;
    std::uint8_t m_dirty = 0;  // set whenever a rectangle changes; cleared when the scissor is sent
    S_DX9_GD_RECT m_viewport{};
    S_DX9_GD_RECT m_scissor{};
};

// 2D, cube and volume textures share this layout.
class CDX9Texture : public CResource {
public:
    void onFinalRelease() override;

    // Locks one level (2D); the flags come from the mode (0 read, 1, 2) and the listed byte.
    // Without a Direct3D object: result 0 and a null pointer.
    std::int32_t lockLevel(std::uint32_t level, std::uint32_t mode, S_DX9_GD_LOCKED* out);
    std::int32_t unlockLevel(std::uint32_t level);

    d3d9::IDirect3DBaseTexture9* d3dTexture() const { return m_record.texture; }
    // Surface wrapper i (level, or level * 6 + face for cubes), or null.
    CDX9Surface* surface(std::uint32_t i) const;
    std::uint32_t surfaceCount() const;

    S_DX9_GD_TEXTURE m_record{};
    std::uint8_t m_listed = 0;
    CDX9Texture* m_next = nullptr;
    CDX9Surface* m_surfaces = nullptr;  // level-major; six faces per level for cubes

protected:
    friend class CDX9GraphicsDevice;
    // Sets the record fields of a new wrapper (addressing clamp, linear filters, size and
    // descriptor) for the kind.
    void construct(d3d9::IDirect3DBaseTexture9* texture, std::uint32_t kind, std::uint32_t width,
                   std::uint32_t height, std::uint32_t depth, std::int32_t format,
                   std::uint32_t levels);
};

class CDX9CubeTexture : public CDX9Texture {
public:
    std::int32_t lockFace(std::uint32_t level, std::uint32_t face, std::uint32_t mode,
                          S_DX9_GD_LOCKED* out);
    std::int32_t unlockFace(std::uint32_t level, std::uint32_t face);
};

class CDX9VolumeTexture : public CDX9Texture {
public:
    std::int32_t lockBox(std::uint32_t level, const S_DX9_GD_BOX* box, std::uint32_t mode,
                         S_DX9_GD_LOCKED_BOX* out);
    std::int32_t unlockBox(std::uint32_t level);
};

// Usage word of streams: bits 0-6 kind (1 dynamic), bit 7 software processing, bits 8-15 blend
// matrices needed, bits 16-31 FVF (vertex streams).
enum : std::uint32_t {
    STREAM_USAGE_KIND_MASK = 0x7F,
    STREAM_USAGE_DYNAMIC = 1,
    STREAM_USAGE_SOFTWARE = 0x80,
};

class CDX9VertexStream : public CResource {
public:
    void onFinalRelease() override;
    bool isDynamic() const { return (m_usage & STREAM_USAGE_KIND_MASK) == STREAM_USAGE_DYNAMIC; }
    // Lock(0, size): mode 0 read-only, 1 and 2 plain. Null without a buffer or on failure.
    void* lock(std::uint32_t mode);
    void unlock();

    CDX9VertexStream* m_next = nullptr;
    d3d9::IDirect3DVertexBuffer9* m_buffer = nullptr;
    std::uint16_t m_stride = 0;  // as last bound
    std::uint8_t m_reserved = 0;
    std::uint8_t m_geometry = 1;  // 1 geometry stream, 0 instance stream
    std::uint32_t m_size = 0;
    std::uint32_t m_usage = 0;
};

class CDX9IndexStream : public CResource {
public:
    void onFinalRelease() override;
    bool isDynamic() const { return (m_usage & STREAM_USAGE_KIND_MASK) == STREAM_USAGE_DYNAMIC; }
    // Scans every index for the minimum and the range; false for index sizes other than 2, 4
    // or without a buffer.
    bool scanRange(std::uint8_t flag);
    std::uint32_t replicationLimit() const;

    CDX9IndexStream* m_next = nullptr;
    d3d9::IDirect3DIndexBuffer9* m_buffer = nullptr;
    std::uint32_t m_format = 101;  // D3DFMT_INDEX16 or INDEX32
    std::uint8_t m_reserved = 0;
    std::uint8_t m_indexSize = 2;
    std::uint8_t m_rangeKnown = 1;
    std::uint32_t m_count = 0;
    std::uint32_t m_minIndex = 0;
    std::uint32_t m_range = 0;
    std::uint32_t m_usage = 0;
};

// A vertex element in the library's form (the layout of D3DVERTEXELEMENT9).
struct S_DX9_GD_VERTEX_ELEMENT {
    std::uint16_t stream;
    std::uint16_t offset;
    std::uint8_t type;  // library type code
    std::uint8_t unused;
    std::uint8_t usage;  // library usage code
    std::uint8_t usageIndex;
};
static_assert(sizeof(S_DX9_GD_VERTEX_ELEMENT) == 8);

class CDX9VertexDeclaration : public CResource {
public:
    void onFinalRelease() override;
    // Under the device lock.
    std::int32_t addRef();
    std::int32_t release();

    // Writes the elements back in the library's form; answers the count without the end marker.
    std::int32_t getElements(S_DX9_GD_VERTEX_ELEMENT* out) const;
    static std::int32_t hashElements(const void* data, std::uint32_t count);
    // Whether the declaration was made from exactly these elements (the cache's key; the hash
    // only narrows the search).
    bool madeFrom(const S_DX9_GD_VERTEX_ELEMENT* elements, std::uint32_t count) const;

    d3d9::IDirect3DVertexDeclaration9* m_declaration = nullptr;
    std::uint8_t m_streams[16] = {};  // ascending, 255 after the last
    std::int32_t m_hash = 0;
    std::uint32_t m_elementCount = 0;
    S_DX9_GD_VERTEX_ELEMENT m_elements[16] = {};  // as given to getVertexDeclaration
    std::uint32_t m_softwareMask = 0;
    CDX9VertexDeclaration* m_next = nullptr;
};

class CDX9ShaderConstTable : public CResource {
public:
    d3d9::IDirect3DDevice9* m_device = nullptr;  // one reference held
    d3d9::ID3DXConstantTable* m_constants = nullptr;
};

class CDX9HLVertexShader : public CDX9ShaderConstTable {
public:
    void onFinalRelease() override;
    d3d9::IDirect3DVertexShader9* m_shader = nullptr;
};

class CDX9HLPixelShader : public CDX9ShaderConstTable {
public:
    void onFinalRelease() override;
    d3d9::IDirect3DPixelShader9* m_shader = nullptr;
};

// A vertex buffer of 28-byte screen-space vertices.
class CDX92DStreamset : public CResource {
public:
    void onFinalRelease() override;
    bool lock(std::uint32_t firstVertex);
    void unlock();
    // Only while locked: writes one vertex and advances the cursor.
    void addVertex(float x, float y, float u, float v, std::uint32_t color, float z);

    CDX92DStreamset* m_next = nullptr;
    d3d9::IDirect3DVertexBuffer9* m_buffer = nullptr;
    std::uint8_t* m_cursor = nullptr;
    std::uint8_t* m_cursorEnd = nullptr;  // end of the locked range
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_primitive = 0;
    std::uint32_t m_usage = 0;  // 0 static, 1 dynamic
};

class CDX9TexContext;

// The records of one loaded texture file (a CSafeResource: counted under the system lock).
class S_DX9_GD_TEX_CTX_LIST : public CSafeResource {
public:
    void onFinalRelease() override;

    S_DX9_GD_TEX_CTX_LIST* m_prev = nullptr;
    S_DX9_GD_TEX_CTX_LIST* m_next = nullptr;
    std::uint32_t m_count = 0;
    S_DX9_GD_TEXTURE* m_records = nullptr;
    // The kept extra block of tagged records (after the records, in the same allocation).
    std::uint8_t* m_extra = nullptr;
    std::uint32_t m_extraBytes = 0;
};

// The textures of one texture file; the pointer array follows the object.
class CDX9TexContext : public CResource {
public:
    void onFinalRelease() override;
    // A new context of the same count and list with the source's textures; null on failure.
    CDX9TexContext* clone() const;
    CDX9TexContext* cloneFromList() const;

    std::uint32_t m_count = 0;
    S_DX9_GD_TEX_CTX_LIST* m_list = nullptr;  // one reference held
    S_DX9_GD_TEXTURE** m_textures = nullptr;
};

// The owner's second word points at a chain of records {16-bit key, 8-bit word count, 8-bit
// last flag, words}. True with the words and their byte size for the first record of the key.
bool findTaggedRecord(const S_DX9_GD_TEXTURE* owner, std::uint16_t key, const void** data,
                      std::uint32_t* size);

// The texture's user record of a kind (its tagged record of that key; kind 0 holds a float,
// kind 3 an integer), or null; size, when given, receives its byte size. The device is the
// texture's own and may be null.
const void* getTextureUserData(const S_DX9_GD_TEXTURE* texture, CDX9GraphicsDevice* device,
                               std::uint32_t kind, std::uint32_t* size = nullptr);
// The first word of the user record as a float or an integer; the fallback when the texture
// has no such record or it is shorter than a word.
float getTextureUserFloat(const S_DX9_GD_TEXTURE* texture, CDX9GraphicsDevice* device,
                          std::uint32_t kind, float fallback);
std::int32_t getTextureUserInt(const S_DX9_GD_TEXTURE* texture, CDX9GraphicsDevice* device,
                               std::uint32_t kind, std::int32_t fallback);

}  // namespace mgfx
