// The library's concrete shader classes: each a CShader (directly or through one of the bases
// and templates below) with its own parameter table, which the creation functions give the own
// block (shader_kind_factory.h).
//
// Provisional: apart from the shadow-map classes, the slots each class replaces act as the
// base's until the classes' drawing lands; what they hold beyond the base is only what creation
// and destruction need (the environment texture). Parameter types and flags are ours. Every object
// is made in zero-filled memory by the creation functions; drawing thread only, as CShader.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gfx/shader/shader.h"

namespace mgfx {

class CDX9Texture;
class CShadowMapper;
class IInputStream;

namespace shader_classes_detail {
constexpr std::uint8_t kBoth = SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL;
}  // namespace shader_classes_detail

// ---- Parameter tables --------------------------------------------------------------------------

inline constexpr SShaderParamDesc kHairShaderParams[] = {
    {"clSp2", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"spShif", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kHairShaderTable{nullptr, 0, 2, kHairShaderParams};

inline constexpr SShaderParamDesc kGlowBladeShaderParams[] = {
    {"g_fAmplitude", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"alpha_offset", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"threshold", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"params", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"pulse", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kGlowBladeShaderTable{nullptr, 0, 5, kGlowBladeShaderParams};

inline constexpr SShaderParamDesc kNDFShaderParams[] = {
    {"Nsc", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"NDFNum", shader_classes_detail::kBoth, SHADER_PARAM_INT, 0},
};
inline constexpr SShaderParamTable kNDFShaderTable{nullptr, 0, 2, kNDFShaderParams};

inline constexpr SShaderParamDesc kTwinkleEyeShaderParams[] = {
    {"mTwinkleW2V", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"spMax", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"prvSpMax", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kTwinkleEyeShaderTable{nullptr, 0, 3, kTwinkleEyeShaderParams};

inline constexpr SShaderParamDesc kTwinkleEyeTranslucenceShaderParams[] = {
    {"mTwinkleW2V", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"spMax", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"prvSpMax", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"mTwinkleRGBScale", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"mTwinkleAlphaScale", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kTwinkleEyeTranslucenceShaderTable{
    nullptr, 0, 5, kTwinkleEyeTranslucenceShaderParams};

// The environment set, shared by the environment-map classes.
inline constexpr SShaderParamDesc kEnvironmentMapShaderParams[] = {
    {"cRefl", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"cF0", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"mW2E", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"cRefr", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"rRefIdx", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"cRefIdx", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"cRl", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kEnvironmentMapShaderTable{nullptr, 0, 7,
                                                              kEnvironmentMapShaderParams};

inline constexpr SShaderParamDesc kSkinShaderParams[] = {
    {"gbDis", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"gbPix", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"gbOff", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"gbW", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"vLMOf", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kSkinShaderTable{nullptr, 0, 5, kSkinShaderParams};

inline constexpr SShaderParamDesc kMultiBRDFShaderParams[] = {
    {"MBNum", shader_classes_detail::kBoth, SHADER_PARAM_INT, 0},
    {"MBIdx", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"rDirt", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"MBOff", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"MBSiz", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"MBsc", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"MBAmb", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kMultiBRDFShaderTable{nullptr, 0, 7, kMultiBRDFShaderParams};

inline constexpr SShaderParamDesc kWavingAnimationShaderParams[] = {
    {"waTatt", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waLatt", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waUV", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waMrg", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waWNum", shader_classes_detail::kBoth, SHADER_PARAM_INT, 0},
    {"waTrnk", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waLeaf", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waTex", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWavingAnimationShaderTable{nullptr, 0, 8,
                                                               kWavingAnimationShaderParams};

// The water set: a shared table at indices 0 to 14; each water class adds its own after it.
inline constexpr SShaderParamDesc kWaterShaderParams[] = {
    {"wtCol0", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtCol1", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtCol2", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtFad", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtFDif", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtFAmb", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtF0", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtF1", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtW2T", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"wtW2E", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"wtAmp", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtRGBS", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtRfIdx", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtDep", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"wtRfCol", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWaterShaderTable{nullptr, 0, 15, kWaterShaderParams};

inline constexpr SShaderParamDesc kCalmWaterShaderParams[] = {
    {"cwScl", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCalmWaterShaderTable{&kWaterShaderTable, 15, 1,
                                                         kCalmWaterShaderParams};

inline constexpr SShaderParamDesc kCalmWaterShader2Params[] = {
    {"cwTrs", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"cwCyc", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCalmWaterShader2Table{&kWaterShaderTable, 15, 2,
                                                          kCalmWaterShader2Params};

inline constexpr SShaderParamDesc kStreamWaterShaderParams[] = {
    {"swTrs", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"swSpd", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kStreamWaterShaderTable{&kWaterShaderTable, 15, 2,
                                                           kStreamWaterShaderParams};

inline constexpr SShaderParamDesc kMotionBlurShaderParams[] = {
    {"mPrevL2W", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"mPrevW2P", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"mCurW2V", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"mPrevW2V", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
};
inline constexpr SShaderParamTable kMotionBlurShaderTable{nullptr, 0, 4, kMotionBlurShaderParams};

inline constexpr SShaderParamDesc kPoreFurShaderParams[] = {
    {"furEm", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"furRt", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"furEnd", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"PoreSc", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"PoreIndSR", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"PoreIndT", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"mIndPore", shader_classes_detail::kBoth, SHADER_PARAM_MATRIX, 0},
    {"lLen", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"nLayer", shader_classes_detail::kBoth, SHADER_PARAM_INT, 0},
    {"bEqInt", shader_classes_detail::kBoth, SHADER_PARAM_BOOL, 0},
    {"RoC", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"vFur", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kPoreFurShaderTable{nullptr, 0, 12, kPoreFurShaderParams};

// The shared blocks the kind factory tells apart by their table.
inline constexpr SShaderParamDesc kWavingWindParams[] = {
    {"waWind", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waPhs", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"animF", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"osciF", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waMask", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
    {"waCycle", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWavingWindTable{nullptr, 0, 6, kWavingWindParams};

inline constexpr SShaderParamDesc kWaterDepthRangeParams[] = {
    {"wtDRange", shader_classes_detail::kBoth, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWaterDepthRangeTable{nullptr, 0, 1, kWaterDepthRangeParams};

// ---- Classes
// -------------------------------------------------------------------------------------
// ownParameterTable: the table the creation functions give the class's own block (null: none).

class CStandardShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
};

class CConstantColorShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
};

class CHairShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kHairShaderTable; }
};

class CGlowBladeShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kGlowBladeShaderTable; }
};

class CNDFShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kNDFShaderTable; }
};

class CTwinkleEyeShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kTwinkleEyeShaderTable; }
};

class CTwinkleEyeTranslucenceShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() {
        return &kTwinkleEyeTranslucenceShaderTable;
    }
};

class CSkinShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kSkinShaderTable; }
};

class CMultiBRDFShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kMultiBRDFShaderTable; }
};

// T with normal maps; the skin form walks its techniques item by item.
template <class T>
class CNormalMapShaderTemplate : public T {
public:
    CNormalMapShaderTemplate() {
        if constexpr (std::is_base_of_v<CSkinShader, T>) this->m_status |= CShader::ITEM_MAJOR;
    }
};

class CNDFNormalMapShader : public CNormalMapShaderTemplate<CNDFShader> {};
class CNormalMapShader : public CNormalMapShaderTemplate<CStandardShader> {};
class CSkinNormalMapShader : public CNormalMapShaderTemplate<CSkinShader> {};
class CMultiBRDFNormalMapShader : public CNormalMapShaderTemplate<CMultiBRDFShader> {};

// The environment texture of an environment-map shader: a counted texture and its record.
class CShaderEnvironmentTexture {
public:
    CShaderEnvironmentTexture() = default;
    CShaderEnvironmentTexture(const CShaderEnvironmentTexture&) = delete;
    CShaderEnvironmentTexture& operator=(const CShaderEnvironmentTexture&) = delete;
    // Releases the texture and clears the record.
    ~CShaderEnvironmentTexture() { set(nullptr); }
    // Takes a reference on the new texture (may be null), then releases the old one.
    void set(CDX9Texture* texture);
    CDX9Texture* texture() const { return m_texture; }
    // The texture's record, the value of a texture slot; null without a texture.
    const S_DX9_GD_TEXTURE* value() const { return m_value; }

private:
    CDX9Texture* m_texture = nullptr;
    const S_DX9_GD_TEXTURE* m_value = nullptr;
};

// T with an environment texture, let go before T's own destruction.
template <class T>
class CEnvironmentMapShaderTemplate : public T {
public:
    static const SShaderParamTable* ownParameterTable() { return &kEnvironmentMapShaderTable; }
    void setEnvironmentTexture(CDX9Texture* texture) { m_environment.set(texture); }
    const CShaderEnvironmentTexture& environmentTexture() const { return m_environment; }

private:
    CShaderEnvironmentTexture m_environment;
};

class CStandardEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CPerPixelEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {};
class CNormalMapEnvMapShader : public CEnvironmentMapShaderTemplate<CNormalMapShader> {};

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

protected:
    // Pending key k (0 past the key record).
    std::uint32_t pendingKey(std::uint32_t k) const;
    // Writes pending key k, asking for a new variation when it changes.
    void setPendingKey(std::uint32_t k, std::uint32_t value);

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

class CWavingAnimationShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWavingAnimationShaderTable; }
};

class CWavingAnimationShadowMapShader : public CShadowMapShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWavingAnimationShaderTable; }
};

// The water classes' base: the shared water set.
class CWaterShaderBase : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWaterShaderTable; }
};

class CCalmWaterShader : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kCalmWaterShaderTable; }
};

class CCalmWaterShader2 : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kCalmWaterShader2Table; }
};

class CStreamWaterShader : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kStreamWaterShaderTable; }
};

class CMotionBlurShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kMotionBlurShaderTable; }
    // The previous frame's bone palette (count matrices of three float4 rows) to the state
    // manager's previous-palette constants.
    void setPreviousBones(const float* matrices, std::uint32_t count);
};

class CPoreFurShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kPoreFurShaderTable; }
};

// The fur classes' base.
class CFurShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
};

class CFurUtilShader : public CFurShader {};

}  // namespace mgfx
