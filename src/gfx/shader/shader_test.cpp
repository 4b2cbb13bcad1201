// The shader object: initialisation, selection, constant maps, techniques, sampler names and
// bindings, parameters, activation and commit, read back from the stand-in's call log.
#include "gfx/shader/shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader_block_test_support.h"
#include "gfx/shader/shader_register_set.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using SM = CShaderStateManager;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kShV = SHADER_PARAM_VERTEX;
constexpr std::uint8_t kShVP = SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL;

// The order matters: the position in this table is the slot number and the low part of a handle.
// vTint is slot 0, vOther slot 1, and aList slot 2 with three elements. Inserting a row moves the
// handles and map positions the tests expect.
const SShaderParamDesc kOwnParams[] = {
    {"vTint", kShV, SHADER_PARAM_FLOAT4, 0},
    {"vOther", kShVP, SHADER_PARAM_FLOAT4, 0},
    {"aList", kShV, SHADER_PARAM_FLOAT4, 3},
};
const SShaderParamTable kOwnTable{nullptr, 0, 3, kOwnParams};
// vTint repeats a name from the own table on purpose, so a lookup by name has to choose between
// two blocks. It stands second here, which makes handle index 0 vExtA and index 1 vTint.
const SShaderParamDesc kExtParamsA[] = {{"vExtA", kShV, SHADER_PARAM_FLOAT4, 0},
                                        {"vTint", kShV, SHADER_PARAM_FLOAT4, 0}};
const SShaderParamTable kExtTableA{nullptr, 0, 2, kExtParamsA};
const SShaderParamDesc kExtParamsB[] = {{"vExtB", kShV, SHADER_PARAM_FLOAT4, 0}};
const SShaderParamTable kExtTableB{nullptr, 0, 1, kExtParamsB};
const SShaderParamDesc kExtParamsD[] = {{"vExtD", kShV, SHADER_PARAM_FLOAT4, 0}};
const SShaderParamTable kExtTableD{nullptr, 0, 1, kExtParamsD};

// Registers are 10 for vTint, 11 for aList, 20 for nStageNum and 30 for vExtB. vOther is left out
// although its descriptor asks for the vertex stage, so a map must cope with a declared parameter
// the code does not use.
Bytes shaderTestVertexBlob() {
    return z64test::codeBlob(false, 3, 0,
                             {{"vTint", 2, 1, 3, 10, 1, 1, 4},
                              {"aList", 2, 1, 3, 11, 3, 1, 4, 3},
                              {"nStageNum", 2, 0, 3, 20, 1, 1, 1},
                              {"vExtB", 2, 1, 3, 30, 1, 1, 4}});
}

Bytes shaderTestPixelBlob() {
    return z64test::codeBlob(true, 3, 0, {{"vOther", 2, 1, 3, 5, 1, 1, 4}});
}

// One table-0 entry, one technique, one vertex and one pixel shader.
z64test::ShaderFilePlan basePlan() {
    z64test::ShaderFilePlan plan;
    plan.name = "base";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    // One global bit keeps the map layout predictable: after the manager's shared blocks exactly
    // one global slot follows, the one for nStageNum.
    plan.globalMask = std::uint64_t{1} << SM::G_STAGE_NUM;
    plan.vertexCode = {shaderTestVertexBlob()};
    plan.pixelCode = {shaderTestPixelBlob()};
    return plan;
}

// Call this last, once the variations, technique count and code blobs are in the plan; each test
// does so just before loading.
void fillTechniques(z64test::ShaderFilePlan& plan,
                    const std::vector<z64test::ShaderSamplerBinding>& bindings = {}) {
    z64test::fillShaderTechniques(plan, bindings);
}

// Counts hook calls and can refuse readiness.
class HookShader : public CShader {
public:
    bool isReady() override { return ready; }
    void onNoVariation() override { ++noVariation; }
    // Only the first two bytes are compared, so a plan that turns acceptAll off needs
    // variationBytes of at least 2.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override {
        return acceptAll || std::memcmp(record, pending, 2) == 0;
    }
    bool ready = true;
    bool acceptAll = true;
    int noVariation = 0;
};

class CountingMapper : public CShadowMapper {
public:
    CountingMapper() : CShadowMapper(nullptr, nullptr) {}
    // Replaces the real shadow work with a record of the call, so a test can see that activation
    // reached the mapper and with which shader.
    void applyToReceiver(CShader* shader) override {
        ++prepared;
        last = shader;
    }
    int prepared = 0;
    CShader* last = nullptr;
};

class ShaderTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The fixture holds this one reference for the whole test. TearDown expects its release to
        // return 0, so a shader that a test forgets to release, or that keeps a manager reference,
        // shows up there.
        manager = SM::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        clearLog();
    }
    // Blocks and file go before the manager, and both allocators are read only after all three are
    // released, so anything still live is a leak. Tests must release their own shaders first.
    void TearDown() override {
        for (CShaderParameterBlock* b : blocks) b->release();
        blocks.clear();
        if (file) file->release();
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(fileAllocator.live(), 0);
        DeviceTest::TearDown();
    }

    // Replaces the fixture's file, dropping its reference to the previous one. The member takes
    // the result even when loading fails, so TearDown never releases the old file twice. The byte
    // buffer dies on return, yet tests go on using the file.
    CShaderFile* load(const z64test::ShaderFilePlan& plan) {
        const Bytes bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        if (file) file->release();
        file = loadShaderFile(&stream, &fileAllocator, &fileAllocator);
        return file;
    }
    CShaderParameterBlock* makeBlock(const SShaderParamTable* table) {
        // The fixture keeps this reference until TearDown, so a block can still be inspected and
        // reused after the shader using it is gone.
        CShaderParameterBlock* b = createParameterBlock(&allocator, table, 0);
        blocks.push_back(b);
        return b;
    }
    // Returns null both when the file does not load and when creation is refused. On success the
    // caller owns the only reference and has to bring it to 0 with release().
    template <class T = HookShader>
    T* make(const z64test::ShaderFilePlan& plan, const SShaderParamTable* own = &kOwnTable,
            std::vector<CShaderParameterBlock*> externals = {}) {
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = load(plan);
        info.ownTable = own;
        info.externalCount = static_cast<std::uint32_t>(externals.size());
        // externals is taken by value, so this pointer stays valid for the whole createShader
        // call.
        info.externals = externals.data();
        info.stateManager = manager;
        return info.data ? createShader<T>(info) : nullptr;
    }

    SM* manager = nullptr;
    SViewRecord view{};
    CShaderFile* file = nullptr;
    // Shader and file memory are counted apart. A test can therefore expect an exact number of
    // live shader blocks without counting what the loaded file holds.
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator fileAllocator;
    std::vector<CShaderParameterBlock*> blocks;
};

// ---- Shader initialisation ------------------------------------------------------------------

TEST_F(ShaderTest, PresenceBitsAndCopiedEntries) {
    z64test::ShaderFilePlan plan = basePlan();
    z64test::ShaderLightingConfig light;
    light.mainLightKind = 2;
    light.directional = 3;
    plan.table0 = {z64test::shaderLightEntry(light)};            // one entry
    plan.table4 = {z64test::shaderStageEntry({0x20, 2, 0, {}}),  // several
                   z64test::shaderStageEntry({0, 1, 0, {}})};
    plan.table5 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};  // several
    plan.variationBytes = 4;
    plan.variations = {{1, 2, 3, 4}};
    fillTechniques(plan);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    // Each table has two bits at twice its number: 1 for one entry, 3 for several. Table 0 gives
    // 0x1, table 4 gives 0x300, table 5 gives 0xC00, and the single variation record, counted as
    // table 6, gives 0x1000; together 0x1F01.
    EXPECT_EQ(s->presence(), (1u << 0) | (3u << 8) | (3u << 10) | (1u << 12));
    EXPECT_TRUE(s->hasTable(0));
    EXPECT_FALSE(s->hasSeveral(0));
    EXPECT_FALSE(s->hasTable(1));
    // Creation copies entry 0 of each filled table into the current state, so these values are
    // readable before anything is selected.
    EXPECT_EQ(s->state0().v5, 2u);
    EXPECT_EQ(s->state0().counts[0], 3u);
    EXPECT_EQ(s->state4().flags, 0x20u);
    EXPECT_EQ(s->state4().count, 2u);
    EXPECT_EQ(s->state5().k[2], 3);
    ASSERT_NE(s->currentKeys(), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(s->currentKeys(), s->currentKeys() + 4),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>(s->pendingKeys(), s->pendingKeys() + 4),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // No technique is chosen at creation; -1 stays until one is set.
    EXPECT_EQ(s->technique(), -1);
    // The mask covers bits 3 to 8, and 0x20 is the one among them that must be clear.
    EXPECT_EQ(s->status() & 0x1F8u, 0x1D8u);  // 0x8 0x10 0x40 0x80 0x100
    // An untouched slot holds a marker instead of null, which lets commit tell "nobody set this"
    // from "bind no texture".
    EXPECT_EQ(s->textureSlot(0), CShader::unmanaged());
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, InitialiseRefusals) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    // Five pointers to one block: one more external than the four that the parameter test attaches
    // successfully. After the refusal the count must be back at the fixture's single reference.
    std::vector<CShaderParameterBlock*> five(5, makeBlock(&kExtTableB));
    EXPECT_EQ(make(plan, &kOwnTable, five), nullptr);
    EXPECT_EQ(blocks[0]->m_refCount, 1);

    z64test::ShaderFilePlan noProfile = basePlan();
    noProfile.vertexProfile = 99;
    fillTechniques(noProfile);
    EXPECT_EQ(make(noProfile), nullptr);

    // createShader builds the object itself, so a test cannot clear the flag from outside in time;
    // the constructor has to do it.
    struct NotReady : HookShader {
        NotReady() { ready = false; }
    };
    EXPECT_EQ(make<NotReady>(plan), nullptr);
    // Refused shaders must hand back whatever they took from the manager, which leaves the
    // fixture's own reference.
    EXPECT_EQ(manager->getRefCount(), 1);
    EXPECT_EQ(allocator.live(), 1);  // the external block only
}

