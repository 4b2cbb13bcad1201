// Decorated shaders: creation from a file's accessory records and the slots the decorator adds,
// read from the recording accessories' log.
#include "gfx/shader/shader_decorator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using testing::AccessoryLog;
using testing::RecordingAccessory;
using testing::RecordingAccessoryCreator;

// Each table holds a single float4 under its own name, so a lookup by name can tell the own
// block's parameter from an external block's.
const SShaderParamDesc kDecorOwnParams[] = {
    {"vDecorOwn", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0}};
const SShaderParamTable kDecorOwnTable{nullptr, 0, 1, kDecorOwnParams};
const SShaderParamDesc kDecorBlockParams[] = {
    {"vDecorBlock", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0}};
const SShaderParamTable kDecorBlockTable{nullptr, 0, 1, kDecorBlockParams};

// Logs T's own operations into the same log as the accessories.
class DecorLogShader : public CShader {
public:
    // Runs after the decorator's destructor body, which destroys the chain, so this entry follows
    // those of the accessories.
    ~DecorLogShader() override { note("destroy"); }
    bool commit() override {
        note("commit");
        return CShader::commit();
    }
    void onSetParameter(std::uint32_t id, const void* value, void* resource) override {
        note("param" + std::to_string(id));
        CShader::onSetParameter(id, value, resource);
    }
    void bindTechniqueParameters(SShaderSamplerBindingTable& table) override {
        note("bind");
        CShader::bindTechniqueParameters(table);
    }
    void detachTextureSet() override {
        note("detach");
        CShader::detachTextureSet();
    }
    void note(const std::string& s) {
        // The log stays null while the shader is being created, so creation and failure logs hold
        // accessory entries only. A test that wants the "T:" entries sets it afterwards.
        if (log) log->push_back("T:" + s);
    }
    AccessoryLog* log = nullptr;
};

// The onCommit and T:commit entries of a log.
AccessoryLog decorCommits(const AccessoryLog& log) {
    AccessoryLog out;
    // Keeps entries such as "RecA:commit+" and "T:commit" and drops, for example, "T:bind" or
    // "RecA:setup", so a test can compare the commit order alone.
    for (const std::string& e : log)
        if (e.find("commit") != std::string::npos) out.push_back(e);
    return out;
}

// Two variations of four key bytes each give the slot tests something to switch between (index 0
// and 1). The accessory records are the only part that differs between callers.
z64test::ShaderFilePlan decorPlan(std::vector<z64test::ShaderAccessory> accessories) {
    z64test::ShaderFilePlan plan;
    plan.name = "decor";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"vDecorOwn", 2, 1, 3, 10, 1, 1, 4}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    plan.variationBytes = 4;
    plan.variations = {{1, 0, 0, 0}, {2, 0, 0, 0}};
    plan.accessories = std::move(accessories);
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

class DecoratorTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
    }
    void TearDown() override {
        // Drops the creation reference of each block made by makeBlock. The allocator is checked
        // only after this, since the blocks come from it as well.
        for (CShaderParameterBlock* b : blocks) b->release();
        if (file) file->release();
        // The count must reach zero here, so a test has to release its shaders before it ends.
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(fileAllocator.live(), 0);
        DeviceTest::TearDown();
    }
    // The fixture owns the returned file: the next load or TearDown releases it, so callers must
    // neither release it nor keep the pointer across another load or make.
    CShaderFile* load(const z64test::ShaderFilePlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        if (file) file->release();
        file = loadShaderFile(&stream, &fileAllocator, &fileAllocator);
        return file;
    }
    // Loads the plan and creates the shader with kDecorOwnTable as its own table. The caller gets
    // the one reference and must release it. The reference to the file stays with the fixture, as
    // createDecoratedShader takes none over from its caller.
    template <class T = DecorLogShader>
    T* make(const z64test::ShaderFilePlan& plan,
            std::vector<CShaderParameterBlock*> externals = {}) {
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = load(plan);
        info.ownTable = &kDecorOwnTable;
        info.externalCount = static_cast<std::uint32_t>(externals.size());
        info.externals = externals.data();
        info.stateManager = manager;
        return info.data ? createDecoratedShader<T>(info) : nullptr;
    }
    // The vector keeps the creation reference until TearDown, so a block's count of 1 means that
    // no shader or accessory holds it any more.
    CShaderParameterBlock* makeBlock() {
        blocks.push_back(createParameterBlock(&allocator, &kDecorBlockTable, 0));
        return blocks.back();
    }
    // Gives null for a plain shader, where no chain lies behind the object. The cast down to
    // RecordingAccessory relies on the named record having been built by a
    // RecordingAccessoryCreator.
    static RecordingAccessory* recording(CShader* s, const char* name) {
        auto* d = dynamic_cast<CShaderDecorator<DecorLogShader>*>(s);
        return d ? static_cast<RecordingAccessory*>(findAccessory(d->accessoryHead(), name))
                 : nullptr;
    }

    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    CShaderFile* file = nullptr;
    z64test::FailingAllocator allocator;
    // Separate from the shader's allocator so that a loaded file changes neither its live count,
    // its used size nor its request count. Tests can then expect live() == 0 while the file is
    // still held.
    z64test::FailingAllocator fileAllocator;
    std::vector<CShaderParameterBlock*> blocks;
    AccessoryLog log;
};

