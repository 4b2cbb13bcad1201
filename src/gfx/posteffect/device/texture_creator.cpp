// The post-effect render-texture creator: fixed slots, a per-frame pool and one-off textures.
#include "gfx/posteffect/device/texture_creator.h"

#include <cstddef>
#include <new>

#include "gfx/device/graphics_device.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Hands out reference-counted render textures from one entry array, in which the fixed slots come
// first and the pool follows. A pooled request looks for a matching entry not marked as handed
// out, marks it and adds a reference for the caller; when none fits, the device creates a texture
// and the pool takes its own reference. A marked entry is passed over by later searches until
// beginFrame clears the mark. The last release of the creator drops what the entries and the
// device pointer hold, then frees the block.
constexpr std::int32_t kTexCreatorTag = 25;
constexpr std::uint32_t kTexCreatorHandedOut = 1;
// Keeps the single allocation's size far from overflow.
constexpr std::uint32_t kTexCreatorMaxPool = 0x10000;

// The setting a surface keeps for a requested one (only 1 is kept as set).
std::uint8_t texCreatorKeptSetting(std::int32_t setting) { return setting == 1 ? 1 : 0; }

// Compares the setting the first surface kept, not the one once asked for, so values other than 1
// are interchangeable: a request with 2 is reduced to 0 and matches a texture kept at 0. A texture
// without a first surface counts as 0.
bool texCreatorMatches(const CDX9Texture* texture, std::uint32_t width, std::uint32_t height,
                       std::int32_t format, std::int32_t surfaceSetting) {
    if (texture == nullptr) return false;
    const S_DX9_GD_TEXTURE& r = texture->m_record;
    if (r.width != width || r.height != height || r.formatCode() != format) return false;
    const CDX9Surface* first = texture->surface(0);
    const std::uint8_t kept = first ? first->m_srgb : 0;
    return kept == texCreatorKeptSetting(surfaceSetting);
}

using TexCreatorEntry = CPostEffectTextureCreator::Entry;

// The first pool entry (after the fixed slots) that is free this frame and matches.
TexCreatorEntry* texCreatorFindFree(TexCreatorEntry* entries, std::uint32_t poolSize,
                                    std::uint32_t width, std::uint32_t height, std::int32_t format,
                                    std::int32_t surfaceSetting) {
    // With a poolSize of 4 this walks entries 3 to 6; with 0 the body does not run and the result
    // is null.
    const std::uint32_t first = CPostEffectTextureCreator::kFixedSlots;
    for (std::uint32_t i = first; i < first + poolSize; ++i) {
        TexCreatorEntry& e = entries[i];
        if ((e.flags & kTexCreatorHandedOut) == 0 &&
            texCreatorMatches(e.texture, width, height, format, surfaceSetting)) {
            return &e;
        }
    }
    return nullptr;
}

// The first empty pool entry takes the texture (one more reference), else the first pool
// entry's texture is replaced; either way it counts as handed out.
void texCreatorPool(TexCreatorEntry* entries, std::uint32_t poolSize, CDX9Texture* texture) {
    // Without pool entries the texture stays the caller's alone.
    if (poolSize == 0) return;
    const std::uint32_t first = CPostEffectTextureCreator::kFixedSlots;
    // Entry 3 is the fallback when no pool entry is empty, whether or not it is marked. A caller
    // still holding the replaced texture keeps it alive through its own reference.
    TexCreatorEntry* target = &entries[first];
    for (std::uint32_t i = first; i < first + poolSize; ++i) {
        if (entries[i].texture == nullptr) {
            target = &entries[i];
            break;
        }
    }
    // The new reference comes before the old one is dropped, so storing the texture the entry
    // already holds cannot destroy it in between.
    texture->addRef();
    safeRelease(target->texture);
    target->texture = texture;
    target->flags |= kTexCreatorHandedOut;
}

}  // namespace

