// Drawing lookups of a model object, the lighting-record layout as loaded, and the in-memory
// model builder read back through the model's accessors.
#include "gfx/model/model_draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_object.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/model_file_writer.h"
#include "testing/test_model_builder.h"

namespace mgfx {
namespace {

using z64test::TestDrawHeader;
using z64test::TestHeaderList;
using z64test::TestLighting;
using z64test::TestModel;
using z64test::TestModelSpec;
using z64test::TestParam;

// Tests the drawing lookups, the reference counting of an object's texture set, the
// lighting-record layout after a load, and the in-memory model builder. Most tests fill a
// TestModelSpec, build a TestModel from it and read it back through the model's accessors; the
// layout test instead writes a model file to bytes and runs the loader on it. The lookup tests
// give groups and materials different element counts, so a count is enough to tell which one came
// back. Tests that need a device derive from DeviceTest.
std::vector<TestParam> mdrParams(std::size_t n) {
    std::vector<TestParam> list(n);
    for (std::size_t i = 0; i < n; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "p%zu", i);
        list[i].name = name;
    }
    return list;
}

// The number of main headers serves as the group's identity: it comes back as listOne of the mesh
// group built from this list.
TestHeaderList mdrHeaders(std::size_t mainCount) {
    TestHeaderList list;
    list.main.resize(mainCount);
    return list;
}

TEST(ModelDrawTest, DrawHeadersByCasterFlagAndMaterialIndex) {
    TestModelSpec spec;
    // Set zero gets two groups, with 1 and 2 headers, and set one gets a single group with 3, so
    // no two groups look alike.
    spec.casters[0] = {mdrHeaders(1), mdrHeaders(2)};
    spec.casters[1] = {mdrHeaders(3)};
    TestModel model(spec);
    struct Case {
        bool caster;
        std::uint32_t index;
        std::uint32_t mainHeaders;  // 0: no group
    };
    // Index 1 exists without the caster flag but not with it, which shows that each set is bounded
    // by its own count. The largest 32-bit index must also give null.
    const Case cases[] = {{false, 0, 1}, {false, 1, 2}, {false, 2, 0},
                          {true, 0, 3},  {true, 1, 0},  {true, 0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
        const S_MODEL_MESH_GROUP* group = modelDrawHeaders(model.object(), c.caster, c.index);
        if (c.mainHeaders == 0) {
            EXPECT_EQ(group, nullptr) << c.caster << " " << c.index;
        } else {
            ASSERT_NE(group, nullptr) << c.caster << " " << c.index;
            EXPECT_EQ(group->listOne, c.mainHeaders) << c.caster << " " << c.index;
        }
    }
    // Two different ways to have no groups: an object that was never given model data, and a model
    // built from a spec that lists no headers.
    CModelObject empty;
    EXPECT_EQ(modelDrawHeaders(empty, false, 0), nullptr);
    TestModel groupless(TestModelSpec{});
    EXPECT_EQ(modelDrawHeaders(groupless.object(), false, 0), nullptr);
}

TEST(ModelDrawTest, MaterialsByNumber) {
    TestModelSpec spec;
    // Parameter counts 1 and 2 mark the ordinary materials, 3 the extended one and 4 the secondary
    // one, so the count names the table that was read.
    spec.params = {mdrParams(1), mdrParams(2)};
    spec.extendedParams = {mdrParams(3)};
    TestModelSpec secondary;
    secondary.params = {mdrParams(4)};
    TestModel model(spec);
    model.withSecondary(secondary);
    struct Case {
        std::uint16_t number;
        std::uint32_t parameters;  // 0: no material
    };
    // 9999 is the last number of the ordinary table and 10000 is entry 0 of the extended one.
    // 0x8000 + 10000 must give null although the main data has an extended entry 0, because a
    // number with bit 15 set does not fall back to the main data.
    const Case cases[] = {{0, 1},     {1, 2},      {2, 0},      {9999, 0},          {10000, 3},
                          {10001, 0}, {0x8000, 4}, {0x8001, 0}, {0x8000 + 10000, 0}};
    for (const Case& c : cases) {
        const S_MODEL_MATERIAL* m = modelMaterialByNumber(model.object(), c.number);
        if (c.parameters == 0) {
            EXPECT_EQ(m, nullptr) << c.number;
        } else {
            ASSERT_NE(m, nullptr) << c.number;
            EXPECT_EQ(m->parameterCount, c.parameters) << c.number;
        }
    }
    // Without secondary data, 0x8000 gives null and not the main material 0, while the main
    // extended material is still found.
    TestModel alone(spec);
    EXPECT_EQ(modelMaterialByNumber(alone.object(), 0x8000), nullptr);
    EXPECT_NE(modelMaterialByNumber(alone.object(), 10000), nullptr);
}

TEST(ModelDrawTest, LightMapSamplerIsTheFirstLightMapEntry) {
    // Builds an entry whose kind is not the light-map kind, so its index must never be returned,
    // whatever its value.
    auto other = [](std::uint16_t index) {
        z64test::TestLayoutEntry e;
        e.index = index;
        e.kind = 3;
        return e;
    };
    struct Case {
        const char* name;
        std::vector<TestLighting> records;
        std::int32_t sampler;
    };
    // The cases cover the scan order: entries within a record first, then the next record. A
    // blocked entry is stepped over, the first of two light maps wins, and sampler 0 is a real
    // answer that differs from the -1 for none.
    std::vector<Case> cases;
    cases.push_back({"no records", {}, -1});
    cases.push_back({"no light map", {TestLighting{0, -1, {other(2), other(5)}}}, -1});
    cases.push_back({"second entry", {TestLighting{0, -1, {other(2)}}.withLightMap(5)}, 5});
    cases.push_back(
        {"blocked entry skipped", {TestLighting{}.withBlockedEntry().withLightMap(3)}, 3});
    cases.push_back({"only blocked", {TestLighting{}.withBlockedEntry()}, -1});
    cases.push_back({"first of two", {TestLighting{}.withLightMap(4).withLightMap(6)}, 4});
    cases.push_back(
        {"second record", {TestLighting{0, -1, {other(1)}}, TestLighting{}.withLightMap(7)}, 7});
    cases.push_back({"index zero", {TestLighting{}.withLightMap(0)}, 0});
    for (const Case& c : cases) {
        TestModelSpec spec;
        spec.lighting = c.records;
        TestModel model(spec);
        EXPECT_EQ(modelLightMapSampler(model.object()), c.sampler) << c.name;
    }
    CModelObject empty;
    EXPECT_EQ(modelLightMapSampler(empty), -1);
}

// A set whose count is one short of its array: the last texture is never a page.
TEST(ModelDrawTest, LightMapPageOfASet) {
    S_DX9_GD_TEXTURE textures[3] = {};
    S_DX9_GD_TEXTURE* table[3] = {&textures[0], &textures[1], &textures[2]};
    CDX9TexContext set;
    set.m_count = 2;
    set.m_textures = table;
    EXPECT_EQ(lightMapPage(&set, 0), &textures[0]);
    EXPECT_EQ(lightMapPage(&set, 1), &textures[1]);
    EXPECT_EQ(lightMapPage(&set, 2), nullptr);
    EXPECT_EQ(lightMapPage(&set, -1), nullptr);
    EXPECT_EQ(lightMapPage(nullptr, 0), nullptr);
    // A set with a count of 2 but no texture array must give null, so the count alone is not
    // enough to read the array.
    set.m_textures = nullptr;
    EXPECT_EQ(lightMapPage(&set, 0), nullptr);
}

// The instances below live on the stack. The override only counts, so an object whose last
// reference is gone can still be inspected.
class MdrCountedTexContext : public CDX9TexContext {
public:
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

TEST(ModelDrawTest, TextureSetHoldsOneReferenceUntilReleased) {
    MdrCountedTexContext first, second;
    // The test takes one reference of its own on each set, so the counts below read 1 for the test
    // plus 1 while the object holds the set.
    first.addRef();
    second.addRef();
    {
        CModelObject object;
        object.setTextureSet(&first);
        EXPECT_EQ(first.getRefCount(), 2);
        // Replacing the set drops the old one and takes the new one: first goes from 2 back to 1,
        // second from 1 to 2.
        object.setTextureSet(&second);
        EXPECT_EQ(first.getRefCount(), 1);
        EXPECT_EQ(second.getRefCount(), 2);
        object.releaseData();
        EXPECT_EQ(object.textureSet, nullptr);
        EXPECT_EQ(second.getRefCount(), 1);
        // The object accepts a set again after releaseData, and this one is left in place so that
        // the destructor has something to drop.
        object.setTextureSet(&first);
    }  // the destructor drops it too
    // The test's own reference is still there and no final release has run, so the object gave
    // back exactly what it took. The two releases that follow bring both counts to zero.
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(first.finalReleases, 0);
    first.release();
    second.release();
    EXPECT_EQ(first.finalReleases, 1);
    EXPECT_EQ(second.finalReleases, 1);
}

// The loader fills a lighting record's entries from byte 8, where the shader reads them.
class ModelLayoutLoadTest : public testing::DeviceTest {};

TEST_F(ModelLayoutLoadTest, LightingEntriesStartAtByteEight) {
    z64test::ModelFilePlan plan = z64test::simpleModelPlan({0, 0, 0, 1, 0, 0, 0, 1, 0});
    z64test::ModelSubChunkPlan k2;
    k2.kind = 2;
    // A record of 3 entries with stage count 1 and special word 0xFFFE, which the accessor reads
    // as a signed 16-bit -2.
    k2.kind2.push_back({3, 1, 0xFFFE});
    // The lighting sub-chunk goes in front of the geometry chunk's other sub-chunks, so the loader
    // meets it first.
    for (z64test::ModelChunkPlan& c : plan.chunks) {
        if (c.tag == "V9MG") c.geometry.subChunks.insert(c.geometry.subChunks.begin(), k2);
    }
    const std::vector<std::uint8_t> bytes = z64test::writeModelFile(plan);
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CModelData* data = CModelData::CreateModelData(&stream, device, nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    const S_MODEL_KIND2_ENTRY* record = data->lightingRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(data->lightingRecord(1), nullptr);
    // The record is also looked at as raw bytes, because accessors alone would still agree with
    // each other if the entries started at another offset.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(record);
    // Head: count 3, stage count 1, special -2, then zero; entry bytes are 1, 8, 15, ...
    const std::uint8_t head[10] = {3, 0, 1, 0, 0xFE, 0xFF, 0, 0, 1, 8};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(raw[i], head[i]) << i;
    EXPECT_EQ(record->stageCount(), 1u);
    EXPECT_EQ(record->specialRecord(), -2);
    // The words are little-endian: bytes 1 and 8 give 0x0801. Entries are 12 bytes apart, so entry
    // 2 starts at entry byte 24.
    EXPECT_EQ(record->entry(0).index, 0x0801);  // bytes 1, 8
    EXPECT_EQ(record->entry(0).kind, 0x160F);   // bytes 15, 22
    EXPECT_EQ(record->entry(2).index, 0xB0A9);  // bytes 24 * 7 + 1 = 169, 176
    EXPECT_EQ(record->entry(3).index, 0);       // past the count: cleared
    EXPECT_EQ(record->entry(16).kind, 0);       // past the record
    // Three entries of 12 bytes end at byte 8 + 36, and the byte there is zero because the loader
    // clears the table before it reads into it.
    EXPECT_EQ(raw[8 + 36], 0);
    data->instanced = 1;
    CModelData* copy = data->createInstance();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->instanced, 1u);
    // The instance returns the same record address as its source, so the record is shared and not
    // copied. Both objects are still released separately.
    EXPECT_EQ(copy->lightingRecord(0), record);
    copy->release();
    data->release();
}

// ---- the builder, read back

TEST(ModelBuilderTest, SimpleModelReadsBack) {
    // Two meshes go to list one with shader offsets 3 and 5, one goes to list two with offset 7,
    // and all three have draw kind 2.
    TestModel model(z64test::simpleModel({3, 5}, {7}, 2));
    const CModelData* data = model.object().modelData;
    ASSERT_NE(data, nullptr);
    const S_MODEL_MESH_GROUP* group = modelDrawHeaders(model.object(), false, 0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(modelDrawHeaders(model.object(), true, 0), nullptr);
    ASSERT_EQ(group->listOne, 2u);
    ASSERT_EQ(group->listTwo, 1u);
    const std::int16_t offsets[3] = {3, 5, 7};
    // meshes() holds list one followed directly by list two, so a single index from 0 to 2 walks
    // both.
    for (std::uint32_t m = 0; m < 3; ++m) {
        const S_MODEL_MESH* mesh = group->meshes()[m];
        EXPECT_EQ(mesh->shaderOffset(), offsets[m]) << m;
        EXPECT_EQ(mesh->drawKind(), 2) << m;
        EXPECT_EQ(mesh->firstBone(), 0u) << m;  // all share the one bone list
        ASSERT_EQ(mesh->submeshCount, 1u);
        const std::uint32_t s = mesh->submeshes()[0];
        EXPECT_EQ(s, m);
        ASSERT_LT(s, data->submeshes->count);
        const S_MODEL_SUBMESH* sub = (*data->submeshes)[s];
        ASSERT_EQ(sub->itemCount(), 1u);
        // Each submesh draws one primitive, and its indices start 3 after those of the one before:
        // 0, 3, 6.
        EXPECT_EQ(sub->ranges()[0].startIndex, 3 * m);
        EXPECT_EQ(sub->ranges()[0].primitiveCount, 1u);
        EXPECT_EQ(sub->jointMap(), 0u);
    }
    ASSERT_NE(data->jointMaps, nullptr);
    EXPECT_EQ((*data->jointMaps)[0]->count, 1u);
    const S_MODEL_MATERIAL_RECORD* material = data->materialRecord(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->diffuse[3], 1.0f);
    EXPECT_EQ(material->ambient[0], 0.0f);
    EXPECT_EQ(data->materialRecord(1), nullptr);
    ASSERT_NE(data->lightingRecord(0), nullptr);
    EXPECT_EQ(data->lightingRecord(0)->specialRecord(), -1);
    EXPECT_EQ(modelLightMapSampler(model.object()), -1);
}

// Submesh head words land on their accessors; bone lists count as the loader counts them.
TEST(ModelBuilderTest, SubmeshWordsAndFirstBones) {
    TestModelSpec spec;
    spec.boneLists = {std::vector<z64test::TestBone>(2), std::vector<z64test::TestBone>(3)};
    z64test::TestSubmesh a;
    // The word packs several fields: the low byte 0x01 turns on the secondary flag, 0x03 is the
    // weight count and 0xA5 the alpha reference.
    a.flags = 0x00A50301;
    a.material = 4;
    a.lighting = 6;
    a.params = 7;
    a.attributeSet = 8;
    a.indexBuffer = 9;
    a.drawStateWord = 0x1234;
    // The values in a range all differ, so two swapped fields would show up when the second range
    // is read back.
    a.ranges = {{4, 10, 11, 12, 13}, {5, 20, 21, 22, 23}};
    z64test::TestSubmesh b;
    b.boneList = 1;
    spec.submeshes = {a, b};
    TestHeaderList list;
    // The order 0, 1, 1, 0 covers both outcomes for bones: neighbours with the same list share one
    // run, while list 0 coming back after list 1 gets a new run.
    for (std::uint32_t s : {0u, 1u, 1u, 0u}) {
        TestDrawHeader h;
        h.submeshes = {s};
        h.materialNumber = static_cast<std::uint16_t>(0x8000 | s);
        h.cull = static_cast<std::uint8_t>(s + 1);
        list.main.push_back(h);
    }
    spec.casters[0] = {list};
    spec.instanced = true;
    TestModel model(spec);
    const CModelData* data = model.object().modelData;
    EXPECT_EQ(data->instanced, 1u);
    const S_MODEL_SUBMESH* sub = (*data->submeshes)[0];
    EXPECT_TRUE(sub->usesSecondary());
    EXPECT_EQ(sub->weightCount(), 3u);
    EXPECT_EQ(sub->alphaReference(), 0xA5u);
    EXPECT_EQ(sub->materialRecord(), 4u);
    EXPECT_EQ(sub->jointMap(), 0u);
    EXPECT_EQ(sub->lightingRecord(), 6u);
    EXPECT_EQ(sub->parameterList(), 7u);
    EXPECT_EQ(sub->attributeSet(), 8u);
    EXPECT_EQ(sub->indexBuffer(), 9u);
    EXPECT_EQ(sub->drawStateWord(), 0x1234u);
    ASSERT_EQ(sub->itemCount(), 2u);
    const S_MODEL_INDEX_RANGE& r = sub->ranges()[1];
    EXPECT_EQ(r.type, 5u);
    EXPECT_EQ(r.baseVertex, 20u);
    EXPECT_EQ(r.minIndex, 21u);
    EXPECT_EQ(r.startIndex, 22u);
    EXPECT_EQ(r.primitiveCount, 23u);
    EXPECT_FALSE((*data->submeshes)[1]->usesSecondary());
    // Lists 2, 3, 3, 2 bones: 0 (total 2), 2 (total 5), the run of list 1 again at 2, then 5.
    const std::uint32_t first[4] = {0, 2, 2, 5};
    const S_MODEL_MESH_GROUP* group = modelDrawHeaders(model.object(), false, 0);
    ASSERT_NE(group, nullptr);
    for (std::uint32_t m = 0; m < 4; ++m) {
        const S_MODEL_MESH* mesh = group->meshes()[m];
        EXPECT_EQ(mesh->firstBone(), first[m]) << m;
        // Meshes 1 and 2 use submesh 1 and so carry material number 0x8001 and cull value 2; the
        // outer two carry 0x8000 and 1.
        EXPECT_EQ(mesh->materialNumber(), 0x8000 | (m == 1 || m == 2 ? 1 : 0)) << m;
        EXPECT_EQ(mesh->cullOverride(), m == 1 || m == 2 ? 2 : 1) << m;
    }
    // 2 + 3 + 2 bones: the second use of list 1 adds nothing to the total.
    EXPECT_EQ(group->vertexTotal, 7u);
}

class ModelBuilderDeviceTest : public testing::DeviceTest {};

TEST_F(ModelBuilderDeviceTest, StreamsAreMadeAndReleased) {
    // The count is taken before the model exists and compared again after the inner scope has
    // destroyed it, so a stream that was not released would leave the numbers unequal.
    const std::size_t before = d3d9::liveObjectCount();
    {
        TestModelSpec spec = z64test::simpleModel({0}, {});
        spec.streams.vertexStrides = {12, 16};
        spec.streams.indexCounts = {6};
        // The numbers are positions in the vertex buffer list: the first set uses buffer 0, the
        // second buffers 0 and 1.
        spec.streams.attributeSets = {{0}, {0, 1}};
        TestModel model(spec, device);
        const CModelData* data = model.object().modelData;
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->vertexBuffers->count, 2u);
        EXPECT_EQ((*data->vertexBuffers)[1].stride, 16u);
        EXPECT_NE((*data->vertexBuffers)[0].stream, nullptr);
        EXPECT_NE((*data->vertexBuffers)[1].stream, nullptr);
        EXPECT_NE((*data->indexBuffers)[0].stream, nullptr);
        ASSERT_EQ(data->attributeSets->count, 2u);
        EXPECT_EQ((*data->attributeSets)[1]->bufferCount, 2u);
        EXPECT_EQ((*data->attributeSets)[1]->buffers()[1], 1u);
        EXPECT_NE((*data->attributeSets)[0]->declaration, nullptr);
        // Proves that building the model did create device objects; without it the final
        // comparison could hold for a model that made none.
        EXPECT_GT(d3d9::liveObjectCount(), before);
    }
    EXPECT_EQ(d3d9::liveObjectCount(), before);
}

// A model built without a device keeps its tables and strides, so lookups can be tested on it, but
// its streams and declarations are null.
TEST(ModelBuilderTest, WithoutADeviceTheStreamsAreNull) {
    TestModelSpec spec;
    spec.streams.vertexStrides = {12};
    spec.streams.indexCounts = {3};
    spec.streams.attributeSets = {{0}};
    TestModel model(spec);
    const CModelData* data = model.object().modelData;
    EXPECT_EQ((*data->vertexBuffers)[0].stream, nullptr);
    EXPECT_EQ((*data->vertexBuffers)[0].stride, 12u);
    EXPECT_EQ((*data->indexBuffers)[0].stream, nullptr);
    EXPECT_EQ((*data->attributeSets)[0]->declaration, nullptr);
}

}  // namespace
}  // namespace mgfx
