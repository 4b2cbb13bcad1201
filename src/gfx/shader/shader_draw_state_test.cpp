// The shader's draw-time state: texture-stage layouts, the stage steps of commit, the
// draw-state word with the material constants and the skinning mode.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_draw_state_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using DrawSM = CShaderStateManager;
using DrawBytes = std::vector<std::uint8_t>;
using DrawVec4 = std::array<float, 4>;

// Builds the smallest plan the tests start from: one technique with one vertex and one pixel
// program, and no state tables. A test then adds just the tables it is about, so a shader made
// from the bare plan has no table 2, 3 or 4 to select from. The pixel profile is a parameter
// because the stage kind vector depends on it.
z64test::ShaderFilePlan drawStatePlan(std::uint32_t pixelProfile = 65568) {
    z64test::ShaderFilePlan plan;
    plan.name = "draw";
    plan.vertexProfile = 32;
    plan.pixelProfile = pixelProfile;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"nStageNum", 2, 0, 3, 20, 1, 1, 1}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    return plan;
}

// Completes the plan's techniques. Callers run it once the tables they need are in the plan and
// before make() turns the plan into bytes. Bindings matter only to the routing test; the others
// leave them empty.
void drawStateTechniques(z64test::ShaderFilePlan& plan,
                         const std::vector<z64test::ShaderSamplerBinding>& bindings = {}) {
    z64test::fillShaderTechniques(plan, bindings);
}

// Shorthand for one table-4 entry. Pair 0 belongs to stage 1, not stage 0: an entry with two
// stages carries one pair, which is compared with record 1 of the layout.
z64test::ShaderStageEntry drawStage(
    std::uint32_t flags, std::uint32_t count, std::uint16_t special = 0,
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs = {}) {
    return z64test::shaderStageEntry({flags, count, special, std::move(pairs)});
}

// Records the keys of every table-4 selection.
class StageKeyShader : public CShader {
public:
    // The key is stored before the base class selects, so it is the request exactly as the
    // matching code built it. The base class still does the real selection, and its result is
    // returned unchanged, so recording does not alter the behaviour under test.
    Selection selectStateSet4(const S_SHADER_STATE4& key) override {
        keys.push_back(key);
        const Selection s = CShader::selectStateSet4(key);
        lastExact = s.exact;
        return s;
    }
    // Grows over the shader's whole life. Tests that check its size therefore use a fresh shader
    // or count a single matching step.
    std::vector<S_SHADER_STATE4> keys;
    // Describes the latest selection only. It stays true while nothing has been selected, which
    // agrees with an entry that already fits.
    bool lastExact = true;
};

// Receiver textures are set by hand and belong to the test: they are dropped unreleased.
class StageMapper : public CShadowMapper {
public:
    StageMapper() : CShadowMapper(nullptr, nullptr) {}
    ~StageMapper() override {
        // The loop variable is a reference to the pointer, so the array itself is cleared. This
        // body runs before the base destructor, which then finds only null receivers and has
        // nothing of the test's to release.
        for (CDX9Texture*& texture : receiverTextures) texture = nullptr;
    }
};

class DrawStateTest : public testing::DeviceTest {
protected:
    // Leaves every test with a manager bound to the fixture's view and a set of three textures.
    // The set's slots point at the fixture's own records, so a test recognises a bound texture by
    // comparing its address with &records[i].
    void SetUp() override {
        DeviceTest::SetUp();
        manager = DrawSM::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        textures = device->createTexContext(3, nullptr);
        ASSERT_NE(textures, nullptr);
        for (std::uint32_t i = 0; i < 3; ++i) textures->m_textures[i] = &records[i];
    }
    // Shaders go first because they hold references to the texture set and use the manager. Their
    // release must reach 0, which shows that nothing else still holds them. The allocator is
    // checked last, when shaders, files and manager are gone, so any block still live is a leak.
    void TearDown() override {
        for (CShader* s : shaders) EXPECT_EQ(s->release(), 0);
        if (textures) textures->release();
        for (CShaderFile* f : files) f->release();
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        DeviceTest::TearDown();
    }
    // Turns a plan into bytes, loads them as a shader file and creates a shader of type T on the
    // shared manager. The fixture keeps both objects and releases them in TearDown, so a test must
    // not release the result. A failed load or creation gives null, which callers assert against.
    template <class T = StageKeyShader>
    T* make(const z64test::ShaderFilePlan& plan) {
        const DrawBytes bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        // Recorded before the shader is created, so the file is still released in TearDown when
        // creation fails.
        files.push_back(file);
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = file;
        info.stateManager = manager;
        T* s = createShader<T>(info);
        if (s) shaders.push_back(s);
        return s;
    }
    CShaderParameterBlock* global() { return manager->block(DrawSM::BLOCK_GLOBAL); }
    CShaderParameterBlock* material() { return manager->block(DrawSM::BLOCK_MATERIAL); }
    // Reads the four floats stored inside the slot itself. Slots that refer to an outside array,
    // such as G_TEX_IDX, need the pointer in value.ref instead.
    DrawVec4 vec(CShaderParameterBlock* b, std::uint32_t slot) {
        const float* f = b->slot(slot)->value.f;
        return {f[0], f[1], f[2], f[3]};
    }
    float scalar(std::uint32_t slot) { return global()->slot(slot)->value.f[0]; }
    // m_dirty holds one bit for each slot. Tests zero the word, repeat a call and look at the bit
    // to tell an upload from a skipped one.
    bool dirty(CShaderParameterBlock* b, std::uint32_t slot) { return (b->m_dirty >> slot) & 1; }
    // Copies the eight floats that the slot refers to, so a later upload cannot change a result
    // already taken.
    std::vector<float> texIdx() {
        const auto* f =
            static_cast<const float*>(global()->slot(DrawSM::G_TEX_IDX)->value.ref.data);
        return {f, f + 8};
    }

