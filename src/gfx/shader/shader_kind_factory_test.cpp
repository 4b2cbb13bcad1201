// Creation from a stream, the kind factory (names, hashes, lists, shadow-map kinds) and the
// shadow-mapper creators.
#include "gfx/shader/shader_kind_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/shadow/cascade_shadow_mapper.h"
#include "gfx/shader/shadow/cube_shadow_mapper.h"
#include "gfx/shader/shadow/lsp_shadow_mapper.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/counting_stream_test_support.h"
#include "gfx/shader/shader_slot_store.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/string_hash.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

// Builds a shader file image with one vertex blob, one pixel blob and one technique, and gives it
// no sampler bindings. That is enough for every class made here, since these tests look at the
// class, the blocks and the references and draw nothing.
std::vector<std::uint8_t> kindFileBytes() {
    z64test::ShaderFilePlan plan;
    plan.name = "kinds";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return z64test::shaderFile(plan);
}

using KindCountingStream = testing::CountingInputStream;

// The collection's slots as the scene layer will keep them: one reference per slot.
class KindSlotStore : public IShaderSlotStore {
public:
    // Gives back the one reference each filled slot holds. The entry may be null, because
    // setShaderSlot also accepts a null shader to empty a slot.
    ~KindSlotStore() override {
        for (auto& [n, shader] : shaders)
            if (shader) shader->release();
    }
    // The new shader is referenced before the old one is released, so storing the shader a slot
    // already holds can't drop its count to zero in between. The caller's own reference is left
    // alone.
    void setShaderSlot(std::uint32_t n, CShader* shader) override {
        if (shader) shader->addRef();
        CShader*& held = shaders[n];
        if (held) held->release();
        held = shader;
    }
    // Keeps the key rather than the text, so tests can compare it with the hash constants. Two
    // names that differ after the dash must end up with equal keys.
    void setShaderSlotName(std::uint32_t n, const char* kindName) override {
        keys[n] = shaderSlotKey(kindName);
    }
    std::map<std::uint32_t, CShader*> shaders;
    std::map<std::uint32_t, std::uint32_t> keys;
};

// Gives the dynamic class, so a comparison fails for a derived or decorated class as well as for
// an unrelated one. The pointer must not be null: typeid of a dereferenced null throws.
const std::type_info& kindClassOf(CShader* shader) { return typeid(*shader); }

// The hash starts from a value no test expects. A call that answers true without writing its
// output then shows up, even for the empty name, whose hash is 0.
std::uint32_t kindHashOf(const char* name) {
    std::uint32_t hash = 0xDEADBEEFu;
    EXPECT_TRUE(shaderKindHash(name, hash)) << name;
    return hash;
}

// ---- Names and hashes --------------------------------------------------------------------------

TEST(ShaderKindNameTest, HashOfTheKindNameBeforeTheFirstDash) {
    // The same constant is expected directly and through the kind name, which ties the two
    // functions together. "abc-x-y" checks that the cut is at the first dash, not the last:
    // cutting at the last would hash "abc-x". An empty name and a leading dash both give the empty
    // kind name, which is accepted and hashes to 0.
    EXPECT_EQ(hashString31("abc", 33), 3046591u);
    EXPECT_EQ(kindHashOf("abc"), 3046591u);
    EXPECT_EQ(kindHashOf("abc-xyz"), 3046591u);
    EXPECT_EQ(kindHashOf("abc-x-y"), 3046591u);
    EXPECT_EQ(kindHashOf(""), 0u);
    EXPECT_EQ(kindHashOf("-abc"), 0u);
    // Names chosen for the table's standard-shader hashes.
    EXPECT_EQ(kindHashOf("SsC"), 0x00202EF0u);
    EXPECT_EQ(kindHashOf("RhL-tail"), 0x00241CDCu);
    EXPECT_EQ(kindHashOf("PrrC"), 0x03E5AF03u);

    char kind[kShaderKindNameBytes];
    // The limit applies to the part before the dash: this name is 17 characters long, yet its kind
    // name has 15 and fits the 16-byte buffer with its terminator.
    EXPECT_TRUE(shaderKindName("abcdefghijklmno-p", kind));  // 15 characters fit
    EXPECT_STREQ(kind, "abcdefghijklmno");
    std::uint32_t hash = 0;
    EXPECT_FALSE(shaderKindHash("abcdefghijklmnop", hash));  // 16 do not
    // A dash after the sixteenth character doesn't help, as the kind name in front of it is still
    // too long.
    EXPECT_FALSE(shaderKindHash("abcdefghijklmnop-q", hash));
    EXPECT_FALSE(shaderKindHash(nullptr, hash));
}

