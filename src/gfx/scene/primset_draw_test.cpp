// Primitive-set drawing: shader groups and passes, per-entry state, and a model part's draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/scene/primset.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/scene/scene_draw_test_support.h"
#include "gfx/shader/motion_blur_shader.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_kind_factory.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace primset_draw_bones {

// One main-pass header of shader slot 1 whose submesh draws from index 10 with two bones.
z64test::TestModelSpec twoBoneSpec() {
    // The header asks for shader slot 1 and names submesh 0, the one pushed below. The one bone
    // list holds two entries, so a palette of three rows per bone takes 2 x 3 x 4 = 24 floats.
    z64test::TestModelSpec s;
    s.casters[0].resize(1);
    z64test::TestDrawHeader h;
    h.shaderOffset = 1;
    h.submeshes = {0};
    s.casters[0][0].main.push_back(h);
    z64test::TestSubmesh sub;
    sub.ranges[0].startIndex = 10;
    s.submeshes.push_back(sub);
    mgfx::testing::withSharedStreams(s);
    s.boneLists.push_back({z64test::TestBone{}, z64test::TestBone{}});
    return s;
}

// The result keeps a pointer to the model's object, so the model must outlive it. Colour, flags
// and palette words stay zero or null from the value initialisation until a test sets them.
mgfx::S_SG_PRIMSET_DATA twoBonePrimSet(z64test::TestModel& model) {
    mgfx::S_SG_PRIMSET_DATA ps{};
    ps.model = &model.object();
    ps.boneRows = 3;
    return ps;
}

}  // namespace primset_draw_bones

