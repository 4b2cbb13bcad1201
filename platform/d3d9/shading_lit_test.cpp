// Tests of the skinned and lit vertex programs: bone blending through the vertex fetch, the rigid
// transform, the lights, the skinned normal, the fog amount and the shadow coordinates. Expected
// values are worked by hand in the comments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/program_bench_test_support.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/raster_setup.h"

namespace d3d9::raster {
namespace shading_lit_test {

using testing::ProgramBench;

// Goes into the fog and s words of kVertexLit, the two parameters that these tests also run
// without a register.
constexpr DWORD kNone = kNoRegister;
// The tolerance is absolute. The largest value compared with it is 106 (the last bone's y), where
// neighbouring floats are about 7.6e-6 apart, so larger inputs would need exactly representable
// results or a wider tolerance.
constexpr float kLitTolerance = 1e-5f;

// ---------------------------------------------------------------------------------------------
// Skinning through the vertex fetch

// A skinned vertex: position (1, 2, 3), 16 bytes of weights, 16 of indices, the normal.
struct LitSkinVertex {
    // The defaults matter: the blended positions in the case table are worked from (1, 2, 3), and
    // the test compares the fetched normal with this one.
    float x = 1.0f, y = 2.0f, z = 3.0f;
    // Sixteen bytes hold the widest element used, a FLOAT4. A narrower type reads just the front,
    // so a case can put values behind it that must not count.
    std::uint8_t weights[16] = {};
    std::uint8_t indices[16] = {};
    float normal[3] = {0.0f, 0.0f, 1.0f};
};
// The vertex elements below name the offsets 12, 28 and 44 as plain numbers. 12 + 16 + 16 + 12 =
// 56 leaves no room for padding, so a changed member breaks the build here instead of shifting
// what the fetch reads.
static_assert(sizeof(LitSkinVertex) == 56);

// Raw storage, so that one column of the case table can hold floats or bytes; the declaration type
// beside it decides how the fetch reads them.
struct LitBytes {
    std::uint8_t b[16] = {};
};
// Copies the floats' own bytes, which fill the array exactly, as a vertex buffer would hold them.
LitBytes litFloats(float a, float b, float c, float d) {
    LitBytes out;
    const float f[4] = {a, b, c, d};
    std::memcpy(out.b, f, sizeof f);
    return out;
}
// Sets the four bytes that a UBYTE4 or UBYTE4N element reads; the other twelve stay zero.
LitBytes litUbytes(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    LitBytes out;
    out.b[0] = a;
    out.b[1] = b;
    out.b[2] = c;
    out.b[3] = d;
    return out;
}

// Lies outside the D3DDECLTYPE values, so it cannot be mistaken for a real type. It tells the test
// to leave the element out of the declaration.
constexpr BYTE kLitNoElement = 0xFF;

// One vertex format with its data. A type of kLitNoElement means that the element is absent, and
// its bytes are then still in the vertex but nothing declares them.
struct LitSkinCase {
    const char* what;
    BYTE weightType;
    LitBytes weights;
    BYTE indexType;
    LitBytes indices;
    // Follows from the weight type alone, not from how many weights are nonzero; it is 0 when
    // there is no weight element.
    int influences;  // VertexInput::weightCount
    // Holds the position before the clip matrix; the test applies that matrix to it by hand.
    float q[3];      // the blended position
};

// Palette at c256: bone 0 moves by (10, 0, 0), bone 1 scales by 2, bone 2 moves by (0, 0, 5),
// bone 3 swaps x and y, bone 255 (rows c1021..c1023, the last of the file) moves by (0, 100, 0).
// Of (1, 2, 3) they make (11, 2, 3), (2, 4, 6), (1, 2, 8), (2, 1, 3) and (1, 102, 3).
void litSetBones(ProgramBench& f, DWORD palette) {
    // Each bone is three rows of (x, y, z, translation); the fourth row of the matrix is implied.
    // The translations differ from bone to bone, so a wrong pick shows in the sum.
    const float rows[5][3][4] = {{{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}},
                                 {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}},
                                 {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 5}},
                                 {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},
                                 {{1, 0, 0, 0}, {0, 1, 0, 100}, {0, 0, 1, 0}}};
    // With the palette at c256, bone 255 ends at 256 + 3 * 255 + 2 = 1023. A higher palette would
    // push it past the last register. Bones 4 to 254 are not set, so a case should not name them.
    const DWORD bones[5] = {0, 1, 2, 3, 255};
    for (int b = 0; b < 5; ++b)
        for (DWORD k = 0; k < 3; ++k) {
            const float* r = rows[b][k];
            // Bone 3's second row, for example, goes to c(256 + 9 + 1) = c266.
            f.vc(palette + 3 * bones[b] + k, r[0], r[1], r[2], r[3]);
        }
}

