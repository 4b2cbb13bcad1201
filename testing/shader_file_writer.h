// Writer of compiled shader files (tag "BRSZ", version "0117") for tests and the fuzz corpus.
//
// Part A: the 184-byte header, then (each section 4-byte aligned) the long name, state tables
// 0 to 5, the variation records, the technique table, every technique's binding list followed
// by the texts of its entries, the vertex and pixel code tables, the accessory offset table
// with the descriptors, the parameter table, and the requested padding. Part B: the code blobs
// back to back, each at a multiple of 4. Counts come from the vector sizes; the writer writes
// what it is given (technique records included), so tests can build files that must be
// refused. Reserved words and bytes are zero. Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// State table 0 (48 bytes): flags, four light counts, V5..V10, a reserved word.
struct ShaderLightEntry {
    std::uint32_t flags = 0;
    std::array<std::uint32_t, 4> counts{};
    std::uint32_t v5 = 0, v6 = 0, v7 = 0, v8 = 0, v9 = 0, v10 = 0;
};
// State table 2 (16 bytes).
struct ShaderSkinEntry {
    std::uint32_t flags = 0, a = 0, b = 0, c = 0;
};
// State table 3 (8 bytes).
struct ShaderDrawEntry {
    std::uint32_t flags = 0, word = 0;
};
// State table 4 (40 bytes): flags, count J, a reserved 16-bit field, H, seven 16-bit pairs.
struct ShaderStageEntry {
    std::uint32_t flags = 0, count = 0;
    std::uint16_t h = 0;
    std::array<std::uint16_t, 14> pairs{};
};

// One entry of a binding list; the text is written NUL-terminated and the entry points at it.
struct ShaderBinding {
    std::uint16_t codeA = 0, codeB = 0;
    std::int16_t value0 = 0, value1 = 0;
    std::string text;
};
struct ShaderTechniqueRecord {
    std::int16_t vertex = -1, pixel = -1;
    std::vector<ShaderBinding> bindings;
};

// Typed forms of the state-table entries, with the fields named as the shader reads them;
// each converts to the raw entry above. Words the shader does not read stay zero.
// Table 0: lighting, fog and shadow configuration.
struct ShaderLightingConfig {
    std::uint32_t flags = 0;
    std::uint32_t directional = 0, point = 0, spot = 0, hemisphere = 0;  // light counts
    std::uint32_t mainLightKind = 0;
    std::uint32_t fogMode = 0, fogTarget = 0;  // the fog pair
    std::uint32_t shadowWord = 0;              // 0: no shadow samplers; bit 2: jitter sampler
    std::uint32_t shadowMode = 0;              // picks the shadow sampler count
    std::uint32_t shadowValue = 0;
};
ShaderLightEntry shaderLightEntry(const ShaderLightingConfig& config);

// Table 2: skinning mode.
struct ShaderSkinningMode {
    std::uint32_t flags = 0;  // 0x1 weights not compared, 0x4 bone presence not compared,
                              // 0x20 0x40 0x80 request bits
    std::uint32_t weights = 0, boneLimit = 0, fourth = 0;
};
ShaderSkinEntry shaderSkinEntry(const ShaderSkinningMode& mode);

// Table 3: draw-state word; flag bits 0..3 free bits 1, 5, 9 and 13 of the word from the
// keep test.
struct ShaderDrawState {
    std::uint32_t flags = 0, drawStateWord = 0;
};
ShaderDrawEntry shaderDrawEntry(const ShaderDrawState& state);

// Table 4: texture-stage layout. stagePairs[i] is the (operation, argument) pair of stage
// i + 1; at most seven are written.
struct ShaderStageConfig {
    std::uint32_t flags = 0, stageCount = 0;
    std::uint16_t specialStage = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> stagePairs;
};
ShaderStageEntry shaderStageEntry(const ShaderStageConfig& config);