    DrawSM* manager = nullptr;
    SViewRecord view{};
    CDX9TexContext* textures = nullptr;
    S_DX9_GD_TEXTURE records[3]{};
    z64test::FailingAllocator allocator;
    std::vector<CShaderFile*> files;
    std::vector<CShader*> shaders;
};

// Builds the 200-byte image that applySceneState reads. The stage count and the number of records
// are independent: a layout may carry a special record past its last stage. special is the index
// of that record, or -1 for none.
std::array<std::uint8_t, 200> drawStageLayout(std::uint16_t stages, std::int16_t special,
                                              std::vector<z64test::ShaderStageRecord> recs) {
    z64test::ShaderStageLayout l;
    l.stageCount = stages;
    l.specialRecord = special;
    l.records = std::move(recs);
    return z64test::shaderStageLayout(l);
}

// ---- Layouts -------------------------------------------------------------------------------

TEST_F(DrawStateTest, ReceivingALayout) {
    // Two table-4 entries are needed here, because a single entry never marks a layout change.
    z64test::ShaderFilePlan plan = drawStatePlan();
    plan.table4 = {drawStage(0, 1), drawStage(0, 2)};
    drawStateTechniques(plan);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    s->setStatus(CShader::DEPTH_STAGES);  // no matching: 0x80 stays visible
    // Clears the whole group of bits, so what is read back afterwards was set by the next
    // applySceneState alone. The first call gives 0x1C0 and the repeat 0x140; the difference,
    // 0x80, is the mark for a changed layout.
    s->clearStatus(0x7C0);
    const auto a = drawStageLayout(1, -1, {{2, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}});
    EXPECT_TRUE(s->applySceneState(a.data(), textures, 0));
    EXPECT_EQ(s->status() & 0x7C0, 0x1C0u);  // changed layout, no shadow samplers
    s->clearStatus(0x7C0);
    EXPECT_TRUE(s->applySceneState(a.data(), textures, 0));
    EXPECT_EQ(s->status() & 0x7C0, 0x140u);  // the same layout
    // The offset goes to every record below the record count.
    EXPECT_TRUE(s->applySceneState(a.data(), textures, 5));
    // Records start at element 8 and are 12 apart. Record 0 had texture index 2, so offset 5 gives
    // 7; record 1 at element 20 goes from 1 to 6. Element 32 would be record 2, which lies past
    // the record count and stays 0.
    EXPECT_EQ(s->stageLayout()[8], 7);
    EXPECT_EQ(s->stageLayout()[20], 6);
    EXPECT_EQ(s->stageLayout()[32], 0);
    EXPECT_EQ(s->textureSet(), textures);
    // One reference is the fixture's and one the shader's. Receiving the same set three times must
    // not add more, or the set would outlive its last release.
    EXPECT_EQ(textures->getRefCount(), 2);

    // One table-4 entry never marks a change; a shadow word sets 0x400.
    z64test::ShaderFilePlan single = drawStatePlan();
    single.table4 = {drawStage(0, 1)};
    z64test::ShaderLightingConfig light;
    light.shadowWord = 1;
    single.table0 = {z64test::shaderLightEntry(light)};
    drawStateTechniques(single);
    StageKeyShader* t = make(single);
    ASSERT_NE(t, nullptr);
    t->setStatus(CShader::DEPTH_STAGES);
    t->clearStatus(0x7C0);
    // A null texture set is accepted. The status is 0x540: the 0x140 of an unchanged layout plus
    // 0x400 for the shadow word, without 0x80 although this shader has never seen the layout
    // before.
    EXPECT_TRUE(t->applySceneState(a.data(), nullptr, 0));
    EXPECT_EQ(t->status() & 0x7C0, 0x540u);
}