TEST(LitPrograms, SkinnedBlendsTheBonesTheElementsName) {
    // Each case goes the whole way from vertex bytes through rasterReadLayout and rasterFetch to
    // shadeVertex, so the test covers both how the declaration sets the influence count and how
    // the program uses it.
    const BYTE F1 = D3DDECLTYPE_FLOAT1, F2 = D3DDECLTYPE_FLOAT2, F3 = D3DDECLTYPE_FLOAT3,
               F4 = D3DDECLTYPE_FLOAT4, U4 = D3DDECLTYPE_UBYTE4, U4N = D3DDECLTYPE_UBYTE4N,
               none = kLitNoElement;
    // clang-format off
    const LitSkinCase cases[] = {
        {"one bone at weight 1", F1, litFloats(1, 0.5f, 0.5f, 0.5f), U4, litUbytes(1, 0, 2, 3),
         1, {2, 4, 6}},
        // 0.5 (11, 2, 3) + 0.25 (2, 4, 6) + 0.125 (1, 2, 8) + 0.125 (2, 1, 3).
        {"four bones summing to 1", F4, litFloats(0.5f, 0.25f, 0.125f, 0.125f), U4,
         litUbytes(0, 1, 2, 3), 4, {6.375f, 2.375f, 4.375f}},
        // (11, 2, 3) + (1, 2, 8) + 0.5 (2, 4, 6): not normalised.
        {"weights used as given", F4, litFloats(1, 1, 0.5f, 0), U4, litUbytes(0, 2, 1, 3),
         4, {13, 6, 14}},
        {"FLOAT1 gives one influence", F1, litFloats(0.5f, 1, 1, 1), U4, litUbytes(1, 0, 0, 0),
         1, {1, 2, 3}},
        {"FLOAT2 gives two", F2, litFloats(0.5f, 0.5f, 1, 1), U4, litUbytes(1, 2, 0, 0),
         2, {1.5f, 3, 7}},
        {"FLOAT3 gives three", F3, litFloats(1, 1, 1, 1), U4, litUbytes(0, 1, 2, 3),
         3, {14, 8, 17}},
        // Bytes 255 on bones 0 and 3: (11, 2, 3) + (2, 1, 3).
        {"UBYTE4N gives four", U4N, litUbytes(255, 0, 0, 255), U4, litUbytes(0, 1, 2, 3),
         4, {13, 3, 6}},
        {"no weights: index 0 at weight 1", none, {}, U4, litUbytes(2, 1, 1, 1), 0, {1, 2, 8}},
        {"no weights nor indices: bone 0", none, {}, none, {}, 0, {11, 2, 3}},
        {"float indices truncate", F2, litFloats(1, 1, 0, 0), F4, litFloats(2.75f, 0.5f, 9, 9),
         2, {12, 4, 11}},
        {"the last bone of the file", F2, litFloats(1, 1, 0, 0), U4, litUbytes(255, 1, 0, 0),
         2, {3, 106, 9}},
        // Bone 256's rows would start at c1024.
        {"a bone past c1023 adds nothing", F2, litFloats(1, 1, 0, 0), F4,
         litFloats(256, 1, 0, 0), 2, {2, 4, 6}},
        {"a negative index adds nothing", F2, litFloats(1, 1, 0, 0), F4,
         litFloats(-2, 1, 0, 0), 2, {2, 4, 6}},
        {"a huge index adds nothing", F2, litFloats(1, 1, 0, 0), F4,
         litFloats(1e30f, 1, 0, 0), 2, {2, 4, 6}},
    };
    // clang-format on
    for (const LitSkinCase& c : cases) {
        // Names the case in a failure message, as all cases share the same checks.
        SCOPED_TRACE(c.what);
        ProgramBench f;
        // Clip = (2 qx + 1, qy, qz, 1).
        f.vc(0, 2, 0, 0, 1);
        // Only x is scaled and shifted, so a result that missed the clip matrix would differ in x.
        f.vc(1, 0, 1, 0, 0);
        f.vc(2, 0, 0, 1, 0);
        f.vc(3, 0, 0, 0, 1);
        // Starts far above the matrix in c0..c3, at the one place where bone 255 still ends on the
        // last register.
        litSetBones(f, 256);
        f.vertexProgram({kVertexSkinned, 0, 256});
        LitSkinVertex vertex;
        // All sixteen bytes are copied whatever the type. With FLOAT1, the three weights behind
        // the first are therefore present in the stream and must be ignored.
        std::memcpy(vertex.weights, c.weights.b, 16);
        std::memcpy(vertex.indices, c.indices.b, 16);
        std::vector<D3DVERTEXELEMENT9> elements = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 44, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0}};
        // Leaving the element out, not giving it zero weights, is what leads to a count of 0 and
        // the single bone at weight 1.
        if (c.weightType != none)
            elements.push_back({0, 12, c.weightType, 0, D3DDECLUSAGE_BLENDWEIGHT, 0});
        if (c.indexType != none)
            elements.push_back({0, 28, c.indexType, 0, D3DDECLUSAGE_BLENDINDICES, 0});
        DrawState state;
        // The state keeps a pointer into the vector, so this has to follow the push_back calls,
        // which may move the storage. The vector and the vertex must both outlive the fetch.
        state.elements = elements.data();
        state.elementCount = elements.size();
        state.streams[0] = {reinterpret_cast<const std::uint8_t*>(&vertex), sizeof vertex, 0,
                            sizeof vertex};
        // Comes after the registers and the program are set, so that the state takes the bench as
        // fully set up.
        state.shading = f.shading;
        const detail::RasterLayout layout = detail::rasterReadLayout(state);
        VertexInput in{};
        ASSERT_TRUE(detail::rasterFetch(state, layout, 0, in));
        // Checked before the loop below, which overwrites each weight from this count on. With a
        // count of 0 all four weights become 1000, so the weight of 1 for the first bone has to
        // come from the program and not from the fetched values.
        EXPECT_EQ(in.weightCount, c.influences);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(in.normal[k], vertex.normal[k]) << k;
        // Weights past the element's count are no influences.
        for (int j = in.weightCount; j < 4; ++j) in.blendWeights[j] = 1000.0f;
        VertexOutput out{};
        shadeVertex(state.shading, in, out);
        // For the blended position (2, 4, 6) this gives (5, 4, 6, 1).
        const float clip[4] = {2 * c.q[0] + 1, c.q[1], c.q[2], 1};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out.position[k], clip[k], kLitTolerance) << k;
        // Colours and coordinates pass on: COLOR 0 absent is white, the others as absent.
        for (int k = 0; k < kVaryings; ++k) EXPECT_EQ(out.varyings[k], in.varyings[k]) << k;
        EXPECT_EQ(out.varyings[kColor0], 1.0f);
    }
}

