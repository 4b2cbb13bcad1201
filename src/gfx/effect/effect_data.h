// Effect data files ("XF9V", version bytes "5200") and the effect loaders' registration.
//
// Effect data is the whole file image kept in one allocation behind its object (tag 9), never
// modified: a 20-byte header (tag, version, total size, a half not read, the object flags, the
// container count), the container offset table and the container records, each a local matrix,
// a timer and its effect records (kind word, 80-byte head, kind block led by its size word).
// The loader checks every container and effect record against the image before anything reads
// them; the inside of a kind block belongs to its effect. Effect mesh files are effect_mesh.h's.
// Loading may run on any thread; a loaded object belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "gfx/effect/effect_mesh.h"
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

// True for the 20-byte header of an effect data file: tag "XF9V" and version word 0x30303235
// exactly.
bool isEffectDataHeader(const std::uint8_t* header);

// One effect data file from the stream, one reference; the allocator null means the graphics
// system's. Null for a short header or body, a wrong tag or version, a total size below 20, a
// container table or record that does not fit the image, or a failed allocation; nothing is
// kept then.
CEffectData* loadEffectData(IInputStream* stream, IMemoryAllocator* allocator);
// Registers both loaders with the resource service; null stream loaders after unregister.
void registerEffectLoader();
void unregisterEffectLoader();

}  // namespace mgfx
