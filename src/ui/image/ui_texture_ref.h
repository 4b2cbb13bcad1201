// A counted reference to one texture of a texture file loaded through the resource service:
// the resource handle (a reference held while set) and the texture's index in the file, or a
// direct texture when there is no handle. Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace mgfx {
class CDX9TexContext;
struct S_DX9_GD_TEXTURE;
}  // namespace mgfx

namespace vantor {

class VNResourceHandle;

class UITextureRef {
public:
    UITextureRef() = default;
    // Takes a reference of handle (null: none). Waits for the handle when it has no textures
    // yet; an index at or past the texture count becomes 0.
    UITextureRef(VNResourceHandle* handle, std::int32_t index);
    // A reference without handle to a texture that the caller keeps alive.
    explicit UITextureRef(mgfx::S_DX9_GD_TEXTURE* texture) : m_direct(texture) {}
    // Copies hold a reference of their own.
    UITextureRef(const UITextureRef& other);
    UITextureRef& operator=(const UITextureRef& other);
    ~UITextureRef() { clear(); }

    // Texture index of the texture file "name" (relative to "RES:"): the resource loaded under
    // loadedName (null: name), or else name requested from the resource service and waited
    // for. The reference may be not ready (a file that failed); empty when the service refuses.
    static UITextureRef acquire(const char* name, std::int32_t index,
                                const char* loadedName = nullptr);
    // Takes the texture file "name" (relative to "RES:") from the loaded resources, or requests
    // it from the resource service and waits for it, and refers to texture index of it (an
    // index past the count becomes 0); what was held is dropped first. False (holding nothing)
    // when the request fails or the texture is not there.
    bool load(const char* name, std::int32_t index = 0);
    // Drops the reference; holds nothing afterwards.
    void clear();

    // With a handle: loaded, the index inside the count and that texture present; without:
    // a direct texture is set.
    bool isReady() const;
    mgfx::S_DX9_GD_TEXTURE* getTexture() const;
    // The texture's size in texels; 0 when not ready.
    std::uint32_t getWidth() const;
    std::uint32_t getHeight() const;
    // The handle's resource name; "none" without a handle.
    std::string getName() const;
    VNResourceHandle* getHandle() const { return m_handle; }
    std::int32_t getIndex() const { return m_index; }

private:
    mgfx::CDX9TexContext* context() const;

    VNResourceHandle* m_handle = nullptr;
    std::int32_t m_index = 0;
    mgfx::S_DX9_GD_TEXTURE* m_direct = nullptr;
};

}  // namespace vantor