namespace {

using mgfx::CScene;
using mgfx::S_SG_DRAW_CONTEXT;
using mgfx::S_SG_PRIMSET_DATA;
using mgfx::SPrimSetEntry;
using z64test::TestShader;

// A test shader that also logs the direct parameters and the texture-of-a-kind calls.
class PrimSetItemShader : public TestShader {
public:
    // The log is attached only after creation has succeeded, which is why the overrides below
    // check it for null. Without a table the shader is created with a null own table; the caller
    // gets null if creation fails.
    static PrimSetItemShader* make(mgfx::CDX9GraphicsDevice* device,
                                   mgfx::CShaderStateManager* manager,
                                   const z64test::TestShaderTable* table,
                                   std::vector<std::string>* log) {
        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.ownTable = table ? table->table() : nullptr;
        info.stateManager = manager;
        PrimSetItemShader* s = mgfx::createShader<PrimSetItemShader>(info);
        if (s) s->log = log;
        return s;
    }
    // Only the first float of the value is logged, so data must point to at least one. With %g a
    // value of {7, 0, 0, 0} gives "item pDirect=7", the text the material test counts.
    bool setItemParameter(std::int32_t, const void* data, const char* name) override {
        const float* f = static_cast<const float*>(data);
        char line[96];
        std::snprintf(line, sizeof line, "item %s=%g", name, static_cast<double>(f[0]));
        if (log) log->push_back(line);
        return true;
    }
    // A null value is logged without its id, so clearing reads "kind none" whatever the kind,
    // while a page for kind 17 reads "kind 17 page".
    void onSetParameter(std::uint32_t id, const void* value, void*) override {
        if (log) log->push_back(value ? "kind " + std::to_string(id) + " page" : "kind none");
    }
};

// A texture set on the test's stack: counted, never freed.
class PrimSetStackTexContext : public mgfx::CDX9TexContext {
public:
    // The object takes a reference on itself, so users that add and drop theirs bring the count
    // back to 1 and not to 0. The empty final release keeps a stack object from being freed if the
    // count does reach 0.
    PrimSetStackTexContext() { addRef(); }
    void onFinalRelease() override {}
};

// Builds models in which the start index of a draw tells which header it came from, so a list such
// as {30, 20, 10} shows both what was drawn and in what order.
class PrimSetDrawTest : public mgfx::testing::OpenSceneTest {
protected:
    // A model with one main-pass header per offset, each with its own submesh whose one index
    // range starts at 10 * (i + 1); all share one declaration, vertex buffer and index buffer.
    z64test::TestModelSpec spec(std::initializer_list<std::int16_t> offsets) {
        z64test::TestModelSpec s;
        s.casters[0].resize(1);
        std::uint32_t n = 0;
        for (std::int16_t offset : offsets) {
            z64test::TestDrawHeader h;
            h.shaderOffset = offset;
            // Header n names submesh n, which is what ties header index i to start index 10 * (i +
            // 1).
            h.submeshes = {n};
            s.casters[0][0].main.push_back(h);
            z64test::TestSubmesh sub;
            sub.ranges[0].startIndex = 10 * (n + 1);
            s.submeshes.push_back(sub);
            ++n;
        }
        mgfx::testing::withSharedStreams(s);
        return s;
    }
    // Looks in the first mesh group of set zero, where the headers made by spec() are found in the
    // order of their offsets. The index must be below the number of offsets, and the pointer is
    // good only while the model lives.
    const mgfx::S_MODEL_MESH* header(z64test::TestModel& model, std::uint32_t i) {
        return model.data()->meshGroups->setZero[0]->meshes()[i];
    }
    S_SG_PRIMSET_DATA primSetFor(z64test::TestModel& model) {
        S_SG_PRIMSET_DATA ps{};
        ps.model = &model.object();
        ps.boneRows = 3;
        return ps;
    }
    // Counts whole-line matches, so "begin" does not match a longer line that contains it. The
    // comparison adds 0 or 1 for each line.
    static std::size_t countOf(const std::vector<std::string>& log, const std::string& line) {
        std::size_t n = 0;
        for (const std::string& l : log) n += l == line;
        return n;
    }
};

// Headers 0, 2 and 3 use shader A, header 1 uses shader B, and header 4 names slot 9, which this
// test leaves without a shader. The begin counts show how entries were grouped; the start indices
// show which were drawn.
TEST_F(PrimSetDrawTest, GroupsNeighboursOfOneShaderAndSkipsEmptyEntries) {
    std::vector<std::string> logA, logB;
    shaderInSlot(1, &logA);
    shaderInSlot(2, &logB);
    z64test::TestModel model(spec({1, 2, 1, 1, 9}), device);
    const S_SG_PRIMSET_DATA ps = primSetFor(model);

    struct Case {
        const char* what;
        // These are header indices of the model, not shader slots: 4 means the header whose slot
        // is 9.
        std::vector<int> headers;  // -1: an entry without a primitive set
        bool backward;
        std::vector<unsigned> draws;
        std::size_t beginsA, beginsB;
    };
    // Neither kind of skipped entry splits a run: {2, -1, 3} draws 30 and 40 under one begin, and
    // {0, 4, 4, 2} draws 10 and 30 with A begun once, as A is still current after the two skipped
    // entries.
    const Case cases[] = {
        {"A B A: three groups", {0, 1, 2}, false, {10, 20, 30}, 2, 1},
        {"an empty entry inside a group", {2, -1, 3}, false, {30, 40}, 1, 0},
        {"backward", {0, 1, 2}, true, {30, 20, 10}, 2, 1},
        {"an empty slot skips its entries", {0, 4, 4, 2}, false, {10, 30}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unbinding makes each case start with no current shader. Otherwise A could remain current
        // from the case before and its first group would log no begin.
        scene->bindShader(nullptr);
        logA.clear();
        logB.clear();
        clearLog();
        std::vector<SPrimSetEntry> entries;
        // An empty entry still carries a valid header, header 0, so it is the null primitive set
        // alone that makes the draw skip it.
        for (int h : c.headers)
            entries.push_back(
                h < 0 ? SPrimSetEntry{header(model, 0), nullptr}
                      : SPrimSetEntry{header(model, static_cast<std::uint32_t>(h)), &ps});
        S_SG_DRAW_CONTEXT ctx;
        scene->drawPrimSets(static_cast<std::uint32_t>(entries.size()), entries.data(), ctx,
                            c.backward);
        EXPECT_EQ(drawnStarts(), c.draws);
        EXPECT_EQ(countOf(logA, "begin"), c.beginsA);
        EXPECT_EQ(countOf(logB, "begin"), c.beginsB);
    }
    // The last shader stays current: drawing it again does not begin it again.
    scene->bindShader(nullptr);
    logA.clear();
    const SPrimSetEntry again[] = {{header(model, 0), &ps}};
    S_SG_DRAW_CONTEXT ctx;
    // Both calls use the same shader with no unbinding between them, so the single begin expected
    // below must come from the first call.
    scene->drawPrimSets(1, again, ctx, false);
    scene->drawPrimSets(1, again, ctx, false);
    EXPECT_EQ(countOf(logA, "begin"), 1u);
}

// Checks the nesting of passes and entries. Normally the pass loop is outside and the entries
// inside, giving 10, 20, 10, 20; with ITEM_MAJOR the loops swap and give 10, 10, 20, 20.
TEST_F(PrimSetDrawTest, PassesCoverTheGroupOrEachEntry) {
    std::vector<std::string> log;
    TestShader* shader = shaderInSlot(1, &log, 2);
    z64test::TestModel model(spec({1, 1}), device);
    const S_SG_PRIMSET_DATA ps = primSetFor(model);
    const SPrimSetEntry entries[] = {{header(model, 0), &ps}, {header(model, 1), &ps}};

    struct Case {
        const char* what;
        bool perEntry;
        bool backward;
        std::vector<unsigned> draws;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> groupCalls = {"begin",    "pass 0", "commit", "commit",
                                                 "end pass", "pass 1", "commit", "commit",
                                                 "end pass", "end"};
    // There are two ends but one begin: each entry closes with its own end, while the shader stays
    // current, so the second entry goes straight to pass 0.
    const std::vector<std::string> entryCalls = {
        "begin",  "pass 0", "commit",   "end pass", "pass 1", "commit",   "end pass", "end",
        "pass 0", "commit", "end pass", "pass 1",   "commit", "end pass", "end"};
    const Case cases[] = {
        {"two passes over the group", false, false, {10, 20, 10, 20}, groupCalls},
        {"the same direction backward", false, true, {20, 10, 20, 10}, groupCalls},
        {"all passes per entry", true, false, {10, 10, 20, 20}, entryCalls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->bindShader(nullptr);
        // The status bit stays on the shader between cases, so it has to be cleared as well as
        // set; otherwise the result would depend on the order of the cases.
        if (c.perEntry)
            shader->setStatus(mgfx::CShader::ITEM_MAJOR);
        else
            shader->clearStatus(mgfx::CShader::ITEM_MAJOR);
        log.clear();
        clearLog();
        S_SG_DRAW_CONTEXT ctx;
        scene->drawPrimSets(2, entries, ctx, c.backward);
        EXPECT_EQ(drawnStarts(), c.draws);
        // Detach lines are dropped because only the order of begin, passes, commits and ends is
        // compared here.
        std::vector<std::string> seen;
        for (const std::string& l : log)
            if (l != "detach") seen.push_back(l);
        EXPECT_EQ(seen, c.calls);
    }
    // No passes, or a first pass that fails: the group is skipped.
    for (std::uint32_t passes : {0u, 1u}) {
        scene->bindShader(nullptr);
        shader->clearStatus(mgfx::CShader::ITEM_MAJOR);
        shader->passes = passes;
        clearLog();
        S_SG_DRAW_CONTEXT ctx;
        // With a count of 0 there is no pass to activate; with a count of 1 the activation itself
        // is made to fail. The result is set back to true after the draw so that the failure is
        // confined to this round.
        if (passes == 1) shader->activateResult = false;
        scene->drawPrimSets(2, entries, ctx, false);
        EXPECT_TRUE(drawnStarts().empty()) << passes;
        shader->activateResult = true;
    }
}

// Two models differ only in the cull override of their header, 3 against none. Each draw starts
// from device mode 2 and must leave it at 2, whichever of header, flag or saved mode decided the
// draw.
TEST_F(PrimSetDrawTest, CullModeFollowsFlagsAndPassAndIsRestored) {
    std::vector<std::string> log;
    shaderInSlot(1, &log);
    z64test::TestModelSpec s = spec({1});
    s.casters[0][0].main[0].cull = 3;
    z64test::TestModel model(s, device);
    z64test::TestModel plain(spec({1}), device);
    // This mode is the one to be restored. It is set once, before the log is cleared, so the
    // render state 22 calls collected in a case come from the draw alone.
    device->setCullMode(2);

    struct Case {
        const char* what;
        bool plainHeader;
        std::int16_t flags;
        std::uint32_t pass;
        std::uint32_t drawnWith;
    };
    // A flag counts only in its own pass, and there it beats the header: bit 5 turns 3 into 1 in
    // pass 0, but in pass 1 the header's 3 stands, and only bit 6 gives 1.
    const Case cases[] = {
        {"the header's override", false, 0, 0, 3},
        {"no override: the saved mode", true, 0, 0, 2},
        {"bit 5 in the main pass", false, mgfx::PRIMSET_NO_CULL_MAIN, 0, 1},
        {"bit 5 in the second pass", false, mgfx::PRIMSET_NO_CULL_MAIN, 1, 3},
        {"bit 6 in the second pass", false, mgfx::PRIMSET_NO_CULL_SECOND, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::TestModel& m = c.plainHeader ? plain : model;
        S_SG_PRIMSET_DATA ps = primSetFor(m);
        ps.flags = c.flags;
        const SPrimSetEntry entry{header(m, 0), &ps};
        clearLog();
        S_SG_DRAW_CONTEXT ctx;
        ctx.pass = c.pass;
        scene->drawPrimSets(1, &entry, ctx, false);
        std::vector<std::string> cull = calls("SetRenderState(22,");
        std::vector<std::string> want;
        // A draw with mode 2 needs no device call, since that mode is already set. Any other mode
        // needs exactly two calls: the change, then the return to 2.
        if (c.drawnWith != 2) {
            want.push_back("SetRenderState(22," + std::to_string(c.drawnWith) + ")");
            want.push_back("SetRenderState(22,2)");
        }
        EXPECT_EQ(cull, want);
        EXPECT_EQ(device->getCachedCullMode(), 2u);
    }
}

// The three submeshes share declaration, vertex buffer and index buffer and differ only in
// material and alpha reference, so repeated bindings would show up as extra calls in the device
// log.
TEST_F(PrimSetDrawTest, StatesAndBindingsAreSentOnlyOnChange) {
    std::vector<std::string> log;
    shaderInSlot(1, &log);
    z64test::TestModelSpec s = spec({1, 1, 1});
    // The reference sits above bit 16 of the flags: 0x80 << 16 is sent as 128, and the third
    // submesh's 0x40 << 16 as 64.
    for (z64test::TestSubmesh& sub : s.submeshes) sub.flags = 0x80 << 16;  // alpha reference
    s.submeshes[2].material = 1;
    s.submeshes[2].flags = 0x40 << 16;
    s.materials.resize(2);
    z64test::TestModel model(s, device);
    const S_SG_PRIMSET_DATA ps = primSetFor(model);
    const SPrimSetEntry entries[] = {
        {header(model, 0), &ps}, {header(model, 1), &ps}, {header(model, 2), &ps}};
    S_SG_DRAW_CONTEXT ctx;
    ctx.pass = 1;
    scene->drawPrimSets(3, entries, ctx, false);
    EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{10, 20, 30}));
    // Three draws but one binding call of each sort: the second and third draws find the
    // declaration, indices and stream 0 already in place.
    EXPECT_EQ(calls("SetVertexDeclaration(").size(), 1u);
    EXPECT_EQ(calls("SetIndices(").size(), 1u);
    EXPECT_EQ(calls("SetStreamSource(0,").size(), 1u);
    // Render state 25 is the Direct3D 9 alpha function, and 5 is its "greater" comparison. It is
    // the same for all three submeshes, so it is sent once, while the reference in state 24 is
    // sent twice.
    EXPECT_EQ(calls("SetRenderState(25,"), (std::vector<std::string>{"SetRenderState(25,5)"}));
    // The reference changes with the third submesh's material only.
    EXPECT_EQ(calls("SetRenderState(24,"),
              (std::vector<std::string>{"SetRenderState(24,128)", "SetRenderState(24,64)"}));
    EXPECT_TRUE(calls("SetRenderState(22,").empty());
}

// Calls the model draw directly, without the scene's grouping, so that the test itself controls
// which previous primitive set and last shader the draw sees in its context.
TEST_F(PrimSetDrawTest, BonePaletteIsUploadedOnceForTheSamePrimitiveSetAndBones) {
    std::vector<std::string> log;
    TestShader* shader = shaderInSlot(1, &log);
    z64test::TestModel model(primset_draw_bones::twoBoneSpec(), device, 2);
    S_SG_PRIMSET_DATA ps = primset_draw_bones::twoBonePrimSet(model);
    // Two bones of 12 floats, three rows of four each. The values run from 1 to 24 without
    // repeats, so a misplaced row would fail the comparison.
    std::vector<float> source(2 * 12);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i + 1);
    ps.words.paletteSource = source.data();
    ps.words.matrixRows = 3;

    // The context is filled by hand because the scene is not there to do it. The previous
    // primitive set is left unset for the first draw, which therefore has to upload.
    S_SG_DRAW_CONTEXT ctx;
    ctx.primSet = &ps;
    ctx.header = header(model, 0);
    ctx.model = &model.object();
    mgfx::drawModelPrimSet(ctx, device, shader);
    const float* palette = manager->paletteStorage();
    EXPECT_EQ(std::vector<float>(palette, palette + 24), source);

    // Same primitive set, bone list and shader: the palette is taken as in place.
    ctx.previousPrimSet = &ps;
    // Negating the source makes a second upload visible. The palette's first value stays at 1 if
    // the upload is skipped and turns to -1 if it is made.
    for (float& f : source) f = -f;
    mgfx::drawModelPrimSet(ctx, device, shader);
    EXPECT_EQ(palette[0], 1.0f);
    // Another shader uploads again.
    ctx.lastShader = nullptr;
    // Clearing the last shader stands for a shader change. Primitive set and bones are still the
    // same, yet the whole palette is replaced, from -1 at the start to -24 at the end.
    mgfx::drawModelPrimSet(ctx, device, shader);
    EXPECT_EQ(palette[0], -1.0f);
    EXPECT_EQ(palette[23], -24.0f);
}

// The primitive set has separate counts for the main and second passes: 4 and 0 here. A pass with
// a count of 0 issues no draw, even though the header and its index range are valid.
TEST_F(PrimSetDrawTest, SplitPrimitiveSetsDrawOnlyInPassesWithVertices) {
    std::vector<std::string> log;
    shaderInSlot(1, &log);
    z64test::TestModelSpec s = spec({1});
    s.instanced = true;
    z64test::TestModel model(s, device);
    mgfx::CDX9VertexStream* extra = device->createVertexStream(nullptr, 16 * 64, 0);
    ASSERT_NE(extra, nullptr);
    // Stream 1 with a stride of 16 bytes. The main offset counts elements, so it is multiplied by
    // this stride when the stream is bound.
    const mgfx::S_MODEL_EXTRA_STREAM streams[] = {{1, extra, 16}};
    model.object().extraStreams = streams;
    model.object().extraStreamCount = 1;
    S_SG_PRIMSET_DATA ps = primSetFor(model);
    ps.mainCount = 4;
    ps.mainOffset = 2;
    ps.secondCount = 0;
    const SPrimSetEntry entry{header(model, 0), &ps};

    S_SG_DRAW_CONTEXT second;
    second.pass = 1;
    scene->drawPrimSets(1, &entry, second, false);
    EXPECT_TRUE(drawnStarts().empty());

    clearLog();
    S_SG_DRAW_CONTEXT main;
    scene->drawPrimSets(1, &entry, main, false);
    EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{10}));
    // The size is asserted before the first element is read, so a missing binding ends the test
    // instead of indexing an empty list.
    const std::vector<std::string> bound = calls("SetStreamSource(1,");
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_NE(bound[0].find(",32,16)"), std::string::npos) << bound[0];  // offset 2 x 16
    // Instanced data: the pass's count is the instance count of each range.
    const std::vector<std::string> freq = calls("SetStreamSourceFreq(0,");
    ASSERT_FALSE(freq.empty());
    // Direct3D 9 marks indexed instancing with bit 30 of the frequency, and the low bits hold the
    // instance count: 0x40000000 | 4 is the main pass's count of 4.
    EXPECT_EQ(freq[0], "SetStreamSourceFreq(0,0x40000004)");
    // The stream array is a local declared after the model, so it is gone before the model is
    // destroyed; the pointer is cleared first. The device then lets go of stream 1 before the test
    // drops its own reference.
    model.object().extraStreams = nullptr;
    device->setVertexStream(1, nullptr, 0, 0);
    extra->release();
}

