// Writer of cover terrain shader files: compiled shader files (testing/shader_file_writer) whose
// variations are keyed as the cover terrain shader expects.
//
// Every variation record is one 32-bit key (variation bytes 4): the ordinary variation
// 0x70000000 and the keyed one 0x70000100 (ranges keyed 256), either of which may be left out.
// Each variation (or the file, without variations) has the plan's technique count, every
// technique over vertex code 0 and pixel code 0. The vertex code runs the stand-in's
// kVertexTransform: "mW2P" at c0..c3 (matrix columns), the world palette entry "mL2W" at c4..c6,
// "trsformU" (c7) and "trsformV" (c8). The pixel code runs kPixelTextureColor on the base texture's
// sampler and declares "texsizeFar" (c0) when asked. The base texture's usage is binding code
// kCoverBaseUsageCode, the second texture's (the auxiliary usage) kCoverAuxiliaryUsageCode, each
// bound to its sampler register when the plan gives one. Functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/shader_file_writer.h"

namespace z64test {

constexpr std::uint32_t kCoverOrdinaryKey = 0x70000000u;
constexpr std::uint32_t kCoverKeyedKey = 0x70000100u;
// Terrain texture usage 1 and the auxiliary usage as binding codes.
constexpr std::uint16_t kCoverBaseUsageCode = 129;
constexpr std::uint16_t kCoverAuxiliaryUsageCode = 135;

struct CoverShaderPlan {
    std::string name = "COVER";
    std::uint32_t techniques = 1;
    // The variation keys in record order (any keys may be written).
    std::vector<std::uint32_t> keys{kCoverOrdinaryKey, kCoverKeyedKey};
    // Sampler registers of the two usages; -1: the technique has no such binding.
    std::int16_t baseSampler = 0;
    std::int16_t secondSampler = 1;
    bool withTexsizeFar = true;
};

ShaderFilePlan coverShaderFilePlan(const CoverShaderPlan& plan);
std::vector<std::uint8_t> coverShaderFile(const CoverShaderPlan& plan);

}  // namespace z64test
