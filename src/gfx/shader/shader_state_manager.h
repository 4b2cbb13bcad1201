// The shader state manager: the one process-wide holder of the shader inputs every shader shares
// (transforms, material, lights, fog and scattering, camera, global switches) in six parameter
// blocks, next to the current shader's own and accessory blocks, and their upload on commit.
//
// getInstance and the final release run under the system lock; every other operation runs on
// the drawing thread. Light records are arrays of float4: directional 2 (direction, colour),
// point 4 (position, colour, second colour, attenuation), spot 6 (position, direction, colour,
// second colour, attenuation, cone terms), hemisphere 3 (axis, colour, second colour).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shader_parameter_block.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCamera;
class CDX9GraphicsDevice;
class CShader;
class CShadowMapper;
class IMemoryAllocator;

// Fog and scattering terms of a view.
struct SFogRecord {
    float color[4];
    std::int32_t type;
    float start;
    float end;
    float sunIntensity;
    float rayleigh[3];
    float distanceScale;
    float mie[3];
    float mieG;
    float middleDistance;
    float middleValue;  // used clamped to 0..1
    float color2[4];
};
static_assert(sizeof(SFogRecord) == 88);

// What scene code gives for a view; the manager only reads it.
struct SViewRecord {
    std::uint32_t lightCounts[4];  // directional, point, spot, hemisphere
    const float* lights[4];
    float ambient[4];
    SFogRecord fog;
    const CCamera* camera;        // null: the camera constants are left alone
    CShadowMapper* shadowMapper;  // used by the shader classes
};

// What a shader brings when it becomes current.
struct SShaderBindings {
    CShaderParameterBlock* own = nullptr;
    CShaderParameterBlock* accessories[4] = {};
    std::uint64_t globalMask = 0;                    // the shader file's global-parameter mask
    const std::uint32_t* requestedLights = nullptr;  // table-0 entry counts, or null
};

// Light kinds, also the index of their light-table slot and count constant.
enum ShaderLightKind : std::uint32_t {
    LIGHT_DIRECTIONAL = 0,
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
    LIGHT_HEMISPHERE = 3,
};

class CShaderStateManager : public CSafeResource {
public:
    // Block table entries.
    enum Block : std::uint32_t {
        BLOCK_TRANSFORM,
        BLOCK_MATERIAL,
        BLOCK_LIGHTING,
        BLOCK_VIEW,
        BLOCK_GLOBAL,
        BLOCK_LIGHT_TABLE,
        BLOCK_SHADER,
        BLOCK_ACCESSORY0,
        BLOCK_COUNT = BLOCK_ACCESSORY0 + 4,
    };
    enum TransformSlot : std::uint32_t { T_L2W, T_W2P, T_W2S, T_P2S, T_L2W_PREV };
    enum MaterialSlot : std::uint32_t {
        M_DIFF,
        M_AMB,
        M_SPEC,
        M_EMIS,
        M_DIFF_SRC,
        M_MAT_SRC,
        M_SPEC_ON
    };
    enum LightingSlot : std::uint32_t {
        L_AMBIENT,
        L_FOG,
        L_FOG_COLOR,
        L_DIR,
        L_POS,
        L_COL,
        L_AMB,
        L_ATT,
        L_COS,
    };
    enum ViewSlot : std::uint32_t { V_EYE, V_CAMD };
    enum GlobalSlot : std::uint32_t {
        G_L2P,
        G_L2WT,
        G_SKIN,
        G_BLOOP,
        G_WMASK,
        G_STAGE_NUM,
        G_TEX_IDX,
        G_TEX_BLEND,
        G_SP_MAP,
        G_SA_MAP,
        G_SM,
        G_MAT_IDX,
        G_NN,
        G_CTRL,
        G_TXTRS01,
        G_TXTRS23,
        G_TXTRS45,
        G_TXTRS67,
        G_DITH_ALP,
        G_DIR_LIT,
        G_PT_LIT,
        G_SPOT_LIT,
        G_HEMI_LIT,
        G_SS_LOOP,
        G_JITTER,
        G_SCAT,
        G_SDPLANE,
        G_SCSM,
        G_SCSM2,
        G_LPLANE,
        G_TIMER,
        G_S2VZ,
        G_SMDF,
        G_SMOF,
        G_CBW2S,
        G_WV,
        G_ATEST,
        G_S2LZ,
        G_LSIZE,
        G_SCSMD,
        G_SCSM2D,
        G_SFILTER,
        G_FOG3PL1,
        G_FOG3PL2,
        G_SLOT_COUNT,
    };
    static constexpr std::uint32_t kPaletteRegisters = 384;