TEST_F(DrawStateTest, MatchStageLayoutKeys) {
    using R = z64test::ShaderStageRecord;
    // One layout applied to a new shader. Entry 0 of table4 is in force when the layout arrives,
    // so keyFlags lists the keys of the selections made because that entry does not fit.
    struct Case {
        const char* what;
        std::vector<z64test::ShaderStageEntry> table4;
        std::array<std::uint8_t, 200> layout;
        std::vector<std::uint32_t> keyFlags;  // one per selection; empty: the entry fits
        // Expected in every key of the case, so a case with two selections asks for the same count
        // twice.
        std::uint32_t keyCount;
    };
    // The key's flags are built from the layout. Record 0 using coordinate 1 on stage 0 counts as
    // remapped and gives 0x8. A special record other than record 0 gives 0x20, plus 0x80 if it
    // uses coordinate 1, so the two-selection case asks first for 160 (0x20 + 0x80) and then for
    // 168, with 0x8 added. Record 0 as the special one gives 64 for kind 0 and 256 for kind 4.
    const Case cases[] = {
        {"fits", {drawStage(0, 1), drawStage(0, 2)}, drawStageLayout(1, -1, {R{}}), {}, 0},
        {"count differs",
         {drawStage(0, 1), drawStage(0, 2, 0, {{3, 5}})},
         drawStageLayout(2, -1, {R{}, R{0, 1, 0, 0, 3, 5}}),
         {0},
         2},
        {"at least with 0x1",
         {drawStage(1, 3), drawStage(0, 2)},
         drawStageLayout(2, -1, {R{}, R{0, 1}}),
         {},
         0},
        {"pair differs",
         {drawStage(0, 2, 0, {{1, 1}}), drawStage(0, 1)},
         drawStageLayout(2, -1, {R{}, R{0, 1, 0, 0, 3, 5}}),
         {0},
         2},
        {"pairs free with 0x2",
         {drawStage(2, 2, 0, {{1, 1}}), drawStage(0, 1)},
         drawStageLayout(2, -1, {R{}, R{0, 1, 0, 0, 3, 5}}),
         {},
         0},
        {"record 0 argument without special word",
         {drawStage(0, 1), drawStage(0, 2)},
         drawStageLayout(1, -1, {R{0, 0, 0, 0, 0, 3}}),
         {0},
         1},
        {"remapped", {drawStage(0, 1), drawStage(0, 2)}, drawStageLayout(1, -1, {R{0, 1}}), {8}, 1},
        {"remapping allowed by 0x8",
         {drawStage(8, 1), drawStage(0, 2)},
         drawStageLayout(1, -1, {R{0, 1}}),
         {},
         0},
        {"special elsewhere, set 0",
         {drawStage(0, 1), drawStage(0x20, 1)},
         drawStageLayout(1, 1, {R{}, R{}}),
         {32},
         1},
        {"special elsewhere, set 0, fits",
         {drawStage(0x20, 1), drawStage(0, 1)},
         drawStageLayout(1, 1, {R{}, R{}}),
         {},
         0},
        {"special elsewhere, set 1, second selection",
         {drawStage(0, 1), drawStage(0xA0, 1)},
         drawStageLayout(1, 1, {R{}, R{0, 1}}),
         {160, 168},
         1},
        {"record 0 special, kind 0",
         {drawStage(0, 1), drawStage(0x40, 1)},
         drawStageLayout(1, 0, {R{}}),
         {64},
         1},
        {"record 0 special, kind 4",
         {drawStage(0x40, 1), drawStage(0x140, 1)},
         drawStageLayout(1, 0, {R{0, 0, 0, 4}}),
         {256},
         1},
        {"record 0 special, fits with 0x140",
         {drawStage(0x140, 1), drawStage(0, 1)},
         drawStageLayout(1, 0, {R{0, 0, 0, 4}}),
         {},
         0},
        {"no special with 0x20 only",
         {drawStage(0x20, 1), drawStage(0, 1)},
         drawStageLayout(1, -1, {R{}}),
         {0},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::ShaderFilePlan plan = drawStatePlan();
        plan.table4 = c.table4;
        drawStateTechniques(plan);
        // A new shader for each case starts with entry 0 selected and no recorded keys; reusing
        // one would carry over the previous case's selection.
        StageKeyShader* s = make(plan);
        ASSERT_NE(s, nullptr);
        const bool answer = s->applySceneState(c.layout.data(), textures, 0);
        // Fatal on a mismatch, since the loop below indexes keys by the expected number of
        // selections.
        ASSERT_EQ(s->keys.size(), c.keyFlags.size());
        for (std::size_t i = 0; i < c.keyFlags.size(); ++i) {
            EXPECT_EQ(s->keys[i].flags, c.keyFlags[i]);
            EXPECT_EQ(s->keys[i].count, c.keyCount);
        }
        // The answer is true when the current entry fits and no selection was needed; otherwise it
        // is the exactness of the last selection, even if an earlier one differed.
        EXPECT_EQ(answer, s->keys.empty() || s->lastExact);
        // Matching uses up the change mark whether or not an exact entry was found.
        EXPECT_EQ(s->status() & CShader::STAGE_LAYOUT_CHANGED, 0u);
    }
}

TEST_F(DrawStateTest, MatchStageLayoutKeyPairsAndInexactAnswer) {
    using R = z64test::ShaderStageRecord;
    z64test::ShaderFilePlan plan = drawStatePlan();
    // Neither entry can serve three stages exactly: one has a single stage, the other has four and
    // a different pair. The selection must still happen, and the answer tells the caller that it
    // was not exact.
    plan.table4 = {drawStage(0, 1), drawStage(0, 4, 0, {{9, 9}})};
    drawStateTechniques(plan);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    const auto l = drawStageLayout(3, -1, {R{}, R{0, 1, 0, 0, 3, 5}, R{0, 2, 0, 0, 6, 7}});
    EXPECT_FALSE(s->applySceneState(l.data(), textures, 0));  // nothing fits exactly
    ASSERT_EQ(s->keys.size(), 1u);
    EXPECT_EQ(s->keys[0].count, 3u);
    // Record r fills pairs[2(r - 1)] and the element after it. Record 1 gives 3 and 5, record 2
    // gives 6 and 7, and record 0 has no place in the key.
    EXPECT_EQ(s->keys[0].pairs[0], 3);
    EXPECT_EQ(s->keys[0].pairs[1], 5);
    EXPECT_EQ(s->keys[0].pairs[2], 6);
    EXPECT_EQ(s->keys[0].pairs[3], 7);
}

TEST_F(DrawStateTest, StageConstants) {
    using R = z64test::ShaderStageRecord;
    z64test::ShaderFilePlan plan = drawStatePlan();
    // 0x2 leaves the pairs free, so the layouts below can change them and still fit this entry.
    plan.table4 = {drawStage(0x2 | 0x10, 3)};
    drawStateTechniques(plan);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    // "nStageNum" only with a texture set.
    const auto l = drawStageLayout(3, -1, {R{}, R{0, 1, 0, 0, 1, 2}, R{0, 2, 0, 0, 3, 4}});
    s->applySceneState(l.data(), nullptr, 0);
    EXPECT_EQ(scalar(DrawSM::G_STAGE_NUM), 0.0f);
    // The pairs are taken over even without a texture set. Here record 0 has a place too, unlike
    // in the selection key: record r is at 2r and 2r + 1, so record 1 starts at element 2 and
    // element 5 is the second value of record 2.
    EXPECT_EQ(manager->textureBlendPairs()[2], 1);
    EXPECT_EQ(manager->textureBlendPairs()[5], 4);
    s->applySceneState(l.data(), textures, 0);
    EXPECT_EQ(scalar(DrawSM::G_STAGE_NUM), 3.0f);
    // "texBlend" is refilled only when the pairs change.
    global()->slot(DrawSM::G_TEX_BLEND)->dirtyCount = 0;
    global()->m_dirty = 0;
    s->applySceneState(l.data(), textures, 0);
    EXPECT_FALSE(dirty(global(), DrawSM::G_TEX_BLEND));
    // Differs from the first layout in one value, the first of record 2's pair (3 becomes 5). That
    // alone must refill the constant, and it lands in element 4.
    const auto changed = drawStageLayout(3, -1, {R{}, R{0, 1, 0, 0, 1, 2}, R{0, 2, 0, 0, 5, 4}});
    s->applySceneState(changed.data(), textures, 0);
    EXPECT_TRUE(dirty(global(), DrawSM::G_TEX_BLEND));
    EXPECT_EQ(manager->textureBlendPairs()[4], 5);

    // "vSpMap": no special record, record 0 special with 0x140, any other.
    struct SpCase {
        std::uint32_t flags;
        std::array<std::uint8_t, 200> layout;
        DrawVec4 expected;
    };
    // The second and third cases differ only in the stage count: with record 0 special, no stages
    // give {1, 0, 1, 0} and one stage gives {0, 1, 0, 1}. All shaders share the manager's global
    // block and each case expects another value than the one before it, so a leftover value cannot
    // pass from the second case on.
    const SpCase sp[] = {
        {0x10, drawStageLayout(0, -1, {}), {0, 0, 1, 1}},
        {0x10 | 0x40, drawStageLayout(0, 0, {R{}}), {1, 0, 1, 0}},
        {0x10 | 0x40, drawStageLayout(1, 0, {R{}}), {0, 1, 0, 1}},
        {0x10 | 0x20, drawStageLayout(1, 1, {R{}, R{}}), {1, 0, 1, 0}},
    };
    for (const SpCase& c : sp) {
        z64test::ShaderFilePlan p = drawStatePlan();
        p.table4 = {drawStage(c.flags, 1)};
        drawStateTechniques(p);
        StageKeyShader* t = make(p);
        ASSERT_NE(t, nullptr);
        t->applySceneState(c.layout.data(), textures, 0);
        EXPECT_EQ(vec(global(), DrawSM::G_SP_MAP), c.expected) << c.flags;
    }
}

TEST_F(DrawStateTest, StageKindVectorPerKindAndModel) {
    using R = z64test::ShaderStageRecord;
    struct Case {
        std::uint32_t profile;
        std::uint16_t kind;
        DrawVec4 expected;
    };
    // The kind picks the vector, and profile 65537 gets it halved in every component: for kind 4,
    // 1.9921875 becomes 0.99609375, and for kind 0 the ones become 0.5. Profile 65552 gets the
    // same values as 65568. The floats are compared exactly, so the shader's constants must round
    // to these same values.
    const Case cases[] = {
        {65568, 4, {-1.007874f, 1.9921875f, 0, 2.007874f}},
        {65568, 2, {0, 0, 1, 1}},
        {65568, 0, {1, 0, 1, 0}},
        {65568, 1, {1, 1, 0, 0}},
        {65537, 4, {-0.503937f, 0.99609375f, 0, 1.003937f}},
        {65537, 0, {0.5f, 0, 0.5f, 0}},
        {65552, 4, {-1.007874f, 1.9921875f, 0, 2.007874f}},
    };
    for (const Case& c : cases) {
        z64test::ShaderFilePlan plan = drawStatePlan(c.profile);
        plan.table4 = {drawStage(0x100, 1)};
        drawStateTechniques(plan);
        StageKeyShader* s = make(plan);
        ASSERT_NE(s, nullptr) << c.profile;
        // The kind is the fourth value of record 0. No special record is needed for it to take
        // effect.
        const auto l = drawStageLayout(1, -1, {R{0, 0, 0, c.kind}});
        s->applySceneState(l.data(), textures, 0);
        EXPECT_EQ(vec(global(), DrawSM::G_SA_MAP), c.expected) << c.profile << " " << c.kind;
    }
}

// ---- Stage steps ---------------------------------------------------------------------------

TEST_F(DrawStateTest, LayoutStagesWithAndWithoutATextureSet) {
    using R = z64test::ShaderStageRecord;
    z64test::ShaderFilePlan plan = drawStatePlan();
    plan.table4 = {drawStage(0x20 | 0x80, 3)};
    drawStateTechniques(plan);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    // Record 1's index is past the set; the layout has two stages for the entry's three.
    const auto l = drawStageLayout(2, 2, {R{1, 1}, R{7, 0}, R{2, 5}});
    s->applySceneState(l.data(), textures, 0);
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    // Three stages of the entry plus one for the special record. The entry's count decides here,
    // not the layout's two stages.
    EXPECT_EQ(s->stageResult(), 4u);
    EXPECT_EQ(s->textureSlot(0), &records[1]);
    // Texture index 7 is not in a set of three, so the stage is bound to nothing instead of
    // reading past the set. Slot 2 is empty for another reason: the layout has no stage for it.
    EXPECT_EQ(s->textureSlot(1), nullptr);
    EXPECT_EQ(s->textureSlot(2), nullptr);
    EXPECT_EQ(s->textureSlot(3), &records[2]);  // the sphere map
    // The first slot after the stages is left unmanaged, which differs from null: null unbinds a
    // texture, while an unmanaged slot is not the shader's concern.
    EXPECT_EQ(s->textureSlot(4), CShader::unmanaged());
    EXPECT_EQ(s->stageCoordinate(0), 1.0f);
    EXPECT_EQ(s->stageCoordinate(1), 0.0f);
    // A stage without a record in the layout falls back to its own index as coordinate.
    EXPECT_EQ(s->stageCoordinate(2), 2.0f);
    EXPECT_EQ(s->stageCoordinate(3), 5.0f);
    // A commit must clear both marks, or the next one would repeat the stage work.
    EXPECT_EQ(s->status() & (CShader::STAGE_TEXTURES_STALE | CShader::COORDINATES_DIRTY), 0u);

    // The same layout without a set: every stage is unbound, and the layout's two ordinary stages
    // return to their own indices, 0 and 1, in place of 1 and 0. The special stage still reads 5.
    s->applySceneState(l.data(), nullptr, 0);
    EXPECT_TRUE(s->commit());
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s->textureSlot(i), nullptr) << i;
    EXPECT_EQ(s->stageCoordinate(0), 0.0f);
    EXPECT_EQ(s->stageCoordinate(1), 1.0f);
    EXPECT_EQ(s->stageCoordinate(3), 5.0f);
}

