// The shadow mappers as shaders see them: a counted object with a parameter block placed after
// it, a prepare-shader step, the shadow textures (one per shadow sampler) and an optional jitter
// texture. Four kinds: the base mapper, the light-space perspective mapper, the cube mapper (its
// table adds one parameter to "sbias") and the cascaded mapper.
//
// Provisional: the model layer gives them their rendering. A mapper made by a creator lives in
// one allocation with its block and goes back to its allocator with the last reference; one
// built elsewhere (no allocator) frees nothing. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/shader_parameter_block.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CShader;
struct S_DX9_GD_TEXTURE;

inline constexpr SShaderParamDesc kShadowMapperParams[] = {
    {"sbias", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kShadowMapperTable{nullptr, 0, 1, kShadowMapperParams};

// The cube mapper's table: "sbias", then the light parameter.
inline constexpr SShaderParamDesc kCubeShadowMapperParams[] = {
    {"vLit", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCubeShadowMapperTable{&kShadowMapperTable, 1, 1,
                                                          kCubeShadowMapperParams};

class CShadowMapper : public CResource {
public:
    static constexpr std::uint32_t kMaxShadowTextures = 4;

    // The default table: one "sbias".
    static const SShaderParamTable* defaultParameterTable() { return &kShadowMapperTable; }

    // allocator: where the object's memory came from (null: memory the mapper does not own);
    // block: the parameter block placed after the object, or null.
    CShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block)
        : m_allocator(allocator), m_block(block) {}
    ~CShadowMapper() override = default;

    // The last reference gives the allocation (object and block) back to its allocator.
    void onFinalRelease() override {
        IMemoryAllocator* allocator = m_allocator;
        void* memory = dynamic_cast<void*>(this);
        this->~CShadowMapper();
        if (allocator) allocator->free(memory);
    }

    // Called when a shader that reads shadows is activated; the base kind has nothing to do.
    virtual void prepareShader(CShader* /*shader*/) {}

    CShaderParameterBlock* parameterBlock() const { return m_block; }
    IMemoryAllocator* allocator() const { return m_allocator; }
    // Null for none or an index past the shadow textures.
    const S_DX9_GD_TEXTURE* shadowTexture(std::uint32_t i) const {
        return i < kMaxShadowTextures ? m_shadowTextures[i] : nullptr;
    }
    const S_DX9_GD_TEXTURE* jitterTexture() const { return m_jitterTexture; }
    void setShadowTexture(std::uint32_t i, const S_DX9_GD_TEXTURE* texture) {
        if (i < kMaxShadowTextures) m_shadowTextures[i] = texture;
    }
    void setJitterTexture(const S_DX9_GD_TEXTURE* texture) { m_jitterTexture = texture; }

private:
    IMemoryAllocator* m_allocator;
    CShaderParameterBlock* m_block;
    const S_DX9_GD_TEXTURE* m_shadowTextures[kMaxShadowTextures] = {};
    const S_DX9_GD_TEXTURE* m_jitterTexture = nullptr;
};

class CLSPShadowMapper : public CShadowMapper {
public:
    using CShadowMapper::CShadowMapper;
};

class CCubeShadowMapper : public CShadowMapper {
public:
    static const SShaderParamTable* defaultParameterTable() { return &kCubeShadowMapperTable; }
    using CShadowMapper::CShadowMapper;
};

class CCascadeLSPShadowMapper : public CShadowMapper {
public:
    using CShadowMapper::CShadowMapper;
};

}  // namespace mgfx
