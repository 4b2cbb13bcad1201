// The programmable effect shader on the device stand-in: the effect constants of begin, the
// draw functions per technique with their textures, blend tables, stencil walk and meshes, the
// scene copies per mode, readiness, lights, the texture setters, the engine class's parameter
// and the shader kind that makes the class.
#include "gfx/shader/effect_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "system/files/resource_requests.h"
#include "system/files/shader_request_arguments.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using EC = CMGFXEffectShader;

// Blend words of the render context: the first table, then the second.
constexpr std::uint32_t kEffectTestBlends[kEffectBlendWordCount] = {
    0x110000, 0x110001, 0x110002, 0x110003, 0x110004, 0x110005, 0x110006,
    0x220000, 0x220001, 0x220002, 0x220003, 0x220004, 0x220005, 0x220006};

// A sprite batch: triangle strip (4) of 'count' vertices from 'first', blend index 'layer',
// stencil mode, texture 'texture' of set 0.
S_EFFECT_COMMAND effectTestSprite(std::uint32_t technique, std::uint32_t texture,
                                  std::uint32_t layer = 2, std::uint32_t stencil = 0,
                                  std::uint32_t count = 4, std::uint32_t alpha = 0) {
    S_EFFECT_COMMAND c{};
    // Shifts bind tighter than the ors. Texture 1, layer 2, mode 0 and 4 vertices give 4 + 0x10 +
    // 0x100 + 0x400000 = 0x400114. The arguments are not masked, so a value too wide for its field
    // would spill into the next.
    c.words[0] = 4u | layer << 3 | stencil << 6 | texture << 8 | count << 20;
    c.words[1] = 8;
    c.words[2] = 0;
    // The alpha reference takes bits 16 to 23; the state flags above it stay 0, so the command
    // carries no restart.
    c.words[4] = technique | alpha << 16;
    return c;
}

// A mesh batch of set 0 and mesh part 'part' (1-based), blend index 3, culling kind 'cull'.
S_EFFECT_COMMAND effectTestMesh(std::uint32_t technique, std::uint32_t texture,
                                std::uint32_t part = 1, std::uint32_t cull = 0) {
    S_EFFECT_COMMAND c{};
    // Set 0 in the low bits, blend index 3 from bit 28, and bit 31 for depth writes, which the
    // mesh test checks later.
    c.words[0] = 0u | 3u << 28 | 0x80000000u;
    c.words[1] = cull | texture << 2;
    c.words[2] = 5;  // instances from byte 160
    c.words[3] = part;
    c.words[4] = technique;
    return c;
}

