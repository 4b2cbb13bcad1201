// Post-effect plans of the hexdof functors for tests, the fuzz corpus and sample-data.
#pragma once

#include <cstdint>
#include <vector>

#include "testing/zps_writer.h"

namespace z64test {

// The hexagon's stand-in pixel shader: a tap sum of sampler "s_hex" over the eight offsets of a
// four-register sampling vertex shader, each tap weighed by "g_f4HexTapWeight"
// (kHexTapWeightRegister..+7, all ones) and the sum by "fHexRenderWeight"
// (kHexRenderWeightRegister). High registers, clear of the engine's constants.
constexpr std::uint16_t kHexRenderWeightRegister = 1000;
constexpr std::uint16_t kHexTapWeightRegister = 1001;

// Adds to a plan the hexagon's parameters (those named "fHexInclination" and "fHexScale" are
// given their semantics and float type when present, else made), the weights, sampler "s_hex"
// on texture record `input`, the tap pixel shader and the sampling vertex shader, and a pass
// "PostEffectFunctorRenderHexDOF" of technique 0 from `input` (both input keys) into
// `output` (output key) and `secondOutput`. Returns the pass's index in technique 0.
std::size_t addHexDofPass(ZpsPlan& plan, std::uint16_t input, std::uint16_t output,
                          std::uint16_t secondOutput);

// A hexagon effect of its own: texture 0 "SceneTex" (INPUT_SCENE, kind 3 of the base size),
// textures 1 "HexOutA" and 2 "HexOutB" (kind 3 of the base size), technique "HexDOF" with the
// hexagon pass from texture 0 into 1 and 2; "fHexInclination" and "fHexScale" in the container
// with the given defaults.
ZpsPlan zpsHexDofPlan(float inclination, float scale);

// A lens-flare effect: texture 0 "SceneTex" (INPUT_SCENE, kind 3), texture 1 "FlareOut" (kind 3),
// technique "LensFlare" with one pass "PostEffectFunctorRenderLensFlare" of source key 0 into
// output key 1.
ZpsPlan zpsLensFlarePlan();

// The soft depth of field's hexagon: a pass "PostEffectFunctorRenderHexDOF" added to the
// depth-of-field effect of sample-data.
void addDofHexPass(ZpsPlan& plan);

// Hexagonal depth-of-field and lens-flare effects of the post-effect fuzz corpus.
std::vector<ZpsCorpusFile> zpsHexDofCorpus();

}  // namespace z64test
