// Shell fur: the shell values between root and tip, the fur utility and pore-fur shaders, the
// direction ring of the direction pass and the "Dir" and "BlendColor" accessories.
//
// A fur shader draws one mesh several times in a technique loop: getTechniqueCount answers
// 65535, the caller sets layers 0, 1, 2 ... until setTechnique refuses, commits and draws each,
// and calls endItem at the end, which restores what the run changed. A shader whose "nLayer" is
// below 1 draws no shell. The fur accessories' creators are registered only by
// registerFurAccessories, which the program never calls; without them no shader has a
// direction or base pass. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"
#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/standard_shader.h"

namespace mgfx {

class CDX9Surface;
class CDX9Texture;

// ---- Shell values ---------------------------------------------------------------------------

// The fur between its root (shell 0 side) and its tip, in this order (96 bytes).
struct SFurParameterRecord {
    float baseColor[4];        // A
    float baseSecondColor[4];  // C
    float tipColor[4];         // B
    float tipSecondColor[4];   // D
    float droop[4];            // G: direction x and y, quadratic and linear droop
    std::uint32_t shellCount;  // N
    float length;              // S
    float firstBias;           // k1, bends the colour's alpha
    float secondBias;          // k2, the second colour's alpha
};
static_assert(sizeof(SFurParameterRecord) == 96);

// One shell's values (48 bytes).
struct SFurShellRecord {
    float color[4];
    float secondColor[4];
    float offset[4];  // droop x and y, height, t
};
static_assert(sizeof(SFurShellRecord) == 48);

// Shell 'index' (0 innermost, shellCount - 1 outermost with the tip values). With no shells
// (shellCount 0) 'out' is left as it is and the answer is false.
bool computeFurShell(SFurShellRecord& out, std::uint32_t index, const SFurParameterRecord& fur);

// The process-wide alpha below which a shell writes neither depth nor stencil; 0 (off) unless
// set.
float getFurAlphaThreshold();
void setFurAlphaThreshold(float threshold);

// ---- Direction ring -------------------------------------------------------------------------

// A counted ring of render-target textures: the direction pass draws into the current entry's
// level-0 surface and reads fixed positions of the ring.
class CFurDirectionRing : public CResource {
public:
    static constexpr std::uint32_t kMaxEntries = 8;

    // A ring of 'count' textures (each kept with a reference), current index 0, count 1. Null
    // for more than kMaxEntries entries, an entry without a level-0 surface, or no memory
    // (null allocator: the system's).
    static CFurDirectionRing* create(IMemoryAllocator* allocator, CDX9Texture* const* textures,
                                     std::uint32_t count);
    void onFinalRelease() override;