// Fixture with a scene begun, one set of three textures, a white default texture, a one-part mesh
// and an enabled shader made from the sample file. A test calls begin, selectTechnique, draw,
// endTechnique and end itself, and reads the results from the device's cached state or the call
// log.
class EffectShaderTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // A fatal failure in the base class only returns from its own SetUp, so this one has to
        // stop by itself before it uses the device.
        if (HasFatalFailure()) return;
        const S_DX9_GD_VERTEX_ELEMENT position{0, 0, 2, 0, 0, 0};
        declaration = device->getVertexDeclaration(&position, 1);
        ASSERT_NE(declaration, nullptr);
        // The sprite draw functions set no vertex declaration, so one is bound here for them.
        device->setVertexDeclaration(declaration);
        set = device->createTexContext(3, nullptr);
        ASSERT_NE(set, nullptr);
        for (std::uint32_t i = 0; i < 3; ++i) {
            CDX9Texture* t = texture(4, 4);
            ASSERT_NE(t, nullptr);
            records[i] = &t->m_record;
            // The set gets a pointer to the record inside the texture; the reference to release is
            // the one kept in 'textures'.
            set->m_textures[i] = &t->m_record;
        }
        // Made directly and not through texture(), so releaseExtras releases it on its own.
        white = device->createTexture(4, 4, 1, 1, 0, 0);
        ASSERT_NE(white, nullptr);
        frameStream = device->createVertexStream(nullptr, 1024, 1);
        meshStream = device->createVertexStream(nullptr, 256, 0);
        meshIndices = device->createIndexStream(nullptr, 64, 1, 0);
        ASSERT_NE(frameStream, nullptr);
        ASSERT_NE(meshStream, nullptr);
        ASSERT_NE(meshIndices, nullptr);
        // Stride 12, vertices from byte 24, indices from 6. The non-zero offsets make a draw that
        // forgets one of them visible.
        meshRecord = {declaration, meshStream, meshIndices, 12, 24, 6};
        // Least vertex 1, 3 vertices, start index 2 and 3 indices; with the mesh's base of 6 the
        // draw starts at index 8.
        meshPart = {&meshRecord, 3, 1, 3, 2, 3};
        parts[0] = &meshPart;

        context.device = device;
        context.defaultTexture = white;
        context.vertexStream = frameStream;
        context.blendWords = kEffectTestBlends;
        // The table is the member pointer itself, a table of one set, so set number 1 is already
        // past it.
        context.textureSets = &set;
        context.textureSetCount = 1;
        context.meshParts = parts;
        context.meshPartCount = 1;

        // Distances 1 and 100 are the ones behind the expected values of the depth constants.
        camera.nearDistance = 1.0f;
        camera.farDistance = 100.0f;
        frame.camera = &camera;

        shader = makeShader<CMGFXEffectShader>(z64test::shaderEffectSampleFile().bytes);
        ASSERT_NE(shader, nullptr);
        shader->setEnabled(true);
        // Needed by the tests that call begin, which fails without a render target.
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));  // the 64 x 32 back buffer
    }
    // Ends the scene and unbinds textures, declaration and streams before releasing them, so that
    // no released object is still bound on the device.
    void releaseExtras() override {
        if (device->isInScene()) device->endScene();
        for (std::uint32_t s = 0; s < 16; ++s) device->setTextureStage(s, nullptr);
        device->setVertexDeclaration(nullptr);
        device->setIndexStream(nullptr);
        device->setVertexStream(0, nullptr, 0, 0);
        device->setVertexStream(1, nullptr, 0, 0);
        for (CDX9Texture* t : textures) t->release();
        safeRelease(white);
        safeRelease(set);
        safeRelease(frameStream);
        safeRelease(meshStream);
        safeRelease(meshIndices);
        // SetUp may have stopped before the declaration was made, so the pointer can be null here.
        if (declaration) declaration->release();
    }

    // Makes a texture that the fixture releases at the end; the caller must not release it. On
    // failure it records the error and returns null.
    CDX9Texture* texture(std::uint32_t w, std::uint32_t h) {
        CDX9Texture* t = device->createTexture(w, h, 1, 1, 0, 0);
        EXPECT_NE(t, nullptr);
        if (t) textures.push_back(t);
        return t;
    }
    // Points into the shader's own parameter block, so the values are those of the latest begin
    // and change with the next one.
    const float* constant(std::uint32_t n) const { return shader->ownBlock()->slot(n)->value.f; }
    std::int32_t constantWord(std::uint32_t n) const {
        return shader->ownBlock()->slot(n)->value.i[0];
    }
    // The shader's draw function for the command; the 3D draws it made.
    std::uint32_t draw(const S_EFFECT_COMMAND& command) {
        // Taken as a difference, because the device's counter keeps running over the whole test.
        const std::uint32_t before = device->getDrawCount3D();
        shader->drawFunction(*shader, context, command);
        return device->getDrawCount3D() - before;
    }
    const S_DX9_GD_TEXTURE* stage(std::uint32_t s) const {
        return device->getCachedTextureStage(s);
    }

    CMGFXEffectShader* shader = nullptr;
    CDX9VertexDeclaration* declaration = nullptr;
    CDX9TexContext* set = nullptr;
    S_DX9_GD_TEXTURE* records[3] = {};
    CDX9Texture* white = nullptr;
    std::vector<CDX9Texture*> textures;
    CDX9VertexStream* frameStream = nullptr;
    CDX9VertexStream* meshStream = nullptr;
    CDX9IndexStream* meshIndices = nullptr;
    S_EFFECT_MESH meshRecord{};
    S_EFFECT_MESH_PART meshPart{};
    const S_EFFECT_MESH_PART* parts[1] = {};
    S_EFFECT_SHADER_CONTEXT context;
    S_CAMERA camera;
    S_EFFECT_SHADER_BEGIN frame;
};

// ---- Constants of begin ---------------------------------------------------------------------

TEST_F(EffectShaderTest, DepthConstantsFollowTheEncodingAndTheDepthDirection) {
    struct Case {
        std::uint32_t encoding;
        bool reversed;
        std::uint32_t projectionKind;
        float decode[4];
        // The bias follows the projection kind: kind 2 expects far / (far - near) = 100 / 99, kind
        // 0 expects (far + near) / (far - near) = 101 / 99. Reversed depth does not alter it.
        float bias;
    };
    // Near 1, far 100: J = 99, K = 0.01, L = 1, M = -0.99; reversed: J = -99, K = 1, L = 0.01,
    // M = 0.99. The bias takes the camera's own distances.
    const Case cases[] = {
        {3, false, 2, {-0.99f, 0, 0, 1}, 100.0f / 99},
        {4, false, 0, {-0.99f, 0, 0, 1}, 101.0f / 99},
        {3, true, 2, {0.99f, 0, 0, 0.01f}, 100.0f / 99},
        {1,
         false,
         2,
         {-0.99f * 255 / 256, -0.99f * 255 / 65536, -0.99f * 256 / 16777216, 1},
         100.0f / 99},
        {6,
         false,
         2,
         {99.0f * 255 / 256, 99.0f * 255 / 65536, 99.0f * 256 / 16777216, 0.01f},
         100.0f / 99},
        {7, false, 2, {99, 0, 0, 0.01f}, 100.0f / 99},
        {8, true, 2, {-99, 0, 0, 1}, 100.0f / 99},
        {9, false, 2, {0, 0, 0, 0}, 100.0f / 99},
    };
    CDX9Texture* depth = texture(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "encoding " << c.encoding << " reversed " << c.reversed);
        // Encodings 1, 3 and 4 expect M and L in the first and last components, 6, 7 and 8 expect
        // J and K. Encodings 1 and 6 spread the factor over three components with the weights 255
        // / 256, 255 / 65536 and 256 / 16777216; 9 expects zeros.
        shader->setDepthTexture(depth, c.encoding, nullptr, false, false);
        shader->setProjectionKind(c.projectionKind);
        // Assigned in both directions, since the camera is shared by the cases and a reversed one
        // would otherwise carry over.
        camera.flags = c.reversed ? S_CAMERA::kReversedDepth : 0;
        ASSERT_TRUE(shader->begin(context, frame));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(constant(EC::C_DEPTH_DECODE)[i], c.decode[i], 1e-6f);
        EXPECT_NEAR(constant(EC::C_DEPTH_BIAS)[0], c.bias, 1e-6f);
        EXPECT_EQ(constantWord(EC::C_REVERSED_DEPTH), c.reversed ? 1 : 0);
        shader->end(context);
    }
}

