// Tests of effect submission and the fixed-function effect shader: the pass filter, technique
// runs and their streams, the restored device states, the shader's begin (fixed states, fog),
// its stage set-ups, technique end and frame end, the per-command draw, and a display list
// drawn through the effect system.
#include "gfx/effect/particle/effect_submit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/effect/particle/effect_fixed_shader.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"
#include "testing/effect_draw_record_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

using SubmitTestCommands = std::vector<S_EFFECT_COMMAND>;
using SubmitTestLines = std::vector<std::string>;

// Three units are byte 96. Being nonzero, it makes a stream bound without the offset show up in
// the recorded draws.
constexpr std::uint32_t kSubmitTestInstanceOffset = 3;  // in 32-byte units
// Differs from the 32 and 64 byte strides of the frame's stream, so the recorder can tell which
// stream is bound.
constexpr std::uint32_t kSubmitTestMeshStride = 24;

// A vertex run of four strip vertices from `first`, or a mesh instance (blend above 54) of mesh
// part 1 at the test's instance offset.
S_EFFECT_COMMAND submitTestCommand(std::uint16_t blend, std::uint32_t first = 0,
                                   bool restart = false) {
    S_EFFECT_COMMAND c{};
    // A mesh instance takes its offset from word 2 and its part number from word 3. It drops
    // first, which is why mesh draws are recorded as v0 wherever they stand in a list.
    if (isInstancedBlendIndex(blend)) {
        c.words[2] = kSubmitTestInstanceOffset;
        c.words[3] = 1;
    } else {
        // Word 0 holds the primitive type in its low bits and the vertex count from bit 20 up;
        // word 1 is the first vertex.
        c.words[0] = EFFECT_PRIMITIVE_TRIANGLE_STRIP | 4u << 20;
        c.words[1] = first;
    }
    // The blend index sits in the low 16 bits and the restart flag in bit 24. The bits between
    // them carry the alpha reference, which stays 0 here.
    c.words[4] = blend | (restart ? 1u << 24 : 0u);
    return c;
}

// A shader that records its calls and, for every draw, the streams and side it is drawn with.
class SubmitTestShader : public IEffectShader {
public:
    bool begin(S_EFFECT_SHADER_CONTEXT&, const S_EFFECT_SHADER_BEGIN& frame) override {
        events.push_back("begin");
        // Copies the record but not what it points at, so the tests can compare the view and
        // projection pointers themselves.
        seen = frame;
        return beginAnswer;
    }
    void end(S_EFFECT_SHADER_CONTEXT&) override { events.push_back("end"); }
    // Installs record as the draw function, so draws are logged once a technique has been
    // selected. The index goes into the event text, which lets a test check the order of runs as
    // plain strings.
    bool selectTechnique(S_EFFECT_SHADER_CONTEXT&, std::uint32_t technique) override {
        events.push_back("select " + std::to_string(technique));
        drawFunction = &record;
        return true;
    }
    void endTechnique(S_EFFECT_SHADER_CONTEXT&) override { events.push_back("endTechnique"); }
    // The recorder is a member of the fixture and lives as long as it does, so the reference calls
    // count nothing.
    std::int32_t addRef() override { return 0; }
    std::int32_t release() override { return 0; }
    void resetBatchState(S_EFFECT_SHADER_CONTEXT&) override { events.push_back("reset"); }

    // Static because drawFunction is a plain function pointer that is handed the shader; the cast
    // gets back to the recorder. It labels each draw from the device's cached state at that
    // moment, so a wrong stream or state turns into a text that matches no expected line.
    static void record(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                       const S_EFFECT_COMMAND& command) {
        auto& self = static_cast<SubmitTestShader&>(shader);
        const CDX9GraphicsDevice* d = context.device;
        const std::uint32_t f0 = d->getCachedStreamSourceFreq(0);
        const std::uint32_t f1 = d->getCachedStreamSourceFreq(1);
        std::string streams = "other";
        // A plain draw needs both frequencies at 1 as well as the right stream 0, so instancing
        // left over from a mesh run gives "other".
        if (f0 == 1 && f1 == 1 && d->getCachedVertexStream(0) == context.vertexStream &&
            d->getCachedStreamStride(0) == 32 && d->getCachedStreamOffset(0) == 0) {
            // The instanced frequencies are the index-data and instance-data flags, each with a
            // count of 1. The frame's stream has to be on stream 1 at byte 96 and the mesh on
            // stream 0 with its own stride.
            streams = "plain";
        } else if (f0 == 0x40000001u && f1 == 0x80000001u &&
                   d->getCachedVertexStream(1) == context.vertexStream &&
                   d->getCachedStreamStride(1) == 64 &&
                   d->getCachedStreamOffset(1) == kSubmitTestInstanceOffset * 32 &&
                   d->getCachedVertexStream(0) == self.mesh &&
                   d->getCachedStreamStride(0) == kSubmitTestMeshStride) {
            streams = "instanced";
        }
        // Back: blending off, depth writes on; front: the other way round.
        std::string side = "mixed";
        // The two tests exclude each other, and a state where just one of the two values was
        // switched stays "mixed".
        if (d->getCachedAlphaBlendEnable(0) == 0 && d->getCachedZWriteEnable() == 1) side = "back";
        if (d->getCachedAlphaBlendEnable(0) == 1 && d->getCachedZWriteEnable() == 0) side = "front";
        self.events.push_back("draw " + std::to_string(command.blendIndex()) + " v" +
                              std::to_string(command.firstVertex()) + " " + streams + " " + side);
    }