TEST_F(ShaderTest, FailedMemoryAtEveryRequestLeavesNothing) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    ASSERT_NE(load(plan), nullptr);
    // n is the request that fails, counted from 0, so each round lets creation get one step
    // further before it breaks. Every round must end with nothing live, whether the shader was
    // never made or only its constant tables failed.
    for (long n = 0;; ++n) {
        z64test::FailingAllocator failing(n);
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &failing;
        info.data = file;
        info.ownTable = &kOwnTable;
        info.stateManager = manager;
        CShader* s = createShader(info);
        // The tables are built here as well, so their allocations are part of the sweep and not
        // only those of createShader.
        bool ok = s && s->createAllConstantTables();
        if (s) {
            EXPECT_EQ(s->release(), 0);
        }
        EXPECT_EQ(failing.live(), 0) << n;
        // Both conditions are needed. Success alone could mean that a failed request was
        // tolerated; a request count of at most n shows that request n was never reached, so the
        // sweep is complete.
        if (ok && failing.requests() <= n) break;
        // The code is released only on success: a new file per round.
        ASSERT_NE(load(plan), nullptr);
    }
}

// ---- Selection ---------------------------------------------------------------------------------

TEST_F(ShaderTest, EmptyTableAndReselection) {
    z64test::ShaderFilePlan plan = basePlan();
    plan.table1 = {0x10, 0x30};
    fillTechniques(plan);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    const std::uint32_t before = s->status();
    // The plan has no table 2. The search must answer -1 and not exact, and leave the status
    // alone, so no rebuild follows from a miss.
    CShader::Selection none = s->selectStateSet2(S_SHADER_STATE2{1, 2, 3, 4});
    EXPECT_EQ(none.index, -1);
    EXPECT_FALSE(none.exact);
    EXPECT_EQ(s->status(), before);

    // Creation leaves both flags set. They are cleared so that the checks below show which
    // selection sets them again.
    s->clearStatus(CShader::MAPS_NEEDED | CShader::TECHNIQUES_STALE);
    EXPECT_TRUE(s->selectStateSetIndex(1, 0));  // already selected
    EXPECT_EQ(s->status() & 0x18u, 0u);
    // The table has two entries, so index 2 is just past the end. It is refused, while index 1 is
    // a real change and marks both maps and techniques for rebuilding.
    EXPECT_FALSE(s->selectStateSetIndex(1, 2));
    EXPECT_TRUE(s->selectStateSetIndex(1, 1));
    EXPECT_EQ(s->status() & 0x18u, 0x18u);
    EXPECT_EQ(s->state1(), 0x30u);
    EXPECT_EQ(s->selectedIndex(1), 1u);
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, PendingVariationThatNoRecordAccepts) {
    z64test::ShaderFilePlan plan = basePlan();
    plan.variationBytes = 2;
    plan.variations = {{1, 1}, {2, 2}, {3, 3}};
    fillTechniques(plan);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    s->acceptAll = false;
    // Selecting record 1 makes {2, 2} the current keys, the state that a failed search must fall
    // back to.
    ASSERT_TRUE(s->selectVariationIndex(1));
    s->pendingKeys()[0] = 9;
    s->pendingKeys()[1] = 9;
    // Editing the pending keys does nothing alone; the request marks them and the next commit runs
    // the search.
    s->requestVariation();
    s->commit();
    // {9, 9} matches none of {1, 1}, {2, 2} and {3, 3}. The hook runs once, record 1 stays
    // selected, the pending keys go back to its values, and the request is cleared so the next
    // commit does not search again.
    EXPECT_EQ(s->noVariation, 1);
    EXPECT_EQ(s->selectedIndex(6), 1u);
    EXPECT_EQ(s->pendingKeys()[0], 2);
    EXPECT_EQ(s->status() & CShader::VARIATION_PENDING, 0u);

    // A record that accepts is selected.
    s->pendingKeys()[0] = 3;
    s->pendingKeys()[1] = 3;
    s->requestVariation();
    s->commit();
    // {3, 3} equals the third record, index 2. The variation is read as table 6, and the hook
    // count stays at 1 because a match was found.
    EXPECT_EQ(s->selectedIndex(6), 2u);
    EXPECT_EQ(s->noVariation, 1);
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, ResolveAtOnceOnVariation) {
    z64test::ShaderFilePlan plan = basePlan();
    plan.variationBytes = 2;
    plan.variations = {{1, 1}, {2, 2}};
    fillTechniques(plan);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    const std::uint8_t* row0 = s->techniqueTable();
    s->selectVariationIndex(1);
    EXPECT_EQ(s->techniqueTable(), row0);  // stale until resolved
    EXPECT_NE(s->status() & CShader::TECHNIQUES_STALE, 0u);
    // With this flag set, a selection updates the technique row itself instead of leaving it
    // marked stale for later.
    s->setStatus(CShader::RESOLVE_AT_ONCE);
    s->selectVariationIndex(0);
    EXPECT_EQ(s->status() & CShader::TECHNIQUES_STALE, 0u);
    EXPECT_EQ(s->techniqueTable(), row0);
    s->selectVariationIndex(1);
    // Each variation has its own row of techniques. With the single technique of this plan, row 1
    // starts 8 bytes after row 0.
    EXPECT_EQ(s->techniqueTable(), row0 + 8);
    EXPECT_EQ(s->release(), 0);
}

