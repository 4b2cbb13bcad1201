// The hexagonal depth-of-field functor (three directional blurs 120 degrees apart into two
// targets) and the lens-flare functor (thirteen ghosts about the centre), with the pure
// computations they use, open for tests. Render thread only.
#pragma once

#include <cstdint>

#include "gfx/posteffect/posteffect_functors.h"

namespace mgfx {

class CDX9Texture;

// Degrees to radians as the hexagon converts its inclination.
constexpr float kHexDofDegree = 0.017453292f;
// A third of a turn.
constexpr float kHexDofThird = 2.0943952f;

// The angle (radians) the blur of step 0 or 1 of direction 0..2 runs along.
float hexDofPassAngle(std::uint32_t direction, std::uint32_t step, float inclinationRadians);
// The eight tap offsets of a pass along angle over an input of width x height, two per register
// (x, y, then z, w): tap k is (k + 0.5) steps of (sin / width, cos / height) times scale.
void hexDofTapOffsets(float angle, float width, float height, float scale, float out[16]);

class CPostEffectFunctorRenderHexDOFBase : public CPostEffectFunctorDefault {
public:
    static constexpr std::uint32_t kWorkSlots = 8;
    static constexpr std::uint32_t kWorkTextures = 2;
    static constexpr std::uint32_t kFloatType = 21;

    ~CPostEffectFunctorRenderHexDOFBase() override;
    // preRender, render, postRender; postRender runs whenever preRender succeeded.
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
    // Two work textures of the first input's size and format from the texture creator.
    bool prepare(CPostEffect* effect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX9GraphicsDevice* device) override;
    // 0: the second-output key, 1: the first input key, 2: the second input key.
    void setArguments(const float* arguments) override;
    // The six passes; false on a parameter of the wrong type, a key naming no texture, a pass
    // that cannot begin or a shader without the render-weight semantic.
    bool render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                CPostEffectShader* shader) override;
    // Target 1 takes target 0's colour-write flags for the run and gets its own back after.
    bool preRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                   CPostEffectShader* shader) override;
    bool postRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                    CPostEffectShader* shader) override;

    virtual bool finish() { return true; }
    // The texture-list textures under the pass's output key and the second-output key.
    virtual CDX9Texture* getOutputTexture(CPostEffectShader* shader);
    virtual CDX9Texture* getSecondOutputTexture();
    virtual std::uint32_t getWorkTextureCount() const { return kWorkTextures; }
    // Additive blending into the targets.
    virtual void setBlend(CPostEffectShader* shader);

    CDX9Texture* workTextures[kWorkSlots] = {};  // counted
    std::uint32_t workTextureCount = 0;
    float inclination = 0.0f;  // degrees
    float scale = 1.0f;
    std::uint32_t inputKey1 = 0;
    std::uint32_t inputKey2 = 0;
    std::uint32_t secondOutputKey = 0;
    std::uint8_t savedColorWrite[4] = {};  // target 0 colour, alpha; target 1 colour, alpha

private:
    CDX9Texture* keyTexture(std::uint32_t key) const;
    bool readParameter(CPostEffectParamContainer* container, const char* semantic, float* out);
};

// One ghost of the lens flare: its scale about the centre and its vertex colour as a device
// colour word (bytes red, green, blue, alpha in memory).
struct SLensFlareGhost {
    float scale;
    std::uint8_t color[4];
};
constexpr std::uint32_t kLensFlareGhostCount = 13;
extern const SLensFlareGhost kLensFlareGhosts[kLensFlareGhostCount];
// The device colour word of a ghost.
std::uint32_t lensFlareColorWord(const SLensFlareGhost& ghost);
// The rectangle {left, top, right, bottom} of a ghost of scale f about the centre (cx, cy).
void lensFlareGhostRect(float cx, float cy, float f, float rect[4]);

class CPostEffectFunctorRenderLensFlare : public CPostEffectFunctor {
public:
    static constexpr std::uint32_t kBlendWord = 0x114400;

    // The ghosts of the source into the pass's output; false when either names no texture, the
    // target cannot be pushed or the 2D drawing cannot begin.
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
    // 0: the source texture key.
    void setArguments(const float* arguments) override;

    std::uint32_t sourceKey = 0;
};

}  // namespace mgfx