    // Set to false to play a shader that refuses the frame.
    bool beginAnswer = true;
    SubmitTestLines events;
    S_EFFECT_SHADER_BEGIN seen;
    // The stream a mesh run has to find on stream 0; SetUp points it at meshStream.
    const CDX9VertexStream* mesh = nullptr;
};

// Keeps the draw events in order and drops begin, select, reset and end, for tests that care about
// what is drawn and not about the bracketing.
SubmitTestLines submitTestDraws(const SubmitTestLines& events) {
    SubmitTestLines out;
    for (const std::string& e : events) {
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test.
        if (e.rfind("draw", 0) == 0) out.push_back(e);
    }
    return out;
}

// Holds one batcher, one frame and the objects the frame points at. A test calls place to fill in
// the commands and then submits, or calls the fixed shader directly through context and
// beginRecord.
class EffectSubmitTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(batcher.init(device));
        // 2048 bytes, which is room for 64 plain vertices or 32 instance records. Recorded draws
        // may name vertices past that, such as 100, because the recorder issues no draw call.
        stream = device->createVertexStream(nullptr, 64 * 32, 1);
        meshStream = device->createVertexStream(nullptr, 16 * kSubmitTestMeshStride, 0);
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(meshStream, nullptr);
        mesh.vertexStream = meshStream;
        mesh.stride = kSubmitTestMeshStride;
        // Part, mesh and stream form the chain that submission follows from a command's part
        // number 1.
        part.mesh = &mesh;
        recorder.mesh = meshStream;
        // Two values that are easy to find again: view[12] is row 3, column 0 of the view matrix
        // and projection[0] is row 0, column 0 of the projection.
        camera.view[12] = 7.0f;
        camera.projection[0] = 3.0f;
        frame.vertexStream = stream;
        frame.meshParts = parts;
        frame.meshPartCount = 1;
        frame.camera = &camera;
        frame.sceneParameters = &fog;
    }
    void TearDown() override {
        // Everything bound to the device is taken off first, because the releases below expect a
        // count of 0 and a bound stream could still be referenced.
        device->setVertexStream(0, nullptr, 0, 0);
        device->setVertexStream(1, nullptr, 0, 0);
        device->setVertexDeclaration(nullptr);
        device->setTextureStage(0, nullptr);
        device->setTextureStage(1, nullptr);
        for (CDX9VertexStream* s : {stream, meshStream}) {
            // googletest runs TearDown also after a failed assertion in SetUp, when a stream may
            // still be null.
            if (s != nullptr) {
                EXPECT_EQ(s->release(), 0);
            }
        }
        // The batcher goes before the base class tears the device down.
        batcher.release();
        DeviceTest::TearDown();
    }
    // Front commands from slot 0, back commands in the last slots, one free slot between.
    void place(const SubmitTestCommands& front, const SubmitTestCommands& back) {
        // One front and three back commands make five slots: front in 0, a zeroed one in 1, back
        // in 2 to 4. The gap would be drawn as an extra command of blend 0 if either range were
        // off by one.
        storage.assign(front.size() + back.size() + 1, S_EFFECT_COMMAND{});
        std::copy(front.begin(), front.end(), storage.begin());
        std::copy(back.begin(), back.end(),
                  storage.end() - static_cast<std::ptrdiff_t>(back.size()));
        // The frame points into storage, so the commands stay valid until the next place call.
        frame.commands = storage.data();
        frame.commandCapacity = static_cast<std::uint32_t>(storage.size());
        frame.frontCount = static_cast<std::uint32_t>(front.size());
        frame.backCount = static_cast<std::uint32_t>(back.size());
    }
    // The context submit fills, for calling the fixed shader directly.
    S_EFFECT_SHADER_CONTEXT& context() {
        // Changes the batcher's own context and returns a reference to it. The texture sets are
        // left alone, so a test that needs them sets them and clears them again afterwards.
        // Calling it again after a submit is needed, since submit leaves blendWords null.
        S_EFFECT_SHADER_CONTEXT& c = batcher.shaderContext;
        c.device = device;
        c.defaultTexture = batcher.whiteTexture;
        c.declarationA = batcher.declarationA;
        c.declarationB = batcher.declarationB;
        c.vertexStream = stream;
        c.blendWords = blendWords;
        return c;
    }
    S_EFFECT_SHADER_BEGIN beginRecord() const {
        // Leaves the state words, the flags and the instance word at their initial values; its
        // pointers lead into the fixture.
        S_EFFECT_SHADER_BEGIN b;
        b.camera = &camera;
        b.view = camera.view;
        b.projection = camera.projection;
        b.sceneParameters = &fog;
        return b;
    }
    // Asks the Direct3D device itself and not a cache, so it shows what really arrived there.
    // Kinds 2, 3 and 256 are the view, projection and world transforms.
    d3d9::D3DMATRIX transform(std::uint32_t kind) const {
        d3d9::D3DMATRIX m{};
        EXPECT_EQ(d3d()->GetTransform(kind, &m), d3d9::D3D_OK);
        return m;
    }

    CEffectBatcher batcher;
    CDX9VertexStream* stream = nullptr;
    CDX9VertexStream* meshStream = nullptr;
    S_EFFECT_MESH mesh{};
    S_EFFECT_MESH_PART part{};
    // Entry 0 is what a command calls part 1.
    const S_EFFECT_MESH_PART* parts[1] = {&part};
    S_CAMERA camera;
    SFogRecord fog{};
    SubmitTestCommands storage;
    S_EFFECT_SUBMIT_FRAME frame;
    // A draw picks its word by the command's layer. The entries after the eighth are zero.
    std::uint32_t blendWords[kEffectBlendWordCount] = {0x554400, 0x114400, 0x111100, 0x114422,
                                                       0x111122, 0x1100,   0x1100,   0x551100};
    SubmitTestShader recorder;
    // The same object submit uses when it is given a null shader, so its fields can be set and
    // read around a submission.
    CDX9FixedFuncEffectShader& fixed = batcher.shader;
};

