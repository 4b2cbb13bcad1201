// The shader object at draw time: activation, commit and the texture set.
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/shadow/shadow_mapper.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace {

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
    if (m_state0.v8 != 0 && view && view->shadowMapper) {
        view->shadowMapper->prepareShader(this);
        m_status |= SHADOW_TEXTURES;
    }
    if (m_state0.v6 != m->fogMode() || m_state0.v7 != m->fogTarget()) {
        m->setFogMode(m_state0.v6, m_state0.v7);
        if (view) m->setFog(view->fog);
    }
    if (!bindTechniqueShaders(0)) {
        m->setBlock(CShaderStateManager::BLOCK_SHADER, nullptr);
        return false;
    }
    return true;
}

bool CShader::commit() {
    if (m_status & VARIATION_PENDING) selectBestVariation();
    // The stage textures, layout routing, shadow textures and stage coordinates (status 0x40,
    // 0x100, 0x400, 0x200) are brought in by the draw-time state; their bits stay as they are.
    resolveTechniqueTable();
    if (m_device)
        for (std::uint32_t i = 0; i < kTextureSlots; ++i)
            if (m_textures[i] != unmanaged()) m_device->setTextureStage(i, m_textures[i]);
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

void CShader::detachTextureSet() {
    if (m_textureSet) {
        CDX9TexContext* set = m_textureSet;
        m_textureSet = nullptr;
        set->release();
    }
    m_status |= STAGE_TEXTURES_STALE | STAGE_LAYOUT_CHANGED | BINDINGS_CHANGED;
}

}  // namespace mgfx