// ---- Creation ---------------------------------------------------------------------------------

TEST_F(DecoratorTest, OptionalUnknownGivesThePlainClassWithoutStorage) {
    DecorLogShader* plain = make(decorPlan({}));
    ASSERT_NE(plain, nullptr);
    // Taken while the plain shader is alive, to be compared with the size of the one made from an
    // unknown record.
    const std::size_t plainBytes = allocator.getUsedSize();
    EXPECT_EQ(plain->release(), 0);

    DecorLogShader* s = make(decorPlan({{"NoSuchAccessory", 0, {}}}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(dynamic_cast<CShaderDecorator<DecorLogShader>*>(s), nullptr);
    // With no creator found, chainBytes is 0 and creation goes through createShader, so the
    // ignored record costs no bytes.
    EXPECT_EQ(allocator.getUsedSize(), plainBytes);
    EXPECT_EQ(s->release(), 0);
}

TEST_F(DecoratorTest, FailuresLeaveNothingAllocated) {
    // Constructing a creator is all it takes for records of its name to find it; the tests
    // register nothing else.
    RecordingAccessoryCreator a("RecA", &log), b("RecB", &log);
    // A required accessory nobody knows.
    EXPECT_EQ(make(decorPlan({{"RecA", 0, {}}, {"NoSuchAccessory", 2, {}}})), nullptr);
    // The measuring pass already refuses the file, before any memory is requested, so RecA is not
    // built although its record comes first.
    EXPECT_EQ(a.created, 0);
    // A refused one: the accessory built before it is destroyed again.
    b.refuse = true;
    EXPECT_EQ(make(decorPlan({{"RecA", 0, {}}, {"RecB", 0, {}}})), nullptr);
    // No "link" or "block" entries appear because those steps need a complete chain. RecB was
    // refused before it existed, so it has no destroy entry either.
    EXPECT_EQ(log, (AccessoryLog{"RecA:destroy"}));
    EXPECT_EQ(allocator.live(), 0);
    // Readiness refused during initialisation: the whole shader goes.
    b.refuse = false;
    b.behaviour.ready = false;
    log.clear();
    EXPECT_EQ(make(decorPlan({{"RecA", 0, {}}, {"RecB", 0, {}}})), nullptr);
    // The entries follow the order in createDecoratedShader: names are linked along the whole
    // chain, then blocks are collected, then initialisation asks for readiness. The final release
    // destroys the chain from its head on.
    EXPECT_EQ(log, (AccessoryLog{"RecA:link", "RecB:link", "RecA:block", "RecB:block", "RecA:ready",
                                 "RecB:ready", "RecA:destroy", "RecB:destroy"}));
    EXPECT_EQ(allocator.live(), 0);
    // Memory failure.
    b.behaviour.ready = true;
    // With n requests made so far, the next one has index n. Loading the file uses the other
    // allocator, so the request that fails is the shader's single allocation.
    allocator.failAt(allocator.requests());
    EXPECT_EQ(make(decorPlan({{"RecA", 0, {}}})), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    allocator.failAt(-1);
    // An empty chain: nothing with a creator.
    ASSERT_NE(load(decorPlan({{"NoSuchAccessory", 0, {}}})), nullptr);
    alignas(16) unsigned char storage[64];
    // Null means an empty chain here but failure inside createDecoratedShader, which can treat it
    // so because it handles chainBytes == 0 before it builds anything.
    EXPECT_EQ(buildAccessoryChain(storage, file, 0, nullptr), nullptr);
}

TEST_F(DecoratorTest, RecordsAreCheckedAndFoundBySignedHash) {
    // The byte 0xC1 is 193 as an unsigned char but -63 as a signed one, so a hash that mixes up
    // the two would miss this creator. Plain ASCII names would not show the difference.
    RecordingAccessoryCreator high("Rec\xC1", &log);
    ASSERT_NE(load(decorPlan({{"NoSuchAccessory", 0, {}}, {"Rec\xC1", 0, {}}})), nullptr);
    EXPECT_TRUE(accessoryRecordFits(file, 0));
    EXPECT_TRUE(accessoryRecordFits(file, 1));
    // The file has records 0 and 1, so index 2 lies just past the end.
    EXPECT_FALSE(accessoryRecordFits(file, 2));
    EXPECT_FALSE(accessoryRecordFits(nullptr, 0));
    EXPECT_EQ(findAccessoryCreator(file->accessory(1)), &high);
    DecorLogShader* s = make(decorPlan({{"Rec\xC1", 0, {}}}));
    ASSERT_NE(s, nullptr);
    EXPECT_NE(recording(s, "Rec\xC1"), nullptr);
    EXPECT_EQ(s->release(), 0);
}

TEST_F(DecoratorTest, ChainFollowsTheObjectOnSixteenByteBoundaries) {
    RecordingAccessoryCreator a("RecA", &log), b("RecB", &log);
    a.extraBytes = 8;  // an odd size still starts the next accessory on a boundary
    DecorLogShader* s =
        make(decorPlan({{"RecA", 0, {}}, {"NoSuchAccessory", 0, {}}, {"RecB", 0, {}}}));
    ASSERT_NE(s, nullptr);
    auto* d = dynamic_cast<CShaderDecorator<DecorLogShader>*>(s);
    ASSERT_NE(d, nullptr);
    auto* base = reinterpret_cast<unsigned char*>(d);
    CShaderAccessory* head = d->accessoryHead();
    EXPECT_EQ(reinterpret_cast<unsigned char*>(head),
              base + CShaderDecorator<DecorLogShader>::kChainOffset);
    ASSERT_NE(head->next, nullptr);
    // The same rounding as the chain's: 40 bytes would become 48, and 48 would stay 48. RecB must
    // follow RecA directly, as the unknown record between them takes no storage.
    const std::size_t sizeA = (sizeof(RecordingAccessory) + 8 + 15) & ~std::size_t{15};
    EXPECT_EQ(reinterpret_cast<unsigned char*>(head->next),
              reinterpret_cast<unsigned char*>(head) + sizeA);
    for (CShaderAccessory* x = head; x; x = x->next)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(x) % 16, 0u);
    EXPECT_EQ(head->next->next, nullptr);
    // The second accessory points to the third record of the file, so positions in the chain and
    // record indices must not be taken for one another.
    EXPECT_STREQ(accessoryRecordName(head->next->record), "RecB");
    EXPECT_EQ(s->release(), 0);
}

TEST_F(DecoratorTest, AccessoryBlocksComeBeforeTheCallersAndKeepFour) {
    RecordingAccessoryCreator c1("Rec1", &log), c2("Rec2", &log), c3("Rec3", &log),
        c4("Rec4", &log), c5("Rec5", &log);
    RecordingAccessoryCreator* creators[] = {&c1, &c2, &c3, &c4, &c5};
    // Creator i gets blocks[i], which the index comparisons below rely on.
    for (RecordingAccessoryCreator* c : creators) c->behaviour.block = makeBlock();
    const auto five = decorPlan(
        {{"Rec1", 0, {}}, {"Rec2", 0, {}}, {"Rec3", 0, {}}, {"Rec4", 0, {}}, {"Rec5", 0, {}}});
    DecorLogShader* s = make(five);
    ASSERT_NE(s, nullptr);
    // All four places go to the accessories in record order. Having more blocks than places is no
    // error for accessories, unlike for the caller's externals further down.
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s->externalBlock(i), blocks[i]);
    EXPECT_EQ(blocks[4]->m_refCount, 1);  // the fifth is not taken
    EXPECT_EQ(s->release(), 0);

    const auto three = decorPlan({{"Rec1", 0, {}}, {"Rec2", 0, {}}, {"Rec3", 0, {}}});
    CShaderParameterBlock* extra1 = makeBlock();
    CShaderParameterBlock* extra2 = makeBlock();
    s = make(three, {extra1});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->externalBlock(0), blocks[0]);
    // Three accessory blocks leave 4 - 3 = 1 place, so one external block fits and lands at index
    // 3.
    EXPECT_EQ(s->externalBlock(3), extra1);
    EXPECT_EQ(s->release(), 0);
    log.clear();
    // Two externals exceed the one place left, and creation is refused after the accessories'
    // blocks were collected. Every count must be back at 1 below, which shows that the references
    // taken were returned.
    EXPECT_EQ(make(three, {extra1, extra2}), nullptr);
    EXPECT_EQ(log.back(), "Rec3:destroy");
    for (CShaderParameterBlock* b : blocks) EXPECT_EQ(b->m_refCount, 1);
}