// ---- Maps and techniques --------------------------------------------------------------------

TEST_F(ShaderTest, ConstantMapPositionsRegistersAndReleasedCode) {
    z64test::ShaderFilePlan plan = basePlan();
    plan.globalMask |= 0xFFFFF00000000000ull;  // bits 44..63 name nothing
    fillTechniques(plan);
    CShaderParameterBlock* ext = makeBlock(&kExtTableB);
    HookShader* s = make(plan, &kOwnTable, {ext});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->createAllConstantTables());
    // Once every map exists the file gives up its code, so it can no longer produce device
    // shaders; from here on they come from the maps.
    EXPECT_FALSE(file->hasCode());
    EXPECT_EQ(file->getVertexShader(device, 0), nullptr);

    const SShaderConstantMap* map = s->vertexMap(0);
    ASSERT_NE(map, nullptr);
    // The manager's shared blocks, from transform to view, fill the front of the map. Later
    // positions are therefore counted from this sum, not from fixed numbers.
    std::uint32_t shared = 0;
    for (std::uint32_t b = SM::BLOCK_TRANSFORM; b <= SM::BLOCK_VIEW; ++b)
        shared += manager->block(b)->m_vertexCount;
    // nStageNum is the only global slot taken; then vTint, vOther, aList, then vExtB.
    EXPECT_EQ(map->count, shared + 1 + 3 + 1);
    // The unnamed high bits must add nothing to the count, or the map would be sized for entries
    // that are never filled.
    EXPECT_EQ(manager->countVertexParameters(plan.globalMask),
              manager->countVertexParameters(std::uint64_t{1} << SM::G_STAGE_NUM));
    const SShaderConstantMapEntry* e = map->entries();
    EXPECT_EQ(e[shared].registerWord, makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 20));
    EXPECT_EQ(e[shared + 1].registerWord, makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 10));
    EXPECT_NE(e[shared + 1].handle, 0u);
    // A missing parameter still keeps its position, with handle 0 and no register. Skipping it
    // would shift the entries of aList and vExtB.
    EXPECT_EQ(e[shared + 2].handle, 0u);  // vOther: not in the vertex blob
    EXPECT_EQ(e[shared + 2].registerWord, kNoShaderRegister);
    // An array takes one map entry, not three: the first register, 11, plus an element count of 3.
    EXPECT_EQ(e[shared + 3].registerWord, makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 11));
    EXPECT_EQ(e[shared + 3].elements, 3);
    EXPECT_EQ(e[shared + 4].registerWord, makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 30));
    // mW2P is a vertex parameter the blob lacks.
    EXPECT_EQ(e[0].handle, 0u);
    EXPECT_EQ(e[0].registerWord, kNoShaderRegister);
    EXPECT_EQ(e[0].elements, 0);

    const SShaderConstantMap* pixel = s->pixelMap(0);
    ASSERT_NE(pixel, nullptr);
    // vOther is the own block's only pixel parameter.
    const std::uint32_t ownPixel = pixel->count - 1;
    // The external block has only a vertex parameter and adds nothing here, so the own block's
    // vOther is the last entry.
    EXPECT_EQ(pixel->entries()[ownPixel].registerWord,
              makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 5));
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, TechniqueBindsShadersAndKeepsAnUnchangedBindingList) {
    z64test::ShaderFilePlan plan = basePlan();
    plan.techniqueCount = 2;
    fillTechniques(plan, {{3, 0, 1, 0, "sBase"}});
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    const std::vector<std::string> sets = calls("SetVertexShader(");
    EXPECT_EQ(sets.size(), 1u);
    EXPECT_EQ(device->getVertexShader(), s->vertexMap(0)->shader);
    EXPECT_EQ(device->getPixelShader(), s->pixelMap(0)->shader);
    // The first code of the binding, 3, picks the entry, and its third field, 1, becomes the
    // sampler register.
    EXPECT_EQ(s->samplerBindings().halves[0][3].samplerRegister, 1);

    s->clearStatus(CShader::BINDINGS_CHANGED);
    clearLog();
    EXPECT_TRUE(s->setTechnique(1));  // the same list content, another list
    EXPECT_EQ(s->technique(), 1);
    EXPECT_TRUE(calls("SetVertexShader(").empty());  // same map: nothing to rebind
    // Cleared again so that setting technique 1 a second time starts from a clean flag; the flag
    // must then stay clear.
    s->clearStatus(CShader::BINDINGS_CHANGED);
    EXPECT_TRUE(s->setTechnique(1));
    EXPECT_EQ(s->status() & CShader::BINDINGS_CHANGED, 0u);
    // Two techniques mean indexes 0 and 1. Index 2 is refused and the current technique stays.
    EXPECT_FALSE(s->setTechnique(2));
    EXPECT_EQ(s->technique(), 1);

    EXPECT_EQ(manager->currentShader(), s);
    EXPECT_EQ(s->release(), 0);
    // The manager holds a plain pointer to the current shader, so destruction has to clear it or
    // it would dangle.
    EXPECT_EQ(manager->currentShader(), nullptr);
}

