// Post-effect plans of the glare functors for tests, the fuzz corpus and sample-data.
#pragma once

#include <cstdint>
#include <vector>

#include "testing/zps_writer.h"

namespace z64test {

// What the glare passes add to a plan: its texture records and passes, as plan indices.
struct ZpsGlareLayout {
    std::uint16_t sourceTexture;  // "GlareSource": the scene, reduced to level 0's size
    std::uint16_t levelTexture;   // "GlareA": the reduction's output, level 0's size
    std::uint16_t filterTexture;  // "GlareB", also the final target
    std::uint32_t glarePass;      // "Glare", the pass of "PostEffectFunctorMGF"
};

// How strongly the glare lights the picture.
struct ZpsGlareLook {
    // Above 0 the source pass keeps only what exceeds this level: it clears its target to the
    // level and subtracts it from the reduced picture (a blend that clamps at 0), so that a
    // picture with nothing brighter gains nothing.
    float threshold = 0.0f;
    float levelWeight = 0.2f;  // each level's share of the sum
    float addWeight = 0.3f;    // the sum's share when added over the caller's target
};

// Adds to technique 0 of the plan a pass "GlareSource" that reduces texture record `source`
// into "GlareSource" (a 4-tap box through the tap-sum program; the glare's own passes read
// textures that stay in place between frames, not the effect's input), a pass "Glare" with
// functor "PostEffectFunctorMGF" reducing "GlareSource" into "GlareA" the same way, its three
// linked passes without functors ("FilterH" A to B and "FilterV" B to A, 7-tap blurs, and "Sum"
// A to B weighted by the level weight, so that B is also the final target), and, when addOver
// is set, a pass "GlowAdd" that adds B to the caller's target by the add weight, times
// "fGlowAddRate" when the plan has that parameter. The three glare textures are kind 3 of
// `levelFormat`. Pixel constants sit at c1000 and up; every pass shares one sampling vertex
// shader (kind 0, 4 offset registers).
ZpsGlareLayout addGlarePasses(ZpsPlan& plan, std::uint16_t source,
                              const ZpsTextureFormat& levelFormat, const ZpsGlareLook& look,
                              bool addOver);

// A glare effect on its own: "SceneTex" (INPUT_SCENE, kind 3, sourceFormat) and the glare
// passes of levelFormat in technique "Glare".
ZpsPlan zpsGlarePlan(const ZpsTextureFormat& sourceFormat, const ZpsTextureFormat& levelFormat);
// A fixed-size A8R8G8B8 format record.
ZpsTextureFormat zpsGlareFixedFormat(std::uint32_t width, std::uint32_t height);

// The permanent glow's glare: the glare passes added to the glow effect of sample-data, their
// level a quarter of the screen each way, blooming what exceeds 0.85 over the copied scene.
void addGlowGlarePasses(ZpsPlan& plan);

// Glare effects of the post-effect fuzz corpus.
std::vector<ZpsCorpusFile> zpsGlareCorpus();

}  // namespace z64test