// Table-4 flag bits.
constexpr std::uint32_t kStageCountIsMaximum = 0x1;
constexpr std::uint32_t kStagePairsFree = 0x2;
constexpr std::uint32_t kStageCoordinateSelect = 0x8;
constexpr std::uint32_t kStageSphereMapUpload = 0x10;
constexpr std::uint32_t kStageSphereMap = 0x20;
constexpr std::uint32_t kStageRecord0Special = 0x40;  // record 0 may be the special record
constexpr std::uint32_t kStageSphereOwnCoordinate = 0x80;
constexpr std::uint32_t kStageKind4 = 0x100;  // a kind-4 record 0 fits
constexpr std::uint32_t kStageCoordinateSelect200 = 0x200;

// A binding-list entry as the shader reads it: a code for each half of the sampler binding
// table (0: none; the second equal to the first: none), the sampler register (negative: none;
// bit 0x40: entry 64 - register) and the coordinate slot (negative: none).
struct ShaderSamplerBinding {
    std::uint16_t firstCode = 0, secondCode = 0;
    std::int16_t samplerRegister = -1, coordinateSlot = -1;
    std::string name;
};
ShaderBinding shaderBinding(const ShaderSamplerBinding& binding);
std::vector<ShaderBinding> shaderBindingList(const std::vector<ShaderSamplerBinding>& bindings);
// The binding code of entry 0..63 of a half: 0..55 stand for themselves, 56..63 are 128..135.
std::uint16_t shaderBindingCode(unsigned entry);
struct ShaderAccessory {
    std::string name;
    std::uint32_t flags = 0;
    std::vector<std::pair<std::string, std::uint32_t>> settings;  // name, value
};

// Parameter table records; their name and default offsets are relative to the record (entry).
struct ShaderParameterRecord {
    std::uint32_t flags = 0, type = 4, count = 0;
    std::string name;
    std::vector<float> defaults;  // empty: no default
};
struct ShaderTextureEntry {
    std::uint32_t flags = 0, code = 0, secondId = 0;
    std::uint8_t byte20 = 0;
    std::int32_t stage = -1;
    std::string name;
};
struct ShaderParameterTable {
    std::string version = "4000";  // four bytes as they stand in the file
    std::vector<ShaderParameterRecord> parameters;
    std::vector<ShaderTextureEntry> textures;
};

// One 96-byte entry of a multi-BRDF table, every field as written.
struct ShaderBRDFEntry {
    std::uint32_t word0 = 0;
    std::array<float, 3> scale{};
    std::array<float, 4> offset{}, size{};
    std::array<std::uint8_t, 12> bytes48{};
    std::uint32_t nameOffset = 0;  // as written; the reader sets its own when it loads names
    std::array<std::uint8_t, 16> bytes64{};
    std::array<float, 4> ambient{};
    std::string name;  // in the name block when the table has names
};
// A multi-BRDF table: the 32-byte header (tag, version, a word, the entry count, the name
// block's offset and size, the texture part's offset, a word), the entries, the names (each with
// its zero byte, in entry order) when 'names', 'gap' zero bytes, then the texture part (a ".v9t"
// file; empty: one 1x1 texture unless 'noTexture'). Header words are computed unless given.
struct ShaderBRDFBlock {
    std::string tag = "BCLS", version = "1000";  // four bytes as they stand
    std::uint32_t word8 = 0, word28 = 0;
    std::vector<ShaderBRDFEntry> entries;
    bool names = false;
    std::uint32_t gap = 0;
    std::vector<std::uint8_t> texture;
    bool noTexture = false;
    std::optional<std::uint32_t> count, nameOffset, nameSize, textureOffset;
};
std::vector<std::uint8_t> shaderBRDFBlock(const ShaderBRDFBlock& block);