TEST_F(EffectShaderTest, ViewportConstantsInTheirTwoFormsAndZerosWithoutATexture) {
    // Target 64 x 32, viewport (8, 4, 32, 16), both textures 128 x 64 with the rectangle
    // (16, 8, 64, 32): q = 0.375, s = 0.25, r = 16.
    const float viewportForm[4] = {0.125f, 40.5f / 128, -0.125f, 20.5f / 64};
    // Scale and offset from clip space to the texture. x = -1 gives -32 + 48.5 = 16.5 and x = 1
    // gives 80.5 of 128 texels, the rectangle's 16 to 80 plus half a texel. The y scale is
    // negative because texture rows run downwards.
    const float fullForm[4] = {0.25f, 48.5f / 128, -0.25f, 24.5f / 64};
    device->setViewportRect(8, 4, 32, 16);
    const S_DX9_GD_RECT rect{16, 8, 64, 32};
    CDX9Texture* depth = texture(128, 64);
    CDX9Texture* scene = texture(128, 64);
    // The two textures take opposite forms in each round, so swapping their flags would fail.
    for (const bool depthFull : {false, true}) {
        SCOPED_TRACE(depthFull ? "depth over the whole rectangle" : "scene over the whole");
        shader->setDepthTexture(depth, 3, &rect, depthFull, false);
        shader->setSceneTexture(scene, 1, &rect, !depthFull);
        ASSERT_TRUE(shader->begin(context, frame));
        // The viewport form covers just the viewport's share of the rectangle: x = -1 gives 40.5 -
        // 16 = 24.5 and x = 1 gives 56.5, which is 16 + 8 and 16 + 40 plus half a texel.
        const float* d = depthFull ? fullForm : viewportForm;
        const float* s = depthFull ? viewportForm : fullForm;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(constant(EC::C_DEPTH_PORT)[i], d[i]) << i;
            EXPECT_FLOAT_EQ(constant(EC::C_SCENE_PORT)[i], s[i]) << i;
            EXPECT_EQ(constant(EC::C_COLOR_SCALE)[i], 1.0f);
        }
        EXPECT_EQ(constantWord(EC::C_SHADING_CORRECTION), 0);
        shader->end(context);
    }
    // Removing both textures has to overwrite the constants of the last frame with zeros.
    shader->setDepthTexture(nullptr, 3, nullptr, false, false);
    shader->setSceneTexture(nullptr, 1, nullptr, false);
    ASSERT_TRUE(shader->begin(context, frame));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(constant(EC::C_DEPTH_PORT)[i], 0.0f);
        EXPECT_EQ(constant(EC::C_SCENE_PORT)[i], 0.0f);
    }
    shader->end(context);
}

