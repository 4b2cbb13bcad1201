// The game's post-effect manager: HDR range, the permanent glow, creation by kind and the
// post-effect event commands.
#include "camera/posteffect/post_effect_manager.h"

#include <new>

#include "app/framework/framework.h"
#include "camera/camera_field_services.h"
#include "camera/posteffect/post_effect_base.h"
#include "camera/posteffect/post_effect_glow.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_parameter_block.h"
#include "scene/posteffect/render_targets.h"
#include "scene/shader_list/shader_list.h"

namespace {

// Without a framework this answers false, so effects can still be created while none exists.
bool postEffectsQuitting() {
    const vantor::VNFramework* framework = vantor::getFramework();
    return framework != nullptr && framework->exitRequested.load() != 0;
}

// Calls finish() before the delete. Null is accepted, so callers can pass m_glow even when its
// allocation failed or it is already gone.
void deletePostEffectObject(vantor::VNPostEffectObject* object) {
    if (object == nullptr) return;
    object->finish();
    delete object;
}

}  // namespace

// After finalize m_glow is null and this does nothing; it matters when the manager is destroyed
// without finalize.
PostEffectManager::~PostEffectManager() {
    deletePostEffectObject(m_glow);
    m_glow = nullptr;
}

void PostEffectManager::initialize() {
    VNPostEffectManager::initialize();
    std::size_t cursor = 0;
    m_glow = new (std::nothrow) PostEffectGlow(0, -1.0f, nullptr, cursor);
    if (m_glow != nullptr) m_glow->initialize();
    // Goes through the setter with the stored value, because a mode chosen earlier may have found
    // some shaders not yet there and skipped them.
    setHdrMode(m_hdrMode);
}

void PostEffectManager::finalize() {
    // The glow is in none of the lists, so it is deleted here by hand. Nulling the pointer keeps
    // the destructor from deleting it twice and makes update and applyGlow skip it.
    deletePostEffectObject(m_glow);
    m_glow = nullptr;
    VNPostEffectManager::finalize();
}

void PostEffectManager::update(float dt) {
    VNPostEffectManager::update(dt);
    if (m_glow != nullptr) m_glow->update(dt);
}

void PostEffectManager::applyList(mgfx::CDX9GraphicsDevice* device, int list) {
    // The glow must come before the list, so that the list's effects start from the picture with
    // the glow in it. In mode 0, list 1 triggers it and list 2 does not; in mode 1 it is the
    // reverse. List 0 and mode -1 never do.
    if ((list == 1 && m_hdrMode == 0) || (list == 2 && m_hdrMode == 1)) applyGlow(device);
    VNPostEffectManager::applyList(device, list);
    if (list == 1) m_listOneApplied = true;
}

bool PostEffectManager::beginSceneTarget(mgfx::CDX9GraphicsDevice* device,
                                         std::uint32_t clearColor) {
    m_listOneApplied = false;
    return VNPostEffectManager::beginSceneTarget(device, clearColor);
}

void PostEffectManager::applyGlow(mgfx::CDX9GraphicsDevice* device) {
    if (m_hdrMode == -1 || !isEnabled() || device == nullptr) return;
    // Without its shader file the glow would leave a cleared texture as the picture.
    if (m_glow == nullptr || m_glow->postEffect() == nullptr) return;
    mgfx::CDX9Surface* target = vantor::getRenderTargetTexture(1);
    // A failed push returns before the pop, which keeps the target stack balanced and leaves
    // m_source as it was.
    if (target == nullptr ||
        !device->pushColorTarget(&target, 1, false, kColorClearMask, kGlowClearColor))
        return;
    m_glow->draw(m_source);
    device->popRenderTargets();
    vantor::swapPingPongTextures();
    // Must follow the swap: the glow was drawn into texture 1, which the swap turns into texture
    // 2. Fetched earlier, number 2 would still be the picture without the glow.
    m_source = vantor::getRenderTexture(2);
}

float PostEffectManager::hdrRangeInv(std::int32_t shader, std::int32_t mode) {
    // The two groups do not overlap. Shader 20 gets 0.5 in modes 0 and 1 but 1.0 in mode -1;
    // shader 52 gets 0.5 in mode 1 only; shaders 30 to 48, 51, 101 and 102 stay at 1.0 in every
    // mode.
    const bool anyMode = (shader >= 0 && shader <= 29) || (shader >= 55 && shader <= 98);
    const bool modeOne = shader == 49 || shader == 50 || (shader >= 52 && shader <= 54) ||
                         shader == 99 || shader == 100;
    if (anyMode) return mode == 0 || mode == 1 ? 0.5f : 1.0f;
    if (modeOne) return mode == 1 ? 0.5f : 1.0f;
    return 1.0f;
}