TEST_F(DecoratorTest, OwnBlockTakesTheFoldedTableAndAddedSlots) {
    RecordingAccessoryCreator a("RecA", &log);
    // Announces one extra slot. The size of the own block is fixed from this number before the
    // accessory exists, so it must cover whatever the accessory's table adds later.
    a.parameterCount = 1;
    static const SShaderParamDesc kAdded[] = {
        {"vDecorAdded", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0}};
    // Chains to the shader's own table and adds one parameter, so both names must be settable
    // through the one own block.
    static const SShaderParamTable kFolded{&kDecorOwnTable, 1, 1, kAdded};
    a.behaviour.table = &kFolded;
    DecorLogShader* s = make(decorPlan({{"RecA", 0, {}}}));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->ownBlock(), nullptr);
    const float v[4] = {1, 2, 3, 4};
    EXPECT_TRUE(s->setParameterByName("vDecorAdded", SHADER_PARAM_FLOAT4, 0, v));
    EXPECT_TRUE(s->setParameterByName("vDecorOwn", SHADER_PARAM_FLOAT4, 0, v));
    EXPECT_EQ(s->release(), 0);
    // A table larger than the slots the creator announced is refused.
    a.parameterCount = 0;
    // Only the slot of vDecorOwn is reserved now while the folded table needs two, so the needed
    // size exceeds ownBytes and creation stops before the shader object is constructed.
    EXPECT_EQ(make(decorPlan({{"RecA", 0, {}}})), nullptr);
}

