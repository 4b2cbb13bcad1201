// The engine shadow mapper as a scene's render pass and listener.
#include "gfx/scene/shadow_pass.h"

#include <cstdint>

#include "gfx/shader/shadow/shadow_mapper.h"

namespace mgfx {

namespace {

// Holds a reference on the new mapper, then drops the old one (safe when they are the same).
void shadowPassHoldMapper(CShadowMapper*& slot, CShadowMapper* mapper) {
    if (mapper) mapper->addRef();
    if (slot) slot->release();
    slot = mapper;
}

}  // namespace

CShadowMapperPass::~CShadowMapperPass() { shadowPassHoldMapper(m_mapper, nullptr); }

void CShadowMapperPass::setMapper(CShadowMapper* mapper) { shadowPassHoldMapper(m_mapper, mapper); }

bool CShadowMapperPass::begin(CDX9GraphicsDevice* device, void* argument) {
    if (!m_mapper) return false;
    const auto pass = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(argument));
    if (!m_mapper->beginShadowPass(device, pass)) return false;
    currentShadowMapperSlot() = m_mapper;
    return true;
}

void CShadowMapperPass::end(CDX9GraphicsDevice* device) {
    if (!m_mapper) return;
    m_mapper->endShadowPass(device);
    currentShadowMapperSlot() = nullptr;
}

CShadowMapperListener::~CShadowMapperListener() { shadowPassHoldMapper(m_mapper, nullptr); }

void CShadowMapperListener::setMapper(CShadowMapper* mapper) {
    shadowPassHoldMapper(m_mapper, mapper);
}

void CShadowMapperListener::onSceneBegin(CScene& scene) {
    scene.setView(scene.viewRecord().camera, m_mapper);
    if (m_mapper) m_mapper->onSceneBegin();
}

void CShadowMapperListener::onSceneEnd(CScene& scene) {
    if (m_mapper) m_mapper->onSceneEnd();
    scene.setView(scene.viewRecord().camera, nullptr);
}

}  // namespace mgfx
