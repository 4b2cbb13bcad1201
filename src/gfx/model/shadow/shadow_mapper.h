// The shadow mapper as shaders see it: a parameter block placed after the object, a
// prepare-shader step, the shadow textures (one per shadow sampler) and an optional jitter
// texture. Provisional: the model layer gives it its kinds. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/shader_parameter_block.h"

namespace mgfx {

class CShader;
struct S_DX9_GD_TEXTURE;

inline constexpr SShaderParamDesc kShadowMapperParams[] = {
    {"sbias", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kShadowMapperTable{nullptr, 0, 1, kShadowMapperParams};

class CShadowMapper {
public:
    static constexpr std::uint32_t kMaxShadowTextures = 4;

    // The default table: one float "sbias".
    static const SShaderParamTable* defaultParameterTable() { return &kShadowMapperTable; }

    CShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block)
        : m_allocator(allocator), m_block(block) {}
    CShadowMapper(const CShadowMapper&) = delete;
    CShadowMapper& operator=(const CShadowMapper&) = delete;
    virtual ~CShadowMapper() = default;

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

}  // namespace mgfx