TEST_F(DecoratorTest, DecoratedGeneralShaderStillCapturesItsTextures) {
    // Hides the fixture's log. The creator below writes to this one.
    AccessoryLog log;
    RecordingAccessoryCreator creator{"RecA", &log};
    z64test::ShaderFilePlan plan = decorPlan({{"RecA", 0, {}}});
    plan.hasParameterTable = true;
    // The numbers 5 and 40 are two parameter ids that both set this texture, as the two calls
    // below show.
    plan.parameterTable.textures = {{0x001, 5, 40, 0, -1, "tDecor"}};
    auto* s = make<CGeneralShader>(plan);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(dynamic_cast<CShaderDecorator<CGeneralShader>*>(s), nullptr);
    ASSERT_EQ(s->textureCount(), 1u);
    log.clear();
    // Only the addresses matter, to tell which call set the value last.
    S_DX9_GD_TEXTURE byCode{}, bySecondId{};
    s->onSetParameter(5, &byCode, nullptr);
    EXPECT_EQ(s->textureValue(0), &byCode);
    s->onSetParameter(40, &bySecondId, nullptr);
    EXPECT_EQ(s->textureValue(0), &bySecondId);
    EXPECT_EQ(log, (AccessoryLog{"RecA:param5", "RecA:param40"}));
    EXPECT_EQ(s->release(), 0);
}

// ---- Slots ------------------------------------------------------------------------------------

class DecoratorSlotTest : public DecoratorTest {
protected:
    void SetUp() override {
        DecoratorTest::SetUp();
        s = make(decorPlan({{"RecA", 0, {}}, {"RecB", 0, {}}}));
        ASSERT_NE(s, nullptr);
        // Set only after creation, so the class's entries begin here. The clear below removes what
        // the accessories logged while being created.
        s->log = &log;
        a = recording(s, "RecA");
        b = recording(s, "RecB");
        ASSERT_TRUE(a && b);
        log.clear();
    }
    void TearDown() override {
        // The shader is null when creation failed in SetUp. Otherwise it must go before the base
        // TearDown, which checks the manager's count and the allocators.
        if (s) {
            log.clear();
            EXPECT_EQ(s->release(), 0);
            EXPECT_EQ(log, (AccessoryLog{"RecA:destroy", "RecB:destroy", "T:destroy"}));
        }
        DecoratorTest::TearDown();
    }
    // As members these exist before SetUp runs, so make finds both, and they outlive the shader
    // that TearDown releases.
    RecordingAccessoryCreator creatorA{"RecA", &log}, creatorB{"RecB", &log};
    DecorLogShader* s = nullptr;
    RecordingAccessory* a = nullptr;
    RecordingAccessory* b = nullptr;
};