TEST_F(DrawStateTest, DepthStagesKeepTheirRecords) {
    using R = z64test::ShaderStageRecord;
    z64test::ShaderFilePlan plan = drawStatePlan();
    plan.table4 = {drawStage(0, 3), drawStage(0x108, 5)};
    drawStateTechniques(plan);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    // Puts off the matching: applySceneState only stores the layout, and the single key checked
    // below comes from layoutDepthStages.
    s->setStatus(CShader::DEPTH_STAGES);
    // Records 0, 1 and 3 are used. Record 2 has 0 as its fourth value and record 4 ends in 3
    // instead of 4, so both are passed over. The layout's stage count of 1 does not limit which
    // records are read.
    const auto l = drawStageLayout(1, -1,
                                   {R{0, 0, 0, 4}, R{1, 1, 0, 1, 0, 4}, R{2, 2, 0, 0, 0, 4},
                                    R{2, 5, 0, 1, 0, 4}, R{1, 3, 0, 1, 0, 3}});
    EXPECT_TRUE(s->applySceneState(l.data(), textures, 0));
    // The result is the stage count of the selected entry, five, while the key asked for the three
    // records kept.
    EXPECT_EQ(s->layoutDepthStages(), 5u);
    ASSERT_EQ(s->keys.size(), 1u);
    EXPECT_EQ(s->keys[0].flags, 256u + 8u);  // kind 4, record 3 moves to stage 2
    EXPECT_EQ(s->keys[0].count, 3u);
    for (std::uint16_t p : s->keys[0].pairs) EXPECT_EQ(p, 4);
    EXPECT_EQ(s->keys[0].h, 4);
    EXPECT_EQ(s->textureSlot(0), &records[0]);
    EXPECT_EQ(s->textureSlot(1), &records[1]);
    EXPECT_EQ(s->textureSlot(2), &records[2]);
    // Records 2 and 3 both name texture 2, so the slot alone cannot tell them apart. Coordinate 5
    // shows that stage 2 was filled from record 3.
    EXPECT_EQ(s->stageCoordinate(2), 5.0f);
    // Counts the records kept, not the entry's five stages.
    EXPECT_EQ(scalar(DrawSM::G_STAGE_NUM), 3.0f);
    EXPECT_EQ(vec(global(), DrawSM::G_SA_MAP), (DrawVec4{-1.007874f, 1.9921875f, 0, 2.007874f}));
    // The entry selected has five stages: stages 3 and 4 are cleared.
    EXPECT_EQ(s->selectedIndex(4), 1u);
    EXPECT_EQ(s->textureSlot(3), nullptr);
    EXPECT_EQ(s->textureSlot(4), nullptr);

    // Without a texture set every stage of the entry is cleared; no records: nothing.
    s->applySceneState(l.data(), nullptr, 0);
    EXPECT_EQ(s->layoutDepthStages(), 5u);
    EXPECT_EQ(s->textureSlot(0), nullptr);
    const auto empty = drawStageLayout(0, -1, {});
    s->applySceneState(empty.data(), textures, 0);
    EXPECT_EQ(s->layoutDepthStages(), 0u);
    EXPECT_EQ(scalar(DrawSM::G_STAGE_NUM), 0.0f);
}