void PostEffectManager::setHdrMode(std::int32_t mode) {
    m_hdrMode = mode;
    // Shaders whose value is 1.0 are written too, since they may hold 0.5 from the previous mode:
    // going from mode 1 to 0 must put shader 49 back to 1.0.
    for (std::int32_t n = 0; n < kHdrShaderCount; ++n) {
        mgfx::CShader* shader = vantor::getShaderByNumber(n);
        if (shader == nullptr) continue;
        const float value = hdrRangeInv(n, mode);
        shader->setParameterByName("HdrRangeInv", mgfx::SHADER_PARAM_FLOAT, 1, &value);
    }
}

PostEffectBase* PostEffectManager::createPostEffect(std::int32_t kind, std::int32_t type,
                                                    float time, std::int32_t list,
                                                    const EventCommand* cmd, std::size_t* cursor) {
    // Checked before anything is allocated, so a bad list number leaves nothing to free.
    if (list < 0 || list >= kListCount) return nullptr;
    std::size_t noArguments = 0;
    // A null cursor also drops the command, so the local zero is just something to pass.
    PostEffectBase* effect = newGamePostEffect(kind, type, time, cursor != nullptr ? cmd : nullptr,
                                               cursor != nullptr ? *cursor : noArguments);
    if (effect == nullptr) return nullptr;
    // Set before initialize, so that the effect already has its camera when that runs.
    if (kind == POST_EFFECT_SOFT_DOF) setSoftDofCamera(effect, cameraFieldServices().fieldCamera());
    effect->initialize();
    // Nothing joins the lists once the program is quitting; the object would never be drawn.
    if (postEffectsQuitting()) {
        deletePostEffectObject(effect);
        return nullptr;
    }
    effect->update(0.0f);
    // From here the list holds the object and update removes it once done, so callers should not
    // keep the returned pointer across frames.
    m_lists[list].push_back(effect);
    return effect;
}

bool PostEffectManager::executeCommand(float dt, const EventCommand& cmd) {
    if (cmd.empty()) return false;
    switch (cmd[0]) {
        case kCmdSetPostEffect: {
            // Slot 0 holds the command code. The four reads below must keep this order, as each
            // continues where the last one stopped, and the cursor then goes on to the new effect
            // for its own arguments.
            std::size_t cursor = 1;
            std::int32_t listFlag = 0;
            std::int32_t type = 0;
            float time = 0.0f;
            std::int32_t kind = 0;
            readNextArg(&cmd, cursor, listFlag);
            readNextArg(&cmd, cursor, type);
            readNextArgHundredths(&cmd, cursor, time);
            readNextArg(&cmd, cursor, kind);
            // A flag of 1 selects list 2 and any other value list 1, so this command never fills
            // list 0. The result is ignored: the command counts as handled even if no effect was
            // made.
            createPostEffect(kind, type, time, listFlag == 1 ? 2 : 1, &cmd, &cursor);
            return true;
        }
        case kCmdRemoveEndless:
            removeEndless();
            return true;
        case kCmdDeleteAll:
            clearAll();
            return true;
        default:
            break;
    }
    for (const vantor::Vector<vantor::VNPostEffectObject*>& objects : m_lists) {
        for (vantor::VNPostEffectObject* object : objects) {
            // The lists store the engine's base type; objects that are not a PostEffectBase have
            // no command handler here and are passed over.
            auto* effect = dynamic_cast<PostEffectBase*>(object);
            if (effect != nullptr && effect->executeCommand(dt, cmd)) return true;
        }
    }
    return false;
}

bool PostEffectManager::isCommandFinished(const EventCommand& cmd, bool& finished) {
    // When this returns false, finished is left untouched, so callers must look at the return
    // value first.
    if (cmd.empty() || cmd[0] != kCmdWaitPostEffect) return false;
    finished = isEmpty();
    return true;
}

bool PostEffectManager::answerQuery(const EventCommand&, EventQueryResult*) { return false; }

PostEffectBase* PostEffectManager::findEffect(std::int32_t) const { return nullptr; }

void PostEffectManager::releaseEffect(std::int32_t) {}

void PostEffectManager::switchToSecondTarget(mgfx::CDX9GraphicsDevice* device, bool clear) {
    // While post effects are disabled the flag stays unset, so a later call can still switch once
    // they are enabled.
    if (!isEnabled() || m_sceneResolved) return;
    // The scene target is resolved before drawing moves on to the second target.
    resolveSceneTarget(device);
    beginSecondTarget(device, clear);
    m_sceneResolved = true;
}
