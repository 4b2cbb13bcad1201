// Post-effect objects and the manager's lists and passes.
#include "scene/posteffect/post_effect_manager.h"

#include <algorithm>
#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/posteffect/render_targets.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {
// Runs full-screen effects over a pair of render textures and keeps the objects that draw them. A
// frame is drawn into the scene target, copied into render texture 2 on resolve, and then passed
// from object to object by applyList, with m_source naming the texture the next draw reads. The
// begin calls push a target set that resolveSceneTarget or endSceneTarget pops, so the enabled
// flag must not change between the two, and the closing call belongs only after a begin that
// returned true.
constexpr float kBaseObjectDuration = -1.0f;

// Compacts the list in place: with a and c matching in a, b, c, d, the survivors b and d move to
// the front and the erase drops the leftover slots. An object's finish must not add to or remove
// from this list, as that would invalidate the iterators.
template <class Pred>
void postEffectRemoveIf(Vector<VNPostEffectObject*>& list, Pred pred) {
    auto keep = list.begin();
    for (VNPostEffectObject* object : list) {
        if (pred(*object)) {
            object->finish();
            delete object;
        } else {
            *keep++ = object;
        }
    }
    list.erase(keep, list.end());
}

// Looked up on each call, because a swap changes which texture is number 2.
mgfx::CDX9Texture* postEffectSecondTexture() { return getRenderTexture(2); }
}  // namespace

// ---- VNPostEffectObject ---------------------------------------------------------------------

VNPostEffectObject::VNPostEffectObject(float duration) : m_duration(duration) {}

// Releases the parameters and the package but not m_postEffect, which belongs to the pack.
VNPostEffectObject::~VNPostEffectObject() {
    mgfx::safeRelease(m_parameters);
    if (m_package != nullptr) m_package->release();
    m_package = nullptr;
}

bool VNPostEffectObject::loadPostEffect(const char* name) {
    m_postEffect = findPostEffect(name);
    if (m_postEffect == nullptr) return false;
    // Drops the container of an earlier load, so loading twice does not leak it.
    mgfx::safeRelease(m_parameters);
    m_parameters = m_postEffect->createParamContainer(0);
    return true;
}

bool VNPostEffectObject::draw(mgfx::CDX9Texture* source) {
    if (m_postEffect == nullptr) return false;
    return m_postEffect->render(source, static_cast<std::uint32_t>(technique), m_parameters);
}

float VNPostEffectObject::advanceFade(float dt) {
    if (m_duration < 0.0f) return 0.0f;
    m_elapsed += dt;
    // The comparison is strict: at elapsed == duration the fade answers 1 but the object is not
    // yet done. The flag is never cleared here.
    if (m_elapsed > m_duration) m_done = true;
    // A zero duration counts as fully faded and avoids a division by zero.
    const float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
    return std::clamp(t, 0.0f, 1.0f);
}

// ---- VNPostEffectManager --------------------------------------------------------------------

VNPostEffectManager::~VNPostEffectManager() { VNPostEffectManager::finalize(); }

// Finalizing first lets a repeated call replace the base objects without leaking them. The pack
// has to be loaded by now: otherwise the objects exist without an effect and their draws return
// false.
void VNPostEffectManager::initialize() {
    finalize();
    m_base = new (std::nothrow) VNPostEffectObject(kBaseObjectDuration);
    if (m_base != nullptr) m_base->loadPostEffect(kBaseEffect);
    m_alphaBlend = new (std::nothrow) VNPostEffectObject(kBaseObjectDuration);
    if (m_alphaBlend != nullptr) m_alphaBlend->loadPostEffect(kAlphaBlendEffect);
}

void VNPostEffectManager::finalize() {
    clearAll();
    delete m_alphaBlend;
    m_alphaBlend = nullptr;
    delete m_base;
    m_base = nullptr;
    // Swapping with an empty temporary gives back the storage, which clear() would keep.
    for (Vector<VNPostEffectObject*>& list : m_lists) Vector<VNPostEffectObject*>().swap(list);
}

// Deletes without calling finish, unlike update and removeEndless.
void VNPostEffectManager::clearAll() {
    for (Vector<VNPostEffectObject*>& list : m_lists) {
        for (VNPostEffectObject* object : list) delete object;
        list.clear();
    }
}

// The same object must not be added twice, since each list entry is deleted on its own.
bool VNPostEffectManager::addObject(VNPostEffectObject* object, int list) {
    if (object == nullptr || list < 0 || list >= kListCount) return false;
    object->begin();
    m_lists[list].push_back(object);
    return true;
}

