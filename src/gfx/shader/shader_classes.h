// The library's concrete shader classes: each a CShader (directly or through one of the bases
// and templates below) with its own parameter table, which the creation functions give the own
// block (shader_kind_factory.h).
//
// The material classes with drawing of their own have a header each, included here; the
// constant colour shader acts as its base. Every object is made in zero-filled memory by the
// creation functions; drawing thread only, as CShader.
#pragma once

#include <cstdint>

#include "gfx/shader/environment_map_shader.h"
#include "gfx/shader/fur_shader.h"
#include "gfx/shader/glow_blade_shader.h"
#include "gfx/shader/motion_blur_shader.h"
#include "gfx/shader/multi_brdf_shader.h"
#include "gfx/shader/ndf_shader.h"
#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/skin_shader.h"
#include "gfx/shader/standard_shader.h"
#include "gfx/shader/stream_water_shader.h"
#include "gfx/shader/twinkle_eye_shader.h"
#include "gfx/shader/water_shader.h"
#include "gfx/shader/waving_shader.h"

namespace mgfx {

class CDX9Texture;
class CShadowMapper;
class IInputStream;

// ---- Classes -----------------------------------------------------------------------------------
// ownParameterTable: the table the creation functions give the class's own block (null: none).

class CConstantColorShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
};

// A shader that draws shadow casters into the map of the shadow mapper that is rendering. The
// mapper's parameter block sits in one of the accessory block slots; activation moves that slot
// to the current mapper (the library's current-mapper slot), so that every caster is drawn with
// the current mapper's values. Variation key 0 is 1 for alpha-tested drawing, key 1 the
// mapper's kind (its mapperType; kind 5 is never stored).
class CShadowMapShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
    CShadowMapShader() { m_status |= DEPTH_STAGES; }
    ~CShadowMapShader() override;
    // Releases the mapper after the base is gone (the base releases the mapper's block).
    void destroy() override;
    // Fails while no mapper is rendering; otherwise follows the current mapper (keeping it
    // with a reference, as setShadowMapper), makes this shader current and binds its programs.
    bool activate() override;
    // Key 0 from the device's alpha test and blending (or forceAlphaTest); blending goes off.
    std::uint32_t getTechniqueCount() const override;
    bool commit() override;
    bool isReady() override { return CShader::isReady(); }
    // Keys 0 both zero or both non-zero, keys 1 equal.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // Takes a reference on the mapper (may be null) and releases the one held before; used on
    // a new shader, whose blocks already hold the mapper's block.
    void attachShadowMapper(CShadowMapper* mapper);
    // A different mapper replaces the held one (with a reference) and its block the old
    // mapper's block in the accessory slots; the shader is unbound first when it is current.
    void setShadowMapper(CShadowMapper* mapper);
    // The same slot replacement without taking a reference: the caller keeps the mapper alive
    // while the shader holds it (null empties the old mapper's slot). Forces alpha testing.
    void setShadowMapperUnreferenced(CShadowMapper* mapper);
    // Pending key 1 = kind, unless kind is 5.
    void setMapperKind(std::int32_t kind);
    CShadowMapper* shadowMapper() const { return m_shadowMapper; }

    bool forceAlphaTest = false;

private:
    void replaceMapper(CShadowMapper* mapper, bool referenced);
    // The base commit's material step: stage layout, routing, coordinates and texture stages.
    void bindCasterTextures();
    void unbindIfCurrent();

    CShadowMapper* m_shadowMapper = nullptr;
    bool m_mapperReferenced = false;  // m_shadowMapper holds a reference
};

// The blend-map terrain's parameters, written by the terrain's drawing.
inline constexpr SShaderParamDesc kBlendMapTerrainShadowMapParams[] = {
    {"scale", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"gMrpRng", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kBlendMapTerrainShadowMapTable{nullptr, 0, 2,
                                                                  kBlendMapTerrainShadowMapParams};

// T for blend-map terrain: always drawn without alpha (blending and alpha testing go off at
// activation, and pending key 0 is cleared).
template <class T>
class CBlendMapTerrainShadowMapShaderBase : public T {
public:
    static const SShaderParamTable* ownParameterTable() { return &kBlendMapTerrainShadowMapTable; }
    bool activate() override;
};

extern template class CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>;

// The terrain shadow-map shader from a shader file, as createShadowMapShaderFromFile: the
// caller's blocks (at most three) and the mapper's block after them, the mapper kept with a
// reference; decorated when the file names accessories. Null without a mapper (the stream is
// not read) or when the creation fails.
CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>* createTerrainShadowMapShaderFromFile(
    CDX9GraphicsDevice* device, IInputStream* stream, CShadowMapper* mapper,
    std::uint32_t blockCount, CShaderParameterBlock* const* blocks, IMemoryAllocator* allocator,
    bool createAllMaps, CShaderStateManager* stateManager, IMemoryAllocator* codeAllocator);

// The shadow-map form of the waving shader: casters sway with the plants through the wave block
// the colour forms share. Key 2 is the waving mode, key 3 a boolean of the material.
class CWavingAnimationShadowMapShader : public CShadowMapShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWavingAnimationShaderTable; }

    ~CWavingAnimationShadowMapShader() override;
    // The shadow-map form's, the waving defaults, then the wave block found among the accessory
    // blocks kept with a reference; never ready without one (this form makes none).
    bool isReady() override;
    // The best variation when the keys changed, the derived waving values (the wave phase is
    // the colour forms' to advance), then the plain shader commit.
    bool commit() override;
    // The shadow-map form's test, keys 2 equal and keys 3 both zero or both non-zero.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    CShaderParameterBlock* waveBlock() const { return m_waveBlock; }

private:
    CShaderParameterBlock* m_waveBlock = nullptr;
};

}  // namespace mgfx