TEST_F(ShaderTest, FailedMapCreationDropsTheShaderBlock) {
    z64test::ShaderFilePlan plan = basePlan();
    plan.vertexCode = {Bytes{1, 2, 3, 4}};  // code the device refuses
    fillTechniques(plan);
    HookShader* s = make(plan);
    // Creation still succeeds, because device shaders are made only when the maps are built. The
    // bad code first shows in activate().
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->activate());
    // A failed activation must not leave the shader's own block attached to the manager.
    // MAPS_NEEDED stays set, so a later activate or commit tries again.
    EXPECT_EQ(manager->block(SM::BLOCK_SHADER), nullptr);
    EXPECT_NE(s->status() & CShader::MAPS_NEEDED, 0u);
    EXPECT_FALSE(s->commit());
    EXPECT_FALSE(s->createAllConstantTables());
    // The code is given up only after every map was built; after a failure it stays in the file.
    EXPECT_TRUE(file->hasCode());
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, MapTooShortFailsTheBind) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    CShaderParameterBlock* ext = makeBlock(&kExtTableB);
    HookShader* s = make(plan, &kOwnTable, {ext});
    ASSERT_NE(s, nullptr);
    ext->m_vertexCount = 0;  // the map is sized without the block's parameter
    EXPECT_FALSE(s->activate());
    EXPECT_EQ(manager->block(SM::BLOCK_SHADER), nullptr);
    EXPECT_EQ(s->vertexMap(0), nullptr);
    // The half-built map must be freed, not kept for the next try. With the count restored,
    // activation builds a new one from the start.
    EXPECT_EQ(allocator.live(), 2);  // the shader and the block: no map kept
    ext->m_vertexCount = 1;
    EXPECT_TRUE(s->activate());
    EXPECT_NE(s->vertexMap(0), nullptr);
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, DestroyingTheCurrentShaderWithoutOwnBlock) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    // Without an own table there is no own block, so clearing the manager's current shader must
    // not depend on having one.
    HookShader* s = make(plan, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(manager->currentShader(), s);
    EXPECT_EQ(s->release(), 0);
    EXPECT_EQ(manager->currentShader(), nullptr);
}

// ---- Sampler names and bindings ----------------------------------------------------------------

struct SamplerNameCase {
    const char* what;
    // The stage fields go into the table 4 entry and the shadow fields into the table 0 entry.
    std::uint32_t stageFlags, stages, shadowWord, shadowMode;
    std::vector<z64test::ShaderSamplerBinding> bindings;
    std::vector<std::string> names;  // "" for none
    // Position of the first shadow sampler, or -1 when the case has none.
    std::int32_t firstShadow;
    std::uint32_t shadowCount, total, stageSamplers;
};

TEST_F(ShaderTest, SamplerNames) {
    // Names are laid out as stages, sphere map, shadow maps, then jitter. In "mode 15 jitter" one
    // stage and the sphere map take 0 and 1, four shadow maps take 2 to 5 and jitter takes 6, so
    // the first shadow is 2 and the total 7. In "binding records" sBase, given register 0x40,
    // replaces sStage0 at position 0 and the total stays 1.
    const SamplerNameCase cases[] = {
        {"stages", 0, 2, 0, 0, {}, {"sStage0", "sStage1", ""}, -1, 0, 2, 2},
        {"sphere map", 0xA0, 1, 0, 0, {}, {"sStage0", "sSpMap", ""}, -1, 0, 2, 2},
        {"mode 0", 0, 1, 1, 0, {}, {"sStage0", "sShadow", ""}, 1, 1, 2, 1},
        {"mode 13", 0, 0, 1, 13, {}, {"sShadow", "sShadow2", ""}, 0, 2, 2, 0},
        {"mode 14", 0, 0, 1, 14, {}, {"sShadow", "sShadow2", "sShadow3", ""}, 0, 3, 3, 0},
        {"mode 15 jitter",
         0x20,
         1,
         5,
         15,
         {},
         {"sStage0", "sSpMap", "sShadow", "sShadow2", "sShadow3", "sShadow4", "sJitter", ""},
         2,
         4,
         7,
         1},
        {"mode 17", 0, 0, 1, 17, {}, {"sShadow", "sShadow2", "sShadow3", ""}, 0, 3, 3, 0},
        {"mode 18", 0, 0, 1, 18, {}, {"sShadow", "sShadow2", "sShadow3", "sShadow4"}, 0, 4, 4, 0},
        {"binding records",
         0,
         1,
         0,
         0,
         {{1, 0, 3, 0, "sNormal"}, {2, 0, 0x40, 0, "sBase"}, {4, 0, 40, 0, "sFar"}},
         {"sBase", "", "", "sNormal"},
         -1,
         0,
         1,
         1},
    };
    for (const SamplerNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::ShaderFilePlan plan = basePlan();
        z64test::ShaderLightingConfig light;
        light.shadowWord = c.shadowWord;
        light.shadowMode = c.shadowMode;
        plan.table0 = {z64test::shaderLightEntry(light)};
        plan.table4 = {z64test::shaderStageEntry({c.stageFlags, c.stages, 0, {}})};
        fillTechniques(plan, c.bindings);
        HookShader* s = make(plan);
        ASSERT_NE(s, nullptr);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const char* got = s->samplerName(static_cast<std::uint32_t>(i));
            // A null name and an empty one compare equal here, so "" in a case means that no name
            // is expected.
            EXPECT_EQ(got ? std::string(got) : std::string(), c.names[i]) << i;
        }
        EXPECT_EQ(s->firstShadowSampler(), c.firstShadow);
        EXPECT_EQ(s->shadowSamplerCount(), c.shadowCount);
        EXPECT_EQ(s->totalSamplerCount(), c.total);
        EXPECT_EQ(s->stageSamplerCount(), c.stageSamplers);
        // The flag follows the shadow word being nonzero, whatever the shadow mode is.
        EXPECT_EQ((s->status() & CShader::SHADOW_TEXTURES) != 0, c.shadowWord != 0);
        EXPECT_EQ(s->release(), 0);
    }
}