// One bone at weight 1, and the rigid lit program, give the very bits of kVertexTransform with
// that bone's palette entry; the skinned depth program those of the rigid depth program.
TEST(LitPrograms, OneBoneAtWeightOneIsTheRigidTransform) {
    // The results are compared with EXPECT_EQ and no tolerance. The entries are mostly fractions
    // that floats cannot hold exactly, so a different order of multiplying and adding could show
    // up as a rounding difference.
    ProgramBench f;
    const float matrix[4][4] = {{0.75f, -1.5f, 0.125f, 3.25f},
                                {0.3f, 1.1f, -0.7f, 0.2f},
                                {0, 0.01f, 0.9f, 0.05f},
                                {0.1f, 0.2f, 1.3f, 0.6f}};
    for (DWORD k = 0; k < 4; ++k) f.vc(k, matrix[k][0], matrix[k][1], matrix[k][2], matrix[k][3]);
    const DWORD palette = 40;
    // Fills c40..c48 with unrelated rows. Register 4, the middle row of bone 1, becomes about
    // (0.07, 0.9, 0, 1.5).
    for (DWORD r = 0; r < 9; ++r) {  // bones 0..2
        const auto x = static_cast<float>(r);
        f.vc(palette + r, 0.1f * x - 0.33f, 1.7f - 0.2f * x, 0.45f * (x - 4), x - 2.5f);
    }
    // The mix of 1000 and 0.001 makes the sums sensitive to the order in which their terms are
    // added.
    const float positions[3][3] = {{1, 2, 3}, {-0.3f, 7.1f, 0.2f}, {1000, -2.5f, 0.001f}};
    for (const auto& p : positions) {
        for (DWORD bone = 0; bone < 3; ++bone) {
            SCOPED_TRACE(std::to_string(p[0]) + " bone " + std::to_string(bone));
            VertexInput in{{p[0], p[1], p[2], 1.0f}, {}};
            // Indices are held as floats, even for whole bone numbers.
            in.blendIndices[0] = static_cast<float>(bone);
            in.blendWeights[0] = 1.0f;
            in.weightCount = 1;
            VertexOutput rigid{}, skinned{}, lit{}, rigidDepth{}, skinnedDepth{};
            // The rigid programs get the register of the bone's first row directly, c46 for bone
            // 2, while the skinned ones get c40 and find the same row through index 2.
            f.vertexProgram({kVertexTransform, 0, palette + 3 * bone});
            shadeVertex(f.shading, in, rigid);
            f.vertexProgram({kVertexTransformDepth, 0, palette + 3 * bone});
            shadeVertex(f.shading, in, rigidDepth);
            f.vertexProgram({kVertexSkinned, 0, palette});
            shadeVertex(f.shading, in, skinned);
            f.vertexProgram({kVertexSkinnedDepth, 0, palette});
            shadeVertex(f.shading, in, skinnedDepth);
            // Skin is 0, so this palette word must point at the bone itself. The light registers
            // start at c200, clear of the matrix and the bones; only the position is compared, so
            // their contents do not matter.
            f.vertexProgram(
                {kVertexLit, 0, palette + 3 * bone, 0, 200, 201, 205, 210, 215, 216, kNone, kNone});
            shadeVertex(f.shading, in, lit);
            // The lit position is held to the same result as the skinned one, so a mesh drawn by
            // either program lands on identical depths.
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(skinned.position[k], rigid.position[k]) << k;
                EXPECT_EQ(lit.position[k], rigid.position[k]) << k;
                EXPECT_EQ(skinnedDepth.position[k], rigid.position[k]) << k;
                // The caster's depth pair, as the rigid depth program hands it on.
                EXPECT_EQ(skinnedDepth.varyings[kTex1 + k], rigidDepth.varyings[kTex1 + k]) << k;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lights

// kVertexLit {m 0, p 4, skin, dir 10, pos 11, col 15, att 20, amb 24, diff 25, fog, s}.
std::vector<DWORD> litWords(DWORD skin, DWORD fog, DWORD s) {
    // The ranges are c11..c14 for the point positions, c15..c19 for the colours and c20..c23 for
    // the attenuations. The palette at c4 has room for bones 0 and 1 only, since a bone 2 would
    // start on the light direction in c10.
    return {kVertexLit, 0, 4, skin, 10, 11, 15, 20, 24, 25, fog, s};
}

// Clip (x, y, z, z) of world (x, y, z); palette entry 0 the identity; the directional light's
// colour (0.5, 0.25, 1); ambient (0.1, 0.2, 0.3); a white material.
void litSetScene(ProgramBench& f) {
    f.vc(0, 1, 0, 0, 0);
    f.vc(1, 0, 1, 0, 0);
    f.vc(2, 0, 0, 1, 0);
    // Repeats the z row, so clip w equals world z. The fog test relies on this to choose w through
    // the vertex position.
    f.vc(3, 0, 0, 1, 0);
    f.vc(4, 1, 0, 0, 0);
    f.vc(5, 0, 1, 0, 0);
    f.vc(6, 0, 0, 1, 0);
    // The first of five colour registers is the directional light's; those of the point lights
    // follow from c16. The direction in c10 is left to the tests that need it.
    f.vc(15, 0.5f, 0.25f, 1, 0);
    f.vc(24, 0.1f, 0.2f, 0.3f, 0);
    // Ambient and material are separate, so a result of exactly (0.1, 0.2, 0.3) means that no
    // light reached a white vertex.
    f.vc(25, 1, 1, 1, 1);
}

// The index, 0 to 3, selects one register in each of the three ranges. Attenuation starts with the
// constant and the factor of the distance, and ends with the squared range; the third value is 0
// in all cases here.
struct LitPointLight {
    DWORD index;
    float position[3], colour[3], attenuation[4];
};

// Colour 0 expects ambient plus all lights, times vertex colour and material, with the two alphas
// multiplied. Colour 1 expects the directional share alone, with the same factors.
struct LitLightCase {
    const char* what;
    float direction[3];
    std::vector<LitPointLight> points;
    float vertexColour[4], material[4];
    float colour0[4], colour1[3];
};

// The vertex at (0, 0, 1) with the normal (0, 0, 1).
TEST(LitPrograms, DirectionalAndPointLightsAmbientAndColours) {
    // Light 0 at (0, 0, 5): L = (0, 0, 4), d 4, facing 1, falloff 1 + 0.5 * 4 = 3:
    // (0.6, 0.3, 0.9) / 3 = (0.2, 0.1, 0.3).
    const LitPointLight near0{0, {0, 0, 5}, {0.6f, 0.3f, 0.9f}, {1, 0.5f, 0, 25}};
    // Keeps the light at distance 4, so d^2 is 16 and a squared range of 15.99 just misses it. In
    // the falloff cases the range is 25, so only the falloff, 1 - 0.25 * 4 = 0 or -1, can be what
    // puts the light out.
    const auto attenuated = [&](float a0, float a1, float range2) {
        return LitPointLight{0, {0, 0, 5}, {0.6f, 0.3f, 0.9f}, {a0, a1, 0, range2}};
    };
    // Has no falloff with distance. At z 1 the light sits on the vertex and has no direction to
    // normalise; at z -3 it is 4 away, within range, so only its side of the surface excludes it.
    const auto at = [&](float z) {
        return LitPointLight{0, {0, 0, z}, {0.6f, 0.3f, 0.9f}, {1, 0, 0, 25}};
    };
    // clang-format off
    const LitLightCase cases[] = {
        // Travelling along -z onto a +z normal: the full colour.
        {"facing the light", {0, 0, -3}, {}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.6f, 0.45f, 1.3f, 1}, {0.5f, 0.25f, 1}},
        {"facing away", {0, 0, 3}, {}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 1}, {}},
        {"side on", {1, 0, 0}, {}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 1}, {}},
        // (0, -3, -4) / 5: facing 0.8.
        {"at an angle", {0, -3, -4}, {}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.5f, 0.4f, 1.1f, 1}, {0.4f, 0.2f, 0.8f}},
        {"no direction", {0, 0, 0}, {}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 1}, {}},
        {"point light in range", {}, {near0}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.3f, 0.3f, 0.6f, 1}, {}},
        // At (3, 0, 5): L = (3, 0, 4), d 5, facing 0.8, d^2 = 25 on the range, falloff 2:
        // 0.4 (0.6, 0.3, 0.9).
        {"point light at an angle on its range", {},
         {{0, {3, 0, 5}, {0.6f, 0.3f, 0.9f}, {1, 0.2f, 0, 25}}}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.34f, 0.32f, 0.66f, 1}, {}},
        {"point light beyond its range", {}, {attenuated(1, 0.5f, 15.99f)}, {1, 1, 1, 1},
         {1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 1}, {}},
        {"falloff zero", {}, {attenuated(1, -0.25f, 25)}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.1f, 0.2f, 0.3f, 1}, {}},
        {"falloff negative", {}, {attenuated(-1, 0, 25)}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.1f, 0.2f, 0.3f, 1}, {}},
        {"point light on the vertex", {}, {at(1)}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.1f, 0.2f, 0.3f, 1}, {}},
        {"point light behind the surface", {}, {at(-3)}, {1, 1, 1, 1}, {1, 1, 1, 1},
         {0.1f, 0.2f, 0.3f, 1}, {}},
        // Light 3 at (0, 0, 3): d 2, falloff 2: (1, 0.5, 0.25) / 2, plus light 0's share.
        {"lights 0 and 3 add up", {}, {near0, {3, {0, 0, 3}, {1, 0.5f, 0.25f}, {2, 0, 0, 100}}},
         {1, 1, 1, 1}, {1, 1, 1, 1}, {0.8f, 0.55f, 0.725f, 1}, {}},
        // k = (0.5, 1, 0.5, 0.8) * (1, 0.5, 0.5, 0.5) = (0.5, 0.5, 0.25, 0.4).
        {"vertex colour times material", {0, 0, -3}, {}, {0.5f, 1, 0.5f, 0.8f},
         {1, 0.5f, 0.5f, 0.5f}, {0.3f, 0.225f, 0.325f, 0.4f}, {0.25f, 0.125f, 0.25f}},
        // (0.6 + 0.2, 0.45 + 0.1, 1.3 + 0.3) * (0.5, 0.5, 0.25).
        {"both lights times material", {0, 0, -3}, {near0}, {1, 1, 1, 1},
         {0.5f, 0.5f, 0.25f, 1}, {0.4f, 0.275f, 0.4f, 1}, {0.25f, 0.125f, 0.25f}},
    };
    // clang-format on
    for (const LitLightCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench for each case keeps the lights of one case out of the next. The expected
        // values count on lights that a case does not name adding nothing.
        ProgramBench f;
        litSetScene(f);
        f.vc(10, c.direction[0], c.direction[1], c.direction[2], 0);
        for (const LitPointLight& l : c.points) {
            f.vc(11 + l.index, l.position[0], l.position[1], l.position[2], 0);
            // The base is 16, not 15, because c15 holds the directional colour.
            f.vc(16 + l.index, l.colour[0], l.colour[1], l.colour[2], 0);
            f.vc(20 + l.index, l.attenuation[0], l.attenuation[1], l.attenuation[2],
                 l.attenuation[3]);
        }
        // Replaces the white material that litSetScene put here, so it must come after that call.
        f.vc(25, c.material[0], c.material[1], c.material[2], c.material[3]);
        // Skin 0 uses palette entry 0, the identity, so the vertex and its normal are already in
        // world space and the distances can be read off the table.
        f.vertexProgram(litWords(0, kNone, kNone));
        VertexInput in{{0, 0, 1, 1}, {}};
        for (int k = 0; k < 4; ++k) in.varyings[kColor0 + k] = c.vertexColour[k];
        in.normal[2] = 1.0f;
        VertexOutput out{};
        shadeVertex(f.shading, in, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out.varyings[kColor0 + k], c.colour0[k], kLitTolerance) << "colour 0 " << k;
        // Stops at three components because the alpha of colour 1 carries the fog amount, which is
        // checked on its own.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out.varyings[kColor1 + k], c.colour1[k], kLitTolerance) << "colour 1 " << k;
        EXPECT_EQ(out.varyings[kColor1 + 3], 0.0f) << "no fog register";
        // The last 1 is the vertex's z, passed to w by the clip matrix.
        const float clip[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out.position[k], clip[k]) << k;
    }
}

