// The scene: creation and release, shader slots, opening and closing, passes and the override.
#include "gfx/scene/scene.h"

#include <cstring>
#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/scene/render_pass.h"
#include "gfx/scene/scene_context.h"
#include "gfx/scene/shader_name_key.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_classes.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

constexpr std::int32_t kSceneTag = 7;

// The new object gains its reference before the old one loses its own, so storing the object a
// slot already holds cannot drop its count to zero on the way. The slot is rewritten before the
// release, so code run by that release finds the new value there. A null object empties the slot.
template <class T>
void sceneHoldInSlot(T*& slot, T* object) {
    if (object) object->addRef();
    T* old = slot;
    slot = object;
    if (old) old->release();
}

}  // namespace

CScene* createScene(CDX9GraphicsDevice* device, IMemoryAllocator* allocator) {
    if (!device) return nullptr;
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;
    const S_ALLOCATION_INFO info{kSceneTag, 0};
    void* memory = allocator->allocateAligned(sizeof(CScene), alignof(CScene), &info);
    if (!memory) return nullptr;
    // Every member starts from its default here. The base context is null, which is what isOpen()
    // tests, so the scene starts closed.
    CScene* scene = new (memory) CScene();
    scene->m_allocator = allocator;
    scene->m_device = device;
    device->addRef();  // a safe resource: counted under the system lock
    scene->addRef();
    return scene;
}

// The order matters: closing the scene still needs the listener, the shaders and the device, so
// all of those are let go afterwards.
void CScene::onFinalRelease() {
    // A scene released while open closes first, so the state manager never keeps its record.
    if (isOpen()) endScene();
    // bindShader also works on a closed scene, so a shader may still be current when endScene did
    // not run. It must be detached before the slots go, because m_currentShader carries no
    // reference of its own.
    endCurrentShader();
    safeRelease(m_listener);
    // Slot 256 shows the override; its reference is the override's own.
    m_shaders[kOverrideSlot] = nullptr;
    safeRelease(m_override);
    for (CShader*& s : m_shaders) safeRelease(s);
    for (CResource*& r : m_resources) safeRelease(r);
    // Both pointers are copied out because the members may not be read once the destructor has
    // run.
    CDX9GraphicsDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CScene();
    if (device) device->release();
    allocator->free(this);
}

// ---- Shader slots ------------------------------------------------------------------------

void CScene::endCurrentShader() {
    // The member is cleared before the shader is detached, so a second call finds nothing left to
    // do.
    if (!m_currentShader) return;
    CShader* shader = m_currentShader;
    m_currentShader = nullptr;
    shader->detachTextureSet();
}

// The current shader ends whichever slot is written: it is a borrowed pointer, and the release of
// the old slot entry could otherwise destroy it while it is current.
void CScene::setShader(std::uint32_t n, CShader* shader) {
    // Slot 256 is refused too, so the override entry changes only through the pass and override
    // functions.
    if (n >= kShaderSlots) return;
    endCurrentShader();
    sceneHoldInSlot(m_shaders[n], shader);
}

void CScene::setShaderName(std::uint32_t n, const char* name) {
    setShaderKey(n, shaderNameKey(name, kNameKeyLength));
}

void CScene::setShaderKey(std::uint32_t n, std::uint32_t key) {
    if (n < kShaderSlots) m_keys[n] = key;
}

// With duplicate keys the lowest slot wins. Keys start at 0, so key 0 matches the first slot whose
// key is still 0.
std::int32_t CScene::findShaderSlot(std::uint32_t key) const {
    for (std::uint32_t n = 0; n < kShaderSlots; ++n)
        if (m_keys[n] == key) return static_cast<std::int32_t>(n);
    return -1;
}

// Shaders and keys must travel together, since a key is only useful for the shader at the same
// index. The loop stops at slot 255, so the override stays with its own scene; resources are not
// copied either.
void CScene::copyShaders(const CScene& other) {
    if (&other == this) return;
    endCurrentShader();
    for (std::uint32_t n = 0; n < kShaderSlots; ++n)
        sceneHoldInSlot(m_shaders[n], other.m_shaders[n]);
    sceneHoldInSlot(m_listener, other.m_listener);
    std::memcpy(m_keys, other.m_keys, sizeof m_keys);
}

void CScene::setListener(ISceneListener* listener) { sceneHoldInSlot(m_listener, listener); }

void CScene::setResource(std::uint32_t n, CResource* resource) {
    if (n < kResourceSlots) sceneHoldInSlot(m_resources[n], resource);
}

// When activation fails, m_currentShader stays null, so the next call with the same shader tries
// again instead of answering true at once.
bool CScene::bindShader(CShader* shader) {
    if (shader == m_currentShader) return true;
    endCurrentShader();
    if (!shader) return true;
    if (!shader->activate()) return false;
    m_currentShader = shader;
    return true;
}

// ---- Opening and closing -------------------------------------------------------------------

