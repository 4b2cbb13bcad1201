// Texture references: a counted resource handle and an index into its texture set.
#include "ui/image/ui_texture_ref.h"

#include "gfx/device/device_resources.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// Texture requests go to the last loading channel with the default heap.
constexpr int kTextureRefChannel = 2;
constexpr std::int32_t kTextureRefHeapSelector = -1;

}  // namespace

// Adds a reference of its own, so the caller keeps and must still release the one it holds.
UITextureRef::UITextureRef(VNResourceHandle* handle, std::int32_t index) : m_handle(handle) {
    if (m_handle == nullptr) return;
    m_handle->addRef();
    mgfx::CDX9TexContext* set = context();
    if (set == nullptr || set->m_count == 0) {
        m_handle->wait();
        // Read again because the texture set may only appear once loading has finished.
        set = context();
    }
    const std::uint32_t count = set != nullptr ? set->m_count : 0;
    // With 3 textures, an index of 5 or -1 becomes 0. An empty set gives 0 as well, which
    // getTexture() then turns down.
    m_index = index >= 0 && static_cast<std::uint32_t>(index) < count ? index : 0;
}

UITextureRef::UITextureRef(const UITextureRef& other)
    : m_handle(other.m_handle), m_index(other.m_index), m_direct(other.m_direct) {
    if (m_handle != nullptr) m_handle->addRef();
}

UITextureRef& UITextureRef::operator=(const UITextureRef& other) {
    if (this == &other) return *this;
    // The new handle is counted before the old one is released. Two references may share a handle,
    // and releasing first could drop its last count.
    if (other.m_handle != nullptr) other.m_handle->addRef();
    VNResourceHandle* old = m_handle;
    m_handle = other.m_handle;
    m_index = other.m_index;
    m_direct = other.m_direct;
    if (old != nullptr) old->release();
    return *this;
}

UITextureRef UITextureRef::acquire(const char* name, std::int32_t index, const char* loadedName) {
    if (name == nullptr || *name == '\0') return UITextureRef();
    VNResourceHandle* handle = findLoadedResource(loadedName != nullptr ? loadedName : name);
    if (handle == nullptr)
        handle = requestTexture(name, kTextureRefChannel, kTextureRefHeapSelector);
    if (handle == nullptr) return UITextureRef();
    // Waiting before the reference is built lets the constructor check the index against the final
    // texture count.
    handle->wait();
    UITextureRef reference(handle, index);
    handle->release();  // the look-up's reference; the reference holds its own
    return reference;
}

bool UITextureRef::load(const char* name, std::int32_t index) {
    clear();
    *this = acquire(name, index);
    // Also covers a file that failed to load: its handle is let go here and not kept in an
    // unusable reference.
    if (!isReady()) {
        clear();
        return false;
    }
    return true;
}

void UITextureRef::clear() {
    // The members are emptied before the release, so this object no longer points at the handle
    // when its last count goes.
    VNResourceHandle* old = m_handle;
    m_handle = nullptr;
    m_index = 0;
    m_direct = nullptr;
    if (old != nullptr) old->release();
}

mgfx::CDX9TexContext* UITextureRef::context() const {
    if (m_handle == nullptr) return nullptr;
    // The cast gives null when the handle has no resource yet or holds one of another type, so
    // callers must check the result.
    return dynamic_cast<mgfx::CDX9TexContext*>(m_handle->get());
}

bool UITextureRef::isReady() const { return getTexture() != nullptr; }

mgfx::S_DX9_GD_TEXTURE* UITextureRef::getTexture() const {
    // The direct texture counts only without a handle; a handle that is not loaded gives null and
    // does not fall back to it.
    if (m_handle == nullptr) return m_direct;
    if (m_handle->state() != RESOURCE_LOADED) return nullptr;
    mgfx::CDX9TexContext* set = context();
    if (set == nullptr || set->m_textures == nullptr || m_index < 0 ||
        static_cast<std::uint32_t>(m_index) >= set->m_count)
        return nullptr;
    return set->m_textures[m_index];
}

std::uint32_t UITextureRef::getWidth() const {
    const mgfx::S_DX9_GD_TEXTURE* texture = getTexture();
    return texture != nullptr ? texture->width : 0;
}

std::uint32_t UITextureRef::getHeight() const {
    const mgfx::S_DX9_GD_TEXTURE* texture = getTexture();
    return texture != nullptr ? texture->height : 0;
}

std::string UITextureRef::getName() const {
    return m_handle != nullptr ? m_handle->name() : std::string("none");
}

}  // namespace vantor