struct ShaderFilePlan {
    std::string name = "shader";  // inline name, at most 35 bytes
    std::string longName;         // written in part A when not empty
    std::uint16_t kindWord = 0;
    std::uint32_t vertexProfile = 0, pixelProfile = 0;
    std::uint32_t techniqueCount = 0;
    std::uint64_t globalMask = 0;
    std::vector<ShaderLightEntry> table0;
    std::vector<std::uint32_t> table1;
    std::vector<ShaderSkinEntry> table2;
    std::vector<ShaderDrawEntry> table3;
    std::vector<ShaderStageEntry> table4;
    std::vector<std::array<std::int8_t, 3>> table5;
    std::uint32_t variationBytes = 0;
    std::vector<std::vector<std::uint8_t>> variations;  // each variationBytes long
    std::vector<ShaderTechniqueRecord> techniques;      // in record order
    std::vector<std::vector<std::uint8_t>> vertexCode, pixelCode;
    std::vector<ShaderAccessory> accessories;
    bool hasParameterTable = false;
    ShaderParameterTable parameterTable;
    std::uint32_t partAPadding = 0;  // zero bytes added at the end of part A
    // The multi-BRDF table, in part A after the parameter table: header +164 its offset, +168
    // its size, +172 (without a parameter table) 1 when it has names. Each word can be given.
    bool hasBRDFBlock = false;
    ShaderBRDFBlock brdfBlock;
    std::optional<std::uint32_t> brdfOffsetWord, brdfSizeWord, brdfNamesWord;
};

// The file's bytes.
std::vector<std::uint8_t> shaderFile(const ShaderFilePlan& plan);

// Fills plan.techniques with one copy of 'record' per technique record the counts call for.
void fillShaderTechniques(ShaderFilePlan& plan, const ShaderTechniqueRecord& record);
// The same with vertex shader 0, pixel shader 0 and the sampler bindings in every record.
void fillShaderTechniques(ShaderFilePlan& plan, const std::vector<ShaderSamplerBinding>& bindings);

// A plan of shader-model-2 profiles (vertex 32, pixel 65568) with 'techniques' techniques over
// one vertex and one pixel code entry without constants, each record without bindings.
ShaderFilePlan plainShaderPlan(const std::string& name, std::uint32_t techniques = 1);
// A plan of the same profiles with two techniques over two variations (variation bytes 1 and
// 2), whose vertex code declares one float4 constant at c10 under the given name; the pixel
// code and the technique records are left to the caller.
ShaderFilePlan variedShaderPlan(const std::string& name, const std::string& vertexConstant);

// T x the product of every state-table count, the variation count (0 counting as 1).
std::size_t shaderTechniqueRecordCount(const ShaderFilePlan& plan);
// h = h x 27 + byte over the text, bytes taken as signed values, from 0, wrapping at 32 bits.
std::uint32_t shaderNameHash(const std::string& text);

// Header fields, for tests that break one.
constexpr std::size_t kShaderHeaderBytes = 184;
constexpr std::size_t kShaderVersionField = 4;
constexpr std::size_t kShaderTotalField = 8;
constexpr std::size_t kShaderKindField = 14;
constexpr std::size_t kShaderCountsField = 72;  // N0..N5, NV: 4 bytes each
constexpr std::size_t kShaderVariationBytesField = 100;
constexpr std::size_t kShaderVertexCountField = 104;
constexpr std::size_t kShaderPixelCountField = 108;
constexpr std::size_t kShaderAccessoryCountField = 112;
constexpr std::size_t kShaderLongNameField = 116;
constexpr std::size_t kShaderTablesField = 120;  // offsets of tables 0..5: 4 bytes each
constexpr std::size_t kShaderVariationsField = 144;
constexpr std::size_t kShaderTechniquesField = 148;
constexpr std::size_t kShaderVertexTableField = 152;
constexpr std::size_t kShaderPixelTableField = 156;
constexpr std::size_t kShaderAccessoryTableField = 160;
constexpr std::size_t kShaderBRDFOffsetField = 164;
constexpr std::size_t kShaderBRDFSizeField = 168;
constexpr std::size_t kShaderParameterTableField = 172;  // also the BRDF table's names word
constexpr std::size_t kShaderSizeAField = 176;
constexpr std::size_t kShaderSizeBField = 180;

void putShaderWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