// ---- Lists -------------------------------------------------------------------------------------

TEST(ShaderKindListTest, ListsPerSharingFlag) {
    // The blocks are plain storage and are compared by address alone. This works because the kinds
    // are passed explicitly below, so the grouping doesn't depend on a table inside a block.
    alignas(16) unsigned char storage[9][256] = {};
    CShaderParameterBlock* b[9];
    for (int i = 0; i < 9; ++i) b[i] = reinterpret_cast<CShaderParameterBlock*>(storage[i]);
    // o: other, w: wind, a: water.
    CShaderParameterBlock *o1 = b[0], *w1 = b[1], *a1 = b[2], *o2 = b[3], *w2 = b[4];
    // Runs parallel to the blocks array. A null entry and a table that is neither wind nor water
    // both have to land in the other group.
    const SShaderParamTable* kinds[] = {nullptr, &kWavingWindTable, &kWaterDepthRangeTable,
                                        &kHairShaderTable, &kWavingWindTable};
    CShaderParameterBlock* blocks[] = {o1, w1, a1, o2, w2};
    using V = std::vector<CShaderParameterBlock*>;
    struct Row {
        std::uint32_t flags;
        V general, wind, water;
    };
    // Each list starts with its own group and the shared groups follow, wind before water. With
    // both flags the general list is o1 o2, then w1 w2, then a1, while the water list is a1, then
    // w1 w2. A group isn't added to its own list a second time.
    const Row rows[] = {
        {0, {o1, o2}, {w1, w2}, {a1}},
        {SHADER_SHARE_WIND, {o1, o2, w1, w2}, {w1, w2}, {a1, w1, w2}},
        {SHADER_SHARE_WATER, {o1, o2, a1}, {w1, w2, a1}, {a1}},
        {SHADER_SHARE_WIND | SHADER_SHARE_WATER, {o1, o2, w1, w2, a1}, {w1, w2, a1}, {a1, w1, w2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        SShaderKindLists lists;
        buildShaderKindLists(5, kinds, blocks, row.flags, lists);
        EXPECT_EQ(V(lists.general, lists.general + lists.generalCount), row.general);
        EXPECT_EQ(V(lists.wind, lists.wind + lists.windCount), row.wind);
        EXPECT_EQ(V(lists.water, lists.water + lists.waterCount), row.water);
    }
    // A group keeps its first eight blocks.
    std::vector<const SShaderParamTable*> nine(9, &kWavingWindTable);
    SShaderKindLists lists;
    buildShaderKindLists(9, nine.data(), b, SHADER_SHARE_WIND, lists);
    EXPECT_EQ(lists.windCount, 8u);
    EXPECT_EQ(lists.wind[7], b[7]);
    EXPECT_EQ(lists.generalCount, 8u);
}

// ---- Creation through the factory
// ----------------------------------------------------------------

class ShaderKindFactoryTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The fixture holds its own reference to the manager for the whole test. TearDown expects
        // it to be the last one, which catches a shader that outlives its test.
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        bytes = kindFileBytes();
    }
    // The order matters. The shaders go first because they hold references to the blocks and the
    // mapper, then the fixture's block references go. After that the manager's count and the
    // allocator's live count must both reach zero, and the device has to last until then.
    void TearDown() override {
        store.reset();
        for (CShaderParameterBlock* b : blocks) b->release();
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        DeviceTest::TearDown();
    }
    // Each call reads a fresh stream over the current bytes, so a test may change bytes between
    // calls. The block kinds are passed as null, which makes each block's own table decide its
    // group. When reads is given, it receives the number of stream calls whether or not the
    // creation succeeds.
    bool create(const char* name, std::uint32_t slot, CShadowMapper* mapper = nullptr,
                std::vector<CShaderParameterBlock*> given = {}, std::uint32_t flags = 0,
                int* reads = nullptr) {
        KindCountingStream stream(bytes);
        const bool ok = createShaderOfKind(store.get(), &stream, device, &allocator, name, slot,
                                           mapper, static_cast<std::uint32_t>(given.size()),
                                           nullptr, given.data(), flags);
        if (reads) *reads = stream.calls;
        return ok;
    }
    // The creation reference stays in the fixture's list until TearDown. A test that counts a
    // block's references has to include it.
    CShaderParameterBlock* block(const SShaderParamTable* table) {
        blocks.push_back(createParameterBlock(&allocator, table, 0));
        return blocks.back();
    }
    // Looks the key up before indexing, because operator[] on the map would insert a null entry
    // and spoil the checks that nothing was stored.
    CShader* slot(std::uint32_t n) { return store->shaders.count(n) ? store->shaders[n] : nullptr; }

    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    std::vector<std::uint8_t> bytes;
    z64test::FailingAllocator allocator;
    std::vector<CShaderParameterBlock*> blocks;
    // Held by pointer so that a test can drop all its shaders before the end. The reset in
    // TearDown then finds nothing left to do.
    std::unique_ptr<KindSlotStore> store = std::make_unique<KindSlotStore>();
};