// Follows parameters of kinds 0, 1 and 2, the first number after each name. Kinds 0 and 2 show up
// in the shader's commit line, and kind 1 goes through setItemParameter.
TEST_F(PrimSetDrawTest, MaterialParametersByKind) {
    std::vector<std::string> log;
    // The table has no pDirect, so that value cannot appear in a commit line and is checked
    // through its own "item" line.
    const z64test::TestShaderTable table({{"pZero"}, {"pTwo"}, {"pKept"}});
    ASSERT_NE(inSlot(1, PrimSetItemShader::make(device, manager, &table, &log)), nullptr);
    z64test::TestModelSpec s = spec({1});
    s.params.resize(1);
    s.params[0] = {{"pZero", 0, 4, {1, 2, 3, 4}},
                   {"pDirect", 1, 4, {7, 0, 0, 0}},
                   {"pTwo", 2, 4, {5, 5, 5, 5}},
                   {"pKept", 2, 4, {6, 6, 6, 6}}};
    z64test::TestModel model(s, device);
    const S_SG_PRIMSET_DATA ps = primSetFor(model);
    const SPrimSetEntry entry{header(model, 0), &ps};

    S_SG_DRAW_CONTEXT ctx;
    scene->drawPrimSets(1, &entry, ctx, false);
    EXPECT_EQ(countOf(log, "item pDirect=7"), 1u);
    EXPECT_EQ(countOf(log, "commit pZero=(1,2,3,4) pTwo=(5,5,5,5) pKept=(6,6,6,6)"), 1u);

    // With an override, kind 2 takes it.
    const float override[4] = {9, 8, 7, 6};
    // The override replaces both kind 2 values, pTwo and pKept, although the material gives them
    // different ones. The kind 0 value keeps the material's numbers.
    model.withOverride(override);
    log.clear();
    scene->drawPrimSets(1, &entry, ctx, false);
    EXPECT_EQ(countOf(log, "commit pZero=(1,2,3,4) pTwo=(9,8,7,6) pKept=(9,8,7,6)"), 1u);
}

