// Post-effect plans of the star functors for tests and the fuzz corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/zps_writer.h"

namespace z64test {

// Pixel registers of the star shaders' tap weights (eight) and merge weight; high, as the
// sample-data effects keep theirs.
constexpr std::uint16_t kZpsStarWeightRegister = 1000;
constexpr std::uint16_t kZpsStarMergeRegister = 1008;

// An effect of one technique "Star" with one pass "Star" whose functor is given (the star's
// or the anamorphic star's): texture 0 "SceneTex" (INPUT_SCENE, kind 3) is the source (key 0)
// and texture 1 "StarTex" (kind 3) the output, both width x height; the pass clears its
// targets, samples the source through sampler 0 "s_star" (bilinear, clamped), and uses
// parameters 0 "g_vStarWeight" (eight float4) and 1 "g_fStarMergeWeight" (float), neither in
// the container (withWeights false leaves both out, parameters and shader constants alike). The
// pixel shader is the stand-in's tap sum of eight taps weighed by "g_vStarWeight" and scaled by
// "g_fStarMergeWeight", the vertex shader the quad with four offset registers (sampling
// index 2).
ZpsPlan zpsStarPlan(const std::string& functor, float argument0, float argument1,
                    std::uint32_t width = 128, std::uint32_t height = 72, bool withWeights = true);

// Adds a container parameter of the semantic and type code (42..62 take the values as
// integers) to the plan, used by the star pass.
void addStarParameter(ZpsPlan& plan, const std::string& name, const std::string& semantic,
                      std::uint32_t typeCode, const std::vector<float>& values);

// Star and anamorphic star effects of the post-effect fuzz corpus.
std::vector<ZpsCorpusFile> zpsStarCorpus();

}  // namespace z64test