// Inputs of the shader-file fuzz corpus. A valid one carries the payload the fuzz target's
// decode must answer, as text lines: "name <name>"; "counts <N0> .. <N5> <NV> <T>"; for every
// entry i of state table k, "scan <k> <i> <i>" (each entry is the best match of itself as the
// key); "record <r> <vertex> <pixel>" and the binding texts, each after a space, for every
// technique record in file order; "code <kind v|p> <n> <bytes>" per code entry; "accessory
// <name> <setting count>" per descriptor. The others are seeds that the reader refuses or that
// hold code entries outside part B.
struct ShaderCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<ShaderCorpusFile> shaderFileCorpus();
std::uint32_t shaderWord(const std::vector<std::uint8_t>& bytes, std::size_t at);

// ---- Decorated general shader corpus --------------------------------------------------------

// Inputs of the decorated general shader's fuzz corpus: one option byte (0x01 an own table,
// 0x02 every constant table, 0x04 a current tone-map parameter, 0xF0 a failing allocation)
// followed by a shader file with accessory descriptors and a parameter table. Replayed for
// crashes and leaks only.
struct ShaderGeneralCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<ShaderGeneralCorpusFile> shaderGeneralCorpus();

// ---- Shader kind factory corpus -------------------------------------------------------------

// Inputs of the kind factory's fuzz corpus: two option bytes, then a shader file. Byte 0: bits
// 0-4 the shader name (kShaderKindFuzzNames: one name per kind-table entry, then an unknown
// one), bits 5-7 a shadow mapper (0: none; v: createShadowMapper of kShaderKindFuzzMapperTypes[v
// - 1]). Byte 1: bits 0-1 the sharing flags, bit 2 block kinds given explicitly, bit 3 no
// external blocks, bits 4-7 (n > 0) the allocator fails its n-th request from the creation on.
// A valid input is one the factory accepts; its payload is the lines "kind <kind name>",
// "techniques <count>", then "shadow" for a shadow-map class and "accessory ToneMap" when the
// shader carries one. Bytes after the shader file are an "MBName" text: a multi-BRDF shader
// whose file carries a table is handed it with kShaderKindFuzzBRDFIndices indices and committed,
// and its payload ends in "brdf <entries> <1 with names, else 0> <the four MBIdx values>".
constexpr std::size_t kShaderKindFuzzNameCount = 32;
extern const char* const kShaderKindFuzzNames[kShaderKindFuzzNameCount];
constexpr std::int32_t kShaderKindFuzzMapperTypes[7] = {0, 1, 2, 3, 6, 8, 5};
struct ShaderKindCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
// The accessories a kind-factory payload names when the shader carries them, in this order.
inline constexpr const char* kShaderKindCorpusAccessories[] = {
    "ToneMap",
    "Billboard",
    "BillboardShadow",
    "TexAnimationColor0",
    "TexAnimationColor1",
    "TexAnimationColor2",
    "TexAnimationColor3",
    "TexAnimationNormalMap",
    "TexAnimationShader0",
    "TexAnimationShader1",
    "TexAnimationShader2",
    "TexAnimationShader3",
    "TexAnimationEmissiveMap",
    "TexAnimationGlossinessMap",
    "TexAnimationOcclusionMap",
    "TexAnimationAll",
    "AmbientOcc",
    "EmiMap",
    "PatternMap",
    "LightMap",
    "cvMaskConstant",
    "cvHighLight",
    "cvDoubleMask",
    "Dir",
    "BlendColor",
};
std::vector<ShaderKindCorpusFile> shaderKindCorpus();

// ---- Multi-BRDF corpora ----------------------------------------------------------------------

// Inputs of the multi-BRDF table's fuzz corpus: one option byte (bit 0: load the names), then a
// table alone. A valid input loads; its payload is the line "count <n>", then per entry
// "entry <i> <name length> <name>" when names are loaded, then "textures <count>".
struct ShaderBRDFCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<ShaderBRDFCorpusFile> shaderBRDFCorpus();

