// The shadow-map shaders: following the rendering shadow mapper, the alpha-tested variation
// chosen from the device's alpha states, and the blend-map terrain form drawn without alpha.
#include <cstring>

#include "gfx/device/graphics_device.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace shadow_map_shader_detail {

// The mapper kind that leaves key 1 as it is.
constexpr std::int32_t kKeptMapperKind = 5;

}  // namespace shadow_map_shader_detail

CShadowMapShader::~CShadowMapShader() {
    // Normally already let go by destroy; kept for objects destroyed in place.
    CShadowMapper* mapper = m_shadowMapper;
    const bool referenced = m_mapperReferenced;
    m_shadowMapper = nullptr;
    m_mapperReferenced = false;
    if (mapper && referenced) mapper->release();
}

void CShadowMapShader::destroy() {
    // The mapper's block is one of the shader's external blocks and lives in the mapper's
    // allocation: the mapper goes only after the base has released that block.
    CShadowMapper* mapper = m_shadowMapper;
    const bool referenced = m_mapperReferenced;
    m_shadowMapper = nullptr;
    m_mapperReferenced = false;
    CShader::destroy();
    if (mapper && referenced) mapper->release();
}

void CShadowMapShader::attachShadowMapper(CShadowMapper* mapper) {
    if (mapper) mapper->addRef();
    CShadowMapper* old = m_shadowMapper;
    const bool referenced = m_mapperReferenced;
    m_shadowMapper = mapper;
    m_mapperReferenced = mapper != nullptr;
    if (old && referenced) old->release();
}

void CShadowMapShader::setMapperKind(std::int32_t kind) {
    if (kind != shadow_map_shader_detail::kKeptMapperKind)
        setPendingKey(1, static_cast<std::uint32_t>(kind));
}

void CShadowMapShader::unbindIfCurrent() {
    CShaderStateManager* m = m_stateManager;
    if (!m || m->currentShader() != this) return;
    m->setShader(nullptr, SShaderBindings{});
    m->setVertexShaderMap(nullptr);
    m->setPixelShaderMap(nullptr);
}

void CShadowMapShader::replaceMapper(CShadowMapper* mapper, bool referenced) {
    if (mapper == m_shadowMapper) return;
    // The state manager must not keep the old block bound while it leaves the slot.
    unbindIfCurrent();
    CShaderParameterBlock* oldBlock = m_shadowMapper ? m_shadowMapper->parameterBlock() : nullptr;
    CShaderParameterBlock* newBlock = mapper ? mapper->parameterBlock() : nullptr;
    // The first slot holding the old block (the first empty one when there was none).
    for (CShaderParameterBlock*& slot : m_external) {
        if (slot != oldBlock) continue;
        if (newBlock) newBlock->addRef();
        slot = newBlock;
        if (oldBlock) oldBlock->release();
        break;
    }
    if (mapper && referenced) mapper->addRef();
    CShadowMapper* old = m_shadowMapper;
    const bool oldReferenced = m_mapperReferenced;
    m_shadowMapper = mapper;
    m_mapperReferenced = mapper && referenced;
    if (old && oldReferenced) old->release();
}

void CShadowMapShader::setShadowMapper(CShadowMapper* mapper) { replaceMapper(mapper, true); }

void CShadowMapShader::setShadowMapperUnreferenced(CShadowMapper* mapper) {
    replaceMapper(mapper, false);
    forceAlphaTest = true;
}

bool CShadowMapShader::activate() {
    CShadowMapper* current = currentShadowMapperSlot();
    if (!current) return false;
    setMapperKind(current->mapperType);
    // Keeping the current mapper with a reference keeps the block in the slot alive, and a
    // later return to the first mapper moves the slot back.
    if (current != m_shadowMapper) replaceMapper(current, true);
    SShaderBindings bindings;
    bindings.own = m_ownBlock;
    for (std::uint32_t i = 0; i < kExternalBlocks; ++i) bindings.accessories[i] = m_external[i];
    bindings.globalMask = m_data ? m_data->globalMask() : 0;
    bindings.requestedLights = m_data ? m_state0.counts : nullptr;
    m_stateManager->setShader(this, bindings);
    return bindTechniqueShaders(m_technique >= 0 ? m_technique : 0);
}