// Calls applyPrimSetState alone, with no draw, and reads the result back from the state manager.
// The entry points at ps, so later edits to ps are seen by the next call without rebuilding the
// entry.
TEST_F(PrimSetDrawTest, EntryStateReachesTheStateManagerOutsidePasses) {
    std::vector<std::string> log;
    shaderInSlot(1, &log);
    z64test::TestModel model(spec({1}), device);
    S_SG_PRIMSET_DATA ps = primSetFor(model);
    const float red[4] = {1, 0, 0, 1};
    ps.color = red;
    // The flags also carry the blend mode in their low bits, so the 2 added here is what
    // blendMode() returns below, and flags of 0 later give mode 0.
    ps.flags = static_cast<std::int16_t>(mgfx::PRIMSET_NO_FOG | 2);
    const SPrimSetEntry entry{header(model, 0), &ps};
    mgfx::SFogRecord fog{};
    fog.type = 1;
    // The fixture's scene is already open, so it is closed and begun again to give it a fog
    // record.
    scene->endScene();
    ASSERT_TRUE(scene->beginScene(mgfx::SSceneState{}, &fog, base));

    // Fog starts enabled so that finding it off afterwards can only be the work of the flag.
    manager->setFogEnable(true);
    S_SG_DRAW_CONTEXT ctx;
    scene->applyPrimSetState(entry, ctx);
    EXPECT_EQ(std::vector<float>(manager->drawStateColor(), manager->drawStateColor() + 4),
              std::vector<float>(red, red + 4));
    EXPECT_FALSE(manager->fogEnabled());
    EXPECT_EQ(manager->blendMode(), 2u);

    // Without a colour: white; bit 4 clear and the scene's fog on: fog on.
    ps.color = nullptr;
    ps.flags = 0;
    scene->applyPrimSetState(entry, ctx);
    EXPECT_EQ(manager->drawStateColor()[1], 1.0f);
    EXPECT_TRUE(manager->fogEnabled());
    EXPECT_EQ(manager->blendMode(), 0u);

    // The model's light context replaces the scene's lights for its entries.
    mgfx::CSceneContext* own = mgfx::createSceneContext(0x8082, nullptr);
    ASSERT_NE(own, nullptr);
    own->setMode(mgfx::CSceneContext::MODE_REPLACE);
    model.withLightContext(own);
    scene->applyPrimSetState(entry, ctx);
    EXPECT_EQ(scene->currentContext(), own);
    // Taking the model's context away and applying the same entry again must bring back the
    // scene's base context; a replacement may not leak into later entries.
    model.withLightContext(nullptr);
    scene->applyPrimSetState(entry, ctx);
    EXPECT_EQ(scene->currentContext(), base);
    // The scene is closed before the final release, which is expected to reach 0, so nothing may
    // still hold the context then. A scene is begun again afterwards because the fixture started
    // the test with one open.
    scene->endScene();
    EXPECT_EQ(own->release(), 0);
    ASSERT_TRUE(scene->beginScene(mgfx::SSceneState{}, nullptr, base));
}