    std::uint32_t count() const { return m_count; }
    std::uint32_t currentIndex() const { return m_current; }
    // Entry i from the start of the ring (null past the count).
    CDX9Texture* entry(std::uint32_t i) const { return i < m_count ? m_entries[i] : nullptr; }
    // The current entry's level-0 surface; null for an empty ring.
    CDX9Surface* currentSurface() const;
    // The current index one back, from 0 to count - 1; an empty ring stays as it is.
    void stepBack();

private:
    CFurDirectionRing() = default;
    ~CFurDirectionRing() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_current = 0;
    CDX9Texture* m_entries[kMaxEntries] = {};
};

// ---- Shaders --------------------------------------------------------------------------------

inline constexpr SShaderParamDesc kFurShaderParams[] = {
    {"vTF", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT3, 0},
    {"vOmega", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"vASp", kShaderBothStages, SHADER_PARAM_FLOAT2, 0},
    {"FurUV", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kFurShaderTable{nullptr, 0, 4, kFurShaderParams};

inline constexpr SShaderParamDesc kFurUtilShaderParams[] = {
    {"EndDif", 0, SHADER_PARAM_FLOAT4, 0},
    {"EndAmb", 0, SHADER_PARAM_FLOAT4, 0},
    {"lLen", 0, SHADER_PARAM_FLOAT, 0},
    {"nLayer", 0, SHADER_PARAM_INT, 0},
    {"RoC", 0, SHADER_PARAM_FLOAT2, 0},
    {"Offset", 0, SHADER_PARAM_FLOAT4, 0},
    {"vOfSc", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"curDif", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"curSpc", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"curAmb", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kFurUtilShaderTable{&kFurShaderTable, 4, 10,
                                                       kFurUtilShaderParams};

inline constexpr SShaderParamDesc kPoreFurShaderParams[] = {
    {"furEm", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
    {"furRt", 0, SHADER_PARAM_FLOAT4, 0},
    {"furEnd", 0, SHADER_PARAM_FLOAT4, 0},
    {"PoreSc", 0, SHADER_PARAM_FLOAT, 0},
    {"PoreIndSR", 0, SHADER_PARAM_FLOAT3, 0},
    {"PoreIndT", 0, SHADER_PARAM_FLOAT2, 0},
    {"mIndPore", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT3, 2},
    {"lLen", 0, SHADER_PARAM_FLOAT, 0},
    {"nLayer", 0, SHADER_PARAM_INT, 0},
    {"bEqInt", 0, SHADER_PARAM_INT, 0},
    {"RoC", 0, SHADER_PARAM_FLOAT2, 0},
    {"vFur", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT2, 0},
};
inline constexpr SShaderParamTable kPoreFurShaderTable{nullptr, 0, 12, kPoreFurShaderParams};

// The fur classes' base: the direction ring, the layer the caller asked for and the passes the
// "Dir" accessory adds in front of the shells. Never made by itself.
class CFurShader : public CShader {
public:
    enum : std::uint32_t { FUR_TF, FUR_OMEGA, FUR_ASP, FUR_UV };
    // The texture kind the ring's entries are bound to.
    static constexpr std::uint32_t kDirectionKind = 129;
    static constexpr std::uint32_t kLoopTechniques = 65535;

    static const SShaderParamTable* ownParameterTable() { return &kFurShaderTable; }

    CFurShader() { m_status |= ITEM_MAJOR; }
    ~CFurShader() override;
    // Lets the ring go, then the base.
    void destroy() override;
    // Lets the ring go.
    void endItem() override;
    // The base's; for the direction pass also the ring's current surface as the colour target
    // (pushed, one step back in the ring, unless it is the target already).
    bool setTechnique(std::int32_t t) override;
    // Pops the target that the direction pass pushed; then the base.
    void clearTechnique() override;
    // The ring's entry 2 (direction pass on its target) or 1 (a shell) on the kind-129 stage;
    // then the base.
    bool commit() override;
    bool query() const override { return true; }
    // The base; the start values of "vTF" and "vOmega"; the passes from the "Dir" accessory.
    bool isReady() override;

    // Takes a reference on the ring (null: none) and lets the held one go.
    void setDirectionRing(CFurDirectionRing* ring);
    CFurDirectionRing* directionRing() const { return m_ring; }
    std::int32_t requestedLayer() const { return m_requestedLayer; }
    std::int32_t directionPass() const { return m_directionPass; }
    std::int32_t basePass() const { return m_basePass; }
    std::int32_t firstShell() const { return m_firstShell; }

protected:
    // True when there is a ring with entries and a direction pass.
    bool usesDirectionRing() const;

    std::int32_t m_requestedLayer = -1;
    CFurDirectionRing* m_ring = nullptr;
    std::int32_t m_directionPass = -1;
    std::int32_t m_basePass = -1;
    std::int32_t m_firstShell = 0;

private:
    bool directionTargetIsCurrent() const;
    void releaseRing();

    bool m_pushedDirection = false;
};

// Shells whose colours and offset the CPU computes per layer: layers below the first shell are
// the direction and base passes (technique = layer), every later one draws the shell technique.
class CFurUtilShader : public CFurShader {
public:
    enum : std::uint32_t {
        FUR_END_DIF = 4,
        FUR_END_AMB,
        FUR_LENGTH,
        FUR_LAYERS,
        FUR_ROC,
        FUR_OFFSET,
        FUR_OFFSET_SCALE,
        FUR_CUR_DIF,
        FUR_CUR_SPC,
        FUR_CUR_AMB,
    };

    static const SShaderParamTable* ownParameterTable() { return &kFurUtilShaderTable; }

    // The base's call; "nLayer"'s changed mark cleared; kLoopTechniques.
    std::uint32_t getTechniqueCount() const override;
    // Restores the alpha blending, depth writes and stencil write mask that the run's first
    // shell saved; then CFurShader's.
    void endItem() override;
    // Refuses a layer past the last shell (every shell with "nLayer" below 1); technique
    // min(layer, first shell).
    bool setTechnique(std::int32_t layer) override;
    // The shell's values; then CFurShader's.
    bool commit() override;
    // CFurShader's, the start values of "EndDif" to "Offset", the blend colour from the
    // "BlendColor" accessory.
    bool isReady() override;

    bool blendColorEnabled() const { return m_blendColor; }

private:
    void commitShell();

    std::int32_t m_layerSnapshot = 0;
    std::uint8_t m_savedAlphaBlend = 0;
    std::uint8_t m_savedZWrite = 0;
    std::uint32_t m_savedStencilMask = 0;
    bool m_statesSaved = false;
    bool m_blendColor = false;
};

// Layer 0 draws the base technique with the material's colours, layers 1.."nLayer" the shell
// technique with the layer's colour written into the shared material colours, which the run's
// end gives back. Variation key 0 switches the pore texture transform on.
class CPoreFurShader : public CShader {
public:
    enum : std::uint32_t {
        PORE_EMISSION,
        PORE_ROOT,
        PORE_END,
        PORE_SCALE,
        PORE_SCALE_ROTATION,
        PORE_TRANSLATION,
        PORE_MATRIX,
        PORE_LENGTH,
        PORE_LAYERS,
        PORE_EQUAL_SPACING,
        PORE_ROC,
        PORE_FUR,
    };

    static const SShaderParamTable* ownParameterTable() { return &kPoreFurShaderTable; }

    CPoreFurShader() { m_status |= ITEM_MAJOR; }

    // The base's call; "nLayer"'s changed mark cleared; CFurShader::kLoopTechniques.
    std::uint32_t getTechniqueCount() const override;
    // Writes back the material colours that layer 0 saved, when the run drew shells.
    void endItem() override;
    // Refuses a layer past "nLayer" (past 0 when it is below 1); technique min(layer, 1).
    bool setTechnique(std::int32_t layer) override;
    // The layer's colours, the pore matrix, then the base commit.
    bool commit() override;
    // The start values; "mIndPore" points at the pore matrix.
    bool isReady() override;
    // Refuses a candidate without the pore transform where it is asked for, and every candidate
    // when the data has more than one variation.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // With the transform on (current key 0): the matrix from "PoreIndSR" and "PoreIndT" when
    // either changed (both zeroed first when the pending key 0 turns it off).
    void updatePoreMatrix();
    // Rows (cos a sx, -sin a sx, tx) and (sin a sy, cos a sy, ty), six floats.
    const float* poreMatrix() const { return m_poreMatrix; }
    std::int32_t layer() const { return m_layer; }

private:
    void commitLayer();

    alignas(16) float m_poreMatrix[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    float m_savedColors[3][4] = {};
    std::int32_t m_layerSnapshot = 0;
    std::int32_t m_layer = -1;
    bool m_colorsSaved = false;
};

// ---- Accessories ----------------------------------------------------------------------------

// "Dir": "Type" 2 adds a direction pass, "DrawBase" > 0 a base pass.
class CFurDirectionMapAccessory : public CShaderAccessory {
public:
    CFurDirectionMapAccessory(std::int32_t type, std::int32_t drawBase)
        : m_type(type), m_drawBase(drawBase) {}
    std::int32_t type() const { return m_type; }
    std::int32_t drawBase() const { return m_drawBase; }

private:
    std::int32_t m_type;
    std::int32_t m_drawBase;
};

// "BlendColor": its presence multiplies the fur utility shader's tip colours by the state
// manager's blend colour.
class CFurEnableBlendColorAccessory : public CShaderAccessory {};

// Registers the "Dir" and "BlendColor" creators (once; later calls do nothing). They stay until
// the program ends. Tests and fuzz targets call it; the program does not.
void registerFurAccessories();

}  // namespace mgfx