TEST_F(ShaderKindFactoryTest, ThreeHashesGiveTheStandardClassWhateverFollowsTheDash) {
    const char* names[] = {"SsC", "SsC-whatever", "RhL-x", "PrrC"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(create(names[i], i));
        ASSERT_NE(slot(i), nullptr);
        EXPECT_EQ(kindClassOf(slot(i)), typeid(CStandardShader));
        EXPECT_EQ(slot(i)->getRefCount(), 1);      // the slot's own
        EXPECT_FALSE(slot(i)->data()->hasCode());  // every map made
    }
    // The first two names differ after the dash but give the same key, so the slot was named with
    // the cut kind name and not the full shader name.
    EXPECT_EQ(store->keys[0], 0x00202EF0u);
    EXPECT_EQ(store->keys[1], 0x00202EF0u);
    EXPECT_EQ(store->keys[2], 0x00241CDCu);
    EXPECT_EQ(store->keys[3], 0x03E5AF03u);
    // Other kinds of the table.
    ASSERT_TRUE(create("CmR", 4));
    EXPECT_EQ(kindClassOf(slot(4)), typeid(CConstantColorShader));
    ASSERT_TRUE(create("uxaprB", 5));
    EXPECT_EQ(kindClassOf(slot(5)), typeid(CCalmWaterShader));
    ASSERT_TRUE(create("S8arcQ-1", 6));
    EXPECT_EQ(kindClassOf(slot(6)), typeid(CStreamWaterShader));
    // A slot filled again lets its old shader go.
    ASSERT_TRUE(create("yzqwqQ", 4));
    EXPECT_EQ(kindClassOf(slot(4)), typeid(CWavingAnimationShader));
}

TEST_F(ShaderKindFactoryTest, RefusalsThatReadNothing) {
    // A mapper is passed for the unknown kind below, so a missing mapper can't be the reason for
    // that refusal.
    CShadowMapper* mapper = createShadowMapper(0, &allocator);
    ASSERT_NE(mapper, nullptr);
    // Starts at -1, so a later 0 proves that the helper wrote the count and that the stream was
    // left untouched.
    int reads = -1;
    const std::uint32_t unknown = kindHashOf("abc");
    ASSERT_EQ(unknown, 3046591u);
    EXPECT_FALSE(create("abc", 0, mapper, {}, 0, &reads));  // not in the table
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(create("SM", 0, nullptr, {}, 0, &reads));  // shadow map without a mapper
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(create("lkgpaF-2", 0, nullptr, {}, 0, &reads));
    EXPECT_EQ(reads, 0);
    // The name begins with the letters of a known kind but has no dash to cut it, so the whole
    // text counts as the kind name and exceeds the limit.
    EXPECT_FALSE(create("SsCxxxxxxxxxxxxxxx", 0, nullptr, {}, 0, &reads));  // too long
    EXPECT_EQ(reads, 0);
    // Calls the factory directly, because the create helper passes the fixture's store as the
    // collection.
    KindCountingStream stream(bytes);
    EXPECT_FALSE(createShaderOfKind(nullptr, &stream, device, &allocator, "SsC", 0, nullptr, 0,
                                    nullptr, nullptr, 0));
    EXPECT_EQ(stream.calls, 0);
    EXPECT_TRUE(store->shaders.empty());
    EXPECT_TRUE(store->keys.empty());
    // A kind in the table whose file fails: nothing stored, nothing kept.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(create("SsC", 0, nullptr, {}, 0, &reads));
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(store->shaders.empty());
    // A zero here shows that none of the refused calls kept a reference to the mapper.
    EXPECT_EQ(mapper->release(), 0);
}

