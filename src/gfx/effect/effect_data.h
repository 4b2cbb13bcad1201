// Effect data files ("XF9V", version bytes "5200") and effect mesh containers.
//
// Effect data is the whole file image kept in one allocation behind its object (tag 9), never
// modified: a 20-byte header (tag, version, total size, a half not read, the object flags, the
// container count), the container offset table and the container records, each a local matrix,
// a timer and its effect records (kind word, 80-byte head, kind block led by its size word).
// The loader checks every container and effect record against the image before anything reads
// them; the inside of a kind block belongs to its effect. A mesh container is still kept as an
// opaque block of its bytes. Loading may run on any thread; a loaded object belongs to one
// thread at a time.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class IInputStream;
class IMemoryAllocator;

constexpr std::uint32_t kEffectDataTag = 0x56394658u;      // "XF9V" in file order
constexpr std::uint32_t kEffectDataVersion = 0x30303235u;  // "5200" in file order
constexpr std::uint32_t kEffectDataHeaderBytes = 20;

class CEffectData : public CResource {
public:
    void onFinalRelease() override;

    // The header first; container i starts at image + offset i.
    const std::uint8_t* getImage() const { return m_image; }
    std::uint32_t getContainerCount() const;
    // Container record i, or null past the count.
    const std::uint8_t* getContainerRecord(std::uint32_t i) const;
    // The low 4 bits of the header's object flags.
    std::uint32_t getObjectFlags() const;
    std::uint32_t getTotalSize() const;

protected:
    CEffectData(IMemoryAllocator* allocator, const std::uint8_t* image)
        : m_allocator(allocator), m_image(image) {}

private:
    friend CEffectData* loadEffectData(IInputStream* stream, IMemoryAllocator* allocator);

    IMemoryAllocator* m_allocator;
    const std::uint8_t* m_image;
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

// One effect data file from the stream, one reference; the allocator null means the graphics
// system's. Null for a short header or body, a wrong tag or version, a total size below 20, a
// container table or record that does not fit the image, or a failed allocation; nothing is
// kept then.
CEffectData* loadEffectData(IInputStream* stream, IMemoryAllocator* allocator);
// The rest of the stream as a mesh container. The device is kept for the mesh format.
CEffectMeshContainer* loadEffectMeshContainer(CDX9GraphicsDevice* device, IInputStream* stream,
                                              IMemoryAllocator* allocator, std::uint32_t reserved);

// Registers both loaders with the resource service; null stream loaders after unregister.
void registerEffectLoader();
void unregisterEffectLoader();

}  // namespace mgfx
