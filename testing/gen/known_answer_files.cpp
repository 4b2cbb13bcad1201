// Writes the known-answer files that pin the game's binary formats: a coded data file, a system
// data image, a pak, a resource archive and a chunk stream, each beside its expected payload,
// and the fuzz corpora of the other formats.
// Also the collision files beside the collision tests (a primitive list and a one-triangle mesh)
// and the collision_mesh fuzz target's inputs.
// The scramble envelope is written here on its own, not with the codec's sealing code, so that a
// change to the codec's keys or layout shows up as a failing known-answer test.
// Usage: z64_known_answer_files <data testdata folder> <files testdata folder> [<fuzz corpus>]
// With a fuzz corpus folder, valid inputs and their payloads go to <corpus>/<target>/valid/.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/balloon_select_writer.h"
#include "testing/camera_quake_writer.h"
#include "testing/chara_shader_param_corpus.h"
#include "testing/chunk_stream_writer.h"
#include "testing/code_blob_writer.h"
#include "testing/codec_writer.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/curve_file_writer.h"
#include "testing/effect_base_writer.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_mesh_writer.h"
#include "testing/known_answer.h"
#include "testing/effect_pack_table_corpus.h"
#include "testing/effect_pack_writer.h"
#include "testing/effect_program_writer.h"
#include "testing/event_check_writer.h"
#include "testing/event_message_writer.h"
#include "testing/event_process_writer.h"
#include "testing/event_script_writer.h"
#include "testing/ez_effect_timeline_writer.h"
#include "testing/field_env_writer.h"
#include "testing/font_text_writer.h"
#include "testing/gen/collision_known_answers.h"
#include "testing/gen/stream_known_answers.h"
#include "testing/jtext_writer.h"
#include "testing/model_file_writer.h"
#include "testing/motion_file_writer.h"
#include "testing/movie_writer.h"
#include "testing/package_writer.h"
#include "testing/packed_list_writer.h"
#include "testing/pak_writer.h"
#include "testing/placement_writer.h"
#include "testing/raster_corpus.h"
#include "testing/register_table_plans.h"
#include "testing/resource_archive_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/shader_list_writer.h"
#include "testing/shape_file_writer.h"
#include "testing/sound_bank_writer.h"
#include "testing/stream_set_writer.h"
#include "testing/terrain_shader_corpus.h"
#include "testing/terrain_writer.h"
#include "testing/ui_anim_writer.h"
#include "testing/ui_layout_writer.h"
#include "testing/ui_style_writer.h"
#include "testing/v9t_writer.h"
#include "testing/video_streamset_writer.h"
#include "testing/zps_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores v most significant byte first over four bytes that already exist, so out must reach at
// least to at + 4; nothing is appended. 0x01020304 lands as 01 02 03 04.
void putBig(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The inverse of putBig. Each byte is widened to 32 bits before its shift, so a top byte of 0x80
// or more does not run into the sign bit of an int. Four bytes must be readable at p.
std::uint32_t getBig(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// One block: each byte rotated left and XORed by an LCG from the key, then the block reversed.
void scrambleBlock(std::uint8_t* p, std::size_t n, std::uint32_t key) {
    std::uint32_t x = key;
    for (std::size_t i = 0; i < n; ++i) {
        // The generator steps before its first use, so the key itself never acts on a byte. A
        // decoder has to step in the same place, or every byte comes out wrong.
        x = x * 1103515245u + 12345u;
        // Shift binds tighter than the mask, so r is bits 16 to 18 of x, a rotation of 0 to 7.
        const unsigned r = x >> 16 & 7u;
        // The mask on 8 - r matters for r = 0: the right shift becomes 0 instead of 8 and the byte
        // passes through unchanged. With r = 3, 0x81 gives 0x408 | 0x04, which the cast cuts to
        // 0x0C.
        const auto rotated = static_cast<std::uint8_t>(p[i] << r | p[i] >> ((8 - r) & 7));
        // XORs with the top byte of x, since the shift is done before the XOR. The rotation takes
        // other bits of the same state, so both steps use one generator step per byte.
        p[i] = static_cast<std::uint8_t>(rotated ^ x >> 24);
    }
    // The reversal comes after the byte loop, so the generator follows the plain order of the
    // bytes. Undoing a block means reversing it first and only then running the generator from its
    // start.
    std::reverse(p, p + n);
}

// The headered form touches a single block of at most 2048 bytes, at the end of the range if
// fromEnd is set and at the start otherwise. The headerless form covers the whole range in
// 2048-byte blocks and ignores fromEnd. Each block restarts from the same key, so blocks can be
// undone in any order.
void scrambleBlocks(std::uint8_t* p, std::size_t n, bool headered, bool fromEnd,
                    std::uint32_t key) {
    if (headered) {
        // With fewer than 2048 bytes the one block is the whole range, and head and tail are then
        // the same bytes, as n - size is 0.
        const std::size_t size = std::min<std::size_t>(n, 2048);
        scrambleBlock(fromEnd ? p + n - size : p, size, key);
        return;
    }
    // The last block may be short: 5000 bytes give blocks at 0, 2048 and 4096 of 2048, 2048 and
    // 904 bytes. The reversal stays inside each block, so a decoder must cut at the same places.
    for (std::size_t at = 0; at < n; at += 2048)
        scrambleBlock(p + at, std::min<std::size_t>(2048, n - at), key);
}

// Seals the payload at the start of body (body.size() is the body length).
void seal(Bytes& body, std::size_t payload, std::uint32_t seed, bool headered) {
    // The steps are inner scramble, checksums, key stream, end mark and trailer, word addition,
    // outer scramble; a reader undoes them in the opposite order. The body needs at least payload
    // + 13 bytes, one for the mark and twelve for the trailer, and the payload must already stand
    // at its start.
    std::uint8_t* p = body.data();
    // This pass runs before the checksums, so they cover the scrambled payload and not the plain
    // one. A reader can therefore check them before it undoes this pass.
    scrambleBlocks(p, payload, headered, false, 0x2C6B8D41u);
    // The length is mixed into the start value because a short last word is padded with zeros: a
    // payload and the same payload with one zero more could otherwise give equal sums.
    std::uint32_t checkA = 0x3C6EF372u ^ static_cast<std::uint32_t>(payload);
    std::uint32_t checkB = 0xA54FF53Au;
    for (std::size_t i = 0; i < payload; i += 4) {
        // Cleared for each word, so a short last word is filled up with zeros. A payload of 10
        // bytes gives words at 0, 4 and 8, the last one made of two payload bytes and two zeros.
        std::uint8_t w[4] = {};
        for (std::size_t k = 0; k < 4 && i + k < payload; ++k) w[k] = p[i + k];
        checkA += getBig(w);
        // checkA is a plain sum and does not notice two words changing places. Here each word goes
        // through a multiply and a rotate with all that came before, so the order counts too.
        checkB = std::rotl((checkB ^ getBig(w)) * 0x01000193u, 7);
    }
    // Both key stream states come from the seed alone, and the seed goes into the trailer, which
    // the XOR below leaves out. A reader can thus rebuild the stream from the last four bytes once
    // the two outer passes are undone.
    std::uint32_t a = seed ^ 0x9E3779B9u;
    std::uint32_t b = std::rotl(seed, 16) * 0x2545F491u ^ 0x85EBCA6Bu;
    for (std::size_t i = 0; i < payload; ++i) {
        a = a * 1664525u + 1013904223u;
        b = b * 22695477u + 1u;
        // One byte of the stream mixes bits 24 to 31 of a with bits 16 to 23 of b. Only the
        // payload is covered; the mark, the fill and the trailer get just the two outer passes.
        p[i] ^= static_cast<std::uint8_t>(a >> 24 ^ b >> 16);
    }
    // The mark shows where the payload ends even if the payload itself ends in zeros: going back
    // from the trailer over the zero fill, the first other byte is this one.
    p[payload] = 0xFF;
    // The fill is written out in full, so the result does not depend on what the body held there.
    // For a payload of 33 bytes in a 64-byte body the mark is at 33, the zeros run from 34 to 51
    // and the trailer starts at 52.
    std::fill(body.begin() + static_cast<std::ptrdiff_t>(payload) + 1, body.end() - 12, 0);
    const std::size_t n = body.size();
    putBig(body, n - 12, checkA);
    putBig(body, n - 8, checkB);
    putBig(body, n - 4, seed);
    std::uint32_t x = 0x7F4A7C15u;
    // Adds the upper half of the generator to each big-endian 16-bit word, modulo 65536, over the
    // whole body with fill and trailer. With an odd body length the last byte would stay as it is;
    // the bodies built here are of even length.
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        x = x * 214013u + 2531011u;
        const auto word = static_cast<std::uint16_t>((p[i] << 8 | p[i + 1]) + (x >> 16));
        p[i] = static_cast<std::uint8_t>(word >> 8);
        p[i + 1] = static_cast<std::uint8_t>(word);
    }
    // The outer pass comes last and uses its own key. For a headered file it covers the last 2048
    // bytes, trailer included, where the inner pass took the first 2048 of the payload; for a
    // headerless image it covers every block.
    scrambleBlocks(p, n, headered, true, 0x5A17C3E9u);
}

// Rounds up to a multiple of 16 and leaves exact multiples alone: 33 becomes 48, 32 stays 32.
std::size_t round16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

// Version-2 header, then the LZ container sealed in a body of round16 + 16 bytes.
Bytes codedFile(const Bytes& data, std::uint32_t seed) {
    Bytes body = z64test::lzCompress(data);
    const std::size_t payload = body.size();
    // The payload length has to be taken before this resize, since seal needs both numbers. Even
    // when the payload is a multiple of 16, the 16 extra bytes hold the mark, three zeros and the
    // 12-byte trailer.
    body.resize(round16(payload) + 16);
    seal(body, payload, seed, true);
    // The header is 16 bytes, of which only the first eight are set, the version and the size of
    // the data before compression; the other eight stay zero. The length of the compressed payload
    // is not stored here, it follows from the end mark inside the body.
    Bytes out(16 + body.size(), 0);
    putBig(out, 0, 2);
    putBig(out, 4, static_cast<std::uint32_t>(data.size()));
    std::copy(body.begin(), body.end(), out.begin() + 16);
    return out;
}

// A headerless image of 'length' bytes: the gamma-coded (base 0) rank block of the data.
Bytes systemImage(const Bytes& data, std::size_t length, std::uint32_t seed) {
    // Zeros at the end of the data are dropped before coding. The image does not record how many
    // there were, so the expected payload beside it must be padded with zeros to the image length,
    // as the callers do.
    std::size_t used = data.size();
    while (used > 0 && data[used - 1] == 0) --used;
    const Bytes ranked = z64test::rankBlock(std::span(data).first(used));
    Bytes image = z64test::gammaBlock(ranked, 0);
    const std::size_t payload = image.size();
    // An empty result means failure, and the callers test for it before they save. The room needed
    // is the same as in codedFile: for a length of 1024 a payload of 1008 bytes still fits, and
    // 1009 rounds to 1024, which with 16 more is too long.
    if (round16(payload) + 16 > length) return {};
    // The image must have its final length before sealing, because seal takes the trailer's place
    // from the body size.
    image.resize(length, 0);
    seal(image, payload, seed, false);
    // Without a header of its own, the image is told from a coded file by its first big-endian
    // word. The sealed bytes depend on the seed, so if this ever triggers for changed data,
    // another seed can cure it.
    if (getBig(image.data()) == 1 || getBig(image.data()) == 2)
        return {};  // would read as a header
    return image;
}

// Makes the folders on the way, replaces an old file of the same name and answers the state of the
// stream, so a path that cannot be opened gives false. An empty byte list is valid and leaves an
// empty file. If a folder cannot be made, create_directories throws and the run ends.
bool save(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
    return static_cast<bool>(out);
}

// Copies the characters without a terminating zero, so the size of the file is the size of the
// text.
Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Writes <corpus>/<target>/valid/<name> and next to it <name>.expected. If the input cannot be
// saved, the payload is not tried. Inputs without a known payload go straight into
// <corpus>/<target>/ through save instead, so the folder tells which kind an input is.
bool saveValid(const std::filesystem::path& corpus, const char* target, const std::string& name,
               const Bytes& input, const Bytes& payload) {
    const std::filesystem::path folder = corpus / target / "valid";
    std::filesystem::create_directories(folder);
    return save(folder / name, input) && save(folder / (name + ".expected"), payload);
}

// Takes the entries by value because it may sort them. Sorted, each name line is followed at once
// by its data; unsorted, all name lines come first and then all data in the same order. For b with
// data 2 and a with data 1 the sorted text is "a\n1b\n2" and the unsorted one "b\na\n21".
Bytes nameLines(std::vector<std::pair<std::string, Bytes>> entries, bool sorted) {
    if (sorted) std::sort(entries.begin(), entries.end());
    Bytes out;
    for (const auto& [name, data] : entries) {
        out.insert(out.end(), name.begin(), name.end());
        out.push_back('\n');
        if (sorted) out.insert(out.end(), data.begin(), data.end());
    }
    if (!sorted)
        for (const auto& entry : entries)
            out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}

// Valid inputs of the fuzz targets, each with the payload its decode entry point must answer.
z64test::V9tTexture v9tTexture(unsigned kind, unsigned format, unsigned log2Width,
                               unsigned log2Height, unsigned log2Depth, unsigned levels) {
    // Sizes are given as powers of two, so log2Width 3 means 8 texels. Fields not named in the
    // parameters, such as the sampler, the extension and the tagged data, keep the defaults of
    // V9tTexture, and callers set them afterwards.
    z64test::V9tTexture t;
    t.kind = kind;
    t.format = format;
    t.log2Width = log2Width;
    t.log2Height = log2Height;
    t.log2Depth = log2Depth;
    t.levels = levels;
    return t;
}

// Appends the low 16 bits, low byte first, which is the opposite byte order to putBig. Higher bits
// are dropped silently.
void putHalf(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// What the v9t target's replay answers: per texture its width, height, depth and descriptor
// (zeros for kinds without a texture), then its level data as the file holds it.
Bytes v9tPayload(const z64test::V9tFile& file) {
    Bytes out;
    for (std::size_t i = 0; i < file.textures.size(); ++i) {
        const z64test::V9tTexture& t = file.textures[i];
        // A texture of another kind still takes its eight bytes, so the answers stay in step with
        // the textures of the file. It adds no level data.
        if (t.kind > 2) {
            for (int k = 0; k < 4; ++k) putHalf(out, 0);
            continue;
        }
        putHalf(out, 1u << t.log2Width);
        putHalf(out, 1u << t.log2Height);
        // The depth slot holds 6 for kind 1, the cube faces, and the real depth for kind 2. Kind 0
        // gets 1, whatever its log2Depth says.
        putHalf(out, t.kind == 1 ? 6 : t.kind == 2 ? 1u << t.log2Depth : 1);
        // Format in bits 0 to 7, kind from bit 8, level count in bits 11 to 14. Kind 1, format 7
        // and 4 levels give 7 + 256 + 8192 = 0x2107.
        putHalf(out, t.format | t.kind << 8 | (t.levels & 15) << 11);
        const Bytes data = z64test::v9tData(t, i);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// The kind factory's inputs whose files name the drawing accessories: valid ones with the
// payload the target answers (its kind, technique count, "shadow" for a shadow-map kind, then
// the accessories it carries in the target's order), and seeds whose records are refused.
bool writeShaderKindAccessoryCorpus(const std::filesystem::path& corpus) {
    using z64test::ShaderAccessory;
    // Every usage code the accessories look for, each on its own sampler and coordinate set.
    z64test::ShaderFilePlan plan;
    // One plan serves as the base of all the files below. Only the accessory list differs from
    // file to file, so a refused seed is refused for its records or its kind and not for the rest
    // of the file.
    plan.name = "accessories";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"mW2Pt", 2, 2, 3, 20, 4, 4, 4}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::fillShaderTechniques(
        plan, std::vector<z64test::ShaderSamplerBinding>{{1, 0, 0, 0, "sColor"},
                                                         {3, 0, 1, 1, "sNormal"},
                                                         {5, 11, 2, 2, "sOcclusion"},
                                                         {7, 0, 3, 3, "sPattern"},
                                                         {17, 0, 4, 4, "sLight"},
                                                         {19, 0, 5, 5, "sEmissive"},
                                                         {25, 0, 6, 6, "sGloss"},
                                                         {128, 0, 7, 7, "sShader0"},
                                                         {129, 0, 8, 0, "sShader1"},
                                                         {130, 0, 9, 1, "sShader2"},
                                                         {131, 0, 10, 2, "sShader3"}});
    // One input: the two control bytes in parts, the records put into the shader file, and whether
    // the target accepts them. The rows are filled by position, so a new field belongs at the end
    // with a default, like techniques.
    struct File {
        const char* name;
        std::uint8_t nameIndex;
        std::uint8_t mapper;  // byte 0 bits 5-7
        std::uint8_t options;
        std::vector<ShaderAccessory> accessories;
        bool valid;
        std::uint32_t techniques = 1;  // what the shader's draw run answers
    };
    // The values are already shifted into place so that they can be ORed onto the kind index. The
    // stored number is one more than the mapper type, 2 for type 1 and 3 for type 2, and the rows
    // without a mapper hold 0.
    constexpr std::uint8_t kLsp = 2 << 5, kCube = 3 << 5;  // mapper types 1 and 2
    // The fur classes loop over layers until one is refused; the skin draws two passes.
    constexpr std::uint8_t kSkin = 14, kPoreFur = 19, kFurUtil = 20;
    constexpr std::uint32_t kLayerLoop = 65535;
    // The rows marked false lack one parameter that their valid neighbours give, or hold a value
    // just past the largest one used: "Type" 9 is in a valid billboard row, 10 in a refused one.
    // The skin row gives "DrawBase" before "Type", the fur rows the other way round, so both
    // orders are covered.
    const std::vector<File> files = {
        {"accessory_billboard_switch",
         0,
         0,
         0x08,
         {{"Billboard", 0, {{"Type", 1}, {"Switch", 4}, {"S3D", 0}}}},
         true},
        {"accessory_billboard_shadow",
         27,
         kLsp,
         0x00,
         {{"BillboardShadow", 0, {{"Type", 6}, {"S3D", 1}}}},
         true},
        {"accessory_texture_animation",
         0,
         0,
         0x08,
         {{"TexAnimationAll", 0, {}},
          {"TexAnimationColor0", 0, {}},
          {"TexAnimationShader1", 0, {}}},
         true},
        {"accessory_light_pattern",
         0,
         0,
         0x08,
         {{"PatternMap", 0, {{"MapType", 1}}},
          {"LightMap", 0, {}},
          {"EmiMap", 0, {}},
          {"AmbientOcc", 0, {{"Scaler", 1}, {"DiffuseOcclusionMain", 2}}}},
         true},
        {"accessory_products_glow",
         5,
         0,
         0x08,
         {{"cvMaskConstant", 0, {}}, {"cvHighLight", 0, {}}, {"cvDoubleMask", 0, {}}},
         true},
        {"accessory_twinkle",
         8,
         0,
         0x08,
         {{"TexAnimationColor1", 0, {}}, {"Billboard", 0, {{"Type", 9}, {"S3D", 0}}}},
         true},
        {"accessory_stream_water",
         26,
         0,
         0x01,
         {{"LightMap", 0, {}}, {"TexAnimationNormalMap", 0, {{"Pack", 1}}}},
         true},
        {"accessory_waving_shadow",
         29,
         kCube,
         0x01,
         {{"PatternMap", 0, {{"MapType", 0}}}, {"BillboardShadow", 0, {{"Type", 6}, {"S3D", 1}}}},
         true},
        {"accessory_fur_direction_base",
         kFurUtil,
         0,
         0x08,
         {{"Dir", 0, {{"Type", 2}, {"DrawBase", 1}}}, {"BlendColor", 0, {}}},
         true,
         kLayerLoop},
        {"accessory_pore_fur_direction",
         kPoreFur,
         0,
         0x08,
         {{"Dir", 0, {{"Type", 3}, {"DrawBase", 0}}}, {"LightMap", 0, {}}},
         true,
         kLayerLoop},
        {"accessory_skin_direction",
         kSkin,
         0,
         0x08,
         {{"Dir", 0, {{"DrawBase", 1}, {"Type", 2}}}},
         true,
         2},
        {"accessory_fur_direction_without_type",
         kFurUtil,
         0,
         0x08,
         {{"Dir", 0, {{"DrawBase", 1}}}},
         false},
        {"accessory_pore_fur_direction_without_draw_base",
         kPoreFur,
         0,
         0x08,
         {{"Dir", 0, {{"Type", 2}}}},
         false},
        {"accessory_pattern_without_map_type", 0, 0, 0x08, {{"PatternMap", 0, {}}}, false},
        {"accessory_billboard_type_10", 0, 0, 0x08, {{"Billboard", 0, {{"Type", 10}}}}, false},
    };
    // Results are gathered with &= and not &&, which would skip the rest after a failure. One file
    // that cannot be written thus still lets all others be tried, and the failure shows in the
    // exit code.
    bool ok = true;
    for (const File& f : files) {
        z64test::ShaderFilePlan p = plan;
        p.accessories = f.accessories;
        // The target reads two control bytes before the shader file. The kind index must stay
        // below 32 to keep out of the mapper bits: the waving shadow row gives 29 | 96 = 0x7D.
        Bytes input = {static_cast<std::uint8_t>(f.nameIndex | f.mapper), f.options};
        const Bytes file = z64test::shaderFile(p);
        input.insert(input.end(), file.begin(), file.end());
        if (!f.valid) {
            ok &= save(corpus / "shader_kind" / f.name, input);
            continue;
        }
        // Only the part of the name before the first dash is answered. A name without a dash is
        // kept whole, as find then gives npos and substr takes everything.
        const std::string kindName = z64test::kShaderKindFuzzNames[f.nameIndex];
        std::string text = "kind " + kindName.substr(0, kindName.find('-')) + "\ntechniques " +
                           std::to_string(f.techniques) + "\n";
        // The shadow-map kinds are those from index 27 on, so the rows with index 27 and 29 get
        // this line and the one with 26 does not. If the name list changes its order, this limit
        // has to follow.
        if (f.nameIndex >= 27) text += "shadow\n";
        // The outer loop runs over the target's own list, which gives the lines the target's order
        // however the row orders its records. A record whose name is not in that list would leave
        // no line.
        for (const char* name : z64test::kShaderKindCorpusAccessories)
            for (const ShaderAccessory& a : f.accessories)
                if (a.name == name) text += "accessory " + a.name + "\n";
        ok &= saveValid(corpus, "shader_kind", f.name, input, textBytes(text));
    }
    return ok;
}

// The ".v9t" corpus: valid files with their payloads, and malformed seeds cut from one of them.
bool writeV9tCorpus(const std::filesystem::path& corpus) {
    using z64test::V9tFile;
    using z64test::V9tTagged;
    using z64test::V9tTexture;
    struct Named {
        std::string name;
        V9tFile file;
    };
    std::vector<Named> valid;
    {
        V9tFile f;
        f.textures = {v9tTexture(0, 1, 3, 2, 0, 4)};
        f.textures[0].sampler = 0x11 | 1 << 12 | 1 << 16 | 2 << 20;
        valid.push_back({"rgba_2d.v9t", f});
    }
    {
        V9tFile f;
        f.textures = {v9tTexture(0, 6, 3, 3, 0, 4), v9tTexture(0, 8, 4, 3, 0, 5),
                      v9tTexture(0, 25, 2, 2, 0, 1)};
        valid.push_back({"block_compressed.v9t", f});
    }
    {
        V9tFile f;
        f.textures = {v9tTexture(1, 1, 2, 2, 0, 3), v9tTexture(1, 7, 3, 3, 0, 4)};
        valid.push_back({"cube.v9t", f});
    }
    {
        V9tFile f;
        f.textures = {v9tTexture(2, 15, 3, 2, 1, 4)};
        valid.push_back({"volume.v9t", f});
    }
    {
        V9tFile f;
        f.version = "0200";
        f.textures = {v9tTexture(0, 1, 1, 1, 0, 2), v9tTexture(0, 15, 2, 0, 0, 1)};
        valid.push_back({"version_0200.v9t", f});
    }
    {
        V9tFile f;
        f.version = "0400";
        f.headerSize = 32;
        f.textures = {v9tTexture(0, 1, 2, 1, 0, 2)};
        valid.push_back({"header_32.v9t", f});
    }
    {
        V9tFile f;
        f.version = "2600";
        // The richest file of the set: a texture with an extension and two tagged blocks, one of
        // kind 7 that has no texture but still carries an extension and a block, and a cube with a
        // block but no extension. It shows whether a reader keeps its place across parts it does
        // not use.
        V9tTexture a = v9tTexture(0, 1, 2, 2, 0, 2);
        a.extension = true;
        a.mipBias = -0.5f;
        a.maxMipLevel = 1;
        a.srgb = 1;
        a.tagged = {V9tTagged{1, {5, 6}, 1}, V9tTagged{2, {}, 1}};
        V9tTexture odd = v9tTexture(7, 1, 2, 2, 0, 2);
        odd.extension = true;
        odd.extensionSize = 16;
        odd.tagged = {V9tTagged{3, {9}, 0}};
        V9tTexture b = v9tTexture(1, 1, 1, 1, 0, 1);
        b.tagged = {V9tTagged{4, {1, 2, 3}, 0}};
        f.textures = {a, odd, b};
        valid.push_back({"tagged_extension.v9t", f});
    }
    {
        V9tFile f;
        f.version = "0500";
        V9tTexture a = v9tTexture(0, 27, 2, 3, 0, 3);
        a.extension = true;
        f.textures = {a, v9tTexture(2, 15, 2, 2, 2, 2)};
        valid.push_back({"version_0500.v9t", f});
    }
    bool ok = true;
    for (const Named& n : valid) {
        // File and payload both come from the same description, so a change to one of the
        // descriptions above changes both together.
        ok &= saveValid(corpus, "v9t", n.name, z64test::v9tFile(n.file), v9tPayload(n.file));
    }

    const std::filesystem::path folder = corpus / "v9t";
    // Index 6 is tagged_extension.v9t. The damaged seeds are cut from it, so a new file put in
    // front of it in the list would silently move them to another base.
    const Bytes good = z64test::v9tFile(valid[6].file);
    // Overwrites one 32-bit word, low byte first, in a fresh copy of the good file. Each seed thus
    // has a single wrong field, and a refusal can be traced to that field.
    auto patched = [&](const char* name, std::size_t at, std::uint32_t word) {
        Bytes b = good;
        for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
        return save(folder / name, b);
    };
    ok &= patched("bad_magic", 0, 0x56395448);
    // The version is four ASCII digits. Stored low byte first, this word reads "0700", a version
    // that none of the valid files above uses.
    ok &= patched("bad_version", 4, 0x30303730);
    ok &= patched("bad_header_size", 12, 27);
    ok &= patched("bad_count", 16, 0x40000001);
    ok &= patched("bad_extra_size", 24, 3);
    ok &= patched("bad_offsets", 32, 0);
    ok &= save(folder / "short_header", Bytes(good.begin(), good.begin() + 22));
    ok &= save(folder / "short_data", Bytes(good.begin(), good.end() - 3));
    V9tFile f;
    // Log2 sizes of 15 claim 32768 by 32768 texels and 15 levels, while only three bytes of data
    // follow. The reader has to compare the claimed size with the bytes at hand before it relies
    // on it.
    f.textures = {v9tTexture(0, 4, 15, 15, 0, 15)};
    f.textures[0].data = {1, 2, 3};
    ok &= save(folder / "huge_texture", z64test::v9tFile(f));
    // Assigning a new texture also replaces the data set above, which is why the data is given
    // again.
    f.textures[0] = v9tTexture(0, 9, 2, 2, 0, 1);
    f.textures[0].data = {1};
    ok &= save(folder / "no_format", z64test::v9tFile(f));
    return ok;
}

// Movie files: two small movies mixing colour and raw frames, their pictures as payload, and a
// few broken ones.
bool writeMovieCorpus(const std::filesystem::path& corpus) {
    z64test::MovieDesc mixed =
        z64test::solidColourMovie(4, 3, 3, 333667, false, {0xFF2040C0u, 0, 0x80000000u});
    // Replaces the middle colour, whose 0 is only a placeholder. Each pixel gets its own value, so
    // swapped rows or columns would show: at x = 1, y = 2 it is 0x20406080 + 0x0202 = 0x20406282.
    mixed.frames[1] = z64test::rawMovieFrame(
        4, 3, [](std::uint32_t x, std::uint32_t y) { return 0x10203040u * (x + 1) + y * 0x0101u; });
    z64test::MovieDesc audio = z64test::solidColourMovie(2, 2, 2, 400000, true, {0xFF00FF00u});
    // Here the raw frame comes first and the solid one after it, while in the mixed movie the raw
    // frame lies between two solid ones. Both changes from one kind of frame to the other are
    // covered.
    audio.frames.insert(audio.frames.begin(),
                        z64test::rawMovieFrame(2, 2, [](std::uint32_t x, std::uint32_t y) {
                            return x == y ? 0xFFFFFFFFu : 0x000000FFu;
                        }));
    // The payload is the pictures in frame order with nothing between them, so it must be taken
    // from the description as it is after the raw frames were put in.
    const auto pictures = [](const z64test::MovieDesc& movie) {
        Bytes out;
        for (std::size_t f = 0; f < movie.frames.size(); ++f) {
            const Bytes picture = z64test::movieFramePicture(movie, f);
            out.insert(out.end(), picture.begin(), picture.end());
        }
        return out;
    };
    bool ok =
        saveValid(corpus, "movie_file", "mixed_4x3", z64test::movieFile(mixed), pictures(mixed));
    ok &= saveValid(corpus, "movie_file", "audio_2x2", z64test::movieFile(audio), pictures(audio));
    const std::filesystem::path folder = corpus / "movie_file";
    // Each broken movie starts again from mixed. Without the new copy the faults would add up and
    // the later seeds would be refused for the first one.
    z64test::MovieDesc broken = mixed;
    broken.magic = 0x4D34365Au + 1;
    ok &= save(folder / "bad_magic", z64test::movieFile(broken));
    broken = mixed;
    broken.trailing = {0};
    ok &= save(folder / "trailing_byte", z64test::movieFile(broken));
    broken = mixed;
    // A raw 4 by 3 picture of 32-bit pixels takes 48 bytes, so 40 leaves it short.
    broken.frames[1].pixels.resize(40);
    ok &= save(folder / "short_raw_frame", z64test::movieFile(broken));
    broken = mixed;
    // The header now claims 100000 pictures of 4096 by 4096, while the three small frames stay as
    // they were. Sizes multiplied from such a header do not fit in 32 bits.
    broken.width = 4096;
    broken.height = 4096;
    broken.frameCount = 100000;
    ok &= save(folder / "huge_count", z64test::movieFile(broken));
    return ok;
}

// Stream sets: whole sets (streams following the header), valid ones beside their streams.
bool writeStreamSetCorpus(const std::filesystem::path& corpus) {
    bool ok = true;
    // The valid flag picks the place: an accepted input goes to the valid folder with its payload,
    // a refused one directly into the target's folder, where no payload is expected.
    for (const z64test::StreamSetCorpusFile& f : z64test::streamSetCorpus()) {
        ok &= f.valid ? saveValid(corpus, "stream_set", f.name, f.bytes, f.payload)
                      : save(corpus / "stream_set" / f.name, f.bytes);
    }
    return ok;
}

// Packed-list indexes over the fuzz target's fixed data file: valid ones (entries cut from the
// file, some sharing another's data) beside their entries' bytes, and indexes the reader or the
// lookup must refuse.
bool writePackedListCorpus(const std::filesystem::path& corpus) {
    const Bytes data = z64test::packedListFuzzData();
    // The second argument is a length, not an end: slice(400, 624) covers bytes 400 to 1023.
    const auto slice = [&](std::size_t at, std::size_t n) {
        return Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + n));
    };
    struct List {
        const char* name;
        std::vector<z64test::PackedListItem> items;
    };
    // In each list the slices join without a gap to the full 1024 bytes, as the check below
    // demands. An entry such as {{}, 0} has no bytes of its own and shares those of entry 0, so
    // the second list has eight entries over three pieces of data.
    const List lists[] = {
        {"two_entries", {{slice(0, 400)}, {slice(400, 624)}}},
        {"shared_phrases",
         {{slice(0, 180)},
          {slice(180, 300)},
          {{}, 0},
          {slice(480, 544)},
          {{}, 1},
          {{}, 3},
          {{}, 0},
          {{}, 1}}},
    };
    bool ok = true;
    for (const List& list : lists) {
        const z64test::PackedListFiles files = z64test::packedList(list.items);
        // The fuzz target is given only the index and brings its own data file. An index that
        // belongs to other data would make the expected payload wrong, so a mismatch ends this
        // corpus with a failure.
        if (files.data != data) {
            std::fprintf(stderr, "%s does not cover the fixed data file\n", list.name);
            return false;
        }
        Bytes payload;
        for (const z64test::PackedListItem& item : list.items) {
            // Follows sameAs for one step only, so it must name an entry with bytes of its own.
            // Shared data is written out again for each entry: the second list gives 2528 bytes of
            // payload from 1024 bytes of data.
            const Bytes& bytes = item.sameAs >= 0
                                     ? list.items[static_cast<std::size_t>(item.sameAs)].bytes
                                     : item.bytes;
            payload.insert(payload.end(), bytes.begin(), bytes.end());
        }
        ok &= saveValid(corpus, "packed_list", list.name, files.index, payload);
    }
    const std::filesystem::path folder = corpus / "packed_list";
    // A span is the length first and the offset second. These two are the spans of the valid
    // two_entries list, so the count seeds below differ from a good index only in the count.
    const std::vector<z64test::PackedListSpan> spans = {{400, 0}, {624, 400}};
    ok &= save(folder / "empty", {});
    ok &= save(folder / "count_cut", {2, 0, 0});
    ok &= save(folder / "count_past_bytes", z64test::packedListIndex(spans, 3));
    ok &= save(folder / "huge_count", z64test::packedListIndex(spans, 0xFFFFFFFFu));
    // The first span runs from 1000 to 1100 and passes the end at 1024. The second ends exactly at
    // 1024 and would be fine by itself, so the first must be the reason for the refusal.
    ok &= save(folder / "entry_past_data", z64test::packedListIndex({{100, 1000}, {1, 1023}}));
    // Offset and length add up to 0x100000010, which is 0x10 in 32 bits. A range check that adds
    // them in 32 bits would let this entry through.
    ok &= save(folder / "offset_wraps", z64test::packedListIndex({{0x20, 0xFFFFFFF0u}}));
    return ok;
}

// ---- "OC9V" collision files

std::uint32_t collisionFileWord(const Bytes& b, std::size_t at) {
    // Collision files are little-endian, unlike the coded files, so getBig does not fit here.
    // Nothing checks the range; this is only for files that were just built as valid ones.
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Widened to 32 bits so that callers can add to it: the largest index 0xFFFF plus one stays 65536
// and does not wrap to 0.
std::uint32_t collisionFileHalf(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}

float collisionFileFloat(const Bytes& b, std::size_t at) {
    const std::uint32_t bits = collisionFileWord(b, at);
    float value;
    // Copying the bits keeps the value exactly as stored and avoids reading an integer through a
    // float pointer, which the language does not allow.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void collisionFileLine(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\n');
}

std::string collisionFileTriple(const char* what, float x, float y, float z) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %a %a %a", what, static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z));
    return line;
}

// What the collision_mesh target decodes a file to, read here from the file's bytes: the proxy
// count; per primitive its kind, centre and half extents (a sphere's radius three times, a
// cylinder's or capsule's radius, half length, radius); a mesh or hull proxy at the origin, then
// the mesh's vertices up to its largest index and its triangles, or the hull's vertices and
// faces.
Bytes collisionFilePayload(const Bytes& file) {
    Bytes out;
    // The data starts after the 16-byte header and the extra header, whose length at byte 9 is
    // signed. The offsets read below count from here and not from the start of the file.
    const std::size_t at = 16 + static_cast<std::size_t>(static_cast<std::int8_t>(file[9]));
    const std::uint32_t count = file[10];
    const std::uint8_t kind = file[11];
    if (kind == 1) {
        collisionFileLine(out, "proxies 1");
        collisionFileLine(out, collisionFileTriple("mesh", 0, 0, 0));
        const std::uint32_t triangles = collisionFileWord(file, at + 24);
        const std::size_t table = at + collisionFileWord(file, at + 28);
        const std::size_t vertices = at + collisionFileWord(file, at + 36);
        // The number of vertices is worked out from the largest index plus one. Vertices past that
        // one are therefore not listed, while unused ones below it are. The single triangle with
        // indices 0, 2 and 1 gives three.
        std::uint32_t used = 0;
        for (std::uint32_t i = 0; i < 3 * triangles; ++i)
            used = std::max(used, collisionFileHalf(file, table + 2 * i) + 1);
        for (std::uint32_t i = 0; i < used; ++i) {
            // A vertex takes 16 bytes, of which only the first three floats are read.
            const std::size_t v = vertices + 16 * std::size_t{i};
            collisionFileLine(out, collisionFileTriple("vertex", collisionFileFloat(file, v),
                                                       collisionFileFloat(file, v + 4),
                                                       collisionFileFloat(file, v + 8)));
        }
        for (std::uint32_t t = 0; t < triangles; ++t) {
            const std::size_t i = table + 6 * std::size_t{t};
            collisionFileLine(out, "triangle " + std::to_string(collisionFileHalf(file, i)) + " " +
                                       std::to_string(collisionFileHalf(file, i + 2)) + " " +
                                       std::to_string(collisionFileHalf(file, i + 4)));
        }
        return out;
    }
    if (kind == 2) {
        collisionFileLine(out, "proxies 1");
        collisionFileLine(out, collisionFileTriple("polyhedron", 0, 0, 0));
        const std::uint32_t faces = collisionFileWord(file, at + 16);
        const std::size_t faceTable = at + collisionFileWord(file, at + 20);
        const std::uint32_t vertices = collisionFileWord(file, at + 24);
        // In the hull block the vertex table's offset is a 16-bit number, while the face table's
        // offset above is a full word. Reading a word here would mix in the two bytes that follow.
        const std::size_t vertexTable = at + collisionFileHalf(file, at + 28);
        for (std::uint32_t i = 0; i < vertices; ++i) {
            const std::size_t v = vertexTable + 16 * std::size_t{i};
            collisionFileLine(out, collisionFileTriple("vertex", collisionFileFloat(file, v),
                                                       collisionFileFloat(file, v + 4),
                                                       collisionFileFloat(file, v + 8)));
        }
        for (std::uint32_t f = 0; f < faces; ++f) {
            const std::size_t i = faceTable + 6 * std::size_t{f};
            collisionFileLine(out, "face " + std::to_string(collisionFileHalf(file, i)) + " " +
                                       std::to_string(collisionFileHalf(file, i + 2)) + " " +
                                       std::to_string(collisionFileHalf(file, i + 4)));
        }
        return out;
    }
    // Both tables are indexed by the primitive's type, 0 to 3, and must stay in the same order.
    // The sizes are the bytes each type takes in the file, 20 floats for a box, 5 for a sphere and
    // 10 for the other two.
    static const char* const kNames[] = {"box", "sphere", "cylinder", "capsule"};
    static const std::size_t kBytes[] = {80, 20, 40, 40};
    // The lines are kept back because the proxy count comes first in the answer, and it is known
    // only once the unknown types have been left out.
    std::vector<std::string> lines;
    // The type bytes, one per entry, stand first, and the entries follow directly with no padding,
    // so the floats may lie at odd addresses.
    std::size_t entry = at + count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto type = static_cast<std::int8_t>(file[at + i]);
        // An unknown type has a type byte but no entry data, so entry must not move. In the mixed
        // list below, of types cylinder, 7, sphere, -1 and box, the data starts at at + 5, at + 45
        // and at + 65, and the answer counts three proxies.
        if (type < 0 || type > 3) continue;
        const auto f = [&](std::size_t k) { return collisionFileFloat(file, entry + 4 * k); };
        std::string line = collisionFileTriple(kNames[type], f(0), f(1), f(2));
        if (type == 0) line += collisionFileTriple(" half", f(16), f(17), f(18));
        if (type == 1) line += collisionFileTriple(" half", f(4), f(4), f(4));
        // Cylinder and capsule keep the half length in float 8 and the radius in float 9, so the
        // order is turned round to give radius, half length, radius.
        if (type >= 2) line += collisionFileTriple(" half", f(9), f(8), f(9));
        lines.push_back(line);
        entry += kBytes[type];
    }
    collisionFileLine(out, "proxies " + std::to_string(lines.size()));
    for (const std::string& line : lines) collisionFileLine(out, line);
    return out;
}