// A set the shader lets go takes its textures out of the slots, even where no stage step
// would clear them (an empty layout for the depth stages keeps every slot as it was).
TEST_F(DrawStateTest, SlotsNeverOutliveTheirSet) {
    using R = z64test::ShaderStageRecord;
    z64test::ShaderFilePlan plan = drawStatePlan();
    plan.table4 = {drawStage(0, 3)};
    drawStateTechniques(plan);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    s->setStatus(CShader::DEPTH_STAGES);
    const auto l = drawStageLayout(1, -1, {R{0, 0, 0, 4}, R{1, 1, 0, 1, 0, 4}});
    const auto empty = drawStageLayout(0, -1, {});
    // Covers both ways to let a set go: receiving null in its place, and detaching it directly.
    // The second round applies the layout and the set again, so it starts with the textures bound
    // once more.
    for (bool detach : {false, true}) {
        SCOPED_TRACE(detach);
        ASSERT_TRUE(s->applySceneState(l.data(), textures, 0));
        s->layoutDepthStages();
        ASSERT_EQ(s->textureSlot(0), &records[0]);
        if (detach) {
            s->detachTextureSet();
        } else {
            s->applySceneState(empty.data(), nullptr, 0);
            EXPECT_EQ(s->layoutDepthStages(), 0u);
        }
        // Looks at every slot, not just the two that were filled. The check is for the old records
        // and not for null, because a slot may also be unmanaged.
        for (std::uint32_t i = 0; i < CShader::kTextureSlots; ++i) {
            EXPECT_NE(s->textureSlot(i), &records[0]) << i;
            EXPECT_NE(s->textureSlot(i), &records[1]) << i;
        }
    }
}