    // The singleton with one more reference, made first when there is none (null allocator:
    // the system's). Null when the allocation fails.
    static CShaderStateManager* getInstance(CDX9GraphicsDevice* device,
                                            IMemoryAllocator* allocator);
    static CShaderStateManager* instance();

    void onFinalRelease() override;

    CShaderParameterBlock* block(std::uint32_t index) const {
        return index < BLOCK_COUNT ? m_blocks[index] : nullptr;
    }
    // Replaces a block table entry; a new non-null block is marked all dirty.
    void setBlock(std::uint32_t index, CShaderParameterBlock* block);

    // Makes a shader current with its blocks; a null shader unbinds (bindings ignored).
    void setShader(CShader* shader, const SShaderBindings& bindings);
    CShader* currentShader() const { return m_shader; }
    const SShaderGlobalSlotList& globalSlotList() const { return m_globalList; }

    void setView(const SViewRecord* view);
    // The next bind of each stage binds every block again, also to the same map.
    void requestRebind() { m_rebindVertex = m_rebindPixel = true; }
    const SViewRecord* view() const { return m_view; }
    void setFog(const SFogRecord& fog);
    // The fog pair a shader asks for; takes effect with the next setFog.
    void setFogMode(std::uint32_t mode, std::uint32_t target) {
        m_fogMode = mode;
        m_fogTarget = target;
    }
    std::uint32_t fogMode() const { return m_fogMode; }
    std::uint32_t fogTarget() const { return m_fogTarget; }
    void setFogEnable(bool on) { m_fogEnable = on; }
    bool fogEnabled() const { return m_fogEnable; }
    // setFog again with the held fog record, so that a changed switch takes effect.
    void updateFog();
    void setScatterAmbientFromHemisphere(bool on) { m_scatterFromHemisphere = on; }
    bool scatteringDirty() const { return m_scatterDirty; }

    void setLocalLights(ShaderLightKind kind, std::uint32_t count, const float* records);
    // The further lights of a kind set last (0 and null for kinds past hemisphere).
    std::uint32_t localLightCount(std::uint32_t kind) const {
        return kind <= LIGHT_HEMISPHERE ? m_localCounts[kind] : 0;
    }
    const float* localLights(std::uint32_t kind) const {
        return kind <= LIGHT_HEMISPHERE ? m_localLights[kind] : nullptr;
    }
    // 1 directional, 2 point, 3 spot; anything else counts as 0.
    void setMainLightKind(std::uint32_t kind);
    std::uint32_t mainLightKind() const { return m_mainLightKind; }

    bool setBlockBools(std::uint32_t block, std::uint32_t slot, std::uint32_t first,
                       std::uint32_t count, const std::int32_t* values);
    void setBlockScalar(std::uint32_t block, std::uint32_t slot, std::uint32_t value);
    void setWorldToProjection(const float matrix[16]);
    const float* worldToProjection() const { return m_storage.w2p; }
    // A texture-stage layout of 'bytes' bytes: count in its second 16-bit word, 12-byte stage
    // records from byte 16, each opening with two 16-bit blend modes.
    void setTextureBlendStages(const std::uint8_t* layout, std::size_t bytes);
    // The blend-mode pairs kept per stage (stage n in place n), eight pairs.
    const std::uint16_t* textureBlendPairs() const { return m_blendPairs; }

    void setShadowFilter(std::uint32_t mode);
    void setShadowDistances(float nearDistance, float farDistance) {
        m_shadowNear = nearDistance;
        m_shadowFar = farDistance;
    }
    void setDepthPlane();
    // Up to four shadow texture matrices into "mW2S"; "mP2S" gets each one behind the inverse
    // of the current view's view matrix (view space to shadow texture).
    void setShadowMatrices(const float* matrices, std::uint32_t count);
    // The shadow lookup's sample count and depth scale, as the shadow mapper last set them.
    void setShadowSampleCount(std::int32_t count) { m_shadowSampleCount = count; }
    std::int32_t shadowSampleCount() const { return m_shadowSampleCount; }
    void setShadowDepthScale(float scale) { m_shadowDepthScale = scale; }
    float shadowDepthScale() const { return m_shadowDepthScale; }