CPostEffectTextureCreator* CPostEffectTextureCreator::create(IMemoryAllocator* allocator,
                                                             CDX9GraphicsDevice* device,
                                                             std::uint32_t poolSize) {
    if (poolSize > kTexCreatorMaxPool) return nullptr;
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr) return nullptr;
    const std::size_t entries = kFixedSlots + static_cast<std::size_t>(poolSize);
    const std::size_t bytes = sizeof(CPostEffectTextureCreator) + entries * sizeof(Entry);
    const S_ALLOCATION_INFO info{kTexCreatorTag, 0};
    void* memory = allocator->allocate(bytes, &info);
    if (memory == nullptr) return nullptr;

    auto* creator = new (memory) CPostEffectTextureCreator();
    creator->m_allocator = allocator;
    creator->m_poolSize = poolSize;
    creator->m_entries = reinterpret_cast<Entry*>(static_cast<std::uint8_t*>(memory) +
                                                  sizeof(CPostEffectTextureCreator));
    // Entries are constructed empty before anything reads them; the searches and the releases rely
    // on null meaning an unused entry.
    for (std::size_t i = 0; i < entries; ++i) new (&creator->m_entries[i]) Entry{nullptr, 0};
    // A null device is accepted: the fixed slots and textures put into the pool still work, but
    // nothing new can be created.
    if (device) {
        device->addRef();  // counted under the system lock
        creator->m_device = device;
    }
    creator->addRef();
    return creator;
}

void CPostEffectTextureCreator::onFinalRelease() {
    const std::uint32_t entries = kFixedSlots + m_poolSize;
    for (std::uint32_t i = 0; i < entries; ++i) {
        safeRelease(m_entries[i].texture);
        m_entries[i].flags = 0;
    }
    safeRelease(m_device);
    // The allocator pointer lives inside the object, so it is copied out before the destructor
    // runs. The entries share the block and go with this one free.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectTextureCreator();
    allocator->free(this);
}

void CPostEffectTextureCreator::beginFrame() {
    const std::uint32_t entries = kFixedSlots + m_poolSize;
    // Just the mark is cleared; the texture and the pool's reference stay, which is what makes
    // reuse in the next frame possible.
    for (std::uint32_t i = 0; i < entries; ++i) m_entries[i].flags &= ~kTexCreatorHandedOut;
}

void CPostEffectTextureCreator::endFrame() {}

void CPostEffectTextureCreator::setFixedTexture(CDX9Texture* texture, std::uint32_t kind) {
    if (kind < kFixedSlots) {
        if (texture) texture->addRef();
        safeRelease(m_entries[kind].texture);
        m_entries[kind].texture = texture;
        return;
    }
    // The texture goes in marked as handed out, so searches skip it until the next beginFrame.
    if (kind == 3 && texture) texCreatorPool(m_entries, m_poolSize, texture);
}

CDX9Texture* CPostEffectTextureCreator::findFreeTexture(std::uint32_t width, std::uint32_t height,
                                                        std::int32_t format,
                                                        std::int32_t surfaceSetting) {
    // The entry is not marked, so a second call can return the same texture again.
    Entry* entry = texCreatorFindFree(m_entries, m_poolSize, width, height, format, surfaceSetting);
    return entry ? entry->texture : nullptr;
}

CDX9Texture* CPostEffectTextureCreator::obtainTexture(std::uint32_t width, std::uint32_t height,
                                                      std::int32_t format,
                                                      std::int32_t surfaceSetting, bool fullTexture,
                                                      bool objectFlag, std::uint32_t kind) {
    if (kind < kFixedSlots) {
        CDX9Texture* texture = m_entries[kind].texture;
        if (texture) texture->addRef();
        return texture;
    }
    if (kind == 3) {
        if (Entry* entry =
                texCreatorFindFree(m_entries, m_poolSize, width, height, format, surfaceSetting)) {
            entry->flags |= kTexCreatorHandedOut;
            entry->texture->addRef();
            return entry->texture;
        }
        // The device is needed only after the search fails, so a creator without one can still
        // serve pooled textures.
        if (m_device == nullptr) return nullptr;
        CDX9Texture* texture = m_device->createTexture(width, height, 1, format, 0, surfaceSetting);
        // The caller keeps the reference from createTexture and the pool adds another, giving a
        // count of 2, or 1 when the pool has no entries. A failed creation leaves the entries
        // untouched.
        if (texture) texCreatorPool(m_entries, m_poolSize, texture);
        return texture;
    }
    if (kind == 4) {
        if (m_device == nullptr) return nullptr;
        if (fullTexture)
            return m_device->createTexture(width, height, 1, format, 0, surfaceSetting);
        return m_device->createTextureObject(width, height, 1, format, objectFlag ? 1 : 0);
    }
    return nullptr;
}

}  // namespace mgfx
