// The graphics side of the resource service's texture kinds: texture sets read from texture
// files on the loading channels, and the state words the archive kinds set in them (the
// record's spare word; the filter word and the anisotropy byte after it).
#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"

namespace mgfx {
namespace {

void* texSetDevice() { return CDX9GraphicsDevice::instance(); }

std::uint8_t texSetDeviceFlag(void* device) {
    return static_cast<CDX9GraphicsDevice*>(device)->isEx() ? 1 : 0;
}

CResource* texSetLoad(void* device, IInputStream* stream, std::uint8_t dropCount,
                      std::uint8_t maxLog2) {
    return static_cast<CDX9GraphicsDevice*>(device)->loadTexture(stream, dropCount, maxLog2);
}

template <class Change>
void texSetEach(CResource* set, Change change) {
    auto* context = dynamic_cast<CDX9TexContext*>(set);
    if (!context) return;
    for (std::uint32_t i = 0; i < context->m_count; ++i) {
        if (context->m_textures[i]) change(*context->m_textures[i]);
    }
}

void texSetStateWord(CResource* set, std::uint32_t value) {
    texSetEach(set, [&](S_DX9_GD_TEXTURE& t) { t.sampler.spare = value; });
}

void texSetStateHalf(CResource* set, std::uint16_t keep, std::uint16_t add, std::uint8_t next) {
    texSetEach(set, [&](S_DX9_GD_TEXTURE& t) {
        t.sampler.filter = static_cast<std::uint16_t>((t.sampler.filter & keep) | add);
        t.sampler.anisotropy = next;
    });
}

constexpr vantor::VNTextureLoader kTexSetLoader{&texSetDevice, &texSetDeviceFlag, &texSetLoad,
                                                &texSetStateWord, &texSetStateHalf};

}  // namespace

void registerTextureLoader() { vantor::setTextureLoader(&kTexSetLoader); }

}  // namespace mgfx