// Three headers with kinds 1, 2 and 5 are drawn in one call. Start index 30 is missing from the
// result because it belongs to the kind 5 header.
TEST_F(PrimSetDrawTest, DrawKindsAndTheMaterialPalette) {
    std::vector<std::string> log;
    shaderInSlot(1, &log);
    z64test::TestModelSpec s = spec({1, 1, 1});
    s.casters[0][0].main[0].kind = 1;
    // Material number 1 selects the second parameter list, the one given the palette; the first
    // list stays empty.
    s.casters[0][0].main[0].materialNumber = 1;
    s.casters[0][0].main[1].kind = 2;
    s.casters[0][0].main[2].kind = 5;
    s.params.resize(2);
    // Two matrices of 16 floats each. They are copied with all four rows, unlike bones, which take
    // three. The steps of 0.5 make each float distinct, from 0 to 15.5.
    std::vector<float> palette(32);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = 0.5f * static_cast<float>(i);
    s.params[1] = {{"mPal", 0, 7, palette}};
    z64test::TestModel model(s, device);
    const S_SG_PRIMSET_DATA ps = primSetFor(model);
    const SPrimSetEntry entries[] = {
        {header(model, 0), &ps}, {header(model, 1), &ps}, {header(model, 2), &ps}};
    S_SG_DRAW_CONTEXT ctx;
    scene->drawPrimSets(3, entries, ctx, false);
    // Kind 5 draws nothing; kind 1 puts the material's two matrices whole in the bone block.
    EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{10, 20}));
    EXPECT_EQ(std::vector<float>(manager->paletteStorage(), manager->paletteStorage() + 32),
              palette);
}

