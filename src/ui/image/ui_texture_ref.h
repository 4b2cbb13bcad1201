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
    UITextureRef(const UITextureRef& other) = delete;
    UITextureRef& operator=(const UITextureRef& other) = delete;
    ~UITextureRef() { clear(); }

    // Requests the texture file "name" (relative to "RES:") as a texture of the resource
    // service, waits for it and refers to texture index of it; what was held is dropped
    // first. False (holding nothing) when the request fails or the file has no such texture.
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
    mgfx::CDX9TexContext* m_context = nullptr;  // until the resource service holds it
    VNResourceHandle* m_handle = nullptr;
    std::int32_t m_index = 0;
    mgfx::S_DX9_GD_TEXTURE* m_direct = nullptr;
};

}  // namespace vantor