TEST_F(ShaderTest, BindingTableCodesRegistersAndSlots) {
    z64test::ShaderFilePlan plan = basePlan();
    // The first code fills the first half of the table, the second code the second half. Codes 128
    // to 135 lie 72 above their entry: 129 - 72 = 57 and 135 - 72 = 63. In the last record the
    // second code is 0 and writes nothing.
    fillTechniques(plan, {{5, 5, 2, 3, "sA"},        // the second code equals the first
                          {129, 135, -1, -1, "sB"},  // entries 57 and 63, no register or slot
                          {56, 127, 3, 1, "sC"},     // codes that name no entry
                          {136, 200, 3, 1, "sD"},
                          {7, 0, 20, 9, "sE"}});  // register and slot out of range
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    const SShaderSamplerBindingTable& t = s->samplerBindings();
    EXPECT_EQ(t.halves[0][5].samplerRegister, 2);
    EXPECT_EQ(t.halves[0][5].coordinateSlot, 3);
    EXPECT_STREQ(t.halves[0][5].name, "sA");
    // Equal codes write the first half only, so the same entry in the second half stays unset.
    EXPECT_EQ(t.halves[1][5].samplerRegister, CShader::kNoSampler);
    EXPECT_EQ(t.halves[0][57].samplerRegister, CShader::kNoSampler);
    EXPECT_EQ(t.halves[0][57].coordinateSlot, CShader::kNoCoordinate);
    EXPECT_STREQ(t.halves[1][63].name, "sB");
    // Values out of range do not drop the record: the entry keeps its name, but register and slot
    // fall back to none.
    EXPECT_EQ(t.halves[0][7].samplerRegister, CShader::kNoSampler);
    EXPECT_EQ(t.halves[0][7].coordinateSlot, CShader::kNoCoordinate);
    int written = 0;
    for (const auto& half : t.halves)
        for (const SShaderSamplerRoute& e : half)
            if (e.name) ++written;
    EXPECT_EQ(written, 4);  // sA, sB twice, sE
    // This is one past the largest slot in use: sA has slot 3, giving 4. The out-of-range 9 and
    // the codes that name no entry do not count.
    EXPECT_EQ(t.highestSlot, 4);
    EXPECT_EQ(t.routingNeeded, 1);
    EXPECT_EQ(s->release(), 0);
}

// ---- Parameters ------------------------------------------------------------------------------