// The skinned normal, normalised, lights the vertex: colour 1 is the directional share. The
// light travels along -x (c10 = (-2, 0, 0)) with colour (0.5, 0.25, 1); the input normal
// (3, 0, 0); bone 0 (c4..c6) scales by 2, bone 1 (c7..c9) swaps x and y.
TEST(LitPrograms, NormalsAreSkinnedAndNormalised) {
    // Facing is the cosine between the normal and the direction back to the light, with 0 for a
    // surface side on; it scales the directional colour in both outputs.
    struct Case {
        const char* what;
        DWORD skin;
        float normal[3];
        int weightCount;
        float weights[2];
        float facing;
    };
    const Case cases[] = {
        {"bone 0 makes it (6, 0, 0)", 1, {3, 0, 0}, 1, {1, 0}, 1.0f},
        {"bone 1 turns it to (0, 3, 0)", 1, {3, 0, 0}, 2, {0, 1}, 0.0f},
        // (3, 1.5, 0) / |(3, 1.5, 0)|: facing 2 / sqrt(5).
        {"half of each", 1, {3, 0, 0}, 2, {0.5f, 0.5f}, 0.894427191f},
        {"a zero normal stays zero", 1, {0, 0, 0}, 1, {1, 0}, 0.0f},
        // The rigid program takes palette entry 0 whatever the blend inputs say.
        {"rigid: entry 0 alone", 0, {3, 0, 0}, 2, {0, 1}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramBench f;
        litSetScene(f);
        // Replaces the identity from litSetScene. The scale of 2 shows whether the normal is
        // normalised after blending: unnormalised, facing would be 6 instead of 1.
        f.vc(4, 2, 0, 0, 0);
        f.vc(5, 0, 2, 0, 0);
        f.vc(6, 0, 0, 2, 0);
        // Bone 1 fills the last three registers before the light direction.
        f.vc(7, 0, 1, 0, 0);
        f.vc(8, 1, 0, 0, 0);
        f.vc(9, 0, 0, 1, 0);
        // Its length is 2, so the program has to normalise the direction as well.
        f.vc(10, -2, 0, 0, 0);
        f.vertexProgram(litWords(c.skin, kNone, kNone));
        VertexInput in{{0, 0, 1, 1}, {}};
        for (int k = 0; k < 4; ++k) in.varyings[kColor0 + k] = 1.0f;
        for (int k = 0; k < 3; ++k) in.normal[k] = c.normal[k];
        in.blendIndices[0] = 0;
        in.blendIndices[1] = 1;
        in.blendWeights[0] = c.weights[0];
        in.blendWeights[1] = c.weights[1];
        // With a count of 1 the second weight is not an influence; in the rigid case both weights
        // are set and must have no effect.
        in.weightCount = c.weightCount;
        VertexOutput out{};
        shadeVertex(f.shading, in, out);
        // These repeat the values of litSetScene and have to change together with them.
        const float colour[3] = {0.5f, 0.25f, 1.0f}, ambient[3] = {0.1f, 0.2f, 0.3f};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(out.varyings[kColor1 + k], c.facing * colour[k], kLitTolerance) << k;
            // White vertex colour and material leave the sum unscaled. For half of each, red is
            // 0.1 + 0.894 * 0.5 = 0.547.
            EXPECT_NEAR(out.varyings[kColor0 + k], ambient[k] + c.facing * colour[k], kLitTolerance)
                << k;
        }
    }
}