// A box at (1, 2, 3) of half extents (0.5, 1, 1.5), a sphere at (-4, 0, 0) of radius 2 and an
// upright capsule at (0, 5, 0) of half length 1 and radius 0.5.
std::vector<z64test::CollisionFileEntry> collisionFileBoxSphereCapsuleEntries() {
    // Kept apart from the file so that the damaged files can be built from the very same entries
    // with other header options.
    return {
        z64test::collisionBoxEntry({1, 2, 3}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 1, 1.5f}),
        z64test::collisionSphereEntry({-4, 0, 0}, 2),
        z64test::collisionCapsuleEntry({0, 5, 0}, {0, 1, 0}, 1, 0.5f)};
}

Bytes collisionFileBoxSphereCapsule() {
    return z64test::collisionListFile(collisionFileBoxSphereCapsuleEntries());
}

// One triangle facing +y: (0, 0, 0), (0, 0, 10), (10, 0, 0).
Bytes collisionFileOneTriangle() {
    // The index order 0, 2, 1 turns the winding: the edges (0, 0, 10) and (10, 0, 0) have the
    // cross product (0, 100, 0), which points to +y. With 0, 1, 2 the face would look down.
    return z64test::collisionMeshFile({{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, {{0, 2, 1}}});
}

// The two files for the tests go into the source tree on each run. The fuzz inputs follow only if
// a corpus folder is given; a null pointer means there is none and is no error.
bool writeCollisionFileKnownAnswers(const std::filesystem::path* corpus) {
    const std::filesystem::path testdata = z64test::sourceRoot() / "src/gfx/collision/testdata";
    bool ok = save(testdata / "box_sphere_capsule.oc9", collisionFileBoxSphereCapsule());
    ok &= save(testdata / "one_triangle.oc9", collisionFileOneTriangle());
    if (corpus == nullptr) return ok;
    const auto valid = [&](const std::string& name, const Bytes& file) {
        return saveValid(*corpus, "collision_mesh", name, file, collisionFilePayload(file));
    };
    ok &= valid("box_sphere_capsule.oc9", collisionFileBoxSphereCapsule());
    ok &= valid("one_triangle.oc9", collisionFileOneTriangle());
    z64test::CollisionFileOptions o;
    // Three extra bytes move the data to offset 19, off every natural alignment, and the trailing
    // bytes check that what follows the last entry is ignored.
    o.extraHeader = {1, 2, 3};
    o.trailing = {9, 9};
    const std::vector<z64test::CollisionFileEntry> mixed = {
        z64test::collisionCylinderEntry({0, 1, 0}, {0.6f, 0.8f, 0}, 2, 0.25f),
        z64test::collisionUnknownEntry(7),
        z64test::collisionSphereEntry({3, 3, 3}, 0.5f),
        z64test::collisionUnknownEntry(-1),
        z64test::collisionBoxEntry({0, 0, -2}, {{{0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1}}},
                                   {1, 2, 3}),
    };
    ok &= valid("mixed_list_extra_header.oc9", z64test::collisionListFile(mixed, o));
    z64test::CollisionHullOptions hull;
    hull.version = 52;
    ok &= valid("unit_cube_hull.oc9",
                z64test::collisionBlockFile(
                    2, z64test::collisionHullBlock(z64test::collisionHullCube(), hull)));
    z64test::CollisionMeshBlockOptions mesh;
    mesh.children = 3;
    mesh.leafSize = 2;
    mesh.planes = true;
    // Clears the extra header and trailing bytes left from the mixed list, which would otherwise
    // end up in the room mesh file too.
    o = {};
    // A mesh file holds one mesh whatever its count byte says. The expected payload takes its mesh
    // branch without looking at the count and answers a single proxy.
    o.entryCount = 3;
    const Bytes room = z64test::collisionMeshBlock(z64test::collisionMeshBoxRoom(2.0f), mesh);
    ok &= valid("room_mesh_three_entries.oc9", z64test::collisionBlockFile(1, room, o));

    // Damaged files.
    const std::filesystem::path folder = *corpus / "collision_mesh";
    const Bytes list = collisionFileBoxSphereCapsule();
    // Each damage starts from default options, so every file has only the fault that its own
    // function sets.
    const auto damaged = [&](const std::string& name, auto damage) {
        z64test::CollisionFileOptions d;
        damage(d);
        return save(folder / name,
                    z64test::collisionListFile(collisionFileBoxSphereCapsuleEntries(), d));
    };
    using Options = z64test::CollisionFileOptions;
    ok &= damaged("version_49.bin", [](Options& d) { d.version = 49; });
    ok &= damaged("no_entries.bin", [](Options& d) { d.entryCount = 0; });
    // The count byte is read as signed in these seeds: 0xFF stands for -1 and the next one, 0x80,
    // for -128.
    ok &= damaged("count_minus_one.bin", [](Options& d) { d.entryCount = 0xFF; });
    ok &= damaged("count_minus_128.bin", [](Options& d) { d.entryCount = 0x80; });
    ok &= damaged("count_past_entries.bin", [](Options& d) { d.entryCount = 5; });
    // Read as a signed length, 0x80 is -128, which would put the data at 16 - 128, before the
    // start of the file.
    ok &= damaged("negative_extra.bin", [](Options& d) { d.extraLength = 0x80; });
    ok &= damaged("total_below_header.bin", [](Options& d) { d.totalLength = 15; });
    // Header and extra header together need 16 + 20 = 36 bytes. The total of 30 is enough for the
    // fixed header, so a check against 16 alone does not catch this one.
    ok &= damaged("total_below_extra.bin", [](Options& d) {
        d.extraHeader.assign(20, 0xEE);
        d.totalLength = 30;
    });
    // One byte less than the true length makes the last entry cross the stated end although its
    // bytes are there. The next file goes the other way and states one byte more than exists.
    ok &= damaged("entry_past_end.bin",
                  [&](Options& d) { d.totalLength = static_cast<std::uint32_t>(list.size() - 1); });
    ok &= damaged("total_past_bytes.bin",
                  [&](Options& d) { d.totalLength = static_cast<std::uint32_t>(list.size() + 1); });
    ok &= save(folder / "nan_radius.bin",
               z64test::collisionListFile({z64test::collisionSphereEntry({0, 0, 0}, NAN)}));
    // Back to the defaults, which also drops the version set for the valid hull, so the size stays
    // the only difference. 65536 is the first size that 16 bits cannot hold.
    hull = {};
    hull.sizeField = 65536;
    hull.length = 65536;
    ok &= save(folder / "hull_65536.bin",
               z64test::collisionBlockFile(
                   2, z64test::collisionHullBlock(z64test::collisionHullCube(), hull)));
    mesh = {};
    mesh.lengthField = 47;
    ok &= save(folder / "mesh_length_below_header.bin",
               z64test::collisionBlockFile(
                   1, z64test::collisionMeshBlock(z64test::collisionMeshTwoLevels(), mesh)));
    return ok;
}

// Writes the inputs of one fuzz target after the other. The names of the folders are the names of
// the targets and need not match the corpus function, as with zpsCorpus and "posteffect". The
// table and the system data come from main, which has already written them as test files.
bool writeValidCorpus(const std::filesystem::path& corpus, const Bytes& table,
                      const Bytes& system) {
    bool ok = true;
    ok &= saveValid(corpus, "codec", "coded_v2_table", codedFile(table, 0x0BADF00Du), table);
    const Bytes small = textBytes("<Table><Row a=\"1\"/></Table>");
    ok &= saveValid(corpus, "codec", "coded_v2_small", codedFile(small, 99), small);
    const Bytes image = systemImage(system, 1024, 0x0DDBA11u);
    // The image decodes to its full length, so the expected data is the 600 bytes followed by
    // zeros up to 1024.
    Bytes systemPayload = system;
    systemPayload.resize(1024, 0);
    ok &= !image.empty() && saveValid(corpus, "codec", "system_1024", image, systemPayload);

    // Control byte: chunk size index in bits 0-1, three workers with bit 2.
    const Bytes data3000 = z64test::patternBytes(3000, 9);
    // 6 is binary 110, which is size index 2 for chunks of 1024 bytes together with the worker
    // bit. The index must fit the stream appended after it. 3000 bytes give chunks of 1024, 1024
    // and 952.
    Bytes input{6};
    const Bytes stream1024 = z64test::chunkStream(data3000, 1024);
    input.insert(input.end(), stream1024.begin(), stream1024.end());
    ok &= saveValid(corpus, "chunk_stream", "chunks_1024_three_workers", input, data3000);
    const Bytes data100 = z64test::patternBytes(100, 4);
    // Assigning replaces the whole earlier input, so only the new control byte stands before the
    // second stream. Index 0 means chunks of 16 bytes; 100 bytes make seven of them, the last with
    // 4.
    input = {0};
    const Bytes stream16 = z64test::chunkStream(data100, 16);
    input.insert(input.end(), stream16.begin(), stream16.end());
    ok &= saveValid(corpus, "chunk_stream", "chunks_16_one_worker", input, data100);

    const std::vector<z64test::PackageEntry> package = {
        {"first", z64test::patternBytes(120, 21), 1},
        {"empty", {}, 2},
        {"third", textBytes("third entry"), 3},
    };
    // The entries' data in order, the empty one adding nothing. Compression must not change what
    // is read, so the plain and the compressed package share this payload.
    Bytes packagePayload;
    for (const auto& entry : package)
        packagePayload.insert(packagePayload.end(), entry.data.begin(), entry.data.end());
    ok &=
        saveValid(corpus, "package", "plain_three", z64test::packageImage(package), packagePayload);
    ok &= saveValid(corpus, "package", "compressed_three", z64test::compressedPackage(package),
                    packagePayload);

    // The names stand in the file in an order that is not sorted, so the sorted payload also shows
    // that the answer does not just repeat the file's order.
    const std::vector<z64test::PakEntry> pak = {
        {"\\b.bin", z64test::patternBytes(90, 31), z64test::pakKey(5)},
        {"\\a\\c.txt", textBytes("pak text"), z64test::pakKey(6)},
    };
    std::vector<std::pair<std::string, Bytes>> pakNames;
    for (const auto& entry : pak) pakNames.emplace_back(entry.name, entry.data);
    ok &= saveValid(corpus, "pak", "combined_two", z64test::pakFile(pak, true),
                    nameLines(pakNames, true));
    ok &= saveValid(corpus, "pak", "plain_two", z64test::pakFile(pak, false),
                    nameLines(pakNames, true));

    const std::vector<z64test::ResourceItem> items = {
        {"tex/a.dds", z64test::patternBytes(64, 41), 1},
        {"none", {}, 2},
        {"b", textBytes("bee"), 3},
    };
    std::vector<std::pair<std::string, Bytes>> itemNames;
    for (const auto& item : items) itemNames.emplace_back(item.name, item.data);
    // The archive's answer keeps the order of the file, and the item without data still gives its
    // name line. Both versions hold the same items and must answer the same.
    ok &= saveValid(corpus, "resource_archive", "v1_three", z64test::resourceArchive(items, 1, 0),
                    nameLines(itemNames, false));
    ok &= saveValid(corpus, "resource_archive", "v0_three", z64test::resourceArchive(items, 0, 0),
                    nameLines(itemNames, false));

    // Valid samples are named "valid_<name>".
    for (const z64test::CodeBlobSample& s : z64test::codeBlobSamples()) {
        // A sample without a summary is one with no answer to compare and becomes a plain seed.
        // For the others substr drops the six characters of "valid_", since the folder already
        // says so; a shorter name would make it throw.
        ok &= s.summary.empty()
                  ? save(corpus / "code_blob" / s.name, s.blob)
                  : saveValid(corpus, "code_blob", s.name.substr(6), s.blob, s.summary);
    }
    ok &= writeV9tCorpus(corpus);
    ok &= z64test::saveSoundBankCorpus(corpus);
    ok &= z64test::saveStreamCorpus(corpus);
    for (const z64test::ShaderCorpusFile& f : z64test::shaderFileCorpus()) {
        ok &= f.valid ? saveValid(corpus, "shader_file", f.name, f.bytes, f.payload)
                      : save(corpus / "shader_file" / f.name, f.bytes);
    }
    for (const z64test::ModelCorpusFile& f : z64test::modelFileCorpus()) {
        ok &= f.valid ? saveValid(corpus, "model", f.name, f.bytes, f.payload)
                      : save(corpus / "model" / f.name, f.bytes);
    }
    for (const z64test::ShapeCorpusFile& f : z64test::shapeFileCorpus()) {
        ok &= f.valid ? saveValid(corpus, "shape", f.name, f.bytes, f.payload)
                      : save(corpus / "shape" / f.name, f.bytes);
    }
    for (const z64test::ZpsCorpusFile& f : z64test::zpsCorpus()) {
        ok &= f.valid ? saveValid(corpus, "posteffect", f.name, f.bytes, f.payload)
                      : save(corpus / "posteffect" / f.name, f.bytes);
    }
    // This corpus has no payloads, so its files all go in as plain seeds and only the reading
    // itself is tried. The event commands, effect timeline and register table inputs below are
    // handled the same way.
    for (const z64test::ShaderGeneralCorpusFile& f : z64test::shaderGeneralCorpus())
        ok &= save(corpus / "shader_general" / f.name, f.bytes);
    for (const z64test::ShaderKindCorpusFile& f : z64test::shaderKindCorpus()) {
        ok &= f.valid ? saveValid(corpus, "shader_kind", f.name, f.bytes, f.payload)
                      : save(corpus / "shader_kind" / f.name, f.bytes);
    }
    ok &= writeShaderKindAccessoryCorpus(corpus);
    for (const z64test::ShaderBRDFCorpusFile& f : z64test::shaderBRDFCorpus()) {
        ok &= f.valid ? saveValid(corpus, "multi_brdf", f.name, f.bytes, f.payload)
                      : save(corpus / "multi_brdf" / f.name, f.bytes);
    }
    for (const z64test::ShaderListCorpusFile& f : z64test::shaderListCorpus()) {
        ok &= f.valid ? saveValid(corpus, "shader_list", f.name, f.bytes, f.payload)
                      : save(corpus / "shader_list" / f.name, f.bytes);
    }
    for (const z64test::UILayoutCorpusFile& f : z64test::uiLayoutCorpus()) {
        ok &= f.valid ? saveValid(corpus, "ui_layout", f.name, f.bytes, f.payload)
                      : save(corpus / "ui_layout" / f.name, f.bytes);
    }
    for (const z64test::CurveFileCorpusFile& f : z64test::curveFileCorpus()) {
        ok &= f.valid ? saveValid(corpus, "curve_file", f.name, f.bytes, f.payload)
                      : save(corpus / "curve_file" / f.name, f.bytes);
    }
    for (const z64test::CameraQuakeCorpusFile& f : z64test::cameraQuakeCorpus()) {
        ok &= f.valid ? saveValid(corpus, "camera_quake", f.name, f.bytes, f.payload)
                      : save(corpus / "camera_quake" / f.name, f.bytes);
    }
    for (const z64test::EffectDataCorpusFile& f : z64test::effectDataCorpus()) {
        // The payload of this corpus is text and not bytes, so it needs the conversion; the
        // particle block and effect program corpora are alike in this.
        ok &= f.valid ? saveValid(corpus, "effect_data", f.name, f.bytes, textBytes(f.payload))
                      : save(corpus / "effect_data" / f.name, f.bytes);
    }
    for (const z64test::EffectMeshCorpusFile& f : z64test::effectMeshCorpus()) {
        ok &= f.valid ? saveValid(corpus, "effect_mesh", f.name, f.bytes, f.payload)
                      : save(corpus / "effect_mesh" / f.name, f.bytes);
    }
    for (const z64test::ParticleBlockCorpusFile& f : z64test::particleBlockCorpus()) {
        ok &= f.valid ? saveValid(corpus, "particle_block", f.name, f.bytes, textBytes(f.payload))
                      : save(corpus / "particle_block" / f.name, f.bytes);
    }
    for (const z64test::EffectProgramCorpusFile& f : z64test::effectProgramCorpus()) {
        ok &= f.valid ? saveValid(corpus, "effect_program", f.name, f.bytes, textBytes(f.payload))
                      : save(corpus / "effect_program" / f.name, f.bytes);
    }
    for (const z64test::EffectBaseCorpusFile& f : z64test::effectBaseCorpus()) {
        ok &= f.valid ? saveValid(corpus, "effect_base", f.name, f.bytes, f.payload)
                      : save(corpus / "effect_base" / f.name, f.bytes);
    }
    for (const z64test::UIStyleCorpusFile& f : z64test::uiStyleCorpus()) {
        ok &= f.valid ? saveValid(corpus, "ui_style", f.name, f.bytes, f.payload)
                      : save(corpus / "ui_style" / f.name, f.bytes);
    }
    for (const z64test::UIAnimCorpusFile& f : z64test::uiAnimCorpus()) {
        ok &= f.valid ? saveValid(corpus, "ui_anim", f.name, f.bytes, f.payload)
                      : save(corpus / "ui_anim" / f.name, f.bytes);
    }
    for (const z64test::FontTextCorpusFile& f : z64test::fontTextCorpus()) {
        ok &= f.valid ? saveValid(corpus, "font_glyphs", f.name, f.bytes, f.payload)
                      : save(corpus / "font_glyphs" / f.name, f.bytes);
    }
    for (const z64test::JTextCorpusFile& f : z64test::jtextLayoutCorpus()) {
        ok &= f.valid ? saveValid(corpus, "jtext_layout", f.name, f.bytes, f.payload)
                      : save(corpus / "jtext_layout" / f.name, f.bytes);
    }
    for (const z64test::MotionCorpusFile& f : z64test::motionFileCorpus()) {
        ok &= f.valid ? saveValid(corpus, "motion", f.name, f.bytes, f.payload)
                      : save(corpus / "motion" / f.name, f.bytes);
    }
    for (const z64test::RasterCorpusFile& f : z64test::rasterCorpus()) {
        ok &= f.valid ? saveValid(corpus, "raster", f.name, f.bytes, f.payload)
                      : save(corpus / "raster" / f.name, f.bytes);
    }
    for (const z64test::EffectPackIndexCorpusFile& f : z64test::effectPackIndexCorpus()) {
        ok &= f.valid ? saveValid(corpus, "effect_pack_index", f.name, f.bytes, f.payload)
                      : save(corpus / "effect_pack_index" / f.name, f.bytes);
    }
    for (const z64test::PlacementCorpusFile& f : z64test::placementCorpus()) {
        ok &= f.valid ? saveValid(corpus, "placement", f.name, f.bytes, f.payload)
                      : save(corpus / "placement" / f.name, f.bytes);
    }
    for (const z64test::TerrainShaderCorpusFile& f : z64test::terrainShaderCorpus()) {
        ok &= f.valid ? saveValid(corpus, "terrain_shader", f.name, f.bytes, f.payload)
                      : save(corpus / "terrain_shader" / f.name, f.bytes);
    }
    for (const z64test::EffectPackTableCorpusFile& f : z64test::effectPackTableCorpus()) {
        ok &= f.valid ? saveValid(corpus, "effect_pack_table", f.name, f.bytes, f.payload)
                      : save(corpus / "effect_pack_table" / f.name, f.bytes);
    }
    for (const z64test::CharaShaderParamCorpusFile& f : z64test::charaShaderParamCorpus()) {
        ok &= f.valid ? saveValid(corpus, "chara_shader_param", f.name, f.bytes, f.payload)
                      : save(corpus / "chara_shader_param" / f.name, f.bytes);
    }
    for (const z64test::EventMessageCorpusFile& f : z64test::eventMessageCorpus()) {
        ok &= f.valid ? saveValid(corpus, "event_messages", f.name, f.bytes, f.payload)
                      : save(corpus / "event_messages" / f.name, f.bytes);
    }
    for (const z64test::EventScriptCorpusFile& f : z64test::eventScriptCorpus()) {
        ok &= f.valid ? saveValid(corpus, "event_script", f.name, f.bytes, f.payload)
                      : save(corpus / "event_script" / f.name, f.bytes);
    }
    for (const z64test::EventProcessCorpusFile& f : z64test::eventProcessCorpus()) {
        ok &= f.valid ? saveValid(corpus, "event_process", f.name, f.bytes, f.payload)
                      : save(corpus / "event_process" / f.name, f.bytes);
    }
    for (const z64test::EventCheckCorpusFile& f : z64test::eventCheckCorpus()) {
        ok &= f.valid ? saveValid(corpus, "event_check", f.name, f.bytes, f.payload)
                      : save(corpus / "event_check" / f.name, f.bytes);
    }
    for (const z64test::EventCommandsCorpusFile& f : z64test::eventCommandsCorpus())
        ok &= save(corpus / "event_commands" / f.name, f.bytes);
    for (const z64test::EzTimelineCorpusFile& f : z64test::ezEffectTimelineCorpus())
        ok &= save(corpus / "ez_effect_timeline" / f.name, f.bytes);
    for (const z64test::BalloonSelectCorpusFile& f : z64test::balloonSelectCorpus()) {
        ok &= f.valid ? saveValid(corpus, "balloon_select", f.name, f.bytes, f.payload)
                      : save(corpus / "balloon_select" / f.name, f.bytes);
    }
    for (const z64test::RegisterTableCorpusFile& f : z64test::registerTableCorpus())
        ok &= save(corpus / "shader_register_table" / f.name, f.bytes);
    ok &= writeMovieCorpus(corpus);
    ok &= writePackedListCorpus(corpus);
    ok &= writeStreamSetCorpus(corpus);
    for (const z64test::VideoStreamsetSeed& seed : z64test::videoStreamsetSeeds()) {
        // There is no valid flag here: a seed is valid if it carries a payload, and the payload
        // may be read only after that test.
        ok &= seed.payload
                  ? saveValid(corpus, "video_streamset", seed.name, seed.file, *seed.payload)
                  : save(corpus / "video_streamset" / seed.name, seed.file);
    }
    for (const z64test::TerrainCorpusFile& f : z64test::terrainCorpus()) {
        ok &= f.valid ? saveValid(corpus, "terrain", f.name, f.bytes, f.payload)
                      : save(corpus / "terrain" / f.name, f.bytes);
    }
    return ok;
}

// The effect placement file: the saved text beside the placement tests, and with a corpus
// folder the effect_placement target's inputs (valid ones beside what they place).
bool writeEffectPlacementKnownAnswers(const std::filesystem::path* corpus) {
    using z64test::EffectPlacementEntry;
    const std::vector<EffectPlacementEntry> sample = z64test::effectPlacementSampleEntries();
    bool ok = save(z64test::sourceRoot() / "src/field/env/testdata/effect_placement_saved.xml",
                   textBytes(z64test::effectPlacementDocument(sample)));
    if (corpus == nullptr) return ok;
    EffectPlacementEntry bare;
    bare.bare = true;
    EffectPlacementEntry capital = sample[0];
    capital.element = "Effect";
    // Takes the first and the third sample entry, so the sample must keep at least three. The
    // document built from this list also has another root name, which the reader has to accept.
    const std::vector<EffectPlacementEntry> mixed = {bare, capital, sample[2]};
    const char* target = "effect_placement";
    ok &= saveValid(*corpus, target, "sample", textBytes(z64test::effectPlacementDocument(sample)),
                    textBytes(z64test::effectPlacementReadBack(sample)));
    ok &= saveValid(*corpus, target, "bare_and_capital",
                    textBytes(z64test::effectPlacementDocument(mixed, "placements")),
                    textBytes(z64test::effectPlacementReadBack(mixed)));
    ok &= saveValid(*corpus, target, "empty_root", textBytes(z64test::effectPlacementDocument({})),
                    textBytes(z64test::effectPlacementReadBack({})));
    const std::string whole = z64test::effectPlacementDocument(sample);
    // Half of the text leaves the root element open, so this is no longer well-formed XML.
    ok &= save(*corpus / target / "cut_short", textBytes(whole.substr(0, whole.size() / 2)));
    ok &= save(*corpus / target / "empty", Bytes{});
    // Numbers at the edge of what a reader may meet: an integer past 32 bits, values that are not
    // finite, a list with an empty and a non-numeric part, thousandths ending in 5 that test
    // rounding, and an empty attribute.
    ok &= save(*corpus / target / "odd_numbers",
               textBytes("<root><effect eff_no=\"99999999999\" pos=\"nan,inf,-1e30\" "
                         "rot=\"1,,x\" scale=\"0.005,-0.005,0.015\"/><effect pos=\"\"/></root>"));
    return ok;
}

}  // namespace