// The "MBIdx" a multi-BRDF shader of the kind factory's corpus is handed with an "MBName" text:
// this many indices, each 0.
constexpr std::uint32_t kShaderKindFuzzBRDFIndices = 2;

// ---- Sample-data shaders -------------------------------------------------------------------

// The shader files of sample-data/: the three 2D shaders the shader list's first entries name,
// each a general-shader file of one technique (one pass) whose parameter table adds
// "materialColor" (float4, default opaque white), "maskFlag" and "ignoreVtxColorFlag" (bools,
// default false); its vertex code reads the transform block's palette ("mL2W") and "mW2P" (a
// matrix sent as columns). The code carries the stand-in's programs: the vertex transform by
// mL2W then mW2P, and the 2D pixel program (textured, or colour only for VERTEX_COLOR_ONLY_2D).
// Names are relative to the resource folder ("Shader/...").
struct ShaderSampleFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<ShaderSampleFile> shaderSampleFiles();
// The effect shader of sample-data/ ("V9E", the shader list's entry 28): techniques 0 to 92,
// the sprite techniques (below kEffectSampleFirstMesh) on vertex code 0, which moves the
// frame's world-space vertices by "mW2P" (c0..c3, matrix columns), the mesh techniques on
// vertex code 1, the instanced mesh program over the same matrix; every technique's pixel code
// gives the texture of sampler 0 ("sTex") times the vertex colour. The codes declare the camera
// matrix and the effect shader's ten constants; the parameter table holds "HdrRangeInv" (float,
// default 1). No state tables, so no technique declares lights.
constexpr std::uint32_t kEffectSampleTechniques = 93;
constexpr std::uint32_t kEffectSampleFirstMesh = 55;
ShaderSampleFile shaderEffectSampleFile();
// The colour overlay's shader of sample-data/ ("CONTRAST", the shader list's entry 54): one
// technique whose parameter table holds "rate" (float), "sColor" and "eColor" (float4s), bound by
// the pixel code to c0, c1 and c2; the code carries the pass-through vertex program and the
// pixel program blending sColor to eColor by rate.
ShaderSampleFile shaderContrastSampleFile();
// The full-screen pictures' shaders of sample-data/ (the shader list's entries 52, "IPU", and
// 53, "IPU_DRIVE"): one technique whose vertex code moves the position by the world palette's
// entry 0 ("mL2W", c4..c6) and then by "mW2P" (c0..c3, sent as matrix columns), and whose pixel
// code gives the texture of sampler 0 ("sTex") times the vertex colour, its alpha times
// "fAlphaRate" (c0, default 1). Entry 53's parameter table also holds "rate", "widthRate" and
// "heightRate" (floats, default 1), which its program does not read.
ShaderSampleFile shaderPictureSampleFile(bool drive);

// ---- Shadow-map shaders ---------------------------------------------------------------------

// Variation key 0 of a shadow-map shader: 1 for the alpha-tested variation.
constexpr std::uint32_t kShadowMapAlphaTested = 1;
// A shadow-map shader file: variation keys of 4 bytes each (key 0 alpha-tested, key 1 the
// mapper kind), a plain and an alpha-tested variation per mapper kind in the order given, one
// technique each. The vertex code moves the position by "mL2W" (c4..c6) and "mW2P" (c0..c3,
// matrix columns) and hands the clip z and w on (kVertexTransformDepth); the plain technique's
// pixel code (code 0) writes z / w as grey, the alpha-tested one's (code 1) takes its alpha
// from sampler 0 ("sTex"). The terrain form's vertex code also declares "scale" (c7) and
// "gMrpRng" (c8), the blend-map terrain's parameters.
ShaderFilePlan shadowMapShaderPlan(const std::string& name,
                                   const std::vector<std::uint32_t>& mapperKinds, bool terrain);
// The shadow-map shader of sample-data/ (the shader list's entry 32, "SHADOW_MAP"): the plan
// above over mapper kinds 0, 1, 2, 3, 6, 7 and 8.
ShaderSampleFile shaderShadowMapSampleFile();

}  // namespace z64test