std::uint32_t CShadowMapShader::getTechniqueCount() const {
    // Called once before a draw run's techniques: the key and the blend state change here.
    auto* self = const_cast<CShadowMapShader*>(this);
    const bool blending = m_device && m_device->getCachedAlphaBlendEnable(0) != 0;
    const bool testing = m_device && m_device->getCachedAlphaTestEnable() != 0;
    self->setPendingKey(0, (testing || blending || forceAlphaTest) ? 1u : 0u);
    if (blending) setAlphaBlendEnableCached(m_device, 0, false);
    return CShader::getTechniqueCount();
}

bool CShadowMapShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    if (!CShader::acceptVariation(record, pending)) return false;
    return (keyOf(record, 0) != 0) == (keyOf(pending, 0) != 0) &&
           keyOf(record, 1) == keyOf(pending, 1);
}

void CShadowMapShader::bindCasterTextures() {
    if (m_status & STAGE_TEXTURES_STALE) {
        m_stageResult = (m_status & DEPTH_STAGES) ? layoutDepthStages() : layoutStages();
        m_status = (m_status & ~std::uint32_t{STAGE_TEXTURES_STALE}) | COORDINATES_DIRTY;
    }
    if (m_status & BINDINGS_CHANGED) {
        if (m_bindings.routingNeeded) routeLayoutStages();
        m_status &= ~std::uint32_t{BINDINGS_CHANGED};
    }
    if (m_status & COORDINATES_DIRTY) {
        uploadStageCoordinates();
        m_status &= ~std::uint32_t{COORDINATES_DIRTY};
    }
    if (m_device)
        for (std::uint32_t i = 0; i < kTextureSlots; ++i)
            if (m_textures[i] != unmanaged()) m_device->setTextureStage(i, m_textures[i]);
}

bool CShadowMapShader::commit() {
    if (m_status & VARIATION_PENDING) selectBestVariation();
    resolveTechniqueTable();
    if (currentKey(0) != 0) bindCasterTextures();
    bool bound = true;
    if (m_status & MAPS_NEEDED) bound = bindTechniqueShaders(m_technique >= 0 ? m_technique : 0);
    m_stateManager->commit();
    return bound;
}

// ---- Blend-map terrain ------------------------------------------------------------------------

template <class T>
bool CBlendMapTerrainShadowMapShaderBase<T>::activate() {
    if (!T::activate()) return false;
    if (CDX9GraphicsDevice* device = this->m_device) {
        if (device->getCachedAlphaBlendEnable(0)) setAlphaBlendEnableCached(device, 0, false);
        if (device->getCachedAlphaTestEnable()) device->setAlphaTestEnable(false);
    }
    this->setPendingKey(0, 0);
    return true;
}

template class CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>;

CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>* createTerrainShadowMapShaderFromFile(
    CDX9GraphicsDevice* device, IInputStream* stream, CShadowMapper* mapper,
    std::uint32_t blockCount, CShaderParameterBlock* const* blocks, IMemoryAllocator* allocator,
    bool createAllMaps, CShaderStateManager* stateManager, IMemoryAllocator* codeAllocator) {
    using Terrain = CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>;
    if (!mapper || blockCount >= CShader::kExternalBlocks || (blockCount && !blocks))
        return nullptr;
    allocator = shaderCreateAllocator(allocator);
    if (!allocator || !stream) return nullptr;
    CShaderParameterBlock* list[CShader::kExternalBlocks] = {};
    for (std::uint32_t i = 0; i < blockCount; ++i) list[i] = blocks[i];
    list[blockCount] = mapper->parameterBlock();
    CShaderFile* data = loadShaderFileToCreate(stream, allocator, createAllMaps, codeAllocator);
    if (!data) return nullptr;
    Terrain* shader = createFromData<Terrain>(device, data, blockCount + 1, list, allocator,
                                              createAllMaps, stateManager);
    if (shader) shader->attachShadowMapper(mapper);
    return shader;
}

}  // namespace mgfx
