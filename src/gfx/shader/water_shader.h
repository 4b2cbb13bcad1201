// The water shaders: lighting through absorption and scattering, reflectance from refractive
// indices, the water textures and the mirror and refraction cameras. Drawing thread only.
//
// The water base binds its normal texture on the first stage after the material's own and its
// second texture on the next; calm water binds a sequence frame (or its two textures) after
// them. Lighting and reflectance terms are recomputed only when their inputs change, and every
// parameter is written by compare-and-set.
#pragma once

#include <cstdint>

#include "gfx/shader/standard_shader.h"

namespace mgfx {

class CCamera;
class CDX9TexContext;
class CDX9Texture;
struct S_CAMERA;

inline constexpr std::uint8_t kWaterPixelStage = SHADER_PARAM_PIXEL;
inline constexpr std::uint8_t kWaterNoStage = 0;  // an input of the computations, not uploaded

// The water set: a shared table at indices 0 to 14; each water class adds its own after it.
inline constexpr SShaderParamDesc kWaterShaderParams[] = {
    {"wtCol0", kWaterPixelStage, SHADER_PARAM_FLOAT4, 0},
    {"wtCol1", kWaterPixelStage, SHADER_PARAM_FLOAT4, 0},
    {"wtCol2", kWaterPixelStage, SHADER_PARAM_FLOAT4, 0},
    {"wtFad", kWaterPixelStage, SHADER_PARAM_FLOAT4, 0},
    {"wtFDif", kWaterPixelStage, SHADER_PARAM_FLOAT3, 0},
    {"wtFAmb", kWaterPixelStage, SHADER_PARAM_FLOAT3, 0},
    {"wtF0", kWaterPixelStage, SHADER_PARAM_FLOAT4, 0},
    {"wtF1", kWaterPixelStage, SHADER_PARAM_FLOAT4, 0},
    {"wtW2T", kShaderBothStages, SHADER_PARAM_FLOAT4, 3},
    {"wtW2E", kShaderBothStages, SHADER_PARAM_FLOAT4, 3},
    {"wtAmp", kWaterPixelStage, SHADER_PARAM_FLOAT, 0},
    {"wtRGBS", kWaterPixelStage, SHADER_PARAM_FLOAT, 0},
    {"wtRfIdx", kWaterNoStage, SHADER_PARAM_FLOAT4, 0},
    {"wtDep", kWaterNoStage, SHADER_PARAM_FLOAT, 0},
    {"wtRfCol", kWaterNoStage, SHADER_PARAM_FLOAT3, 0},
};
inline constexpr SShaderParamTable kWaterShaderTable{nullptr, 0, 15, kWaterShaderParams};

// Slots of the water set.
enum WaterSlot : std::uint32_t {
    WATER_COL0,
    WATER_COL1,
    WATER_COL2,
    WATER_FAD,
    WATER_FDIF,
    WATER_FAMB,
    WATER_F0,
    WATER_F1,
    WATER_W2T,
    WATER_W2E,
    WATER_AMP,
    WATER_RGBS,
    WATER_RFIDX,
    WATER_DEP,
    WATER_RFCOL,
    WATER_SLOT_COUNT,
};

inline constexpr SShaderParamDesc kCalmWaterShaderParams[] = {
    {"cwScl", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCalmWaterShaderTable{&kWaterShaderTable, 15, 1,
                                                         kCalmWaterShaderParams};

inline constexpr SShaderParamDesc kCalmWaterShader2Params[] = {
    {"cwTrs", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"cwCyc", kWaterNoStage, SHADER_PARAM_FLOAT2, 0},
};
inline constexpr SShaderParamTable kCalmWaterShader2Table{&kWaterShaderTable, 15, 2,
                                                          kCalmWaterShader2Params};

// The depth-range block, one per scene, shared by every water shader that finds it among its
// accessory blocks.
inline constexpr SShaderParamDesc kWaterDepthRangeParams[] = {
    {"wtDRange", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kWaterDepthRangeTable{nullptr, 0, 1, kWaterDepthRangeParams};

// The texture kind of the water normal texture.
inline constexpr std::uint32_t kWaterNormalTextureKind = 6;
// Refractive index of water.
inline constexpr float kWaterRefractiveIndex = 1.33299f;

// Normal textures to choose from by index: frame i of the texture set with its scale (used
// when positive) and its variation key 0. The arrays hold count entries and are the caller's.
struct SWaterNormalTextureList {
    CDX9TexContext* textures = nullptr;
    const float* scales = nullptr;
    const std::int32_t* kinds = nullptr;
    std::uint32_t count = 0;
};

// The share of light that enters the water for the cosine y of the sun's incidence (0 when
// y <= 0).
float waterFresnelTransmission(float y);

class CWaterShaderBase : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kWaterShaderTable; }

    ~CWaterShaderBase() override;

    void detachTextureSet() override;
    bool commit() override;
    // Kind 6 is the water normal texture (value: the frame, resource: its owner); every other
    // kind is the base's.
    void onSetParameter(std::uint32_t id, const void* value, void* resource) override;
    bool isReady() override;
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // Frame index of the set (none when out of range), the set as its owner.
    void setNormalTextureFromSet(CDX9TexContext* set, std::uint32_t index);
    // Entry index of the list; an index outside the list changes nothing.
    void setNormalTextureFromList(const SWaterNormalTextureList* list, std::uint32_t index);
    void setVariationKey0(std::uint32_t value) { setPendingKey(0, value); }
    void setKey3(bool on) { setPendingKey(3, on ? 1u : 0u); }
    void setTextureScale(float scale) { m_textureScale = scale; }
    // A device texture into the stage binding at the first extra stage + index.
    void setExtraStageTexture(std::uint32_t index, const S_DX9_GD_TEXTURE* texture);
    // The texture bound (its device part) on the second extra stage; one reference taken.
    void setSecondTexture(CDX9Texture* texture);
    // Three rows of four floats each, for "wtW2T" and "wtW2E".
    void setWaterToTexture(const float rows[12]);
    void setWaterToEye(const float rows[12]);

    // A "wtDRange" block (count 1) with its default; null when memory fails.
    static CShaderParameterBlock* createRangeBlock(IMemoryAllocator* allocator);

    // The texture's user values: kind 3 as an integer (0 when absent), kind 0 as a float (1.0
    // when absent), and the raw record of a kind (null when absent).
    static std::int32_t textureUserInt(const S_DX9_GD_TEXTURE* texture);
    static float textureUserFloat(const S_DX9_GD_TEXTURE* texture);
    static const void* textureUserRecord(const S_DX9_GD_TEXTURE* texture, std::uint32_t kind,
                                         std::uint32_t* size);

    // Mirror and refraction cameras from a source camera; plane = (normal, distance).
    static void setupReflectionCamera(CCamera& camera, const S_CAMERA& source, const float plane[4],
                                      float fovScale);
    static void setupReflectionCameraAtHeight(CCamera& camera, const S_CAMERA& source, float height,
                                              float fovScale);
    static void setupRefractionCamera(CCamera& camera, const S_CAMERA& source, const float plane[4],
                                      float fovScale);
    static void setupRefractionCameraAtHeight(CCamera& camera, const S_CAMERA& source, float height,
                                              float fovScale);

    CShaderParameterBlock* rangeBlock() const { return m_rangeBlock; }
    const S_DX9_GD_TEXTURE* normalTexture() const { return m_normalTexture; }
    CResource* normalTextureObject() const { return m_normalTextureObject; }
    float textureScale() const { return m_textureScale; }

protected:
    void setNormalTexture(const S_DX9_GD_TEXTURE* frame, CResource* object);
    // The phase of a speed over the state manager's frame time: frac(frac(T2 s) T1 + T0 s).
    float phase(float speed) const;

private:
    struct LightingInputs {
        float sceneColor[4];
        float ambient[4];
        float light[4];  // the summed light colours
        float sunCosine;
        float viewVertical;
        std::uint32_t mode;
    };
    void gatherLightingInputs(LightingInputs& in) const;
    void computeReflectance(std::uint32_t mode);
    void computeLighting(const LightingInputs& in);
    float ownFloat(std::uint32_t slot, std::uint32_t component) const;

    float m_waterToEye[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    float m_waterToTexture[12] = {};
    CResource* m_normalTextureObject = nullptr;
    const S_DX9_GD_TEXTURE* m_normalTexture = nullptr;
    CDX9Texture* m_secondTexture = nullptr;
    CShaderParameterBlock* m_rangeBlock = nullptr;
    float m_textureScale = 0.0f;
    LightingInputs m_lastLighting{};
    bool m_lightingValid = false;
    std::uint32_t m_lastReflectanceMode = 0;
    bool m_reflectanceValid = false;
};

class CCalmWaterShader : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kCalmWaterShaderTable; }

    ~CCalmWaterShader() override;
    bool commit() override;
    bool isReady() override;

    // The frames played in turn on the third extra stage; one reference taken.
    void setFrameSequence(CDX9TexContext* frames);
    void setSequenceSpeed(float speed) { m_sequenceSpeed = speed; }
    CDX9TexContext* frameSequence() const { return m_frameSequence; }

private:
    CDX9TexContext* m_frameSequence = nullptr;
    float m_sequenceSpeed = 0.0f;
};

class CCalmWaterShader2 : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kCalmWaterShader2Table; }

    ~CCalmWaterShader2() override;
    bool commit() override;
    bool isReady() override;

    // The textures of the third and fourth extra stages; one reference taken on each.
    void setCalmTextures(CDX9Texture* first, CDX9Texture* second);

private:
    CDX9Texture* m_calmTexture1 = nullptr;
    CDX9Texture* m_calmTexture2 = nullptr;
    const S_DX9_GD_TEXTURE* m_calmHandle1 = nullptr;
    const S_DX9_GD_TEXTURE* m_calmHandle2 = nullptr;
};

}  // namespace mgfx