    // Whether the light inputs changed since the caller last uploaded them.
    bool lightsDirty() const;
    void clearLightsDirty();
    void uploadLights(const std::uint32_t requested[4]);
    void uploadLightsTransformed(const std::uint32_t requested[4], const float matrix[16],
                                 bool normalise);
    std::uint32_t lastLightCounts() const { return m_lastLightCounts; }

    void commit();
    // The current shader's constant maps: the blocks are bound to a new map (unless a register
    // layout covers that kind) and its compiled shader is set on the device.
    void setVertexShaderMap(const SShaderConstantMap* map);
    void setPixelShaderMap(const SShaderConstantMap* map);
    // A shared register layout for the current shader; false when it does not match. Null
    // drops the held one.
    bool setRegisterLayout(const SShaderRegisterLayout* layout);
    const SShaderRegisterLayout* registerLayout() const { return m_registerLayout; }
    // Forgets a map that is about to be freed.
    void dropShaderMap(const SShaderConstantMap* map);
    void commitVertexHandles();
    void commitPixelHandles();

    // Vertex (pixel) parameters ahead of a shader's own block in its constant map: the shared
    // blocks' counts plus the global slots of the mask that the kind reads.
    std::uint32_t countVertexParameters(std::uint64_t globalMask) const;
    std::uint32_t countPixelParameters(std::uint64_t globalMask) const;

    // The material constants of a draw-state word; material: diffuse, ambient, specular,
    // emissive (four floats each), may be null.
    void applyMaterial(std::uint32_t word, const float* material);
    std::uint32_t materialWord() const { return m_materialWord; }
    // "nBLoop", "bSkin" and "wmask" for 0 to 4 weights; other counts change nothing.
    void setSkinWeightCount(std::uint32_t weights);

    // The draw-state colour (white at creation) scales the two base light colours (white at
    // creation); their products are the "cDiff" and "cAmb" material constants. An equal colour
    // changes nothing.
    void setDrawStateColor(const float color[4]);
    const float* drawStateColor() const { return m_drawStateColor; }
    void setBaseLightColors(const float first[4], const float second[4]);

    // Blend mode 0..15 (mode & 15); modes 1..3 set the device's blend word, the others leave the
    // pass's own blend in place. 0 at creation.
    std::uint32_t blendMode() const { return m_blendMode; }
    void setBlendMode(std::uint32_t mode);

    // Previous-frame palette ("mL2WPrev"): count matrices of three float4 rows (12 floats each)
    // from register 0, clamped to kPaletteRegisters.
    void setPreviousPalette(const float* rows, std::uint32_t count);
    float* previousPaletteStorage() { return &m_storage.prevPalette[0][0]; }
    // Bone palette ("mL2W"): count whole 4x4 matrices (16 floats each) from register 0, clamped
    // to kPaletteRegisters.
    void setBonePaletteBlock(const float* matrices, std::uint32_t count);

    // The frame time terms (T0, T1, T2) of "vTimer" (x, y, z): T0 = x, the time within the
    // period, T1 = z, the period, T2 = y, the periods passed; the time is T2 T1 + T0.
    void frameTimeTerms(float out[3]) const;
    // Sets "vTimer" from the total elapsed time: y the whole periods of kTimerPeriod seconds in
    // it, x the rest, z the period, w kept (compare-and-set). Each call starts from the total,
    // so no error gathers from frame to frame. A time that is not finite writes nothing.
    static constexpr double kTimerPeriod = 3600.0;
    void setElapsedTime(double seconds);