TEST_F(ShaderTest, ParametersByNameHandleAndRequests) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    CShaderParameterBlock* a = makeBlock(&kExtTableA);
    CShaderParameterBlock* b = makeBlock(&kExtTableB);
    // b and c share one table, so vExtB exists twice. A lookup by name must stop at b, and only a
    // handle can reach c.
    CShaderParameterBlock* c = makeBlock(&kExtTableB);
    CShaderParameterBlock* d = makeBlock(&kExtTableD);
    HookShader* s = make(plan, &kOwnTable, {a, b, c, d});
    ASSERT_NE(s, nullptr);
    const float v[4] = {1, 2, 3, 4};
    // By name: the own block's vTint wins over external block 0's.
    ASSERT_TRUE(s->setParameterByName("vTint", SHADER_PARAM_FLOAT4, 0, v));
    EXPECT_EQ(s->ownBlock()->slot(0)->value.f[3], 4.0f);
    EXPECT_EQ(a->slot(1)->value.f[3], 0.0f);
    EXPECT_TRUE(s->setParameterByName("vExtB", SHADER_PARAM_FLOAT4, 0, v));
    EXPECT_EQ(b->slot(0)->value.f[0], 1.0f);
    EXPECT_EQ(c->slot(0)->value.f[0], 0.0f);
    // Found, but an array without storage takes no values: the write's answer.
    EXPECT_FALSE(s->setParameterByName("aList", SHADER_PARAM_FLOAT4, 1, v));
    EXPECT_FALSE(s->setParameterByName("nowhere", SHADER_PARAM_FLOAT4, 0, v));

    // By handle: selector 3 is external block 2 (c); a wrong index falls back to the name.
    const float w[4] = {5, 6, 7, 8};
    // A handle is selector times 16384 plus the slot index. Selector 0 is the own block and
    // selector k is external block k - 1. The name alone would have found b, so the write landing
    // in c shows that the handle is tried first.
    EXPECT_TRUE(s->setParameter(3 * 16384 + 0, SHADER_PARAM_FLOAT4, 0, w, "vExtB"));
    EXPECT_EQ(c->slot(0)->value.f[0], 5.0f);
    EXPECT_EQ(b->slot(0)->value.f[0], 1.0f);
    EXPECT_TRUE(s->setParameter(1 * 16384 + 1, SHADER_PARAM_FLOAT4, 0, w, "vExtA"));
    EXPECT_EQ(a->slot(0)->value.f[0], 5.0f);
    // With no name to compare, the handle alone decides: selector 0, index 1.
    EXPECT_TRUE(s->setParameter(1, SHADER_PARAM_FLOAT4, 0, w, nullptr));  // own vOther
    EXPECT_EQ(s->ownBlock()->slot(1)->value.f[0], 5.0f);
    EXPECT_TRUE(s->setParameter(0, SHADER_PARAM_FLOAT4, 0, w, "vExtD"));  // via the externals
    EXPECT_EQ(d->slot(0)->value.f[0], 5.0f);
    // The handle points at a real slot, b's vExtB, but the given name differs and exists in no
    // block, so nothing may be written.
    EXPECT_FALSE(s->setParameter(2 * 16384, SHADER_PARAM_FLOAT4, 0, w, "nowhere"));

    SShaderParamRequest requests[4] = {{0, 0, 0, "vOther", nullptr},
                                       {0, 0, 0, "vExtB", nullptr},
                                       {0, 0, 0, "vExtD", nullptr},
                                       {0, 0, 0, "nowhere", nullptr}};
    s->setParameters(4, requests);
    EXPECT_EQ(requests[0].handle, 1 | (1 << 8));
    EXPECT_EQ(requests[1].handle, 2 * 16384);
    // External block 3 would need selector 4, and 4 * 16384 = 65536 wraps to 0 in 16 bits. Handle
    // 0 also means the own vTint, so the caller must pass the name along, as the write below does,
    // to reach vExtD.
    EXPECT_EQ(requests[2].handle, 0);  // the fourth block's selector does not fit
    EXPECT_EQ(requests[3].handle, 0xFFFF);
    const float x[4] = {9, 9, 9, 9};
    EXPECT_TRUE(s->setParameter(requests[2].handle, SHADER_PARAM_FLOAT4, 0, x, "vExtD"));
    EXPECT_EQ(d->slot(0)->value.f[0], 9.0f);
    EXPECT_EQ(s->release(), 0);

    HookShader* bare = make(plan, nullptr, {b});
    ASSERT_NE(bare, nullptr);
    // 7 is only a marker. Without an own block setParameters leaves the request untouched, so the
    // marker must survive.
    SShaderParamRequest keep = {7, 0, 0, "vExtB", nullptr};
    bare->setParameters(1, &keep);
    EXPECT_EQ(keep.handle, 7);
    EXPECT_EQ(bare->release(), 0);
}

// ---- Draw --------------------------------------------------------------------------------------