TEST_F(ShaderKindFactoryTest, ListsReachTheShaders) {
    CShaderParameterBlock* other = block(&kHairShaderTable);
    CShaderParameterBlock* wind = block(&kWavingWindTable);
    CShaderParameterBlock* water = block(&kWaterDepthRangeTable);
    // The other block is given last on purpose. It still has to become external block 0 of the
    // standard shader, so the order comes from the lists and not from the caller's array.
    const std::vector<CShaderParameterBlock*> given = {wind, water, other};
    ASSERT_TRUE(create("SsC", 0, nullptr, given, 0));
    EXPECT_EQ(slot(0)->externalBlock(0), other);
    EXPECT_EQ(slot(0)->externalBlock(1), nullptr);
    ASSERT_TRUE(create("SsC", 1, nullptr, given, SHADER_SHARE_WIND));
    EXPECT_EQ(slot(1)->externalBlock(0), other);
    EXPECT_EQ(slot(1)->externalBlock(1), wind);
    EXPECT_EQ(slot(1)->externalBlock(2), nullptr);
    ASSERT_TRUE(create("yzqwqQ", 2, nullptr, given, 0));  // waving: wind first
    EXPECT_EQ(slot(2)->externalBlock(0), wind);
    EXPECT_EQ(slot(2)->externalBlock(1), nullptr);
    // Water comes first because it is this kind's own group. The water flag adds nothing here, and
    // the wind flag puts the wind block behind it.
    ASSERT_TRUE(create("uxaprB", 3, nullptr, given, SHADER_SHARE_WIND | SHADER_SHARE_WATER));
    EXPECT_EQ(slot(3)->externalBlock(0), water);
    EXPECT_EQ(slot(3)->externalBlock(1), wind);
    // The test's, three shaders' block slots and the waving shader's own wave block.
    EXPECT_EQ(wind->m_refCount, 5);
}

TEST_F(ShaderKindFactoryTest, ShadowMapKindsAppendTheMapperBlockAndKeepTheMapper) {
    CShadowMapper* mapper = createShadowMapper(1, &allocator);
    ASSERT_NE(mapper, nullptr);
    CShaderParameterBlock* other = block(&kHairShaderTable);
    CShaderParameterBlock* wind = block(&kWavingWindTable);
    // No sharing flag is set, so the general list holds just the other block and the mapper's
    // block follows it at index 1. The wind block reaches the second shader below instead, through
    // the wind list.
    ASSERT_TRUE(create("SM", 0, mapper, {other, wind}));
    auto* shadow = dynamic_cast<CShadowMapShader*>(slot(0));
    ASSERT_NE(shadow, nullptr);
    // The cast above would also accept a derived class, so the exact class is checked separately.
    EXPECT_EQ(typeid(*shadow), typeid(CShadowMapShader));
    EXPECT_EQ(shadow->externalBlock(0), other);
    EXPECT_EQ(shadow->externalBlock(1), mapper->parameterBlock());
    EXPECT_EQ(shadow->shadowMapper(), mapper);
    EXPECT_EQ(shadow->getRefCount(), 1);  // the collection slot holds the only reference
    ASSERT_TRUE(create("lkgpaF", 1, mapper, {other, wind}));
    auto* waving = dynamic_cast<CWavingAnimationShadowMapShader*>(slot(1));
    ASSERT_NE(waving, nullptr);
    EXPECT_EQ(waving->externalBlock(0), wind);
    EXPECT_EQ(waving->externalBlock(1), mapper->parameterBlock());
    EXPECT_EQ(waving->shadowMapper(), mapper);
    // One reference is the test's and two belong to the shaders. The mapper's block also stands at
    // three: the mapper's own reference and one external slot in each shader.
    EXPECT_EQ(mapper->getRefCount(), 3);
    EXPECT_EQ(mapper->parameterBlock()->m_refCount, 3);
    // The mapper's owner lets go first; the shaders keep it until they go.
    EXPECT_EQ(mapper->release(), 2);
    // Dropping the shaders releases the last two references to the mapper. TearDown's live count
    // then shows that the mapper's allocation went with them.
    store.reset();
}

