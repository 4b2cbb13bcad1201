// A counted reference to a texture file loaded by name from "RES:" onto the graphics device.
// The reference holds one count of the file's texture context and drops it on release or
// destruction. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CDX9TexContext;
struct S_DX9_GD_TEXTURE;
}  // namespace mgfx

namespace vantor {

class UITextureRef {
public:
    UITextureRef() = default;
    ~UITextureRef() { release(); }
    UITextureRef(const UITextureRef&) = delete;
    UITextureRef& operator=(const UITextureRef&) = delete;

    // Loads the file "RES:<name>" through the device singleton, replacing what was held. False
    // (holding nothing) without a device, a name, the file, or a readable texture in it.
    bool load(const char* name);
    // Drops the held count; holds nothing afterwards.
    void release();

    bool isLoaded() const { return m_context != nullptr; }
    // Texture n of the file; null when nothing is held or n is out of range.
    mgfx::S_DX9_GD_TEXTURE* getTexture(std::uint32_t n = 0) const;

private:
    mgfx::CDX9TexContext* m_context = nullptr;
};

}  // namespace vantor