TEST_F(EffectShaderTest, CameraWorldMatrixIsWrittenOnlyWhenTheCameraChanged) {
    // View: a quarter turn about z, then (1, 2, 3); the world matrix undoes it.
    const float view[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // The inverse of a rotation with translation is the transposed rotation and -(t R^T). For t =
    // (1, 2, 3) that is (-2, 1, -3), the last row here.
    const float world[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1};
    std::memcpy(camera.view, view, sizeof view);
    // The block marks a changed slot with the bit of its number.
    const std::uint64_t bit = std::uint64_t{1} << EC::C_VIEW_TO_WORLD;
    CShaderParameterBlock* block = shader->ownBlock();
    ASSERT_TRUE(shader->begin(context, frame));
    EXPECT_NE(block->m_dirty & bit, 0u);
    // The slot refers to the matrix and does not hold it, so the same pointer shows the new values
    // after a later begin.
    const auto* written =
        static_cast<const float*>(block->slot(EC::C_VIEW_TO_WORLD)->value.ref.data);
    ASSERT_NE(written, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(written[i], world[i]) << i;
    shader->end(context);

    // Cleared by hand, so a bit found afterwards can only come from the next begin.
    block->m_dirty = 0;
    ASSERT_TRUE(shader->begin(context, frame));  // the same camera
    EXPECT_EQ(block->m_dirty & bit, 0u);
    shader->end(context);

    // Element 12 is the x translation, so the view changes while its rotation stays the same.
    camera.view[12] = 5.0f;
    ASSERT_TRUE(shader->begin(context, frame));
    EXPECT_NE(block->m_dirty & bit, 0u);
    EXPECT_EQ(written[13], 5.0f);  // -(t R^T).y = -(5 * -1)
    shader->end(context);
}

TEST_F(EffectShaderTest, WithoutARenderTargetBeginDrawsNothingAndGivesTheViewBack) {
    // begin needs a render target, and ending the scene removes the one that SetUp gave.
    device->endScene();  // no target set is left
    ASSERT_FALSE(device->hasRenderTargets());
    SViewRecord lights{};
    // With lights in the frame a successful begin puts the shader's own light context into the
    // manager. The failed one must leave the manager with the view it had, as end will not be
    // called.
    frame.lights = &lights;
    EXPECT_FALSE(shader->begin(context, frame));
    EXPECT_EQ(manager->view(), &view);

    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    ASSERT_TRUE(shader->begin(context, frame));
    EXPECT_EQ(manager->view(), &shader->lightContext());
    shader->end(context);
    // The exchange lasts from begin to end, and end gives the first view back.
    EXPECT_EQ(manager->view(), &view);
}

// ---- Techniques and their draw functions ----------------------------------------------------

TEST_F(EffectShaderTest, EachTechniqueDrawsWithItsFunction) {
    struct Case {
        std::uint32_t technique;
        bool mesh;
        std::uint32_t draws;
        std::uint32_t blend;  // after the draw
        bool second, third;   // textures 2 and 3 of the set at samplers 3 and 4
    };
    // The alpha blending that selectTechnique sets for scene techniques; it survives the draw
    // because their functions set no blend mode.
    constexpr std::uint32_t kSceneBlend = 0x554400;
    const Case cases[] = {
        {0, false, 1, 0x110002, false, false},    {9, false, 1, 0x110002, true, false},
        {11, false, 1, 0x220002, true, false},    {29, false, 1, kSceneBlend, false, false},
        {31, false, 1, kSceneBlend, true, false}, {33, false, 2, 0x114400, false, false},
        {49, false, 1, 0x110002, true, true},     {54, false, 1, 0x110002, true, true},
        {59, true, 0, 0, false, false},           {55, true, 1, 0x110003, false, false},
        {62, true, 1, 0x220003, false, false},    {69, true, 1, 0x220003, true, false},
        {73, true, 1, kSceneBlend, false, false}, {85, true, 1, kSceneBlend, true, false},
        {81, true, 1, 0x110003, true, true},
    };
    ASSERT_TRUE(shader->begin(context, frame));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "technique " << c.technique);
        // A value that no case expects, so a draw that fails to set its blend mode cannot pass on
        // the previous one's. The cleared stages do the same for textures.
        device->setBlendMode(0x123400);
        for (std::uint32_t s = 0; s < 5; ++s) device->setTextureStage(s, nullptr);
        ASSERT_TRUE(shader->selectTechnique(context, c.technique));
        // Sprites use layer 2 and so expect 0x110002, or entry 2 + 7 = 9, 0x220002, from the
        // second table. Meshes use index 3 and expect 0x110003 or 0x220003. Technique 33 ends on
        // its additive pass.
        const std::uint32_t draws =
            draw(c.mesh ? effectTestMesh(c.technique, 0) : effectTestSprite(c.technique, 0));
        EXPECT_EQ(draws, c.draws);
        // Technique 59 can be selected but has no batches to draw, so even stage 0 stays empty.
        if (c.draws == 0) {
            EXPECT_EQ(stage(0), nullptr);
        } else {
            EXPECT_EQ(stage(0), records[0]);
            EXPECT_EQ(device->getCachedBlend(), c.blend);
        }
        EXPECT_EQ(stage(3), c.second ? records[1] : nullptr);
        EXPECT_EQ(stage(4), c.third ? records[2] : nullptr);
        shader->endTechnique(context);
    }
    shader->end(context);
}

TEST_F(EffectShaderTest, TechniquesPastTheTableOrWithoutProgramsDrawNothing) {
    ASSERT_TRUE(shader->begin(context, frame));
    // 93 is past the sample's table.
    EXPECT_FALSE(shader->selectTechnique(context, 93));
    // The refused selection has to put the empty function in place, or the command below would be
    // drawn by an older one.
    EXPECT_EQ(shader->drawFunction, &IEffectShader::drawNothing);
    EXPECT_EQ(draw(effectTestSprite(93, 0)), 0u);
    shader->end(context);

    // A table that has 93 and 94: selected, and still nothing drawn; a technique without a pixel
    // program is refused.
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan("fx96", 96);
    // Of the 96 techniques 94 alone loses its pixel program, so its neighbours 93 and 95 show that
    // the refusal comes from the missing program and not from the number.
    plan.techniques[94].pixel = -1;
    CMGFXEffectShader* wide = makeShader<CMGFXEffectShader>(plan);
    ASSERT_NE(wide, nullptr);
    wide->setEnabled(true);
    ASSERT_TRUE(wide->begin(context, frame));
    for (const std::uint32_t t : {93u, 95u}) {
        EXPECT_TRUE(wide->selectTechnique(context, t)) << t;
        // The draw helper works on the fixture's shader, so this one is counted by hand.
        const std::uint32_t before = device->getDrawCount3D();
        wide->drawFunction(*wide, context, effectTestSprite(t, 0));
        EXPECT_EQ(device->getDrawCount3D(), before) << t;
        wide->endTechnique(context);
    }
    EXPECT_FALSE(wide->selectTechnique(context, 94));
    // A refused selection needs no endTechnique; the next one can follow directly.
    EXPECT_TRUE(wide->selectTechnique(context, 0));
    wide->endTechnique(context);
    wide->end(context);

    // Disabled: nothing is selected.
    wide->setEnabled(false);
    EXPECT_FALSE(wide->selectTechnique(context, 0));
    wide->setEnabled(true);
    // Usable again once switched on, so the refusal above came from the switch and left the
    // technique intact.
    EXPECT_TRUE(wide->techniqueUsable(0));
}