TEST_F(ShaderTest, ActivatePreparesShadowsAndReappliesFog) {
    z64test::ShaderFilePlan plan = basePlan();
    z64test::ShaderLightingConfig light;
    light.shadowWord = 1;
    light.fogMode = 1;
    light.fogTarget = 0;
    light.mainLightKind = 2;
    plan.table0 = {z64test::shaderLightEntry(light)};
    fillTechniques(plan);
    CountingMapper mapper;
    view.shadowMapper = &mapper;
    view.fog.type = 1;
    view.fog.start = 0;
    view.fog.end = 10;
    manager->setView(&view);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    // Creation set this flag from the shadow word; clearing it shows that activation sets it
    // again.
    s->clearStatus(CShader::SHADOW_TEXTURES);
    clearLog();
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(mapper.prepared, 1);
    EXPECT_EQ(mapper.last, s);
    EXPECT_NE(s->status() & CShader::SHADOW_TEXTURES, 0u);
    // Activation hands the main light kind and the fog pair from the table 0 entry over to the
    // manager.
    EXPECT_EQ(manager->mainLightKind(), 2u);
    EXPECT_EQ(manager->fogMode(), 1u);
    EXPECT_EQ(manager->fogTarget(), 0u);
    // State 28 serves as the sign that the fog states were sent; one call means they were applied
    // once.
    EXPECT_EQ(calls("SetRenderState(28,").size(), 1u);
    // The same pair again: no fog states.
    clearLog();
    ASSERT_TRUE(s->activate());
    EXPECT_TRUE(calls("SetRenderState(28,").empty());
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, CommitBindsOnlyManagedTextureSlots) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    S_DX9_GD_TEXTURE record{};
    record.sampler.filter = 0x0222;
    // Put on the device directly and not through the shader, so slot 5 keeps the unmanaged marker
    // and commit must not touch it.
    device->setTextureStage(5, &record);  // an unmanaged stage keeps its texture
    s->setTextureSlot(2, &record);
    clearLog();
    EXPECT_TRUE(s->commit());
    // The record holds no texture, yet slot 2 is managed, so null is really bound. No other slot
    // may produce a call.
    EXPECT_EQ(calls("SetTexture("), (std::vector<std::string>{"SetTexture(2,null)"}));
    EXPECT_EQ(s->status() & (CShader::MAPS_NEEDED | CShader::TECHNIQUES_STALE), 0u);
    clearLog();
    EXPECT_TRUE(s->commit());  // unchanged stages are skipped by the device
    EXPECT_TRUE(calls("SetTexture(").empty());
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, BlocksRebindOnlyWhenTheMapOrTheDeviceShaderChanged) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    CShaderParameterBlock* own = s->ownBlock();
    // Pixel maps are bound after vertex maps, so the block ends up with the pixel map.
    ASSERT_EQ(own->m_map, s->pixelMap(0));
    // Used as a probe: any rebind would store a map here again, so a null that survives proves
    // that none took place.
    own->m_map = nullptr;
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(own->m_map, nullptr);  // same maps, same device shaders
    // The device no longer matches the vertex map, which forces a rebind of that stage. The log is
    // cleared afterwards so that this call is not counted.
    device->setVertexShader(nullptr);
    clearLog();
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(own->m_map, s->vertexMap(0));  // rebound to the vertex map only
    EXPECT_EQ(calls("SetVertexShader(").size(), 1u);
    EXPECT_TRUE(calls("SetPixelShader(").empty());

    // A failed set leaves the device without a vertex shader.
    device->setVertexShader(nullptr);
    factory->script().failNext(d3d9::Op::SetShader);
    // Activation still reports success when the device refuses the set, so the return value alone
    // does not prove that a shader is bound.
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(device->getVertexShader(), nullptr);
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, RegisterLayoutOnlyWhenItMatches) {
    z64test::ShaderFilePlan plan = basePlan();
    fillTechniques(plan);
    HookShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    const SShaderConstantMap* vmap = s->vertexMap(0);
    // Built from the shader's own vertex entries but with global mask 0, so the first attempt
    // differs in the mask alone.
    SShaderRegisterLayout layout{0, vmap->count, 0, vmap->entries(), nullptr};
    EXPECT_FALSE(manager->setRegisterLayout(&layout));  // mask differs
    layout.globalMask = plan.globalMask;
    layout.vertexCount = vmap->count + 1;
    EXPECT_FALSE(manager->setRegisterLayout(&layout));  // count differs
    // A refused layout must not stay installed, not even in part.
    EXPECT_EQ(manager->registerLayout(), nullptr);
    layout.vertexCount = vmap->count;
    EXPECT_TRUE(manager->setRegisterLayout(&layout));
    EXPECT_EQ(manager->registerLayout(), &layout);
    EXPECT_EQ(s->ownBlock()->slot(0)->vertexRegister,
              makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 10));
    // Covered: a new vertex map binds no block.
    s->ownBlock()->m_map = nullptr;
    // With the layout in force, dropping the vertex map must leave the block alone. The register
    // still being 10 afterwards shows that it was not reset.
    manager->setVertexShaderMap(nullptr);
    EXPECT_EQ(s->ownBlock()->m_map, nullptr);
    EXPECT_EQ(s->ownBlock()->slot(0)->vertexRegister,
              makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 10));
    // The manager keeps the address of this local layout, whose entries belong to the shader's
    // map, so it has to be detached before either is gone.
    EXPECT_TRUE(manager->setRegisterLayout(nullptr));
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderTest, ListItems) {
    HookShader* s = make([] {
        z64test::ShaderFilePlan plan = basePlan();
        fillTechniques(plan);
        return plan;
    }());
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* text;
        std::uint32_t count;
        std::uint32_t item;
        std::uint32_t length;
        const char* copy;
    };
    // A closing separator adds no item, so "a;bb;" counts 2. An index past the end gives length 0.
    // An item too long for the destination still reports its full length, 11, but copies nothing.
    const Case cases[] = {
        {"", 0, 0, 0, ""},  // offset 0: no list
        {"abc", 1, 0, 3, "abc"}, {"a;bb;ccc", 3, 2, 3, "ccc"},    {"a;bb;", 2, 1, 2, "bb"},
        {"a;bb", 2, 2, 0, ""},   {"a;toolongitem", 2, 1, 11, ""},  // does not fit the destination
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The record is 40 bytes, followed by the text and its terminator. Bytes 36 to 39 hold the
        // offset of the list and stay 0 for the empty case.
        std::vector<std::uint8_t> record(40 + std::strlen(c.text) + 1, 0);
        if (*c.text) {
            const std::uint32_t offset = 40;
            std::memcpy(record.data() + 36, &offset, 4);
            std::memcpy(record.data() + 40, c.text, std::strlen(c.text) + 1);
        }
        EXPECT_EQ(s->getListItemCount(record.data()), c.count);
        // Starts as "x" so that an expected empty string proves the call wrote the terminator.
        char dst[8] = "x";
        EXPECT_EQ(s->getListItem(dst, sizeof dst, record.data(), c.item), c.length);
        EXPECT_STREQ(dst, c.copy);
    }
    EXPECT_STREQ(s->getName(), "base");
    EXPECT_EQ(s->release(), 0);
}

}  // namespace
}  // namespace mgfx