TEST_F(DecoratorSlotTest, ActivateAndReadinessStopAtTheFirstFalse) {
    EXPECT_TRUE(s->activate());
    EXPECT_TRUE(s->isReady());
    // The class adds no entries of its own for these two calls, as DecorLogShader does not
    // override them.
    EXPECT_EQ(log, (AccessoryLog{"RecA:activate", "RecB:activate", "RecA:ready", "RecB:ready"}));
    log.clear();
    a->behaviour.activate = false;
    a->behaviour.ready = false;
    EXPECT_FALSE(s->activate());
    EXPECT_FALSE(s->isReady());
    // RecA's refusal keeps RecB from being asked. The readiness check still starts at the head,
    // although activation has just failed.
    EXPECT_EQ(log, (AccessoryLog{"RecA:activate", "RecA:ready"}));
    log.clear();
    // Restores the defaults, so only RecB refuses now and both accessories are reached.
    a->behaviour = {};
    b->behaviour.activate = false;
    b->behaviour.ready = false;
    EXPECT_FALSE(s->activate());
    EXPECT_FALSE(s->isReady());
    EXPECT_EQ(log, (AccessoryLog{"RecA:activate", "RecB:activate", "RecA:ready", "RecB:ready"}));
}

TEST_F(DecoratorSlotTest, CommitRunsTheChainInsideTheFlagThenTheClass) {
    s->selectVariationIndex(1);  // marks the row stale
    ASSERT_NE(s->status() & CShader::TECHNIQUES_STALE, 0u);
    log.clear();
    EXPECT_TRUE(s->commit());
    // Inside the commit with the row already resolved, then T's commit.
    EXPECT_EQ(decorCommits(log), (AccessoryLog{"RecA:commit+", "RecB:commit+", "T:commit"}));
    EXPECT_EQ(s->status() & CShader::IN_DECORATED_COMMIT, 0u);
}

TEST_F(DecoratorSlotTest, ParametersTechniquesAndDetachReachTheClassAndChainInOrder) {
    // Parameters and technique setup reach the class first and then the chain. Detaching runs the
    // other way round, so the accessories let go while the class still has its texture set.
    s->notifySetParameter(13, nullptr, nullptr);
    SShaderSamplerBindingTable table{};
    table.reset();
    s->bindTechniqueParameters(table);
    s->detachTextureSet();
    EXPECT_EQ(log,
              (AccessoryLog{"T:param13", "RecA:param13", "RecB:param13", "T:bind", "RecA:setup",
                            "RecB:setup", "RecA:detach", "RecB:detach", "T:detach"}));
    EXPECT_EQ(s->findAccessory(0u), nullptr);
}

TEST_F(DecoratorSlotTest, VariationChangedInsideCommitNotifiesAgainWithImmediateResolution) {
    // Without immediate resolution: one walk.
    a->behaviour.variationOnCommit = 1;
    EXPECT_TRUE(s->commit());
    // RecB sees the row marked stale again by the change; T's commit resolves it.
    EXPECT_EQ(decorCommits(log), (AccessoryLog{"RecA:commit+", "RecB:commit+stale", "T:commit"}));
    EXPECT_EQ(s->selectedIndex(6), 1u);
    // With it: the change from RecA's onCommit walks the chain again before RecB's first call.
    s->setStatus(CShader::RESOLVE_AT_ONCE);
    // The first commit left variation 1 selected, so asking for 0 is a real change again.
    a->behaviour.variationOnCommit = 0;
    log.clear();
    EXPECT_TRUE(s->commit());
    // The first entry is the outer walk reaching RecA, whose change starts an inner walk over RecA
    // and RecB. Then the outer walk goes on to RecB, and the class commits once at the end.
    EXPECT_EQ(decorCommits(log), (AccessoryLog{"RecA:commit+", "RecA:commit+", "RecB:commit+",
                                               "RecB:commit+", "T:commit"}));
    EXPECT_EQ(s->selectedIndex(6), 0u);
    // Outside a commit nothing is notified.
    log.clear();
    // RESOLVE_AT_ONCE is still set, but the commit flag was cleared when commit returned, so the
    // change succeeds without a walk.
    EXPECT_TRUE(s->selectVariation(1));
    EXPECT_TRUE(decorCommits(log).empty());
}

}  // namespace
}  // namespace mgfx