// The draw writes the chosen page into the model's own texture table and also hands it to the
// shader. The cases tell the two apart by checking the table slot and the shader's log line
// separately.
TEST_F(PrimSetDrawTest, LightMapEntriesBindTheirPageFirst) {
    std::vector<std::string> log;
    ASSERT_NE(inSlot(1, PrimSetItemShader::make(device, manager, nullptr, &log)), nullptr);
    z64test::TestModel model(spec({1}), device);

    // Texture sets made by hand: the model's (two slots) and a two-page light map.
    mgfx::S_DX9_GD_TEXTURE pages[2]{};
    mgfx::S_DX9_GD_TEXTURE own[2]{};
    mgfx::S_DX9_GD_TEXTURE* pagePointers[2] = {&pages[0], &pages[1]};
    mgfx::S_DX9_GD_TEXTURE* ownPointers[2] = {&own[0], &own[1]};
    PrimSetStackTexContext lightMapSet;
    mgfx::CDX9TexContext* lightMap = &lightMapSet;
    lightMap->m_count = 2;
    lightMap->m_textures = pagePointers;
    PrimSetStackTexContext tableSet;
    tableSet.m_count = 2;
    tableSet.m_textures = ownPointers;
    model.object().textureSet = &tableSet;  // not held: the test owns it

    const S_SG_PRIMSET_DATA ps = primSetFor(model);
    struct Case {
        const char* what;
        std::int32_t sampler, value;
        mgfx::S_DX9_GD_TEXTURE* slotOne;
        const char* shaderCall;
    };
    // The value picks the page and the sampler picks the table slot, with separate range checks.
    // Sampler 2 is outside the two-slot table, so the table keeps its entry, yet page 0 still
    // reaches the shader. Value 2 is outside the two pages, so the shader gets null and the table
    // is left alone.
    const Case cases[] = {
        {"page 1 into slot 1", 1, 1, &pages[1], "kind 17 page"},
        {"no value: the shader's sampler is cleared", 1, -1, &own[1], "kind none"},
        {"sampler past the table", 2, 0, &own[1], "kind 17 page"},
        {"value past the pages", 1, 2, &own[1], "kind none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves page 1 in the model's table, so the slot is put back before each
        // draw; the later cases expect to find the model's own texture there.
        ownPointers[1] = &own[1];
        log.clear();
        const mgfx::SLightMapPrimSetEntry entry{header(model, 0), &ps, lightMap, c.sampler,
                                                c.value};
        S_SG_DRAW_CONTEXT ctx;
        scene->drawLightMapPrimSets(1, &entry, ctx, false);
        EXPECT_EQ(ownPointers[1], c.slotOne);
        EXPECT_EQ(ownPointers[0], &own[0]);
        EXPECT_EQ(countOf(log, c.shaderCall), 1u);
    }
    // The order matters: the shader drops its reference first, then the count must be back at the
    // set's own 1. The model is declared before the set and outlives it, so its pointer is
    // cleared, as are the pointers to the local arrays.
    scene->bindShader(nullptr);  // the shader lets the model's set go
    EXPECT_EQ(tableSet.getRefCount(), 1);
    model.object().textureSet = nullptr;
    tableSet.m_textures = nullptr;
    lightMap->m_textures = nullptr;
}

}  // namespace