TEST_F(EffectShaderTest, ATextureIndexAtOrPastTheSetsCountTakesTheDefaultTexture) {
    struct Case {
        // The set has indices 0 to 2. With technique 9, index 2 finds its first texture but the
        // second would be index 3, so that sampler alone falls back to white.
        std::uint32_t technique, index;
        const S_DX9_GD_TEXTURE* first;
        const S_DX9_GD_TEXTURE* second;  // at sampler 3
    };
    const Case cases[] = {
        {0, 2, records[2], nullptr},
        {0, 3, &white->m_record, nullptr},
        {9, 2, records[2], &white->m_record},
        {9, 1, records[1], records[2]},
        {69, 3, &white->m_record, &white->m_record},
    };
    ASSERT_TRUE(shader->begin(context, frame));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "technique " << c.technique << " index " << c.index);
        // Technique 0 binds no second texture, so a texture left by the previous case would look
        // like its result.
        device->setTextureStage(3, nullptr);
        ASSERT_TRUE(shader->selectTechnique(context, c.technique));
        draw(c.technique > 54 ? effectTestMesh(c.technique, c.index)
                              : effectTestSprite(c.technique, c.index));
        EXPECT_EQ(stage(0), c.first);
        EXPECT_EQ(stage(3), c.second);
        shader->endTechnique(context);
    }
    // A set number past the frame's table: the default texture.
    ASSERT_TRUE(shader->selectTechnique(context, 0));
    S_EFFECT_COMMAND other = effectTestSprite(0, 0);
    // The frame has one set, number 0, so 1 is the first number past the table.
    other.words[2] = 1;
    draw(other);
    EXPECT_EQ(stage(0), &white->m_record);
    shader->endTechnique(context);
    shader->end(context);
}

TEST_F(EffectShaderTest, MeshBatchesBindTheirMeshInstancesAndCulling) {
    struct Case {
        // Part numbers start at 1. Kind 2 draws twice and ends in the same culling mode as kind 1,
        // so the number of draws tells them apart.
        std::uint32_t part, cull;
        std::uint32_t draws, cullAfter;
    };
    const Case cases[] = {
        {1, 0, 1, 1}, {1, 1, 1, 2}, {1, 2, 2, 2},  // the far side first, then the near
        {0, 0, 0, 0}, {2, 0, 0, 0},                // no part, a part past the table
    };
    ASSERT_TRUE(shader->begin(context, frame));
    ASSERT_TRUE(shader->selectTechnique(context, 55));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "part " << c.part << " cull " << c.cull);
        // Mode 3 is not the final mode of any case, so each draw has to change it.
        device->setCullMode(3);
        clearLog();
        EXPECT_EQ(draw(effectTestMesh(55, 0, c.part, c.cull)), c.draws);
        if (c.draws == 0) {
            EXPECT_TRUE(calls("DrawIndexedPrimitive").empty());
            continue;
        }
        EXPECT_EQ(device->getCachedCullMode(), c.cullAfter);
        EXPECT_EQ(device->getCachedZWriteEnable(), 1);
        EXPECT_EQ(device->getCachedVertexStream(0), meshStream);
        EXPECT_EQ(device->getCachedStreamStride(0), 12u);
        EXPECT_EQ(device->getCachedStreamOffset(0), 24u);
        EXPECT_EQ(device->getCachedIndexStream(), meshIndices);
        EXPECT_EQ(device->getCachedVertexStream(1), frameStream);
        EXPECT_EQ(device->getCachedStreamStride(1), 64u);
        // Offset 5 of the command in 32-byte units.
        EXPECT_EQ(device->getCachedStreamOffset(1), 160u);
        // Triangle list from index 2 + the mesh's base 6: one triangle.
        const std::vector<std::string> drawn = calls("DrawIndexedPrimitive");
        ASSERT_FALSE(drawn.empty());
        // Four is Direct3D's triangle list; then come base vertex 0, least vertex 1, 3 vertices,
        // start index 8 and one primitive from the three indices.
        EXPECT_EQ(drawn.back(), "DrawIndexedPrimitive(4,0,1,3,8,1)");
    }
    // The same mesh again is not bound again; after the technique ends it is.
    clearLog();
    // The last two cases returned before binding anything, so the mesh is still the remembered one
    // and no index buffer is set.
    draw(effectTestMesh(55, 0));
    EXPECT_TRUE(calls("SetIndices").empty());
    shader->endTechnique(context);
    ASSERT_TRUE(shader->selectTechnique(context, 55));
    // Takes the index stream away behind the shader's back. It is bound again only because
    // endTechnique has forgotten the mesh.
    device->setIndexStream(nullptr);
    draw(effectTestMesh(55, 0));
    EXPECT_EQ(device->getCachedIndexStream(), meshIndices);
    shader->endTechnique(context);
    shader->end(context);
}

