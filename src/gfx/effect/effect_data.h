// Effect data and effect mesh containers as read from effect files and effect packs.
//
// The particle formats are not read yet: each file is kept as an opaque block of its bytes.
// Effect data gives the in-memory data of one container (S_EFFECT_DATA's defaults: emits until
// ended, no shader kinds); a mesh container is handed to every container of an effect object.
// Both live in one block from their allocator (object and bytes) and go back to it on the last
// release. Loading may run on any thread; a loaded object belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "gfx/effect/effect_system.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class IInputStream;
class IMemoryAllocator;

class CEffectData : public CResource {
public:
    const S_EFFECT_DATA& data() const { return m_data; }
    // The particle formats will fill the data from the bytes; until then its owner may shape
    // it (objects made afterwards copy it).
    S_EFFECT_DATA& editData() { return m_data; }
    const std::uint8_t* bytes() const { return m_bytes; }
    std::uint32_t size() const { return m_size; }
    void onFinalRelease() override;

private:
    friend CEffectData* loadEffectData(IInputStream* stream, IMemoryAllocator* allocator);
    CEffectData(IMemoryAllocator* allocator, const std::uint8_t* bytes, std::uint32_t size)
        : m_allocator(allocator), m_bytes(bytes), m_size(size) {}

    IMemoryAllocator* m_allocator;
    const std::uint8_t* m_bytes;
    std::uint32_t m_size;
    S_EFFECT_DATA m_data;
};

class CEffectMeshContainer : public CResource {
public:
    const std::uint8_t* bytes() const { return m_bytes; }
    std::uint32_t size() const { return m_size; }
    void onFinalRelease() override;

private:
    friend CEffectMeshContainer* loadEffectMeshContainer(CDX9GraphicsDevice* device,
                                                         IInputStream* stream,
                                                         IMemoryAllocator* allocator,
                                                         std::uint32_t reserved);
    CEffectMeshContainer(IMemoryAllocator* allocator, const std::uint8_t* bytes, std::uint32_t size)
        : m_allocator(allocator), m_bytes(bytes), m_size(size) {}

    IMemoryAllocator* m_allocator;
    const std::uint8_t* m_bytes;
    std::uint32_t m_size;
};

// The rest of the stream as effect data, one reference; the allocator null means the graphics
// system's. Null for a null or empty stream, or when the block cannot be had.
CEffectData* loadEffectData(IInputStream* stream, IMemoryAllocator* allocator);
// The same for a mesh container. The device is kept for the mesh format (not read yet).
CEffectMeshContainer* loadEffectMeshContainer(CDX9GraphicsDevice* device, IInputStream* stream,
                                              IMemoryAllocator* allocator, std::uint32_t reserved);

// Registers both loaders with the resource service (any thread; once is enough).
void registerEffectLoader();

}  // namespace mgfx
