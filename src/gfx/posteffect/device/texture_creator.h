// The render-texture creator of the post-effect chain: three fixed slots for textures the
// application provides (the scene target in slot 0) and a pool of render textures handed out
// per frame and reused when size, format and surface setting match.
//
// Kinds: 0..2 the fixed slots, 3 a pooled render texture, 4 a new texture outside the pool,
// anything else nothing. Render thread only; the device reference changes under the graphics
// system lock.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9Texture;
class IMemoryAllocator;

class IPostEffectTextureCreator : public CResource {
public:
    // Every pooled texture may be handed out again.
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // A texture with one reference for the caller, or null. surfaceSetting is the setting the
    // texture's first surface keeps; fullTexture and objectFlag matter for kind 4 only.
    virtual CDX9Texture* obtainTexture(std::uint32_t width, std::uint32_t height,
                                       std::int32_t format, std::int32_t surfaceSetting,
                                       bool fullTexture, bool objectFlag, std::uint32_t kind) = 0;
    // The first free matching pooled texture, no reference added; null when none.
    virtual CDX9Texture* findFreeTexture(std::uint32_t width, std::uint32_t height,
                                         std::int32_t format, std::int32_t surfaceSetting) = 0;
};

class CPostEffectTextureCreator : public IPostEffectTextureCreator {
public:
    static constexpr std::uint32_t kFixedSlots = 3;

    // One allocation (tag 25) with poolSize pool entries; a null allocator means the graphics
    // system's. One reference, or null.
    static CPostEffectTextureCreator* create(IMemoryAllocator* allocator,
                                             CDX9GraphicsDevice* device, std::uint32_t poolSize);

    // Kinds 0..2: the fixed slot (counted, the previous one released); 3: into the pool.
    void setFixedTexture(CDX9Texture* texture, std::uint32_t kind);

    void beginFrame() override;
    void endFrame() override;
    CDX9Texture* obtainTexture(std::uint32_t width, std::uint32_t height, std::int32_t format,
                               std::int32_t surfaceSetting, bool fullTexture, bool objectFlag,
                               std::uint32_t kind) override;
    CDX9Texture* findFreeTexture(std::uint32_t width, std::uint32_t height, std::int32_t format,
                                 std::int32_t surfaceSetting) override;

    void onFinalRelease() override;

    struct Entry {
        CDX9Texture* texture;
        std::uint32_t flags;  // bit 0: handed out this frame
    };
    std::uint32_t poolSize() const { return m_poolSize; }
    // Entry i: 0..2 the fixed slots, then the pool.
    const Entry& entry(std::uint32_t i) const { return m_entries[i]; }

private:
    CPostEffectTextureCreator() = default;
    ~CPostEffectTextureCreator() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    CDX9GraphicsDevice* m_device = nullptr;
    std::uint32_t m_poolSize = 0;
    Entry* m_entries = nullptr;  // kFixedSlots + poolSize, behind the object
};

}  // namespace mgfx