TEST_F(DrawStateTest, RoutingFromBothHalves) {
    using R = z64test::ShaderStageRecord;
    z64test::ShaderFilePlan plan = drawStatePlan();
    // 0x8 allows remapped coordinates and also makes commit upload them to "texIdx", which the
    // last check reads.
    plan.table4 = {drawStage(0x8, 1)};
    // Each binding gives its code in the first half, its code in the second half, the sampler
    // register, the coordinate slot and the name. "sB" has code 9 in one half and 5 in the other,
    // so it is reached only if the second half is searched with its own code. A register or slot
    // of -1 means there is none.
    drawStateTechniques(plan, {{3, 3, 4, 2, "sA"},
                               {9, 5, 6, 3, "sB"},
                               {11, 11, -1, 1, "sNoRegister"},
                               {12, 12, 7, -1, "sNoSlot"}});
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    // Record 1 routes code 3 (first half) and code 5 (second half); record 2 names no entry
    // (code 200) and an unwritten one (code 0); records 3 and 4 lack a register or a slot.
    const auto l = drawStageLayout(
        1, -1, {R{0, 0}, R{1, 6, 3, 5}, R{2, 7, 200, 0}, R{2, 4, 11, 0}, R{2, 5, 12, 0}});
    s->applySceneState(l.data(), textures, 0);
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    // Record 1 reaches two samplers at once: registers 4 and 6 both get its texture, and
    // coordinate slots 2 and 3 both get its coordinate 6.
    EXPECT_EQ(s->textureSlot(4), &records[1]);
    EXPECT_EQ(s->textureSlot(6), &records[1]);
    EXPECT_STREQ(s->samplerName(4), "sA");
    EXPECT_STREQ(s->samplerName(6), "sB");
    EXPECT_EQ(s->textureSlot(7), &records[2]);
    EXPECT_STREQ(s->samplerName(7), "sNoSlot");
    EXPECT_EQ(s->stageCoordinate(2), 6.0f);
    EXPECT_EQ(s->stageCoordinate(3), 6.0f);
    // The binding without a register still passes on its coordinate: record 3 puts 4 into slot 1,
    // though no texture is bound for it.
    EXPECT_EQ(s->stageCoordinate(1), 4.0f);
    EXPECT_EQ(s->samplerBindings().halves[0][3].routedRecord, 1);
    EXPECT_EQ(s->samplerBindings().halves[1][5].routedRecord, 1);
    // Records 2, 3 and 4 all carry code 0 for the second half, and the last one stays noted. The
    // entry has no sampler register, so noting the record binds nothing.
    EXPECT_EQ(s->samplerBindings().halves[1][0].routedRecord, 4);
    EXPECT_EQ(s->samplerBindings().halves[1][0].samplerRegister, CShader::kNoSampler);
    // The coordinates went to "texIdx".
    EXPECT_EQ(texIdx(), (std::vector<float>{0, 4, 6, 6, 0, 0, 0, 0}));
}

TEST_F(DrawStateTest, StageCoordinatesUploadOnlyWhenChanged) {
    using R = z64test::ShaderStageRecord;
    z64test::ShaderFilePlan plan = drawStatePlan();
    plan.table4 = {drawStage(0x200, 2)};
    drawStateTechniques(plan);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    const auto l = drawStageLayout(2, -1, {R{0, 1}, R{0, 0}});
    s->applySceneState(l.data(), textures, 0);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(texIdx(), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0}));
    // The stage steps are called one by one from here, without commit, so the dirty word can be
    // cleared right before the upload and shows the upload's effect alone.
    s->applySceneState(l.data(), textures, 0);
    s->layoutStages();
    global()->m_dirty = 0;
    s->uploadStageCoordinates();
    EXPECT_FALSE(dirty(global(), DrawSM::G_TEX_IDX));
    // Exchanges the two coordinates, so both of the first two elements change and the dirty range
    // must cover at least two.
    const auto swapped = drawStageLayout(2, -1, {R{0, 0}, R{0, 1}});
    s->applySceneState(swapped.data(), textures, 0);
    s->layoutStages();
    s->uploadStageCoordinates();
    EXPECT_TRUE(dirty(global(), DrawSM::G_TEX_IDX));
    EXPECT_GE(global()->slot(DrawSM::G_TEX_IDX)->dirtyCount, 2);
    EXPECT_EQ(texIdx(), (std::vector<float>{0, 1, 0, 0, 0, 0, 0, 0}));

    // Without 0x208 nothing is uploaded.
    z64test::ShaderFilePlan plain = drawStatePlan();
    plain.table4 = {drawStage(0, 2)};
    drawStateTechniques(plain);
    StageKeyShader* t = make(plain);
    ASSERT_NE(t, nullptr);
    // This layout asks for coordinates 1 and 0 while the constant still holds 0 and 1. The values
    // differ, so the upload is skipped because of the entry's flags and not because nothing
    // changed.
    t->applySceneState(l.data(), textures, 0);
    t->layoutStages();
    global()->m_dirty = 0;
    t->uploadStageCoordinates();
    EXPECT_FALSE(dirty(global(), DrawSM::G_TEX_IDX));
}

TEST_F(DrawStateTest, ShadowTexturesAndAMissingJitterTexture) {
    z64test::ShaderFilePlan plan = drawStatePlan();
    plan.table4 = {drawStage(0, 1)};
    z64test::ShaderLightingConfig light;
    light.shadowWord = 1 | 4;  // jitter
    light.shadowMode = 13;     // two shadow samplers
    plan.table0 = {z64test::shaderLightEntry(light)};
    drawStateTechniques(plan);
    CDX9Texture shadow[2];
    // Declared after the textures it will point to, so it is destroyed before them.
    StageMapper mapper;
    mapper.receiverTextures[0] = &shadow[0];
    mapper.receiverTextures[1] = &shadow[1];
    view.shadowMapper = &mapper;
    manager->setView(&view);
    StageKeyShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    // The entry's one stage takes slot 0. The two shadow textures follow in slots 1 and 2, and the
    // jitter texture would come next in slot 3.
    ASSERT_EQ(s->firstShadowSampler(), 1);
    const auto l = drawStageLayout(0, -1, {});
    s->applySceneState(l.data(), textures, 0);
    // Receiving the layout only marks the shadow textures as pending. The commit binds them and
    // clears the mark, as the last check shows.
    EXPECT_NE(s->status() & CShader::SHADOW_TEXTURES, 0u);
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(1), &shadow[0].m_record);
    EXPECT_EQ(s->textureSlot(2), &shadow[1].m_record);
    EXPECT_EQ(s->textureSlot(3), nullptr);  // no jitter texture: unbound, not unmanaged
    EXPECT_EQ(s->status() & CShader::SHADOW_TEXTURES, 0u);
}