TEST_F(ShaderKindFactoryTest, ShadowMapShaderFromFileTakesAtMostThreeBlocks) {
    CShadowMapper* mapper = createShadowMapper(0, &allocator);
    ASSERT_NE(mapper, nullptr);
    // A shader has four external slots and the mapper's block needs one of them, so four caller
    // blocks are one too many.
    CShaderParameterBlock* given[4] = {block(&kHairShaderTable), block(&kHairShaderTable),
                                       block(&kHairShaderTable), block(&kHairShaderTable)};
    KindCountingStream stream(bytes);
    EXPECT_EQ(createShadowMapShaderFromFile(device, &stream, mapper, 4, given, &allocator, false,
                                            manager, nullptr),
              nullptr);
    EXPECT_EQ(stream.calls, 0);
    EXPECT_EQ(createShadowMapShaderFromFile(device, &stream, nullptr, 3, given, &allocator, false,
                                            manager, nullptr),
              nullptr);
    // The same stream is used again after two refusals. The load can succeed only because neither
    // of them consumed any bytes.
    CShadowMapShader* s = createShadowMapShaderFromFile(device, &stream, mapper, 3, given,
                                                        &allocator, false, manager, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->externalBlock(2), given[2]);
    // With three caller blocks at indexes 0 to 2, the mapper's block takes the last slot, index 3.
    EXPECT_EQ(s->externalBlock(3), mapper->parameterBlock());
    EXPECT_EQ(mapper->getRefCount(), 2);
    EXPECT_EQ(s->release(), 0);
    EXPECT_EQ(mapper->release(), 0);
}

// ---- createFromFile ----------------------------------------------------------------------------

TEST_F(ShaderKindFactoryTest, FromFileRefusesAnotherTag) {
    // Changes two bytes at the head of an otherwise whole file, so the refusal comes from the tag
    // and not from a short read. The unchanged bytes load right after it.
    std::vector<std::uint8_t> other = bytes;
    other[0] = 'Z';
    other[3] = 'B';
    KindCountingStream stream(other);
    EXPECT_EQ(createFromFile<CHairShader>(device, &stream, 0, nullptr, &allocator, true, manager,
                                          nullptr),
              nullptr);
    KindCountingStream good(bytes);
    CHairShader* s =
        createFromFile<CHairShader>(device, &good, 0, nullptr, &allocator, true, manager, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data()->getRefCount(), 1);  // the shader's: the load's reference is consumed
    EXPECT_EQ(s->release(), 0);
}

TEST_F(ShaderKindFactoryTest, CodeGoesToTheCodeAllocatorOnlyWhenEveryMapIsMade) {
    // A second allocator with its own counters, so code memory can be told apart from the rest of
    // the shader's memory.
    z64test::FailingAllocator code;
    struct Row {
        bool allMaps;
        IMemoryAllocator* codeAllocator;
        bool codeUsed;
    };
    // Both conditions are needed: all maps made and an allocator given. The second row makes no
    // maps, so its code must outlive the creation and stays with the shader's allocator.
    const Row rows[] = {{true, &code, true}, {false, &code, false}, {true, nullptr, false}};
    for (const Row& row : rows) {
        // The request count is the one trace of use. The code is freed again before the creation
        // returns, so the live count is 0 in every row.
        const long before = code.requests();
        KindCountingStream stream(bytes);
        CStandardShader* s = createFromFile<CStandardShader>(
            device, &stream, 0, nullptr, &allocator, row.allMaps, manager, row.codeAllocator);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(code.requests() > before, row.codeUsed);
        EXPECT_EQ(s->data()->hasCode(), !row.allMaps);
        EXPECT_EQ(code.live(), 0);
        EXPECT_EQ(s->release(), 0);
    }
}