namespace primset_draw_motion_test {

// A motion-blur shader file of one technique whose vertex code reads the previous palette;
// decorated, it names an accessory the test registers.
z64test::ShaderFilePlan blurPlan(bool decorated) {
    // The plain and decorated plans share code and technique and differ only in the accessory
    // list, so a difference between the two runs can come only from the decoration.
    z64test::ShaderFilePlan plan;
    plan.name = "blur";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"mPrevL2W", 2, 1, 3, 10, 96, 1, 4, 96}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    if (decorated) plan.accessories = {{"MbTrace", 0, {}}};
    return plan;
}

class MotionBlurPrimSetTest : public mgfx::testing::OpenSceneTest {
protected:
    // Writes the plan to bytes, reads them back through a stream as a shader file and creates the
    // shader from that. Bytes and stream last only for this call. The caller gets null if the file
    // does not load, and otherwise must release the shader.
    mgfx::CMotionBlurShader* makeBlur(bool decorated) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(blurPlan(decorated));
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        mgfx::CShaderFile* file = mgfx::loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        return mgfx::createFromData<mgfx::CMotionBlurShader>(device, file, 0, nullptr, &allocator,
                                                             true, manager);
    }

    z64test::FailingAllocator allocator;
    mgfx::testing::AccessoryLog accessoryLog;
    // The name must match the accessory named in the decorated plan. The creator keeps a pointer
    // to the log, so the log is declared before it and destroyed after it.
    mgfx::testing::RecordingAccessoryCreator creator{"MbTrace", &accessoryLog};
};