// Returns 2 for a wrong number of arguments before anything is written, 1 if some file could not
// be built or saved, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <data testdata> <files testdata> [corpus]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dataDir = argv[1];
    const std::filesystem::path filesDir = argv[2];
    std::filesystem::create_directories(dataDir);
    std::filesystem::create_directories(filesDir);
    bool ok = true;

    // Coded data file: a small table with repeats, so matches and literal runs both occur.
    Bytes table = textBytes(
        "<Table>\n"
        "  <Row id=\"1\" name=\"Healing Salve\" price=\"120\" weight=\"3\"/>\n"
        "  <Row id=\"2\" name=\"Healing Salve+\" price=\"240\" weight=\"3\"/>\n"
        "  <Row id=\"3\" name=\"Antidote\" price=\"80\" weight=\"1\"/>\n"
        "  <Row id=\"4\" name=\"Smoke Bomb\" price=\"95\" weight=\"2\"/>\n"
        "</Table>\n");
    const Bytes noise = z64test::patternBytes(700, 7);
    // The added bytes become part of the table, and both the coded file and the expected file are
    // written after this, so the two agree.
    table.insert(table.end(), noise.begin(), noise.end());
    ok &= save(dataDir / "table.xml.e", codedFile(table, 0x00C0FFEEu));
    ok &= save(dataDir / "table.xml.expected", table);

    // System data image of 1024 bytes: mostly small values, zeros at the end.
    Bytes system(600, 0);
    for (std::size_t i = 0; i < 560; ++i)
        system[i] = static_cast<std::uint8_t>((i * 7 + i / 13) % 23);
    const Bytes image = systemImage(system, 1024, 0x12345678u);
    // If the image could not be built, nothing is saved and the run counts as failed; an old image
    // in the folder then stays as it was.
    ok &= !image.empty() && save(dataDir / "system_1024.dat", image);
    Bytes systemPayload = system;
    systemPayload.resize(1024, 0);
    ok &= save(dataDir / "system_1024.expected", systemPayload);

    // Pak with a combined (keyed) data area: two entries.
    const z64test::PakEntry first{"\\data\\first.bin", z64test::patternBytes(300, 3),
                                  z64test::pakKey(1)};
    const z64test::PakEntry second{"\\data\\sub\\second.txt",
                                   textBytes("second entry of the pak\n"), z64test::pakKey(2)};
    // Each entry gets an expected file of its own, so a test can look up one name without knowing
    // the other.
    ok &= save(filesDir / "two_entries.pak", z64test::pakFile({first, second}, true));
    ok &= save(filesDir / "two_entries.pak.first.expected", first.data);
    ok &= save(filesDir / "two_entries.pak.second.expected", second.data);

    // Resource archive, version 1: three items, one absent.
    const std::vector<z64test::ResourceItem> items = {
        {"model/body.mdl", z64test::patternBytes(200, 11), 0x11},
        {"absent.tex", {}, 0x22},
        {"anim/walk.mot", textBytes("walk motion data"), 0x33},
    };
    const Bytes archive = z64test::resourceArchive(items, 1, 0);
    ok &= save(filesDir / "three_items.vantor", archive);
    // The data of all items joined in order. The absent one adds nothing, so the file has 200 + 16
    // = 216 bytes.
    Bytes dataArea;
    for (const auto& item : items)
        dataArea.insert(dataArea.end(), item.data.begin(), item.data.end());
    ok &= save(filesDir / "three_items.vantor.expected", dataArea);

    // Chunk stream of 256-byte chunks over 1000 bytes (four chunks).
    const Bytes streamData = z64test::patternBytes(1000, 5);
    // The last chunk is short: three of 256 bytes and one of 232.
    ok &= save(filesDir / "chunks_256.zcs", z64test::chunkStream(streamData, 256));
    ok &= save(filesDir / "chunks_256.expected", streamData);
    ok &= z64test::writeStreamKnownAnswers();
    // Effect mesh file of three meshes in the three index formats.
    ok &= save(z64test::sourceRoot() / "src/gfx/effect/testdata/three_formats.me9v",
               z64test::effectMeshFile(z64test::effectMeshThreeFormats()));
    const std::filesystem::path corpus = argc == 4 ? argv[3] : "";
    // Points into corpus, which must therefore live until the last call below. Null tells the
    // writers to leave out the fuzz inputs and write just the test files.
    const std::filesystem::path* corpusDir = argc == 4 ? &corpus : nullptr;
    ok &= z64test::writeHullKnownAnswers(corpusDir);
    ok &= z64test::writeMeshKnownAnswers(corpusDir);
    ok &= z64test::writeHeightFieldKnownAnswers(corpusDir);
    ok &= writeCollisionFileKnownAnswers(corpusDir);
    ok &= writeEffectPlacementKnownAnswers(corpusDir);
    if (argc == 4) ok &= writeValidCorpus(argv[3], table, system);
    return ok ? 0 : 1;
}
