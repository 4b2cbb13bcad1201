// Post-effect objects, the base effects and the list walk.
#include "scene/services/post_effects.h"

#include "gfx/device/graphics_device.h"
#include "gfx/device/posteffect/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_system.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {
constexpr int kPostEffectChannel = 1;
constexpr std::uint32_t kWorkTargetKind = 3;  // pooled
constexpr std::uint32_t kClearAll = 15;
}  // namespace

VNPostEffectObject::~VNPostEffectObject() { release(); }

// Leaves the object empty and reusable: loadPostEffect calls this before each load, and the
// destructor calls it again. The technique number is kept.
void VNPostEffectObject::release() {
    mgfx::safeRelease(m_container);
    mgfx::safeRelease(m_effect);
}

// Any earlier effect is dropped before the lookup, so a failed load leaves the object empty rather
// than holding its old effect.
bool VNPostEffectObject::loadPostEffect(const char* name) {
    release();
    VNResourceHandle* handle = findLoadedResource(name);
    if (handle == nullptr) return false;
    // The handle may hold another kind of resource; the cast then gives null and the load fails.
    auto* effect = dynamic_cast<mgfx::CPostEffect*>(handle->get());
    if (effect != nullptr) {
        m_container = effect->createParamContainer(0);
        // The effect is stored only along with a container, so a non-null m_effect implies a
        // non-null m_container, which draw relies on.
        if (m_container != nullptr) {
            effect->addRef();
            m_effect = effect;
        }
    }
    // The lookup's handle is given back on both outcomes; the object keeps the effect alive
    // through its own reference.
    handle->release();
    return m_effect != nullptr;
}

bool VNPostEffectObject::draw(mgfx::CDX9Texture* source) {
    return m_effect != nullptr && m_effect->render(source, technique, m_container);
}

VNPostEffectManager::~VNPostEffectManager() { release(); }

void VNPostEffectManager::release() {
    for (int i = 0; i < 2; ++i) {
        m_base[i].release();
        if (m_handles[i] != nullptr) m_handles[i]->release();
        m_handles[i] = nullptr;
    }
}

bool VNPostEffectManager::initialize() {
    release();
    if (mgfx::CPostEffectSystem::getInstance() == nullptr) return false;
    const char* names[2] = {kBaseEffect, kAlphaBlendEffect};
    // Both requests go out before the first wait, so the second load need not wait for the first
    // to finish.
    for (int i = 0; i < 2; ++i) m_handles[i] = requestPostEffect(names[i], kPostEffectChannel);
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        // The old ok stands last in the chain, so the second effect is still waited for and loaded
        // when the first failed, while one failure keeps the result false. A handle that is null
        // or not loaded skips loadPostEffect, leaving that base object empty.
        ok = m_handles[i] != nullptr && m_handles[i]->wait() == RESOURCE_LOADED &&
             m_base[i].loadPostEffect(names[i]) && ok;
    }
    return ok;
}

mgfx::CDX9Texture* VNPostEffectManager::applyList(VNPostEffectObject* const* objects,
                                                  std::uint32_t count, mgfx::CDX9Texture* source) {
    mgfx::CPostEffectSystem* system = mgfx::CPostEffectSystem::getInstance();
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (system == nullptr || device == nullptr || source == nullptr) return nullptr;
    mgfx::IPostEffectTextureCreator* creator = system->getTextureCreator();
    if (creator == nullptr) return nullptr;
    // The null checks above return before this call, so every beginFrame here is matched by the
    // endFrame after the loop.
    creator->beginFrame();
    // The walk owns one reference to the current image. This one lets the loop release the
    // caller's source like any work target, and with a count of 0 it makes the returned source a
    // counted result.
    source->addRef();
    mgfx::CDX9Texture* current = source;
    for (std::uint32_t i = 0; i < count && current != nullptr; ++i) {
        const mgfx::S_DX9_GD_TEXTURE& record = current->m_record;
        const auto obtain = [&] {
            return creator->obtainTexture(record.width, record.height, record.formatCode(), 0, true,
                                          false, kWorkTargetKind);
        };
        mgfx::CDX9Texture* target = obtain();
        if (target != nullptr && target == current) {
            // The source came from the pool (an earlier walk this frame): draw elsewhere. The
            // source's entry stays handed out.
            target->release();
            target = obtain();
        }
        mgfx::CDX9Surface* surface = target != nullptr ? target->surface(0) : nullptr;
        bool drawn = false;
        // A failed push skips both the draw and the pop, so pops stay matched to pushes. A null
        // entry in the list counts as a failed draw.
        if (surface != nullptr &&
            device->pushRenderTargets(&surface, nullptr, 1, false, kClearAll, 0, 1.0f, 0)) {
            drawn = objects[i] != nullptr && objects[i]->draw(current);
            device->popRenderTargets();
        }
        // The source is let go only after the draw has read it. With two objects, the first target
        // replaces the source, then the second target replaces the first and is returned; a failed
        // draw releases its target, and the null current ends the loop.
        current->release();
        current = drawn ? target : nullptr;
        if (!drawn && target != nullptr) target->release();
    }
    creator->endFrame();
    return current;
}

}  // namespace vantor