void VNPostEffectManager::removeEndless() {
    for (Vector<VNPostEffectObject*>& list : m_lists)
        postEffectRemoveIf(list, [](const VNPostEffectObject& o) { return o.isEndless(); });
}

void VNPostEffectManager::update(float dt) {
    if (!m_enabled) return;
    // Every list is purged before anything is updated. An object that becomes done during its
    // update therefore stays listed, and can still be drawn, until the next update.
    for (Vector<VNPostEffectObject*>& list : m_lists)
        postEffectRemoveIf(list, [](const VNPostEffectObject& o) { return o.isDone(); });
    for (Vector<VNPostEffectObject*>& list : m_lists) {
        for (VNPostEffectObject* object : list) object->update(dt);
    }
}

void VNPostEffectManager::applyList(mgfx::CDX9GraphicsDevice* device, int list) {
    if (!m_enabled || device == nullptr || list < 0 || list >= kListCount) return;
    for (VNPostEffectObject* object : m_lists[list]) {
        // Fetched anew for each object, because the swap below changes which texture is number 1.
        mgfx::CDX9Surface* target = getRenderTargetTexture(1);
        // Without the target the list cannot run on: nothing is drawn or swapped.
        if (target == nullptr || !device->pushColorTarget(&target, 1, false, kColorClearMask, 0))
            return;
        object->draw(m_source);
        // Popped before the swap, so the texture just drawn is no longer a target when the next
        // object reads it.
        device->popRenderTargets();
        swapPingPongTextures();
        m_source = postEffectSecondTexture();
    }
}

bool VNPostEffectManager::beginSceneTarget(mgfx::CDX9GraphicsDevice* device,
                                           std::uint32_t clearColor) {
    if (!m_enabled || device == nullptr) return false;
    mgfx::CDX9Surface* scene = getRenderTargetTexture(0);
    if (scene == nullptr) return false;
    return device->pushRenderTargets(&scene, getDepthSurface(), 1, false, kSceneClearMask,
                                     clearColor, 1.0f, 0);
}

// Without clear the mask is 0, which keeps the picture that a resolve has just copied into this
// texture.
bool VNPostEffectManager::beginSecondTarget(mgfx::CDX9GraphicsDevice* device, bool clear) {
    if (!m_enabled || device == nullptr) return false;
    mgfx::CDX9Surface* second = getRenderTargetTexture(2);
    if (second == nullptr) return false;
    return device->pushColorTarget(&second, 1, false, clear ? kColorClearMask : 0, 0);
}

void VNPostEffectManager::resolveSceneTarget(mgfx::CDX9GraphicsDevice* device) {
    if (!m_enabled || device == nullptr) return;
    device->popRenderTargets();
    mgfx::CDX9Surface* scene = getRenderTargetTexture(0);
    // The copy reads colour target 0 of the current set, so the scene is pushed again, with a
    // clear mask of 0 to keep its pixels, and popped once copied.
    if (scene != nullptr &&
        device->pushRenderTargets(&scene, getDepthSurface(), 1, false, 0, 0, 1.0f, 0)) {
        mgfx::CDX9Surface* second = getRenderTargetTexture(2);
        if (second != nullptr) device->stretchRect(0, nullptr, second, nullptr);
        device->popRenderTargets();
    }
    m_source = postEffectSecondTexture();
}

void VNPostEffectManager::endSceneTarget(mgfx::CDX9GraphicsDevice* device) {
    if (!m_enabled || device == nullptr) return;
    device->popRenderTargets();
    m_source = postEffectSecondTexture();
}

// Pushes no target of its own: the picture goes to whichever target is current.
bool VNPostEffectManager::drawBase() {
    return m_enabled && m_base != nullptr && m_base->draw(m_source);
}

bool VNPostEffectManager::drawAlphaBlend() {
    return m_enabled && m_alphaBlend != nullptr && m_alphaBlend->draw(m_source);
}

bool VNPostEffectManager::isEmpty() const {
    return std::all_of(std::begin(m_lists), std::end(m_lists),
                       [](const Vector<VNPostEffectObject*>& l) { return l.empty(); });
}

// Unlike the passes, this one does not check the enabled flag.
void VNPostEffectManager::copySceneToSecond(mgfx::CDX9GraphicsDevice* device) {
    if (device == nullptr) return;
    mgfx::CDX9Surface* second = getRenderTargetTexture(2);
    if (second != nullptr) device->stretchRect(0, nullptr, second, nullptr);
    m_source = postEffectSecondTexture();
}

}  // namespace vantor