// Runs the same draw through a plain and a decorated shader and expects the same rows, device
// calls and restored blend state from both.
TEST_F(MotionBlurPrimSetTest, PlainAndDecoratedShadersTakeThePreviousBonesAndEndTheirRun) {
    z64test::TestModel model(primset_draw_bones::twoBoneSpec(), device, 2);
    S_SG_PRIMSET_DATA ps = primset_draw_bones::twoBonePrimSet(model);
    // Two bones, each its three current rows and then its three previous rows.
    std::vector<float> source(2 * 24);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i + 1);
    ps.words.paletteSource = source.data();
    ps.words.matrixRows = 3;
    // This kind goes with the layout above, in which a bone takes 24 floats instead of 12 because
    // its previous rows follow its current ones.
    ps.words.paletteKind = 1;
    const SPrimSetEntry entries[] = {{model.data()->meshGroups->setZero[0]->meshes()[0], &ps}};
    // Picks the second half of each bone: floats 12 to 23 hold 13 to 24, and floats 36 to 47 hold
    // 37 to 48. Packed together they are the 24 floats the shader should store.
    std::vector<float> previous(source.begin() + 12, source.begin() + 24);
    previous.insert(previous.end(), source.begin() + 36, source.end());

    for (bool decorated : {false, true}) {
        SCOPED_TRACE(decorated ? "decorated" : "plain");
        mgfx::CMotionBlurShader* blur = makeBlur(decorated);
        ASSERT_NE(blur, nullptr);
        using Decorated = mgfx::CShaderDecorator<mgfx::CMotionBlurShader>;
        EXPECT_EQ(dynamic_cast<Decorated*>(blur) != nullptr, decorated);
        EXPECT_TRUE(mgfx::isMotionBlurShader(blur));
        scene->setShader(1, blur);
        float* managerRows = manager->previousPaletteStorage();
        // A marker value that the source never contains, so a write to the start of the manager's
        // palette would be noticed.
        managerRows[0] = -7.0f;
        // Gives the device a known blend state to return to. Both calls come before the log is
        // cleared, so the switches of render state 27 seen later belong to the run.
        setAlphaBlendEnableCached(device, 0, false);
        device->setBlendMode(0x114400);
        clearLog();

        S_SG_DRAW_CONTEXT ctx;
        scene->drawPrimSets(1, entries, ctx, false);
        EXPECT_EQ(drawnStarts(), std::vector<unsigned>{10});
        // The shader's own parameter holds the previous rows; the manager's palette is not
        // touched.
        const mgfx::SShaderParamSlot* slot = blur->ownBlock()->slot(mgfx::MOTION_BLUR_PREV_L2W);
        // The slot must refer to the shader's own storage. This is asserted first because the
        // comparison of rows below reads that storage directly.
        ASSERT_EQ(slot->value.ref.data, blur->previousBoneStorage());
        EXPECT_EQ(slot->elementCount, 6u);
        EXPECT_EQ(std::vector<float>(blur->previousBoneStorage(), blur->previousBoneStorage() + 24),
                  previous);
        EXPECT_EQ(calls("SetVectorArray(mPrevL2W"),
                  std::vector<std::string>{"SetVectorArray(mPrevL2W,96)"});
        EXPECT_EQ(managerRows[0], -7.0f);
        // The run blended with its own word and put the device back at its end.
        EXPECT_EQ(calls("SetRenderState(27,"),
                  (std::vector<std::string>{"SetRenderState(27,1)", "SetRenderState(27,0)"}));
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0u);
        EXPECT_EQ(device->getCachedBlend(), 0x114400u);

        // The current binding and the scene's slot are both emptied before the release, so that
        // the test's reference is the last one and the count reaches 0.
        scene->bindShader(nullptr);
        scene->setShader(1, nullptr);
        EXPECT_EQ(blur->release(), 0);
    }
    EXPECT_EQ(accessoryLog.empty(), false);  // the decorated form ran its accessory
    // Checked after both rounds, so it covers the file and shader memory of the plain and the
    // decorated form together.
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace primset_draw_motion_test