// Fog from clip w (world z here) by c26 = (1 / 8, -1 / 4): 0 at 2, 1 at 10. The shadow
// coordinates from c27..c30: (0.5 x + 0.5, 0.5 - 0.5 y, 0.1 z, 1).
TEST(LitPrograms, FogAmountAndShadowCoordinates) {
    struct Case {
        const char* what;
        float z;
        DWORD fog, s;
        float amount;
    };
    // The amount is w / 8 - 1 / 4, clamped to 0..1: z 4 gives 0.25, z 1 gives -0.125 and so 0, z
    // 20 gives 2.25 and so 1. The case without a fog register also uses z 20, where reading c26
    // anyway would give 1.
    const Case cases[] = {
        {"near", 2, 26, 27, 0.0f},
        {"far", 10, 26, 27, 1.0f},
        {"half way", 6, 26, 27, 0.5f},
        {"a quarter", 4, 26, 27, 0.25f},
        {"before near", 1, 26, 27, 0.0f},
        {"past far", 20, 26, 27, 1.0f},
        {"no fog register", 20, kNone, 27, 0.0f},
        {"no shadow matrix", 6, 26, kNone, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramBench f;
        litSetScene(f);
        // Only the first two components take part in the expected amounts; the 7s would spoil the
        // result if they were used.
        f.vc(26, 0.125f, -0.25f, 7, 7);
        f.vc(27, 0.5f, 0, 0, 0.5f);
        f.vc(28, 0, -0.5f, 0, 0.5f);
        f.vc(29, 0, 0, 0.1f, 0);
        f.vc(30, 0, 0, 0, 1);
        f.vertexProgram(litWords(0, c.fog, c.s));
        // Palette entry 0 is the identity, so these are also the world coordinates that the shadow
        // matrix receives.
        VertexInput in{{0.5f, 0.25f, c.z, 1}, {}};
        const float tex0[4] = {0.3f, 0.6f, 0.9f, 1.2f}, tex1[4] = {0.1f, 0.2f, 0.4f, 0.8f};
        // Set 1 gets values unlike the shadow coordinates, which makes an untouched set
        // distinguishable from an overwritten one.
        for (int k = 0; k < 4; ++k) {
            in.varyings[kColor0 + k] = 1.0f;
            in.varyings[kTex0 + k] = tex0[k];
            in.varyings[kTex1 + k] = tex1[k];
        }
        VertexOutput out{};
        shadeVertex(f.shading, in, out);
        EXPECT_EQ(out.position[3], c.z);
        EXPECT_NEAR(out.varyings[kColor1 + 3], c.amount, kLitTolerance);
        // x is 0.5 * 0.5 + 0.5 = 0.75 and y is 0.5 - 0.5 * 0.25 = 0.375.
        const float shadow[4] = {0.75f, 0.375f, 0.1f * c.z, 1};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(out.varyings[kTex0 + k], tex0[k]) << k;
            // Without a shadow matrix, set 1 must pass through as it came in; set 0 passes through
            // in both cases.
            EXPECT_NEAR(out.varyings[kTex1 + k], c.s == kNone ? tex1[k] : shadow[k], kLitTolerance)
                << k;
        }
    }
}

}  // namespace shading_lit_test
}  // namespace d3d9::raster