// ---- Shadow-mapper creators --------------------------------------------------------------------

TEST(ShadowMapperCreatorTest, MappersByType) {
    z64test::FailingAllocator allocator;
    struct Row {
        std::int32_t type;
        const std::type_info* cls;  // null: nothing made
        const SShaderParamTable* table;
    };
    const Row rows[] = {
        {0, &typeid(CShadowMapper), &kShadowMapperTable},
        {1, &typeid(CLSPShadowMapper), &kShadowMapperTable},
        {2, &typeid(CCubeShadowMapper), &kCubeShadowMapperTable},
        {3, &typeid(CCubeShadowMapper), &kCubeShadowMapperTable},
        {4, nullptr, nullptr},
        {5, nullptr, nullptr},
        {6, &typeid(CCascadeLSPShadowMapper), &kShadowMapperTable},
        {7, &typeid(CCascadeLSPShadowMapper), &kShadowMapperTable},
        {8, &typeid(CCascadeLSPShadowMapper), &kShadowMapperTable},
        {9, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Remembered so that an unknown type can be shown to ask for no memory at all, not merely
        // to return null.
        const long before = allocator.requests();
        CShadowMapper* m = createShadowMapper(row.type, &allocator);
        if (!row.cls) {
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(allocator.requests(), before);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(typeid(*m), *row.cls);
        EXPECT_EQ(m->getRefCount(), 1);
        EXPECT_EQ(m->allocator(), &allocator);
        CShaderParameterBlock* block = m->parameterBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->m_table, row.table);
        EXPECT_EQ(block->m_refCount, 1);
        // The index is 0 for the cube table as well, whose "sbias" lives in its parent. The search
        // therefore follows the parent chain, and index 0 names the same slot for every mapper.
        EXPECT_EQ(findShaderParameterIndex(block->m_table, "sbias"), 0);
        // Four floats, written with the defaults by the constructor.
        const SShaderParamSlot* bias = block->slot(0);
        EXPECT_EQ(bias->type, SHADER_PARAM_FLOAT4);
        EXPECT_EQ(bias->value.f[0], 0.5f);
        EXPECT_EQ(bias->value.f[3], 0.8f);
        // The slots cover the whole chain. The last table's base plus its own count is one past
        // the highest index.
        EXPECT_EQ(block->m_slotCount, row.table->base + row.table->count);
        // The block lies behind the object in the one allocation.
        const auto* object = reinterpret_cast<const unsigned char*>(m);
        const auto* at = reinterpret_cast<const unsigned char*>(block);
        // The lower bound uses the base class's size, which holds for the derived mappers too. The
        // upper bound checks that the block with all its slots ends inside the memory the mapper
        // was given.
        EXPECT_GE(at, object + sizeof(CShadowMapper));
        EXPECT_LE(at + CShaderParameterBlock::bytesFor(row.table),
                  object + allocator.getBlockSize(m));
        // One live allocation for both object and block means that releasing the mapper frees the
        // two together, as the zero below confirms.
        EXPECT_EQ(allocator.live(), 1);
        EXPECT_EQ(m->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
    }
    // The cube table's one parameter has "sbias" as its parent.
    EXPECT_EQ(kCubeShadowMapperTable.count, 1u);
    EXPECT_EQ(kCubeShadowMapperTable.parent, &kShadowMapperTable);
    // Failed memory and a refused table make nothing.
    allocator.failAt(allocator.requests());
    EXPECT_EQ(createShadowMapper(2, &allocator), nullptr);
    allocator.failAt(-1);
    EXPECT_EQ(createShadowMapperOf<CShadowMapper>(&allocator, nullptr), nullptr);
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace
}  // namespace mgfx