TEST_F(EffectShaderTest, StencilModesWalkTheReferenceThroughTheMask) {
    // A mask of two bits gives the three references 4, 8 and 12.
    frame.flags = 0x0C;
    ASSERT_TRUE(shader->begin(context, frame));
    EXPECT_EQ(shader->stencilReference(), 4u);  // the lowest bit of the mask
    ASSERT_TRUE(shader->selectTechnique(context, 0));
    std::vector<std::uint32_t> references;
    for (int i = 0; i < 4; ++i) {
        // Recorded before the draw, because a mode 1 draw steps the reference afterwards.
        references.push_back(shader->stencilReference());
        EXPECT_EQ(draw(effectTestSprite(0, 0, 2, 1)), 1u);
    }
    EXPECT_EQ(references, (std::vector<std::uint32_t>{4, 8, 12, 4}));
    // Four draws walk 4, 8, 12, 4 and leave 8 for the next batch.
    EXPECT_EQ(shader->stencilReference(), 8u);

    struct Case {
        std::uint32_t mode, vertices, draws;
    };
    // Modes 2 and 3: two draws per pair of triangles of the strip.
    const Case cases[] = {{0, 4, 1}, {2, 8, 6}, {3, 4, 2}, {2, 2, 0}};
    // A strip of 8 vertices has three pairs of triangles and so six draws, 4 vertices one pair and
    // two draws, and 2 vertices none.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << ", " << c.vertices << " vertices");
        device->setStencilEnable(true);
        // Puts the stencil test into the state opposite to the one the draw wants, so the switch
        // shows up as one call in the cleared log.
        if (c.mode != 0) device->setStencilEnable(false);
        clearLog();
        EXPECT_EQ(draw(effectTestSprite(0, 0, 2, c.mode, c.vertices)), c.draws);
        // Mode 0 switches the stencil test off, the others on.
        EXPECT_EQ(calls("SetRenderState(52,").size(), 1u);
        EXPECT_EQ(calls(c.mode != 0 ? "SetRenderState(52,1)" : "SetRenderState(52,0)").size(), 1u);
        EXPECT_EQ(shader->stencilReference(), 8u);  // only mode 1 steps it
    }
    clearLog();
    shader->endTechnique(context);
    // The last case left the test on although it drew nothing, so the end of the technique has to
    // switch it off.
    EXPECT_EQ(calls("SetRenderState(52,0)").size(), 1u);
    shader->end(context);

    // A new frame starts at the lowest bit again; without a mask the batch draws once.
    ASSERT_TRUE(shader->begin(context, frame));
    EXPECT_EQ(shader->stencilReference(), 4u);
    shader->end(context);
    frame.flags = 0;
    ASSERT_TRUE(shader->begin(context, frame));
    ASSERT_TRUE(shader->selectTechnique(context, 0));
    clearLog();
    // Mode 2 with 8 vertices would be six draws under a mask. Without one the mode is ignored and
    // no stencil state is sent.
    EXPECT_EQ(draw(effectTestSprite(0, 0, 2, 2, 8)), 1u);
    EXPECT_TRUE(calls("SetRenderState(52,").empty());
    shader->endTechnique(context);
    shader->end(context);
}

TEST_F(EffectShaderTest, SceneCopiesPerMode) {
    struct Case {
        std::uint32_t mode;
        std::uint32_t copies;  // per frame of three selections with a restart batch before the last
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    CDX9Texture* scene = texture(64, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        shader->setSceneTexture(scene, c.mode, nullptr, false);
        const std::uint32_t start = shader->sceneCopyCount();
        for (int f = 1; f <= 2; ++f) {
            ASSERT_TRUE(shader->begin(context, frame));
            for (int s = 0; s < 3; ++s) {
                // The restart comes before the third selection. Mode 1 keeps its copy from the
                // first, mode 2 copies at the first and third, and mode 3 at all three.
                if (s == 2) shader->resetBatchState(context);
                ASSERT_TRUE(shader->selectTechnique(context, 29));
                shader->endTechnique(context);
                // Shares pass one of technique 33 but is not a scene technique itself, so it must
                // not add to the count.
                ASSERT_TRUE(shader->selectTechnique(context, 32));  // samples no copy
                shader->endTechnique(context);
            }
            shader->end(context);
            // The second frame has to add as many copies as the first, which shows that a copy
            // does not outlast its frame.
            EXPECT_EQ(shader->sceneCopyCount() - start, f * c.copies) << "frame " << f;
        }
    }
    // The viewport's share of the target into the scene rectangle, or the rectangle itself.
    device->setViewportRect(16, 8, 32, 16);
    const S_DX9_GD_RECT rect{0, 0, 32, 16};
    for (const bool full : {false, true}) {
        shader->setSceneTexture(scene, 3, &rect, full);
        ASSERT_TRUE(shader->begin(context, frame));
        const std::uint32_t before = shader->sceneCopyCount();
        // A mesh technique this time, so the copy is made for both the sprite and the mesh ranges.
        // What is checked is that the copy succeeds with either form of the rectangle, as a failed
        // one would not be counted.
        ASSERT_TRUE(shader->selectTechnique(context, 88));
        EXPECT_EQ(shader->sceneCopyCount(), before + 1) << full;
        shader->endTechnique(context);
        shader->end(context);
    }
}

TEST_F(EffectShaderTest, CommitBindsTheDepthAndSceneTexturesOfTheTechnique) {
    CDX9Texture* depth = texture(16, 16);
    CDX9Texture* scene = texture(64, 32);
    struct Case {
        std::uint32_t technique;
        bool withDepth;
        const S_DX9_GD_TEXTURE* at1;  // the depth sampler
        const S_DX9_GD_TEXTURE* at2;  // the scene sampler
    };
    const Case cases[] = {
        {17, true, &depth->m_record, nullptr}, {17, false, &white->m_record, nullptr},
        {29, true, nullptr, &scene->m_record}, {35, true, &depth->m_record, &scene->m_record},
        {0, true, nullptr, nullptr},
    };
    // Mode 0 makes no copies, yet the texture is still bound where a technique samples it.
    shader->setSceneTexture(scene, 0, nullptr, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "technique " << c.technique);
        shader->setDepthTexture(c.withDepth ? depth : nullptr, 1, nullptr, false, false);
        ASSERT_TRUE(shader->begin(context, frame));
        // Emptied first, so a null afterwards means that the selection bound nothing there.
        // Technique 17 without a depth texture gets the white one instead of null.
        device->setTextureStage(1, nullptr);
        device->setTextureStage(2, nullptr);
        // No command is drawn: the bindings come from the selection alone.
        ASSERT_TRUE(shader->selectTechnique(context, c.technique));
        EXPECT_EQ(stage(1), c.at1);
        EXPECT_EQ(stage(2), c.at2);
        shader->endTechnique(context);
        shader->end(context);
    }
}

