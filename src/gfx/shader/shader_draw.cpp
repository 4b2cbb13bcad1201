// The shader object at draw time: activation, commit and the texture set.
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace {

// A shader without data yields a zero global mask and null requested lights, so setShader must
// cope with both.
SShaderBindings bindingsOf(CShader& shader) {
    SShaderBindings b;
    b.own = shader.ownBlock();
    for (std::uint32_t i = 0; i < CShader::kExternalBlocks; ++i)
        b.accessories[i] = shader.externalBlock(i);
    b.globalMask = shader.data() ? shader.data()->globalMask() : 0;
    b.requestedLights = shader.data() ? shader.state0().counts : nullptr;
    return b;
}

}  // namespace

bool CShader::activate() {
    CShaderStateManager* m = m_stateManager;
    m->setShader(this, bindingsOf(*this));
    m->setMainLightKind(m_state0.v5);
    const SViewRecord* view = m->view();
    // Only the receiver setup runs here. The flag makes the next bindMaterialState put the shadow
    // textures into their slots and then clear it.
    if (m_state0.v8 != 0 && view && view->shadowMapper) {
        view->shadowMapper->applyToReceiver(this);
        m_status |= SHADOW_TEXTURES;
    }
    if (m_state0.v6 != m->fogMode() || m_state0.v7 != m->fogTarget()) {
        m->setFogMode(m_state0.v6, m_state0.v7);
        if (view) m->setFog(view->fog);
    }
    if (!bindTechniqueShaders(0)) {
        // After a failed technique bind the shader block is taken out of the manager again, so the
        // manager does not keep the block that setShader was given.
        m->setBlock(CShaderStateManager::BLOCK_SHADER, nullptr);
        return false;
    }
    return true;
}

// The order matters: a pending variation is settled before the stage steps read the selected
// state, and the constants go out last so that values written by bindMaterialState are part of the
// same commit.
bool CShader::commit() {
    if (m_status & VARIATION_PENDING) selectBestVariation();
    bindMaterialState();
    return commitConstants();
}

// Layout stages fill the slots first, routing may then overwrite single slots and decides whether
// COORDINATES_DIRTY stays set, and the coordinate upload follows both. Textures reach the device
// last, when every slot is final.
void CShader::bindMaterialState() {
    if (m_status & STAGE_TEXTURES_STALE) {
        m_stageResult = (m_status & DEPTH_STAGES) ? layoutDepthStages() : layoutStages();
        m_status = (m_status & ~std::uint32_t{STAGE_TEXTURES_STALE}) | COORDINATES_DIRTY;
    }
    resolveTechniqueTable();
    if (m_status & BINDINGS_CHANGED) {
        if (m_bindings.routingNeeded) routeLayoutStages();
        m_status &= ~std::uint32_t{BINDINGS_CHANGED};
    }
    if (m_status & SHADOW_TEXTURES) {
        bindShadowTextures();
        m_status &= ~std::uint32_t{SHADOW_TEXTURES};
    }
    if (m_status & COORDINATES_DIRTY) {
        uploadStageCoordinates();
        m_status &= ~std::uint32_t{COORDINATES_DIRTY};
    }
    if (m_device)
        for (std::uint32_t i = 0; i < kTextureSlots; ++i)
            if (m_textures[i] != unmanaged()) m_device->setTextureStage(i, m_textures[i]);
}

bool CShader::commitConstants() {
    // A row whose maps cannot be made is reported; the shared state is still committed.
    bool bound = true;
    if (m_status & MAPS_NEEDED) bound = bindTechniqueShaders(m_technique >= 0 ? m_technique : 0);
    CShaderStateManager* m = m_stateManager;
    if (m->lightsDirty()) {
        static constexpr std::uint32_t kNone[4] = {};
        m->uploadLights(m_data ? m_state0.counts : kNone);
        m->clearLightsDirty();
    }
    m->commit();
    return bound;
}

void CShader::clearSlotsOf(const CDX9TexContext* set) {
    if (set == nullptr) return;
    for (const S_DX9_GD_TEXTURE*& slot : m_textures) {
        for (std::uint32_t k = 0; slot != nullptr && k < set->m_count; ++k) {
            if (slot == set->m_textures[k]) slot = nullptr;
        }
    }
}

void CShader::detachTextureSet() {
    if (m_textureSet) {
        // The slots are cleared before the release, because clearSlotsOf reads the set's texture
        // array and the release may drop the last reference.
        CDX9TexContext* set = m_textureSet;
        m_textureSet = nullptr;
        clearSlotsOf(set);
        set->release();
    }
    m_status |= STAGE_TEXTURES_STALE | STAGE_LAYOUT_CHANGED | BINDINGS_CHANGED;
}

}  // namespace mgfx
