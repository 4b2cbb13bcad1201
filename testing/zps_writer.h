// Writer of post-effect shader streams (".zps", versions "3100" and "4100") for tests, the fuzz
// corpus and the sample-data generator.
//
// Layout: the 100-byte header, then the body (string area, parameter, annotation records, the
// default-value block, texture, texture-format, sampler and sampler-state records, technique
// records, parameter- and sampler-usage masks, pass, pass-setup and render-state records),
// then the compiled shaders: every pixel shader as a 4-byte size and its code, every vertex
// shader as a 12-byte head (kind, sampling index, size) and its code. Counts, offsets, sizes,
// hashes and masks are computed from the plan; every one of them can be overridden so that
// tests can build streams that must be refused. Fields the reader does not interpret are zero.
// Strings are stored once each in the string area. Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/code_blob_writer.h"

namespace z64test {

// An override of a string offset with this value stands for the string-area size (no string).
constexpr std::uint32_t kZpsStringAreaEnd = 0xFFFFFFFFu;

// h = c0 + c0 x 31 + c1 x 31^2 + ... over the bytes as signed values, wrapping at 32 bits.
std::uint32_t zpsNameHash(const std::string& text);

struct ZpsParameter {
    std::string name;
    std::string semantic;        // empty: has-semantic flag clear, no semantic written
    std::uint32_t typeCode = 4;  // 4: float4 (1 x 4); 20: float4x4; 85: texture
    std::uint8_t elements = 0;   // 0 for a non-array
    bool inContainer = true, secondContainer = false;
    std::uint16_t annotation = 0xFFFF;
    std::vector<std::uint8_t> value;  // default value; its size is the value size
    std::optional<std::uint32_t> nameOffset, semanticOffset, hash, valueSize, valueOffset;
};

struct ZpsAnnotation {
    std::array<std::string, 3> strings;  // a non-empty string sets its flag bit
    std::uint32_t value = 0;
    std::array<std::uint64_t, 6> values{};
    std::optional<std::uint32_t> flags;
};

struct ZpsTexture {
    std::string name;
    std::string semantic;  // e.g. "INPUT_SCENE"; empty: no semantic
    std::uint32_t kind = 3;
    std::uint16_t format = 0xFFFF;  // texture-format record index
    std::optional<std::uint32_t> nameOffset, semanticOffset, hash;
};

struct ZpsTextureFormat {
    std::uint32_t format = 1;  // library format code (1: A8R8G8B8)
    std::uint32_t width = 0, height = 0;
    float widthScale = 0.0f, heightScale = 0.0f;
    std::array<std::uint8_t, 3> flags{};
};

// A sampler record and the sampler-state record written at the same index.
struct ZpsSampler {
    std::string name;                         // looked up in the pass's pixel shader
    std::optional<std::uint16_t> stateIndex;  // default: the sampler's own index
    std::uint32_t texture = 0;                // texture record index
    std::uint32_t minFilter = 2, magFilter = 2, addressU = 3, addressV = 3;
    std::optional<std::uint32_t> nameOffset, hash;
};

struct ZpsPass {
    std::string name;
    std::uint32_t vertexShader = 0, pixelShader = 0;  // indices of the compiled shaders
    std::optional<std::uint16_t> setupIndex;          // default: the pass's own index
    // Parameter and sampler indices the pass uses; they make the usage masks.
    std::vector<std::uint16_t> parameters, samplers;
    // Pass-setup record.
    std::string functor = "PostEffectFunctorDefault";  // empty: an empty string
    std::array<float, 4> arguments{};
    std::uint16_t outputKey = 0xFFFF, inputKey = 0xFFFF;
    std::uint32_t clearColor = 0;
    std::uint8_t clear = 0, clearOnce = 0;
    std::int16_t targetMarginX = 0, targetMarginY = 0, sourceMarginX = 0, sourceMarginY = 0;
    std::uint32_t sampleOffsetParameter = 0x7FFFFFFF;
    std::array<std::uint8_t, 4> linked{255, 255, 255, 255};
    // Render-state record.
    std::uint8_t alphaBlend = 0, alphaTest = 0, alphaRef = 0;
    std::uint32_t blendWord = 0, alphaFunc = 0;
    std::optional<std::uint32_t> nameOffset, hash, functorOffset;
};

struct ZpsTechnique {
    std::string name;
    std::vector<ZpsPass> passes;
    std::optional<std::uint16_t> firstPass, passCount;
    std::optional<std::uint32_t> nameOffset, hash;
    // Mask overrides: when not empty, one 3-word mask per parameter (sampler) written as given
    // (the "3100" form writes word 0 only).
    std::vector<std::array<std::uint32_t, 3>> parameterMasks, samplerMasks;
};

struct ZpsPixelShader {
    std::vector<std::uint8_t> code;
    std::optional<std::uint32_t> size;
};
struct ZpsVertexShader {
    std::uint32_t kind = 0;      // 0..4
    std::uint32_t sampling = 0;  // 0..8 or 256
    std::vector<std::uint8_t> code;
    std::optional<std::uint32_t> size;
};

// Header overrides; every one unset is computed.
struct ZpsHeaderOverrides {
    std::optional<std::uint32_t> tag, version, headerSize, dataSize, stringAreaSize,
        defaultBlockSize, largestShader, vertexCount, pixelCount;
    std::optional<std::uint16_t> parameters, textures, samplers, passes, techniques, annotations,
        formats, passSetups, renderStates;
};

struct ZpsPlan {
    std::string version = "4100";  // four bytes as they stand in the file
    std::vector<ZpsParameter> parameters;
    std::vector<ZpsAnnotation> annotations;
    std::vector<ZpsTexture> textures;
    std::vector<ZpsTextureFormat> formats;
    std::vector<ZpsSampler> samplers;
    std::vector<ZpsTechnique> techniques;
    std::vector<ZpsPixelShader> pixelShaders;
    std::vector<ZpsVertexShader> vertexShaders;
    ZpsHeaderOverrides header;
    std::vector<std::uint8_t> bodyPadding;  // written after the last table, inside the body
    std::vector<std::uint8_t> trailing;     // written after the compiled shaders
};

// Where each part of a written stream starts (byte offsets from the stream's start).
struct ZpsLayout {
    std::size_t strings, parameters, annotations, defaults, textures, formats, samplers,
        samplerStates, techniques, parameterMasks, samplerMasks, passes, passSetups, renderStates,
        bodyEnd, shaders, end;
    std::uint32_t stringAreaSize;
    std::size_t maskEntryBytes;  // 16 in "4100", 8 in "3100"
};

std::vector<std::uint8_t> zpsFile(const ZpsPlan& plan);
ZpsLayout zpsLayout(const ZpsPlan& plan);

// Record sizes and header fields, for tests that break one.
constexpr std::size_t kZpsHeaderBytes = 100;
constexpr std::size_t kZpsParameterBytes = 44;
constexpr std::size_t kZpsAnnotationBytes = 68;
constexpr std::size_t kZpsTextureBytes = 24;
constexpr std::size_t kZpsFormatBytes = 24;
constexpr std::size_t kZpsSamplerBytes = 20;
constexpr std::size_t kZpsTechniqueBytes = 12;
constexpr std::size_t kZpsPassBytes = 28;
constexpr std::size_t kZpsPassSetupBytes = 48;
constexpr std::size_t kZpsRenderStateBytes = 12;
constexpr std::size_t kZpsVertexHeadBytes = 12;
constexpr std::size_t kZpsHeaderSizeField = 0x10;
constexpr std::size_t kZpsCountsField = 0x34;  // P, X, S, N, T, A, F, setups, -, states: 2 bytes
constexpr std::size_t kZpsVertexCountField = 0x4C;
constexpr std::size_t kZpsPixelCountField = 0x50;
constexpr std::size_t kZpsDataSizeField = 0x54;
constexpr std::size_t kZpsStringAreaField = 0x58;
constexpr std::size_t kZpsDefaultBlockField = 0x5C;
constexpr std::size_t kZpsLargestShaderField = 0x60;

std::uint32_t zpsWord(const std::vector<std::uint8_t>& bytes, std::size_t at);
void putZpsWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void putZpsHalf(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);

// Shader code for a plan: a pixel-shader blob with float4 constants at registers 0, 1, ... and
// samplers at sampler registers 0, 1, ...; a vertex-shader blob with "g_vPosOffset" (c0),
// "g_vTexParam" (c1) when asked, "g_vUVOffsetSampling" (c2, offsetRegisters registers) when
// that is not 0, then the further float4 constants. The pixel shader's program words are given
// ones the Direct3D stand-in runs (platform/d3d9/programs.h), or, when empty, counted words
// that it does not know (such a shader loads and draws nothing); the vertex shader's are always
// counted ones.
std::vector<std::uint8_t> zpsPixelCode(const std::vector<std::string>& float4Constants,
                                       const std::vector<std::string>& samplers,
                                       const std::vector<std::uint32_t>& program = {});
std::vector<std::uint8_t> zpsVertexCode(bool texParam, unsigned offsetRegisters,
                                        const std::vector<std::string>& float4Constants = {});

// A vertex shader that the stand-in runs: the screen-quad program with "g_vPosOffset" (c1022)
// and "g_vTexParam" (c1023), and, when offsetRegisters is not 0, "g_vUVOffsetSampling" in the
// offsetRegisters registers just below them (from zpsQuadOffsetRegister), where a tap-sum pixel
// program reads the sample offsets. High registers, as the copy effects', so that post effects
// of sample-data leave the engine's shared constants alone.
std::vector<std::uint8_t> zpsQuadVertexCode(unsigned offsetRegisters);
constexpr std::uint16_t zpsQuadOffsetRegister(unsigned offsetRegisters) {
    return static_cast<std::uint16_t>(1022u - offsetRegisters);
}

// A float4 value's bytes.
std::vector<std::uint8_t> zpsFloat4(float x, float y, float z, float w);

// A small valid effect: texture 0 "SceneTex" (semantic "INPUT_SCENE", kind 3, format 0: screen
// size, format 1), sampler 0 "s_scene" on it, one float4 parameter "g_vColor" (1, 1, 1, 1) in
// the container, technique "Main" with one pass "Copy" (functor "PostEffectFunctorDefault",
// input key 0, no output key) using the parameter and the sampler, pixel shader 0 holding
// "g_vColor" and "s_scene", vertex shader 0 (kind 0, sampling 0) holding "g_vPosOffset" and
// "g_vTexParam".
ZpsPlan zpsSmallPlan(const std::string& version = "4100");

// Inputs of the fuzz corpus. A valid one loads; its payload is the text the fuzz target's
// decode must answer for it, one line each:
//   "effect <techniques> <passes> <textures>";
//   per technique "technique <name> <first pass> <pass count>";
//   per pass k "pass <k> <functor name or -> <output key> <input key> p <parameter indices>
//   s <sampler indices>" (the binding lists, ascending);
//   "container <nodes> <private render textures>";
//   per technique t "render <t> <1 or 0>".
// The others are seeds the loader refuses.
struct ZpsCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<ZpsCorpusFile> zpsCorpus();
// The payload of a valid plan written without overrides, its render lines predicting success
// for every technique with a functor when the plan has an INPUT_SCENE texture.
std::vector<std::uint8_t> zpsPayload(const ZpsPlan& plan);

// The writer-made post effects of sample-data/: file name and bytes. Both copy INPUT_SCENE
// onto the target through the stand-in's screen-quad and copy programs (texture coordinates
// from "g_vTexParam", the half-pixel shift from "g_vPosOffset"), so that a frame's scene
// target reaches the back buffer. Those two constants sit in the last two float registers
// (kZpsCopyPosOffsetRegister, kZpsCopyTexParamRegister), which no other shader of ours uses:
// the engine uploads its shared shader constants only when they change, so a copy that wrote
// registers they occupy would leave them wrong for the next frame's drawing.
constexpr std::uint16_t kZpsCopyPosOffsetRegister = 1022;
constexpr std::uint16_t kZpsCopyTexParamRegister = 1023;
struct ZpsSampleFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<ZpsSampleFile> zpsSampleEffects();
// The plan of such a copying effect: one technique of the name with one pass "Copy" (alpha
// blended when asked) from texture 0 "SceneTex" (INPUT_SCENE) through sampler 0 "s_scene".
ZpsPlan zpsCopyPlan(const std::string& technique, bool alphaBlend);

}  // namespace z64test