// ---- Readiness, lights and the setters --------------------------------------------------------

TEST_F(EffectShaderTest, ShaderDataBelowTheVersionWordIsNeverReady) {
    struct Case {
        std::uint32_t version;
        bool ready;
    };
    // 0x30303334 is the lowest word accepted here and 0x30303333, one below it, is refused.
    const Case cases[] = {{0x30303333, false},
                          {0x30303030, false},
                          {0x30303334, true},
                          {0x30313137, true}};  // the last is the format's own word
    const std::vector<std::uint8_t> bytes = z64test::shaderEffectSampleFile().bytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.version);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        ASSERT_NE(file, nullptr);
        // Overwrites the four bytes at offset 4 of the loaded data. Each case writes its own word
        // and does not depend on the one before.
        std::memcpy(const_cast<std::uint8_t*>(file->data()) + 4, &c.version, 4);
        CMGFXEffectShader* made =
            createFromData<CMGFXEffectShader>(device, file, 0, nullptr, &allocator, true, manager);
        // A shader that is not ready is not handed out, so creation gives null.
        EXPECT_EQ(made != nullptr, c.ready);
        if (made) {
            // The test holds the one reference, so this release brings the count to 0.
            EXPECT_EQ(made->release(), 0);
        }
    }
}

TEST_F(EffectShaderTest, LightCountsAreClampedToTheDeclaredCounts) {
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan("fxlights", 1);
    z64test::ShaderLightingConfig lighting;
    // The shader declares two directional lights, one fewer than the first case offers and one
    // more than the second.
    lighting.directional = 2;
    plan.table0 = {z64test::shaderLightEntry(lighting)};
    // Places the directions in vertex registers 10 and 11, which are read back below.
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"litDir", 2, 1, 3, 10, 2, 1, 4, 2}})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    CMGFXEffectShader* lit = makeShader<CMGFXEffectShader>(plan);
    ASSERT_NE(lit, nullptr);
    lit->setEnabled(true);

    const float directional[3][8] = {{1, 0, 0, 0, 1, 1, 1, 1},
                                     {0, 0, 1, 0, 0.5f, 0.5f, 0.5f, 1},
                                     {0, -1, 0, 0, 0.25f, 0.25f, 0.25f, 1}};
    struct Case {
        std::uint32_t inScene, used;
        float second[4];  // the second direction sent
    };
    // Three lights are cut to two, so the second light is sent and the third is not. With one
    // light the unused direction gets the default (0, 1, 0, 0) and not a leftover.
    const Case cases[] = {{3, 2, {0, 0, 1, 0}}, {1, 1, {0, 1, 0, 0}}};  // the default is up
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inScene << " lights in the scene");
        SViewRecord lights{};
        lights.lightCounts[LIGHT_DIRECTIONAL] = c.inScene;
        // Points at the first float; the lights follow one another, eight floats each.
        lights.lights[LIGHT_DIRECTIONAL] = &directional[0][0];
        frame.lights = &lights;
        ASSERT_TRUE(lit->begin(context, frame));
        ASSERT_TRUE(lit->selectTechnique(context, 0));
        // The directional count is in the low byte.
        EXPECT_EQ(manager->lastLightCounts() & 0xFF, c.used);
        const float* registers = d3d()->vertexConstantsF();
        for (int i = 0; i < 4; ++i) {
            // A register has four floats, so register 10 starts at float 40 and 11 at 44.
            EXPECT_EQ(registers[10 * 4 + i], directional[0][i]) << i;
            EXPECT_EQ(registers[11 * 4 + i], c.second[i]) << i;
        }
        lit->endTechnique(context);
        lit->end(context);
    }
}