    // Scene colour factor, then the cached diffuse and ambient material colours.
    float* sceneColorFactor() { return m_storage.sceneColor; }
    float* cachedDiffuse() { return m_storage.cachedDiffuse; }
    float* cachedAmbient() { return m_storage.cachedAmbient; }
    float* paletteStorage() { return &m_storage.palette[0][0]; }

private:
    struct Storage {
        float palette[kPaletteRegisters][4];
        float w2p[16];
        float w2s[4][16];
        float p2s[4][16];
        float l2p[16];
        float l2wt[4][4];
        float texIdx[2][4];
        float texBlend[21][4];
        float scat[4][4];
        float wmask[2][4];
        float wv[16];
        float sceneColor[4];
        float cachedDiffuse[4];
        float cachedAmbient[4];
        float prevPalette[kPaletteRegisters][4];
    };
    struct DefaultCamera {
        float eye[3], target[3], up[3];
        float view[16], viewCopy[16], projection[16], viewProjection[16];
        float nearDistance, farDistance, fov, aspect;
        float extra[4];
    };
    template <std::uint32_t Slots>
    struct alignas(16) BlockMemory {
        unsigned char bytes[sizeof(CShaderParameterBlock) + Slots * sizeof(SShaderParamSlot)];
    };

    CShaderStateManager(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    ~CShaderStateManager() override = default;

    void setCountConstant(std::uint32_t kind, std::int32_t value);
    std::uint32_t viewLightCount(std::uint32_t kind) const;
    const float* viewLights(std::uint32_t kind) const;
    void buildLights(const std::uint32_t requested[4], const float* matrix, bool normalise);
    void computeScattering();
    void deriveLocalMatrices();
    void uploadAll(unsigned mode);
    void writeLightProducts();

    CDX9GraphicsDevice* m_device;
    IMemoryAllocator* m_allocator;
    CShader* m_shader = nullptr;
    const SShaderConstantMap* m_vertexMap = nullptr;
    const SShaderConstantMap* m_pixelMap = nullptr;
    const SShaderRegisterLayout* m_registerLayout = nullptr;
    bool m_rebindVertex = false;
    bool m_rebindPixel = false;
    const SViewRecord* m_view = nullptr;
    CShaderParameterBlock* m_blocks[BLOCK_COUNT] = {};
    std::uint32_t m_mainLightKind = 0;
    std::uint32_t m_shadowFilter = 0;
    float m_shadowNear = 0;
    float m_shadowFar = 0;
    std::int32_t m_shadowSampleCount = 0;
    float m_shadowDepthScale = 0;
    std::uint32_t m_localCounts[4] = {};
    const float* m_localLights[4] = {};
    bool m_fogEnable = true;
    bool m_scatterDirty = false;
    bool m_scatterFromHemisphere = true;
    std::uint32_t m_fogMode = 0;
    std::uint32_t m_fogTarget = 1;
    SFogRecord m_fog{};
    std::uint32_t m_lastLightCounts = 0;
    std::uint16_t m_blendPairs[16] = {};
    std::uint32_t m_materialWord = 0;
    std::uint32_t m_blendMode = 0;
    float m_drawStateColor[4] = {1, 1, 1, 1};
    float m_baseLight[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    DefaultCamera m_camera{};
    SViewRecord m_defaultView{};
    SShaderGlobalSlotList m_globalList{};
    BlockMemory<5> m_transformMemory;
    BlockMemory<7> m_materialMemory;
    BlockMemory<9> m_lightingMemory;
    BlockMemory<2> m_viewMemory;
    BlockMemory<G_SLOT_COUNT> m_globalMemory;
    BlockMemory<5> m_lightTableMemory;
    alignas(16) Storage m_storage{};
};

// Matrix helpers. Matrices are 16 floats, row-major, acting on row vectors.
// out = the perspective projection; flags bit 1 selects the [0, 1] depth form.
void makePerspective(float out[16], float fov, float aspect, float nearDistance, float farDistance,
                     std::uint32_t flags, float zoom);
void makeLookAt(float out[16], const float eye[3], const float target[3], const float up[3]);
// The inverse of m's upper 3x3 part with zero translation; false (out untouched) when singular.
bool invertRotation(float out[16], const float m[16]);

// Entry n of an array of 3 x 4 matrices = the transposed upper three columns of m.
inline void storeMatrix3x4Transposed(float* array, std::uint32_t n, const float m[16]) {
    float* out = array + std::size_t{n} * 12;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m[c * 4 + r];
}

inline void transposeMatrix(float out[16], const float m[16]) {
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[c * 4 + r] = m[r * 4 + c];
    for (int i = 0; i < 16; ++i) out[i] = t[i];
}

}  // namespace mgfx
