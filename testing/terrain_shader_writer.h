// Writer of blend-map terrain shader files: compiled shader files (testing/shader_file_writer)
// whose variations are keyed as the blend-map terrain and its shader expect.
//
// Every variation record is one 32-bit key (variation bytes 4), which is also the variation's
// flags word: the two pass variations 0x10000000 and 0x30000000 come first, then one variation
// per range key. A range key carries its kind in bits 12-14 (0x1000 to 0x4000) and the flags
// 0x10 and 0x100. Each variation has one technique per pass. The vertex code runs the stand-in's
// kVertexTransform (texture coordinates pass on): "mW2P" at c0..c3 (matrix columns), the world
// palette entry "mL2W" at c4..c6, then the terrain parameters "scale" (c7), "gMrpRng" (c8),
// "texsize0" (c9), "texsize1" (c10), "bmsize" (c11), "clipToRTT" (c12), "texsizeFar" (c13) and,
// when asked, "mNormalL2V" (c14..c16, three rows). The pixel code runs kPixelTextureColor
// (the texture of the layer sampler times the vertex colour); its constants are "spec0" (c0) and
// "spec1" (c1). A variation may bring its own vertex constants (a register-table case: the code
// is then that variation's own). Texture usages are binding codes: usage n (0..6) is
// kTerrainUsageCode + n, the auxiliary usage kTerrainAuxiliaryUsageCode; each present usage is
// bound to its sampler register.
//
// A lit plan draws with kVertexLit (rigid: palette entry "mL2W") and kPixelLitTextureShadow
// instead, for a terrain whose vertices carry normals: the vertex code adds "mW2S" (c21..c24),
// "litDir" (c25), "litPos" (c26..c29), "litCol" (c30..c34), "litAtt" (c35..c38), "ambLit" (c39),
// "cDiff" (c40) and "fog" (c41); the pixel code "cFog" (c5) and the shadow map "sShadow" on
// sampler 0, with the x of "spec0" (the layer's parameter) as the shadow bias. Its table-0 entry
// asks for one directional and four point lights, linear fog in the program and the shadow map;
// table 3 lets the terrain's draw-state word bring the material colour. No usage may then take
// sampler 0. Functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace z64test {

// The pass variations' keys and the flag bits of a range key.
constexpr std::uint32_t kTerrainBaseKey = 0x10000000u;
constexpr std::uint32_t kTerrainLayerKey = 0x30000000u;
constexpr std::uint32_t kTerrainKindMask = 0x7000u;
constexpr std::uint32_t kTerrainFlag10 = 0x10u;
constexpr std::uint32_t kTerrainFlag100 = 0x100u;

// Texture usage n of the blend-map terrain shader is binding code kTerrainUsageCode + n; the
// auxiliary usage is kTerrainAuxiliaryUsageCode.
constexpr std::uint16_t kTerrainUsageCode = 128;
constexpr std::uint16_t kTerrainAuxiliaryUsageCode = 135;
constexpr std::uint32_t kTerrainUsageCount = 8;  // usages 0..6, then the auxiliary one
constexpr std::uint32_t kTerrainAuxiliaryUsage = 7;

struct TerrainShaderVariation {
    std::uint32_t key = 0;
    // Empty: the shared vertex code; else this variation's own vertex code with these constants
    // (the program registers stay c0 and c4).
    std::vector<BlobConstant> vertexConstants;
};

struct TerrainShaderPlan {
    std::string name = "TERRAIN";
    std::uint32_t passes = 2;
    // The variations after the two pass variations (when withPassVariations).
    std::vector<TerrainShaderVariation> ranges;
    bool withPassVariations = true;
    // Sampler register per usage (index kTerrainAuxiliaryUsage: the auxiliary one); -1: absent.
    std::array<std::int16_t, kTerrainUsageCount> usageSamplers = {5, 0, 1, 2, 8, 4, 7, 3};
    // The sampler kPixelTextureColor reads (the layer-0 base texture's by default).
    std::uint32_t pixelSampler = 0;
    bool withNormalMatrix = false;  // declares "mNormalL2V"
    bool lit = false;               // the lit programs above
};

// Range variations for these keys, each with the shared vertex code.
std::vector<TerrainShaderVariation> terrainShaderRanges(const std::vector<std::uint32_t>& keys);
// The plan as a shader file plan, and the file's bytes.
ShaderFilePlan terrainShaderFilePlan(const TerrainShaderPlan& plan);
std::vector<std::uint8_t> terrainShaderFile(const TerrainShaderPlan& plan);
// The keys of the plan's variations in record order.
std::vector<std::uint32_t> terrainShaderKeys(const TerrainShaderPlan& plan);

}  // namespace z64test