bool CScene::beginScene(const SSceneState& state, const SFogRecord* fog, CSceneContext* base) {
    // Both refusals come before anything is changed, so a failed call leaves the scene closed and
    // without new references.
    if (isOpen() || !base || base->mode() != CSceneContext::MODE_REPLACE) return false;
    CShaderStateManager* manager = CShaderStateManager::instance();
    if (!manager || manager->getRefCount() <= 0) return false;
    manager->addRef();
    m_stateManager = manager;

    base->addRef();
    m_sceneState = state;
    SLightHeader header{};
    base->getLightHeader(header);
    // The counts are copied, but the light pointers lead into the base context's own block. The
    // reference taken above keeps that block alive while the view shows it.
    for (std::uint32_t k = 0; k < 4; ++k) {
        m_view.lightCounts[k] = header.counts[k];
        m_view.lights[k] = header.lights[k];
    }
    std::memcpy(m_view.ambient, header.ambient, sizeof m_view.ambient);
    if (fog) {
        m_view.fog = *fog;
    } else {
        // Only the type is written, and the other fog fields keep their earlier values.
        m_view.fog.type = kFogKindNone;
    }
    // From this assignment on isOpen() is true, so the listener below is told about a scene that
    // already counts as open.
    m_baseContext = base;
    m_currentContext = base;
    manager->setView(&m_view);

    m_slotStride = 1;
    m_slotOffset = 0;
    if (m_listener) m_listener->onSceneBegin(*this);
    return true;
}

void CScene::endScene() {
    if (!isOpen()) return;
    // A pass left open is closed with the scene, so its use count and references balance.
    if (m_activePass) endPass();
    endCurrentShader();
    if (m_currentContext && m_currentContext->mode() == CSceneContext::MODE_ADDITIVE)
        removeLights(m_currentContext);
    m_currentContext = nullptr;
    m_fixedContext = nullptr;
    // The manager goes back to its own view: this record may not outlive the scene.
    if (m_stateManager->view() == &m_view) m_stateManager->setView(nullptr);
    safeRelease(m_baseContext);
    safeRelease(m_stateManager);
    if (m_listener) m_listener->onSceneEnd(*this);
    m_fogSuspended = false;
}

void CScene::setView(const CCamera* camera, CShadowMapper* shadowMapper) {
    // On a closed scene the values wait in the record: beginScene leaves these two fields alone
    // and hands them over with the rest.
    m_view.camera = camera;
    m_view.shadowMapper = shadowMapper;
    if (isOpen()) handViewOver();
}

void CScene::handViewOver() {
    if (m_stateManager) m_stateManager->setView(&m_view);
}

// ---- Passes and the override shader --------------------------------------------------------

bool CScene::beginPass(IRenderPass* pass, CShader* overrideShader, void* argument,
                       std::uint32_t variantOffset) {
    if (!pass || m_activePass || !isOpen()) return false;
    // The manager may be showing another view by now. Only then is the pass's own scene state
    // taken over and this scene's record put back.
    if (m_stateManager->view() != &m_view) {
        if (const void* own = pass->sceneState())
            std::memcpy(&m_sceneState, own, sizeof m_sceneState);
        handViewOver();
    }
    // Only the first user begins the pass. On failure no use or reference has been counted.
    if (pass->useCount() == 0 && !pass->begin(m_device, argument)) return false;
    pass->addUse();
    setCurrentRenderPass(pass);
    m_activePass = pass;
    pass->addRef();
    if (overrideShader) {
        // An override set outside the pass gives way to the pass's own.
        if (m_override) clearOverrideShader();
        overrideShader->addRef();
        m_override = overrideShader;
        m_shaders[kOverrideSlot] = overrideShader;
        // Stride 0 with offset 256 leads every entry to the override slot; variantOffset is not
        // used in this case.
        m_slotStride = 0;
        m_slotOffset = kOverrideSlot;
    } else {
        m_slotStride = 1;
        m_slotOffset = variantOffset;
    }
    m_skipMaterialColor = true;
    m_skipFogBlend = true;
    return true;
}

void CScene::endPass() {
    if (!m_activePass) return;
    endCurrentShader();
    IRenderPass* pass = m_activePass;
    m_activePass = nullptr;
    // With two scenes on one pass the use count is 2: the first endPass lowers it to 1 and leaves
    // the pass begun, the second reaches 0 and ends it on the device.
    if (pass->dropUse() == 0) {
        pass->end(m_device);
        // Another pass may have become current meanwhile, and its entry must stay.
        if (currentRenderPass() == pass) setCurrentRenderPass(nullptr);
    }
    pass->release();
    if (m_override) {
        m_shaders[kOverrideSlot] = nullptr;
        safeRelease(m_override);
    }
    m_slotStride = 1;
    m_slotOffset = 0;
    m_fixedContext = nullptr;
    m_skipMaterialColor = false;
    m_skipFogBlend = false;
}

bool CScene::setOverrideShader(CShader* shader) {
    if (!isOpen() || !shader || m_override) return false;
    shader->addRef();
    m_override = shader;
    m_shaders[kOverrideSlot] = shader;
    m_slotStride = 0;
    m_slotOffset = kOverrideSlot;
    return true;
}

// The current shader may be the override itself, so it is ended before the override's reference is
// dropped.
void CScene::clearOverrideShader() {
    endCurrentShader();
    if (!m_override) return;
    m_slotStride = 1;
    m_slotOffset = 0;
    m_shaders[kOverrideSlot] = nullptr;
    safeRelease(m_override);
}

// A null shader answers false, because dynamic_cast of a null pointer gives null.
bool isMotionBlurShader(const CShader* shader) {
    // The decorated form derives from the plain class.
    return dynamic_cast<const CMotionBlurShader*>(shader) != nullptr;
}

}  // namespace mgfx