// ---- Pass filter, sides and runs ---------------------------------------------------------------

TEST(EffectSubmitRulesTest, PassFilterAndInstancedBlendIndices) {
    struct Case {
        std::uint32_t blend;
        bool pass1;  // pass 2 and the others are the complement; pass 0 and 3 take all
    };
    // The rows stand on both sides of each edge where the answer changes: 48 and 49, 54 and 55, 80
    // and 81, 84 and 85.
    const Case cases[] = {{0, false},  {3, false},  {48, false}, {49, true}, {54, true},
                          {55, false}, {80, false}, {81, true},  {84, true}, {85, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        EXPECT_EQ(filterPass(1, c.blend), c.pass1);
        EXPECT_EQ(filterPass(2, c.blend), !c.pass1);
        EXPECT_TRUE(filterPass(0, c.blend));
        EXPECT_TRUE(filterPass(3, c.blend));
        // Special and instanced are separate properties: 54 is special but not instanced, 55 is
        // instanced but not special, and 81 is both.
        EXPECT_EQ(isInstanced(c.blend), c.blend > 54);
    }
}

TEST_F(EffectSubmitTest, BackCommandsFollowThePassAndFrontCommandsDrawInEveryPass) {
    struct Case {
        std::vector<std::uint16_t> back;
        std::uint32_t pass;
        // These switch whole sides on or off and act apart from the pass, which filters the back
        // side.
        bool backFlag, frontFlag;
        SubmitTestLines draws;
    };
    // Vertex 100 tells the front command from the back ones, which start at 0. It appears for pass
    // 1 as well as pass 2, since front commands are not filtered.
    const std::string front = "draw 0 v100 plain front";
    const Case cases[] = {
        {{3, 3}, 1, true, true, {front}},
        {{3, 3}, 2, true, true, {"draw 3 v0 plain back", "draw 3 v1 plain back", front}},
        {{3, 3}, 0, true, true, {"draw 3 v0 plain back", "draw 3 v1 plain back", front}},
        {{50, 3, 82}, 1, true, true, {"draw 50 v0 plain back", "draw 82 v0 instanced back", front}},
        {{50, 3, 82}, 2, true, true, {"draw 3 v1 plain back", front}},
        {{3, 3}, 2, false, true, {front}},
        {{3, 3}, 2, true, false, {"draw 3 v0 plain back", "draw 3 v1 plain back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.back.size() << " back, pass " << c.pass);
        SubmitTestCommands back;
        // The position in the list becomes the first vertex, so the expected lines say which
        // commands got through: of 50, 3, 82 pass 2 leaves "draw 3 v1". Blend 82 is a mesh
        // instance and reads v0 although it stands third.
        for (std::uint32_t i = 0; i < c.back.size(); ++i)
            back.push_back(submitTestCommand(c.back[i], i));
        place({submitTestCommand(0, 100)}, back);
        recorder.events.clear();
        EXPECT_TRUE(submit(batcher, frame, &recorder, 0, 0, blendWords, nullptr, c.backFlag,
                           c.frontFlag, c.pass));
        EXPECT_EQ(submitTestDraws(recorder.events), c.draws);
        // One begin and one end enclose both sides.
        EXPECT_EQ(recorder.events.front(), "begin");
        EXPECT_EQ(recorder.events.back(), "end");
    }
}

TEST_F(EffectSubmitTest, RunsOfOneBlendIndexShareATechniqueAndMeshRunsDrawInstanced) {
    struct Step {
        std::uint16_t blend;
        bool restart;
    };
    struct Case {
        const char* name;
        std::vector<Step> commands;
        SubmitTestLines events;  // between begin and end
    };
    // In the first case the last command returns to blend 3 and opens a third run, not joining the
    // first, and "plain" on its draw shows that the mesh run's streams were undone. In the second
    // the blend stays 5, so the restart flag alone splits the run.
    const Case cases[] = {
        {"3 3 60 60 3",
         {{3, false}, {3, false}, {60, false}, {60, false}, {3, false}},
         {"select 3", "draw 3 v0 plain front", "draw 3 v1 plain front", "endTechnique", "select 60",
          "draw 60 v0 instanced front", "draw 60 v0 instanced front", "endTechnique", "select 3",
          "draw 3 v4 plain front", "endTechnique"}},
        {"a restart within a run",
         {{5, false}, {5, true}, {5, false}},
         {"select 5", "draw 5 v0 plain front", "reset", "endTechnique", "select 5",
          "draw 5 v1 plain front", "draw 5 v2 plain front", "endTechnique"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubmitTestCommands front;
        for (std::uint32_t i = 0; i < c.commands.size(); ++i)
            front.push_back(submitTestCommand(c.commands[i].blend, i, c.commands[i].restart));
        place(front, {});
        recorder.events.clear();
        // The back side is asked for but holds no commands; the expected list shows that an empty
        // side selects no technique.
        ASSERT_TRUE(submit(batcher, frame, &recorder, 0, 0, blendWords, nullptr, true, true, 0));
        SubmitTestLines expected = {"begin"};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        expected.push_back("end");
        EXPECT_EQ(recorder.events, expected);
        EXPECT_EQ(device->getCachedStreamSourceFreq(0), 1u);  // instancing is reset
        EXPECT_EQ(device->getCachedStreamSourceFreq(1), 1u);
    }
}

TEST_F(EffectSubmitTest, BeginIsGivenTheFrameAndTheBatchTables) {
    place({submitTestCommand(0)}, {});
    // The contents do not matter, the address does. It has the full 32 floats because the
    // projection pointer is taken 16 floats in.
    const float matrices[32] = {2.0f};
    struct Case {
        const float* matrices;
        std::uint32_t stencilUse;
        std::uint32_t flags;
    };
    // The stencil mask is 0x3C both times, so the flags of 0 in the first case show that
    // stencilUse decides whether it is passed on.
    for (const Case c : {Case{nullptr, 0, 0}, Case{matrices, 1, 0x3C}}) {
        SCOPED_TRACE(c.stencilUse);
        frame.stencilUse = c.stencilUse;
        frame.stencilMask = 0x3C;
        ASSERT_TRUE(
            submit(batcher, frame, &recorder, 11, 22, blendWords, c.matrices, true, true, 0));
        EXPECT_EQ(recorder.seen.camera, &camera);
        // Compares addresses: the shader is handed the caller's or the camera's matrices and no
        // copy of them.
        EXPECT_EQ(recorder.seen.view, c.matrices != nullptr ? c.matrices : camera.view);
        EXPECT_EQ(recorder.seen.projection,
                  c.matrices != nullptr ? c.matrices + 16 : camera.projection);
        EXPECT_EQ(recorder.seen.sceneParameters, &fog);
        EXPECT_EQ(recorder.seen.stateA, 11u);
        EXPECT_EQ(recorder.seen.stateB, 22u);
        EXPECT_EQ(recorder.seen.instanceWord, 0u);
        EXPECT_EQ(recorder.seen.flags, c.flags);
    }
    // The frame's tables are not kept past the submission.
    EXPECT_EQ(batcher.shaderContext.blendWords, nullptr);
    EXPECT_EQ(batcher.shaderContext.meshParts, nullptr);
    EXPECT_EQ(batcher.shaderContext.textureSets, nullptr);
}

TEST_F(EffectSubmitTest, SavedStatesComeBackAlsoWhenNothingIsDrawn) {
    enum Kind { RECORDED, REFUSED, FIXED };
    // The three ways through submit: a shader that draws, one whose begin answers false, and a
    // null shader, which stands for the batcher's fixed-function one.
    for (const Kind kind : {RECORDED, REFUSED, FIXED}) {
        SCOPED_TRACE(kind);
        // Two front commands of different blend indices and one back command, hence the three
        // draws expected of the fixed shader.
        place({submitTestCommand(0, 0), submitTestCommand(7, 4)}, {submitTestCommand(0, 8)});
        // Set again for each kind, so a state lost by one path cannot hide a loss in the next.
        // Both sides change depth writes and blending, and the fixed shader's draws also set the
        // alpha test and blend word.
        device->setZWriteEnable(false);
        setAlphaBlendEnableCached(device, 0, true);
        device->setAlphaTestEnable(true);
        device->setAlphaTest(2, 33);
        device->setBlendMode(0x114422);
        device->setCullMode(2);
        recorder.events.clear();
        recorder.beginAnswer = kind != REFUSED;
        // Cleared after the set-up, so the log holds the calls of the submission and not those
        // that prepared it.
        clearLog();
        const bool drawn = submit(batcher, frame, kind == FIXED ? nullptr : &recorder, 0, 0,
                                  blendWords, nullptr, true, true, 0);
        EXPECT_EQ(drawn, kind != REFUSED);
        EXPECT_EQ(device->getCachedZWriteEnable(), 0);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1);
        EXPECT_EQ(device->getCachedAlphaTestEnable(), 1);
        EXPECT_EQ(device->getCachedAlphaFunc(), 2u);
        EXPECT_EQ(device->getCachedAlphaRef(), 33u);
        EXPECT_EQ(device->getCachedBlend(), 0x114422u);
        EXPECT_EQ(device->getCachedCullMode(), 2u);
        const std::size_t draws = calls("DrawPrimitive(").size();
        if (kind == REFUSED) {
            EXPECT_EQ(recorder.events, SubmitTestLines{"begin"});  // no technique, no end
            EXPECT_EQ(draws, 0u);
            // A refused frame goes from begin straight to restoring the states, without binding a
            // stream for either side.
            EXPECT_TRUE(calls("SetStreamSource").empty());
        } else if (kind == FIXED) {
            EXPECT_EQ(draws, 3u);
        }
    }
    // Nothing to draw with or from: false, and the device is not touched.
    clearLog();
    frame.vertexStream = nullptr;
    EXPECT_FALSE(submit(batcher, frame, &recorder, 0, 0, blendWords, nullptr, true, true, 0));
    frame.vertexStream = stream;
    // It has not been through init and so has no device; submit must notice that before it uses
    // the shader or the frame.
    CEffectBatcher unstarted;
    EXPECT_FALSE(submit(unstarted, frame, nullptr, 0, 0, blendWords, nullptr, true, true, 0));
    // One check covers both refusals: neither the missing stream nor the missing device may lead
    // to a call.
    EXPECT_TRUE(log().empty());
}

// ---- The fixed-function shader -----------------------------------------------------------------

TEST_F(EffectSubmitTest, FixedBeginSetsItsStatesAndTransforms) {
    // Begin has to change these, so the alpha states are certain to show in the log and are not
    // skipped as already cached.
    device->setAlphaTest(3, 9);
    device->setAlphaTestEnable(true);
    device->setRenderStateCached(60, 5);  // the cache cannot tell white from unknown
    clearLog();
    S_EFFECT_SHADER_BEGIN b = beginRecord();
    b.instanceWord = 6;
    ASSERT_TRUE(fixed.begin(context(), b));
    // The search below asks for the presence of each line and leaves their order open.
    const SubmitTestLines lines = log();
    for (const char* expected :
         {"SetRenderState(25,7)", "SetRenderState(24,0)", "SetRenderState(15,0)",
          "SetRenderState(137,0)", "SetRenderState(60,4294967295)", "SetRenderState(167,0)",
          "SetRenderState(151,0)", "SetRenderState(28,0)", "SetRenderState(35,0)"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    // The 7 and the 3 that SetUp put in the camera. A matrix element [r][c] is float 4r + c, so
    // view[12] lands in m[3][0].
    EXPECT_EQ(transform(2).m[3][0], 7.0f);
    EXPECT_EQ(transform(3).m[0][0], 3.0f);
    const d3d9::D3DMATRIX world = transform(256);
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(world.m[r][k], r == k ? 1.0f : 0.0f);
    }
    EXPECT_EQ(device->getCachedVertexDeclaration(), batcher.declarationA);
    EXPECT_EQ(fixed.instanceMode, 6u);
    // For 6 the expression is 6 & -13. Since -2m - 1 equals ~(2m), each set bit whose lower
    // neighbour is also set is cleared: binary 110 becomes 010, which is 2.
    EXPECT_EQ(fixed.instanceState, 6u & ~12u);  // m & (-2m - 1)
    EXPECT_EQ(fixed.passWord, 0u);

    // The cached values are not sent again.
    clearLog();
    ASSERT_TRUE(fixed.begin(context(), b));
    EXPECT_TRUE(calls("SetRenderState(").empty());

    // A context that nobody filled has a null device, and begin has to refuse it.
    S_EFFECT_SHADER_CONTEXT none;
    EXPECT_FALSE(fixed.begin(none, b));  // no device
}

TEST_F(EffectSubmitTest, FixedFogModes) {
    // The natural logarithm of 20, about 2.996. As exp(-d) is 1/20, a density of d divided by a
    // distance lets 5 percent through at that distance under plain exponential fog.
    const float d = static_cast<float>(std::log(20.0));
    EXPECT_EQ(fixedFogDensityScale(), d);
    constexpr std::uint32_t kUnknown = CDX9GraphicsDevice::kUnknownState;
    struct Case {
        // The record's mode and the value sent in state 35 are numbered differently: modes 1, 2
        // and 3 become 3, 1 and 2. An unknown mode such as 5 gives 0, which also leaves state 28
        // off.
        std::int32_t mode;
        float start, end;
        std::uint32_t table;
        float density;  // 0: not set
    };
    // The exponential modes scale by end minus start: 10 to 110 gives d / 100, about 0.03. A range
    // that is zero (50 to 50) or negative (60 to 20) cannot be divided by, and FLT_MAX is expected
    // instead.
    const Case cases[] = {
        {0, 10.0f, 110.0f, 0, 0.0f},       {1, 10.0f, 110.0f, 3, 0.0f},
        {2, 10.0f, 110.0f, 1, d / 100.0f}, {2, 50.0f, 50.0f, 1, FLT_MAX},
        {3, 0.0f, 40.0f, 2, d / 40.0f},    {3, 60.0f, 20.0f, 2, FLT_MAX},
        {5, 0.0f, 40.0f, 0, 0.0f},
    };
    // Each channel is multiplied by 255 and cut down, with alpha in the top byte: 0.75 gives BF, 1
    // gives FF, 0.5 gives 7F and 0.25 gives 3F, hence 0xBFFF7F3F.
    fog.color[0] = 1.0f;
    fog.color[1] = 0.5f;
    fog.color[2] = 0.25f;
    fog.color[3] = 0.75f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " " << c.start << ".." << c.end);
        fog.type = c.mode;
        fog.start = c.start;
        fog.end = c.end;
        // A marker value: mode 0 has to leave it alone, and any other mode overwrites it, even the
        // unknown mode 5.
        fixed.fogColour = 0x12345678;
        // Sets the cached states back to unknown, so a state that begin does not send can be told
        // from one it sends as 0.
        device->forgetCachedStates();
        ASSERT_TRUE(fixed.begin(context(), beginRecord()));
        EXPECT_EQ(device->getCachedRenderState(35), c.table);
        EXPECT_EQ(device->getCachedRenderState(28), c.table != 0 ? 1u : 0u);
        EXPECT_EQ(fixed.fogColour, c.mode != 0 ? 0xBFFF7F3Fu : 0x12345678u);
        EXPECT_EQ(device->getCachedRenderState(34), c.mode != 0 ? 0xBFFF7F3Fu : kUnknown);
        // The start and end distances belong to linear fog alone; the exponential modes use the
        // density instead.
        const bool linear = c.mode == 1;
        EXPECT_EQ(device->getCachedRenderState(36),
                  linear ? std::bit_cast<std::uint32_t>(c.start) : kUnknown);
        EXPECT_EQ(device->getCachedRenderState(37),
                  linear ? std::bit_cast<std::uint32_t>(c.end) : kUnknown);
        // Render states are 32-bit words, so a float travels as its bit pattern, and the
        // comparison is exact.
        EXPECT_EQ(device->getCachedRenderState(38),
                  c.density != 0.0f ? std::bit_cast<std::uint32_t>(c.density) : kUnknown);
    }
}

TEST_F(EffectSubmitTest, FixedStageSetUpsByBlendIndex) {
    using d3d9::D3DTA_CURRENT;
    using d3d9::D3DTA_SPECULAR;
    using d3d9::D3DTA_TEXTURE;
    // One texture stage state as stage, state type and value, in Direct3D's own numbering.
    struct State {
        std::uint32_t stage, type, value;
    };
    const std::vector<State> modulate = {{0, 1, 4}, {0, 4, 2}, {0, 5, D3DTA_CURRENT}};
    const std::vector<State> lerp = {
        {0, 1, 26}, {0, 26, D3DTA_CURRENT}, {0, 4, 3}, {0, 6, D3DTA_TEXTURE}};
    // The one set-up that spans several stages: it fills stages 0 and 1 and ends the chain with
    // D3DTOP_DISABLE, value 1, on stage 2.
    const std::vector<State> add = {{0, 1, 7},
                                    {0, 2, D3DTA_SPECULAR},
                                    {0, 3, D3DTA_CURRENT},
                                    {0, 4, 3},
                                    {0, 5, D3DTA_SPECULAR},
                                    {0, 6, D3DTA_CURRENT},
                                    {1, 1, 4},
                                    {1, 2, D3DTA_TEXTURE},
                                    {1, 3, D3DTA_CURRENT},
                                    {1, 4, 4},
                                    {1, 5, D3DTA_TEXTURE},
                                    {1, 6, D3DTA_CURRENT},
                                    {1, 11, 0},
                                    {2, 1, 1}};
    struct Case {
        std::uint32_t blend;
        const std::vector<State>* states;  // null: nothing drawn
        std::uint32_t fogColour;
        std::uint32_t passWord;
    };
    constexpr std::uint32_t kFog = 0xFF203040;
    // Blends 7 and 8 use the same stage states as 0 and 6 but send a fog colour of 0 instead of
    // the shader's. Blends 3 and 60 have no set-up: selectTechnique answers false, yet the fog
    // colour is still sent.
    const Case cases[] = {{0, &modulate, kFog, 0}, {7, &modulate, 0, 0}, {1, &add, kFog, 1},
                          {6, &lerp, kFog, 0},     {8, &lerp, 0, 0},     {3, nullptr, kFog, 0},
                          {60, nullptr, kFog, 0}};
    // The instance mode must change the draw function and nothing else, so each blend index is
    // checked with the same expectations under both modes.
    for (const std::uint32_t mode : {0u, 2u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "blend " << c.blend << " instance " << mode);
            fixed.fogColour = kFog;
            fixed.instanceMode = mode;
            // Cleared for each case, since a 1 left behind by technique 1 makes the next set-up
            // put stage states back, and those would be counted below.
            fixed.passWord = 0;
            device->forgetCachedStates();
            EXPECT_EQ(fixed.selectTechnique(context(), c.blend), c.states != nullptr);
            // A technique without a set-up gets drawNothing whatever the mode is, so its commands
            // are passed over without a null function pointer.
            const IEffectShader::DrawFunction expected =
                c.states == nullptr ? &IEffectShader::drawNothing
                : mode != 0         ? &CDX9FixedFuncEffectShader::drawInstanced
                                    : &CDX9FixedFuncEffectShader::drawPlain;
            EXPECT_EQ(fixed.drawFunction, expected);
            EXPECT_EQ(device->getCachedRenderState(34), c.fogColour);
            EXPECT_EQ(fixed.passWord, c.passWord);
            // Counts the known states over three stages. The expected lists name each stage and
            // type once, so an equal count together with equal values means that nothing extra was
            // set.
            std::uint32_t set = 0;
            for (std::uint32_t stage = 0; stage < 3; ++stage) {
                for (std::uint32_t type = 0; type < CDX9GraphicsDevice::kCachedStageTypes; ++type)
                    set += device->getCachedTextureStageState(stage, type) !=
                           CDX9GraphicsDevice::kUnknownState;
            }
            const std::vector<State> none;
            const std::vector<State>& states = c.states != nullptr ? *c.states : none;
            EXPECT_EQ(set, states.size());  // nothing else
            for (const State& s : states)
                EXPECT_EQ(device->getCachedTextureStageState(s.stage, s.type), s.value)
                    << s.stage << "," << s.type;
        }
    }
}

// Technique 1 draws its texture on stage 1 and changes stage 0's arguments: the next set-up and
// the end of the frame put them back, so a later technique still modulates stage 0's texture.
TEST_F(EffectSubmitTest, FixedTechniqueOneIsUndoneByTheNextSetUpAndByEnd) {
    // The two ways out of technique 1: another technique in the same frame, or the end of the
    // frame.
    for (const bool byEnd : {false, true}) {
        SCOPED_TRACE(byEnd);
        ASSERT_TRUE(fixed.begin(context(), beginRecord()));
        ASSERT_TRUE(fixed.selectTechnique(context(), 1));
        if (byEnd)
            fixed.end(context());
        else
            ASSERT_TRUE(fixed.selectTechnique(context(), 0));
        // Back to 0, so later draws bind their texture on stage 0 again.
        EXPECT_EQ(fixed.passWord, 0u);
        EXPECT_EQ(device->getCachedTextureStageState(0, 2), d3d9::D3DTA_TEXTURE);
        EXPECT_EQ(device->getCachedTextureStageState(0, 3), d3d9::D3DTA_CURRENT);
        // The one argument where the two ways differ. Both put technique 1's change back, but
        // technique 0 then writes its own value here as part of its modulate set-up.
        EXPECT_EQ(device->getCachedTextureStageState(0, 5),
                  byEnd ? d3d9::D3DTA_TEXTURE : d3d9::D3DTA_CURRENT);
        EXPECT_EQ(device->getCachedTextureStageState(0, 6), d3d9::D3DTA_CURRENT);
        EXPECT_EQ(device->getCachedTextureStageState(1, 1), d3d9::D3DTOP_DISABLE);
        EXPECT_EQ(device->getCachedTextureStageState(1, 4), d3d9::D3DTOP_DISABLE);
        // The texture is taken off stage 1 as well as the stage being disabled, so it does not
        // stay referenced there.
        EXPECT_EQ(device->getCachedTextureStage(1), nullptr);
    }
}

TEST_F(EffectSubmitTest, FixedEndTechniqueWithInstancingAndEnd) {
    // endTechnique has something to undo for a nonzero instance mode; for mode 0 it must not touch
    // the device.
    for (const std::uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        fixed.instanceMode = mode;
        // The state an instanced run would leave behind, put in place before the log is cleared so
        // that the log shows the undoing alone.
        device->setStencilEnable(true);
        device->setStreamSourceFreq(0, 0x40000001u);
        device->setStreamSourceFreq(1, 0x80000001u);
        clearLog();
        fixed.endTechnique(context());
        if (mode == 0) {
            EXPECT_TRUE(log().empty());
        } else {
            // State 52 is the stencil switch turned on above.
            EXPECT_EQ(calls("SetRenderState(52,"), SubmitTestLines{"SetRenderState(52,0)"});
            EXPECT_EQ(device->getCachedStreamSourceFreq(0), 1u);
            EXPECT_EQ(device->getCachedStreamSourceFreq(1), 1u);
        }
    }
    // Gives end two fog states to switch off; had they been 0 already, the checks below would
    // prove nothing.
    device->setRenderStateCached(28, 1);
    device->setRenderStateCached(35, 3);
    fixed.end(context());
    // begin binds declarationA, and end leaves declarationB in its place.
    EXPECT_EQ(device->getCachedVertexDeclaration(), batcher.declarationB);
    EXPECT_EQ(device->getCachedRenderState(28), 0u);
    EXPECT_EQ(device->getCachedRenderState(35), 0u);
}

TEST_F(EffectSubmitTest, FixedDrawBindsTheTextureBlendAndAlphaTest) {
    CDX9Texture* own[2] = {device->createTextureObject(1, 1, 1, FORMAT_A8R8G8B8, 0),
                           device->createTextureObject(1, 1, 1, FORMAT_A8R8G8B8, 0)};
    ASSERT_NE(own[0], nullptr);
    ASSERT_NE(own[1], nullptr);
    // A texture set refers to device records and not to the texture objects, so the table is built
    // from the two objects' m_record.
    S_DX9_GD_TEXTURE* table[2] = {&own[0]->m_record, &own[1]->m_record};
    CDX9TexContext set;
    set.m_count = 2;
    set.m_textures = table;
    CDX9TexContext* sets[1] = {&set};
    S_EFFECT_SHADER_CONTEXT& c = context();
    device->setVertexDeclaration(batcher.declarationA);
    device->setVertexStream(0, stream, 32, 0);
    // Not part of what context fills in, so the test supplies the one-entry table itself.
    c.textureSets = sets;
    c.textureSetCount = 1;
    const S_DX9_GD_TEXTURE* white = &batcher.whiteTexture->m_record;
    // The rows take the second texture of set 0, then its first one with the pass word at 1, then
    // texture index 2 where the set holds two, then set 1 where there is one set. The last two are
    // just past the end and must fall back to the white texture.
    struct Case {
        std::uint32_t set, texture, layer, passWord;
        std::uint8_t reference;
        const S_DX9_GD_TEXTURE* bound;
    };
    const Case cases[] = {
        {0, 1, 3, 0, 0, table[1]},
        {0, 0, 0, 1, 40, table[0]},
        {0, 2, 7, 0, 0, white},
        {1, 0, 1, 0, 255, white},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.set << ":" << k.texture);
        fixed.passWord = k.passWord;
        S_EFFECT_COMMAND command = submitTestCommand(0, 12);
        // The texture index goes in from bit 8 and the layer from bit 3, next to the primitive
        // type and vertex count already in word 0.
        command.words[0] |= k.texture << 8 | k.layer << 3;
        command.words[2] = k.set;
        // The alpha reference fills bits 16 to 23 of word 4, between the blend index and the
        // restart flag.
        command.words[4] |= std::uint32_t{k.reference} << 16;
        // Both stages are emptied, so a binding left by the row before cannot satisfy the checks.
        device->setTextureStage(0, nullptr);
        device->setTextureStage(1, nullptr);
        clearLog();
        // Called directly, without selectTechnique, so the row's own pass word is what the draw
        // sees.
        CDX9FixedFuncEffectShader::drawPlain(fixed, c, command);
        // The pass word doubles as the stage number: 1 moves the texture to stage 1 and stage 0
        // has to stay empty.
        EXPECT_EQ(device->getCachedTextureStage(k.passWord), k.bound);
        EXPECT_EQ(device->getCachedTextureStage(1 - k.passWord), nullptr);
        // Layer 3, for instance, must give the fourth word, 0x114422.
        EXPECT_EQ(device->getCachedBlend(), blendWords[k.layer]);
        EXPECT_EQ(device->getCachedAlphaFunc(), 6u);
        EXPECT_EQ(device->getCachedAlphaRef(), k.reference);
        // A reference of 0 switches the alpha test off, though the function and the reference are
        // still set.
        EXPECT_EQ(device->getCachedAlphaTestEnable(), k.reference != 0 ? 1 : 0);
        // Type 5 is a triangle strip. It starts at vertex 12, and its four vertices make 4 - 2 = 2
        // triangles.
        EXPECT_EQ(calls("DrawPrimitive("), SubmitTestLines{"DrawPrimitive(5,12,2)"});
    }
    // The tables are locals of this test while the context lives on in the batcher, so the
    // pointers are cleared before they go out of scope.
    c.textureSets = nullptr;
    c.textureSetCount = 0;
    // Stage 1 needs no clearing, as the last row emptied it and drew on stage 0.
    device->setTextureStage(0, nullptr);
    for (CDX9Texture* t : own) EXPECT_EQ(t->release(), 0);
}

// ---- A display list drawn through the effect system --------------------------------------------

class SubmitTestPlainResource : public CResource {
public:
    // The object sits on the test's stack, so the final release has nothing to free.
    void onFinalRelease() override {}
};

TEST_F(EffectSubmitTest, ADisplayListDrawsItsSpritesThroughTheFixedFunctionPath) {
    z64test::FailingAllocator heap;
    const S_EFFECT_SYSTEM_SETTINGS settings{0};
    CEffectSystem* system = createEffectSystem(device, &settings, &heap);
    ASSERT_NE(system, nullptr);
    CDX9EffectDisplayList* list = system->createDisplayList(64, 16, 2, &heap, 64, 0);
    ASSERT_NE(list, nullptr);

    CDX9Texture* texture = device->createTextureObject(1, 1, 1, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(texture, nullptr);
    // A set with a single texture, shared by the first and third sprites.
    S_DX9_GD_TEXTURE* table[1] = {&texture->m_record};
    CDX9TexContext set;
    set.m_count = 1;
    set.m_textures = table;
    SubmitTestPlainResource other;

    // Far to near: a sprite with the set, one with a resource that is not a texture set, and an
    // opaque one with the set again; render type 0 draws with technique 0.
    struct Sprite {
        CResource* textures;
        float depth;
        std::uint16_t layer;
    };
    const Sprite sprites[] = {{&set, 0.5f, 0}, {&other, 0.25f, 0}, {&set, 0.125f, 6}};
    // Declared outside the loop, so the registered bytes stay alive through endDisplayList.
    std::vector<std::uint8_t> records[3];
    CCamera viewer;
    // The eye is 5 units along z and looks at the origin, which gives the view matrix the -5 that
    // is checked further down.
    const float eye[4] = {0, 0, 5, 1}, target[4] = {0, 0, 0, 1}, up[4] = {0, 1, 0, 0};
    viewer.setup(eye, target, up, 0.0f, 0.8f, 1.0f, 100.0f, 1.0f, 1.0f);
    ASSERT_TRUE(system->beginDisplayList(list, &viewer, nullptr, nullptr));
    for (int i = 0; i < 3; ++i) {
        z64test::EffectDrawPlan plan;
        plan.layer = sprites[i].layer;
        records[i] = z64test::effectSpriteRecord(plan, {0.0f, 0.0f, -5.0f, 1.0f});
        list->registerDraw(records[i].data(), sprites[i].depth, sprites[i].textures);
    }
    // Three sprites of four vertices each.
    EXPECT_EQ(system->endDisplayList(), 12u);

    clearLog();
    EXPECT_TRUE(system->drawDisplayList(list, nullptr, 0, 0, nullptr));
    const std::string own =
        "SetTexture(0,#" + std::to_string(texture->m_record.texture->id()) + ")";
    // Keeps just the texture bindings of stage 0 and the draws, so the expected list does not
    // depend on other device calls.
    SubmitTestLines drawing;
    for (const std::string& line : log()) {
        if (line.rfind("SetTexture(0,#", 0) == 0 || line.rfind("DrawPrimitive(", 0) == 0)
            drawing.push_back(line);
    }
    // The opaque side first; the system's batcher has its own white texture.
    const std::string systemWhite =
        "SetTexture(0,#" + std::to_string(system->batcher().whiteTexture->m_record.texture->id()) +
        ")";
    // The opaque sprite was registered third and so owns vertices 8 to 11, but it is drawn first.
    // The first sprite uses the same texture, which is still bound, so no binding comes before its
    // draw at 0. The second has no texture set and gets the white texture.
    EXPECT_EQ(drawing, (SubmitTestLines{own, "DrawPrimitive(5,8,2)", "DrawPrimitive(5,0,2)",
                                        systemWhite, "DrawPrimitive(5,4,2)"}));
    const std::uint32_t current = list->currentFrame();
    // Row 3, column 2 is float 14 of the matrix, the same value as view[14] in the frame's stored
    // camera.
    EXPECT_EQ(transform(2).m[3][2], -5.0f);  // the frame camera's view
    EXPECT_EQ(list->frame(current).camera.view[14], -5.0f);

    // A given shader sees the given matrices, or the frame camera's.
    const float matrices[32] = {4.0f};
    recorder.events.clear();
    EXPECT_TRUE(system->drawDisplayList(list, &recorder, 5, 6, matrices));
    // The caller's pointer has to reach the shader unchanged through the effect system.
    EXPECT_EQ(recorder.seen.view, matrices);
    EXPECT_EQ(recorder.seen.stateA, 5u);
    // Two front sprites and one opaque one, so both sides reach a given shader as well.
    EXPECT_EQ(submitTestDraws(recorder.events).size(), 3u);
    EXPECT_TRUE(system->drawDisplayList(list, &recorder, 0, 0, nullptr));
    EXPECT_EQ(recorder.seen.view, list->frame(current).camera.view);
    recorder.beginAnswer = false;
    // The shader's refusal comes back through the effect system as its own answer.
    EXPECT_FALSE(system->drawDisplayList(list, &recorder, 0, 0, nullptr));

    // The list's and the system's buffers come off the device before their owners are released and
    // the counts are checked.
    device->setVertexStream(0, nullptr, 0, 0);
    device->setVertexStream(1, nullptr, 0, 0);
    device->setTextureStage(0, nullptr);
    EXPECT_EQ(list->release(), 0);
    EXPECT_EQ(system->release(), 0);
    EXPECT_EQ(texture->release(), 0);
    // Whatever the system and the list took from this allocator has been given back.
    EXPECT_EQ(heap.live(), 0);
}

}  // namespace
}  // namespace mgfx