TEST_F(EffectShaderTest, DepthAndSceneTexturesAreHeldAndTheSwitchGatesDrawing) {
    CDX9Texture* depth = texture(32, 16);
    CDX9Texture* scene = texture(64, 32);
    CDX9Texture* next = texture(8, 8);
    // The count before the shader takes its reference; the fixture's own reference is in it.
    const std::int32_t own = depth->getRefCount();
    const S_DX9_GD_RECT half{0, 0, 16, 16};
    shader->setDepthTexture(depth, 5, &half, true, true);
    shader->setSceneTexture(scene, 2, nullptr, true);
    EXPECT_EQ(depth->getRefCount(), own + 1);
    EXPECT_EQ(scene->getRefCount(), own + 1);
    EXPECT_EQ(shader->depthEncoding(), 5u);
    EXPECT_EQ(shader->depthRect().width, 16);
    EXPECT_EQ(shader->sceneRect().width, 64);  // the whole texture
    EXPECT_EQ(shader->sceneRect().height, 32);
    EXPECT_EQ(shader->sceneMode(), 2u);
    const std::uint32_t flags = CMGFXEffectShaderBase::DEPTH_FULL_TEXTURE |
                                CMGFXEffectShaderBase::DEPTH_RANGE_SCALED |
                                CMGFXEffectShaderBase::SCENE_FULL_TEXTURE;
    EXPECT_EQ(shader->effectFlags() & flags, flags);

    // Replacing the texture has to release the old one and hold the new one.
    shader->setSceneTexture(next, 1, nullptr, false);  // the old one is let go
    EXPECT_EQ(scene->getRefCount(), own);
    EXPECT_EQ(next->getRefCount(), own + 1);
    // Setting the held texture again must neither leak a reference nor drop the last one.
    shader->setSceneTexture(next, 1, nullptr, false);  // the same one: still one reference
    EXPECT_EQ(next->getRefCount(), own + 1);
    shader->setDepthTexture(nullptr, 1, nullptr, false, false);
    EXPECT_EQ(depth->getRefCount(), own);
    EXPECT_EQ(shader->depthRect().width, 1);  // without texture 1 x 1
    // The earlier calls asked for the full and scaled forms; passing false for each has to clear
    // those flags and not just leave them.
    EXPECT_EQ(shader->effectFlags() & flags, 0u);

    // A texture parameter replaces the scene texture as well.
    shader->onSetParameter(CMGFXEffectShader::kTextureParameter, &scene->m_record, scene);
    EXPECT_EQ(shader->sceneTexture(), scene);
    EXPECT_EQ(shader->textureParameter(), &scene->m_record);
    // The parameter path releases the texture it replaces, as setSceneTexture does.
    EXPECT_EQ(next->getRefCount(), own);

    ASSERT_TRUE(shader->begin(context, frame));
    // Switched off in the middle of a frame: selection fails at once, and after switching on again
    // it works without another begin.
    shader->setEnabled(false);
    EXPECT_FALSE(shader->selectTechnique(context, 0));
    EXPECT_EQ(shader->drawFunction, &IEffectShader::drawNothing);
    shader->setEnabled(true);
    EXPECT_TRUE(shader->selectTechnique(context, 0));
    shader->endTechnique(context);
    shader->end(context);
}

// ---- The engine class and the shader kind ---------------------------------------------------

TEST_F(EffectShaderTest, TheEngineShaderNumbersHdrRangeInvAfterTheTenEffectParameters) {
    auto* engine = makeShader<vantor::VNEffectShader>(z64test::shaderEffectSampleFile().bytes);
    ASSERT_NE(engine, nullptr);
    const SShaderParamTable* table = engine->ownBlock()->m_table;
    // The class's ten parameters take 0 to 9, from mV2W to vColorScale, so the added one gets 10.
    // A different order would shift the slots that the shader writes by number.
    EXPECT_EQ(findShaderParameterIndex(table, "HdrRangeInv"), 10);
    EXPECT_EQ(findShaderParameterIndex(table, "mV2W"), 0);
    EXPECT_EQ(findShaderParameterIndex(table, "vColorScale"), 9);
    const float value = 0.5f;
    EXPECT_TRUE(engine->setParameterByName("HdrRangeInv", SHADER_PARAM_FLOAT, 1, &value));
    // Reads slot 10 directly, so the name and the number have to lead to the same place.
    EXPECT_EQ(engine->ownBlock()->slot(10)->value.f[0], 0.5f);
}

TEST_F(EffectShaderTest, ShaderKindFiveMakesTheEffectShader) {
    vantor::registerShaderCreateCallbacks();
    const std::vector<std::uint8_t> bytes = z64test::shaderEffectSampleFile().bytes;
    vantor::ShaderRequestArguments record;
    // Packs the creation arguments into the words that the callback receives below together with
    // their size.
    ASSERT_TRUE(record.pack(device, nullptr, 0, nullptr, &allocator, true, manager));
    vantor::ResourceCreateCallback callback =
        vantor::getShaderCreateCallback(vantor::SHADER_KIND_MGFX_EFFECT);
    ASSERT_NE(callback, nullptr);
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CResource* made =
        callback(&stream, nullptr, static_cast<std::uint32_t>(record.recordBytes()), record.words);
    // The callback table is shared by the whole program, so it is emptied here, before the
    // assertion that could end the test early.
    for (int k = 0; k < vantor::kShaderKinds; ++k) vantor::setShaderCreateCallback(k, nullptr);
    ASSERT_NE(made, nullptr);
    auto* shader5 = static_cast<CShader*>(made);
    // Compares the exact type, so a class derived from the effect shader would not pass.
    EXPECT_EQ(typeid(*shader5), typeid(CMGFXEffectShader));
    // The file's own "HdrRangeInv" comes after the class's ten parameters.
    EXPECT_EQ(findShaderParameterIndex(shader5->ownBlock()->m_table, "HdrRangeInv"), 10);
    EXPECT_EQ(made->release(), 0);
}

}  // namespace
}  // namespace mgfx
