// Effect mesh files ("ME9V"): the meshes and sub-meshes that mesh particles draw.
//
// A container is one allocation (tag 9): the object, its mesh entries and, at the next 16-byte
// boundary, its sub-mesh entries. Each mesh holds a vertex declaration (five instance elements
// on stream 1, then the file's elements on stream 0) and the vertex and index streams that a
// creation callback made. The loader reads the whole file and checks every count and size
// against its bytes before it allocates anything; every failure leaves nothing behind. Loading
// may run on any thread; the reference count changes under the graphics system lock.
#pragma once

#include <cstdint>

#include "gfx/shader/effect_shader_interface.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9IndexStream;
class CDX9VertexDeclaration;
class CDX9VertexStream;
class CEffectMeshContainer;
class IInputStream;
class IMemoryAllocator;

constexpr std::uint32_t kEffectMeshTag = 0x5639454Du;  // "ME9V" in file order
constexpr std::uint32_t kEffectMeshHeaderBytes = 16;
constexpr std::uint32_t kEffectMeshMaxElements = 11;
constexpr std::uint32_t kEffectMeshInstanceElements = 5;
constexpr std::uint32_t kEffectMeshPartBytes = 16;

struct S_EFFECT_MESH_VERTEX_DESC {
    std::uint32_t count;
    std::uint32_t stride;  // bytes
};

struct S_EFFECT_MESH_INDEX_DESC {
    std::uint32_t count;
    std::uint32_t format;  // 1: 16-bit, 2: 32-bit, anything else: one byte per index
};

// Bytes per index of an index format.
std::uint32_t effectMeshIndexSize(std::uint32_t format);

// Makes the buffers of one mesh from exactly its data bytes in the input stream. Each answers
// the stream (one reference), where in it the data starts, and the bytes it read.
class ICreateEffectMeshContainerCallBack {
public:
    virtual ~ICreateEffectMeshContainerCallBack() = default;
    virtual bool createVertexBuffer(CDX9VertexStream** stream, std::uint32_t* offset,
                                    std::uint32_t* bytesRead, const S_EFFECT_MESH_VERTEX_DESC& desc,
                                    IInputStream* input, CDX9GraphicsDevice* device) = 0;
    virtual bool createIndexBuffer(CDX9IndexStream** stream, std::uint32_t* offset,
                                   std::uint32_t* bytesRead, const S_EFFECT_MESH_INDEX_DESC& desc,
                                   IInputStream* input, CDX9GraphicsDevice* device) = 0;
};

// Device buffers filled straight from the stream, at offset 0; false unless every byte arrives.
// One-byte indices become 16-bit indices of the same values (the device has no byte format).
class CDefaultEffectMeshCallBack : public ICreateEffectMeshContainerCallBack {
public:
    bool createVertexBuffer(CDX9VertexStream** stream, std::uint32_t* offset,
                            std::uint32_t* bytesRead, const S_EFFECT_MESH_VERTEX_DESC& desc,
                            IInputStream* input, CDX9GraphicsDevice* device) override;
    bool createIndexBuffer(CDX9IndexStream** stream, std::uint32_t* offset,
                           std::uint32_t* bytesRead, const S_EFFECT_MESH_INDEX_DESC& desc,
                           IInputStream* input, CDX9GraphicsDevice* device) override;
};

class CEffectMeshContainer : public CSafeResource {
public:
    ~CEffectMeshContainer() override;
    void onFinalRelease() override;

    // Null stream or device, a short or wrong header, a mesh of more than 11 elements, a vertex
    // or index size that wraps or runs past the file, a sub-mesh naming a missing mesh, or a
    // failed allocation or buffer: null, nothing kept. Allocator null: the graphics system's;
    // callback null: the default one.
    static CEffectMeshContainer* CreateEffectMeshContainer(
        CDX9GraphicsDevice* device, IInputStream* stream, IMemoryAllocator* allocator,
        ICreateEffectMeshContainerCallBack* callback);

    std::uint32_t getMeshCount() const { return m_meshCount; }
    std::uint32_t getPartCount() const { return m_partCount; }
    const S_EFFECT_MESH* getMesh(std::uint32_t i) const {
        return i < m_meshCount ? &m_meshes[i] : nullptr;
    }
    const S_EFFECT_MESH_PART* getPart(std::uint32_t i) const {
        return i < m_partCount ? &m_parts[i] : nullptr;
    }

    // One mesh record at the stream; false (nothing kept in mesh) on any fault.
    static bool readMesh(S_EFFECT_MESH& mesh, CDX9GraphicsDevice* device, IInputStream* stream,
                         ICreateEffectMeshContainerCallBack* callback);
    // One sub-mesh record; false for a short read or a mesh index past the container's meshes.
    static bool readMeshPart(S_EFFECT_MESH_PART& part, const CEffectMeshContainer& container,
                             IInputStream* stream);
    // Drops the declaration and both streams.
    static void releaseMesh(S_EFFECT_MESH& mesh);

private:
    CEffectMeshContainer(IMemoryAllocator* allocator, S_EFFECT_MESH* meshes,
                         S_EFFECT_MESH_PART* parts)
        : m_allocator(allocator), m_meshes(meshes), m_parts(parts) {}

    std::uint32_t m_meshCount = 0;  // entries completed, released by the destructor
    std::uint32_t m_partCount = 0;
    IMemoryAllocator* m_allocator;
    S_EFFECT_MESH* m_meshes;
    S_EFFECT_MESH_PART* m_parts;
};

// The resource service's entry: CreateEffectMeshContainer.
CEffectMeshContainer* loadEffectMeshContainer(CDX9GraphicsDevice* device, IInputStream* stream,
                                              IMemoryAllocator* allocator,
                                              ICreateEffectMeshContainerCallBack* callback);

}  // namespace mgfx
