// The multi-level glare functor: a five-level bloom pyramid over one pass and three linked
// passes of its technique, summed into a final target. Render thread only.
//
// Every level texture is counted by the functor and released with it. The texture-list
// entries the passes read and write are borrowed for each pass and always given back, so that
// after a run every entry holds the texture it held before.
#pragma once

#include <cstdint>

#include "gfx/posteffect/posteffect_functors.h"

namespace mgfx {

// Interior size of the level after one of w x h texels: ((w - 2) / 2, (h - 2) / 2). False when
// either is below 1: the pyramid ends there.
bool glareLevelInterior(std::uint32_t width, std::uint32_t height, std::uint32_t* interiorWidth,
                        std::uint32_t* interiorHeight);

class CPostEffectFunctorMGF : public CPostEffectFunctorDefault {
public:
    static constexpr std::uint32_t kLevels = 5;
    static constexpr std::uint32_t kSteps = 4;
    static constexpr std::uint32_t kMergeBlend = 0x111100;

    // One step: the pass reads input under inputKey and writes output under outputKey.
    struct Step {
        CDX9Texture* input = nullptr;   // counted
        CDX9Texture* output = nullptr;  // counted
        std::int32_t inputKey = -1;
        std::int32_t outputKey = -1;
    };
    // Step 0 the functor's own pass; steps 1..3 the passes of link bytes 0..2.
    struct Level {
        Step steps[kSteps];
    };

    ~CPostEffectFunctorMGF() override;
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
    bool prepare(CPostEffect* effect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX9GraphicsDevice* device) override;

    Level levels[kLevels];
    CDX9Texture* finalTarget = nullptr;  // counted

private:
    void releaseTextures();
    // Runs one pass with the two textures put under its keys; the entries get theirs back.
    bool runStep(const Step& step, std::uint32_t passIndex, CPostEffectParamContainer* container,
                 CDX9GraphicsDevice* device, CPostEffectShader* shader);
    bool merge(CDX9GraphicsDevice* device);
};

}  // namespace mgfx
