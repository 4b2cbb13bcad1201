// Texture references: load through the device, release through the context's count.
#include "ui/image/ui_texture_ref.h"

#include <string>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "system/files/buffered_stream.h"

namespace vantor {
namespace {

constexpr const char kUITextureRefRoot[] = "RES:";
constexpr std::uint32_t kUITextureRefNoLevelLimit = 31;

}  // namespace

bool UITextureRef::load(const char* name, std::int32_t /*index*/) {
    clear();
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (name == nullptr || *name == '\0' || device == nullptr) return false;
    const std::string path = std::string(kUITextureRefRoot) + name;
    VNBufferedFileInputStreamMemory stream;
    if (!stream.open(path.c_str(), 0, 2, 0)) return false;
    mgfx::CDX9TexContext* context = device->loadTexture(&stream, 0, kUITextureRefNoLevelLimit);
    stream.close();
    if (context == nullptr) return false;
    if (context->m_count == 0 || context->m_textures == nullptr) {
        context->release();
        return false;
    }
    m_context = context;
    return true;
}

void UITextureRef::clear() {
    if (m_context != nullptr) m_context->release();
    m_context = nullptr;
}

mgfx::S_DX9_GD_TEXTURE* UITextureRef::getTexture() const {
    if (m_context == nullptr || m_context->m_count == 0 || m_context->m_textures == nullptr)
        return nullptr;
    return m_context->m_textures[0];
}

bool UITextureRef::isReady() const { return getTexture() != nullptr; }

}  // namespace vantor