// ---- Per-item state --------------------------------------------------------------------------

TEST_F(DrawStateTest, DrawStateWordKeepRules) {
    struct Case {
        const char* what;
        std::uint32_t flags, entryWord, word;
        bool reselects;
    };
    // An entry is kept if it has every bit of the requested word; extra bits are allowed, as with
    // 0x0315 for 0x0311. Bits 1, 5, 9 and 13 are stricter and must be equal: 0x0013 contains
    // 0x0011 but differs in bit 1. Flags 0x1, 0x2, 0x4 and 0x8 lift this for one of these bits
    // each, in that order.
    const Case cases[] = {
        {"subset with agreeing bits", 0, 0x0315, 0x0311, false},
        {"a bit the entry lacks", 0, 0x0011, 0x0111, true},
        {"bit 1 differs", 0, 0x0013, 0x0011, true},
        {"bit 1 free with 0x1", 1, 0x0013, 0x0011, false},
        {"bit 5 differs", 0, 0x0031, 0x0011, true},
        {"bit 5 free with 0x2", 2, 0x0031, 0x0011, false},
        {"bit 9 differs", 0, 0x0201, 0x0001, true},
        {"bit 9 free with 0x4", 4, 0x0201, 0x0001, false},
        {"bit 13 differs", 0, 0x2001, 0x0001, true},
        {"bit 13 free with 0x8", 8, 0x2001, 0x0001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::ShaderFilePlan plan = drawStatePlan();
        // The second entry is the requested word itself, so a reselection always has an exact
        // match at index 1 and the index shows whether one took place.
        plan.table3 = {z64test::shaderDrawEntry({c.flags, c.entryWord}),
                       z64test::shaderDrawEntry({0, c.word})};
        drawStateTechniques(plan);
        CShader* s = make<CShader>(plan);
        ASSERT_NE(s, nullptr);
        // Null for the material is allowed; only the table selection is of interest here.
        EXPECT_TRUE(s->applyDrawStateWord(c.word, nullptr));
        EXPECT_EQ(s->selectedIndex(3), c.reselects ? 1u : 0u);
    }
}

TEST_F(DrawStateTest, DrawStateWordUpdatesTheMaterial) {
    z64test::ShaderFilePlan plan = drawStatePlan();
    const std::uint32_t word = z64test::shaderDrawStateWord(1, 1, 1, 1);
    plan.table3 = {z64test::shaderDrawEntry({0, word})};
    drawStateTechniques(plan);
    CShader* s = make<CShader>(plan);
    // Both shaders write to the material block of the one manager, which is what lets the second
    // find its material already uploaded.
    CShader* t = make<CShader>(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    const float factor[4] = {0.5f, 0.5f, 0.25f, 1};
    std::memcpy(manager->sceneColorFactor(), factor, sizeof factor);
    // Four groups of four: diffuse, ambient, specular, emissive. The scene factor multiplies the
    // first two, alpha included: diffuse blue is 2 * 0.25 = 0.5 and ambient alpha 2 * 1 = 2.
    // Specular and emissive pass through unscaled.
    const float mat[16] = {2, 2, 2, 1, 2, 2, 2, 2, 0.1f, 0.2f, 0.3f, 1, 0.4f, 0.5f, 0.6f, 1};
    // The word equals the table-3 word: the table stays, the material is applied.
    EXPECT_TRUE(s->applyDrawStateWord(word, mat));
    EXPECT_EQ(vec(material(), DrawSM::M_DIFF), (DrawVec4{1, 1, 0.5f, 1}));
    EXPECT_EQ(vec(material(), DrawSM::M_AMB), (DrawVec4{1, 1, 0.5f, 2}));
    EXPECT_EQ(vec(material(), DrawSM::M_SPEC), (DrawVec4{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(vec(material(), DrawSM::M_EMIS), (DrawVec4{0.4f, 0.5f, 0.6f, 1}));
    EXPECT_EQ(material()->slot(DrawSM::M_SPEC_ON)->value.i[0], 1);
    EXPECT_EQ(manager->materialWord(), word);
    // A second shader with the same material uploads nothing.
    material()->m_dirty = 0;
    EXPECT_TRUE(t->applyDrawStateWord(word, mat));
    EXPECT_EQ(material()->m_dirty, 0u);

    // Nibble 0 bit 0 clear: "cDiff" is the plain factor and the cache is reset.
    const std::uint32_t plain = z64test::shaderDrawStateWord(2, 1, 0, 0);
    EXPECT_TRUE(s->applyDrawStateWord(plain, mat));
    EXPECT_EQ(vec(material(), DrawSM::M_DIFF), (DrawVec4{0.5f, 0.5f, 0.25f, 1}));
    EXPECT_EQ(vec(material(), DrawSM::M_DIFF_SRC), (DrawVec4{1, 0, 1, 0}));
    // The material array is the same as before. Specular and emissive turn black with alpha 1
    // because their parts of the word are now 0.
    EXPECT_EQ(vec(material(), DrawSM::M_SPEC), (DrawVec4{0, 0, 0, 1}));
    EXPECT_EQ(vec(material(), DrawSM::M_EMIS), (DrawVec4{0, 0, 0, 1}));
    EXPECT_EQ(manager->cachedDiffuse()[0], 1.0f);
    // Without table 3 nothing changes.
    z64test::ShaderFilePlan bare = drawStatePlan();
    drawStateTechniques(bare);
    CShader* u = make<CShader>(bare);
    ASSERT_NE(u, nullptr);
    // The call still succeeds, but the manager must keep the previous word: a shader without table
    // 3 has no say over the shared material.
    EXPECT_TRUE(u->applyDrawStateWord(word, mat));
    EXPECT_EQ(manager->materialWord(), plain);
}

TEST_F(DrawStateTest, ModeStateReselection) {
    struct Case {
        const char* what;
        z64test::ShaderSkinningMode entry;
        // Passed to applyModeState in this order: weights, bones, flag bits and the fourth word.
        std::uint32_t w, b, r, c;
        bool reselects;
    };
    // Weights must be equal unless the entry has 0x1. The entry's bone count is an upper limit, so
    // 3 bones fit a limit of 4 and 5 do not, and 0x4 lets bones through where the entry has none.
    // The fourth word must be requested if the entry has one and may not exceed it. 0x20 counts
    // only when the entry has it, while 0x40 and 0x80 must agree both ways.
    const Case cases[] = {
        {"matching", {0, 2, 4, 0}, 2, 3, 0, 0, false},
        {"bones where the entry has none", {0, 2, 0, 0}, 2, 3, 0, 0, true},
        {"bone presence free with 0x4", {4, 2, 0, 0}, 2, 1, 0, 0, false},
        {"too many bones", {0, 2, 4, 0}, 2, 5, 0, 0, true},
        {"no bones for a bone-less entry", {0, 2, 0, 0}, 2, 0, 0, 0, false},
        {"fourth word too small", {0, 2, 4, 1}, 2, 3, 0, 2, true},
        {"fourth word without request", {0, 2, 4, 1}, 2, 3, 0, 0, true},
        {"weights differ", {0, 2, 4, 0}, 1, 3, 0, 0, true},
        {"weights free with 0x1", {1, 2, 4, 0}, 1, 3, 0, 0, false},
        {"0x20 missing from the request", {0x20, 2, 4, 0}, 2, 3, 0, 0, true},
        {"0x20 only in the request", {0, 2, 4, 0}, 2, 3, 0x20, 0, false},
        {"0x40 differs", {0, 2, 4, 0}, 2, 3, 0x40, 0, true},
        {"0x80 differs", {0x80, 2, 4, 0}, 2, 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::ShaderFilePlan plan = drawStatePlan();
        // The second entry is made from the request itself, keeping only the flag bits 0x20, 0x40
        // and 0x80, so a reselection finds it at index 1.
        plan.table2 = {z64test::shaderSkinEntry(c.entry),
                       z64test::shaderSkinEntry({c.r & 0xE0, c.w, c.b, c.c})};
        drawStateTechniques(plan);
        CShader* s = make<CShader>(plan);
        ASSERT_NE(s, nullptr);
        s->applyModeState(c.w, c.b, c.r, c.c);
        EXPECT_EQ(s->selectedIndex(2), c.reselects ? 1u : 0u);
    }
}

TEST_F(DrawStateTest, ModeStateSkinningConstants) {
    z64test::ShaderFilePlan plan = drawStatePlan();
    plan.table2 = {z64test::shaderSkinEntry({0x4, 2, 0, 0})};
    drawStateTechniques(plan);
    CShader* s = make<CShader>(plan);
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* transform = manager->block(DrawSM::BLOCK_TRANSFORM);
    // 0 bones and 2 weights: no skinning, a palette of 3 matrices.
    EXPECT_TRUE(s->applyModeState(2, 0, 0, 0));
    EXPECT_EQ(scalar(DrawSM::G_MAT_IDX), 0.0f);
    // Three registers for each of the 3 matrices make 9.
    EXPECT_EQ(transform->slot(DrawSM::T_L2W)->dirtyCount, 9);
    EXPECT_EQ(global()->slot(DrawSM::G_BLOOP)->value.i[0], 2);

    // Weight count 3, six bones cut to the single entry's limit, doubled registers.
    z64test::ShaderFilePlan skin = drawStatePlan();
    skin.table2 = {z64test::shaderSkinEntry({0, 3, 4, 0})};
    drawStateTechniques(skin);
    CShader* t = make<CShader>(skin);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->applyModeState(3, 6, 0x80, 0));  // reduced to the limit of 4
    EXPECT_EQ(scalar(DrawSM::G_MAT_IDX), 1.0f);
    // Six bones are cut to 4, each matrix takes three registers, and 0x80 doubles the total: 4 * 3
    // * 2 = 24. Without the cut it would be 36.
    EXPECT_EQ(transform->slot(DrawSM::T_L2W)->dirtyCount, 4 * 3 * 2);
    const std::int32_t* skinBools = global()->slot(DrawSM::G_SKIN)->value.i;
    EXPECT_EQ((std::vector<std::int32_t>(skinBools, skinBools + 3)),
              (std::vector<std::int32_t>{1, 1, 0}));
    const auto* mask = static_cast<const float*>(global()->slot(DrawSM::G_WMASK)->value.ref.data);
    // The first three of eight weights are on, one for each weight in use.
    EXPECT_EQ(std::vector<float>(mask, mask + 8), (std::vector<float>{1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(dirty(global(), DrawSM::G_WMASK));
    // The same count again changes nothing.
    global()->m_dirty = 0;
    // The manager compares the count with the one it holds, so shaders that share a weight count
    // do not upload the mask again.
    manager->setSkinWeightCount(3);
    EXPECT_EQ(global()->m_dirty, 0u);
    // Without table 2 the call leaves everything alone.
    z64test::ShaderFilePlan bare = drawStatePlan();
    drawStateTechniques(bare);
    CShader* u = make<CShader>(bare);
    ASSERT_NE(u, nullptr);
    // Asks for one weight, yet the loop count stays at the 3 set by the previous shader: without
    // table 2 there is no skinning state to apply.
    EXPECT_TRUE(u->applyModeState(1, 0, 0, 0));
    EXPECT_EQ(global()->slot(DrawSM::G_BLOOP)->value.i[0], 3);
}

}  // namespace
}  // namespace mgfx
