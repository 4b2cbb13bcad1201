// Tests of the terrain file readers: versions and flag blocks, dispatch, tables, streams,
// embedded files, the height field, the one-block lifetime and the refusal of bad files.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/terrain/terrain.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/height_field_writer.h"
#include "testing/terrain_writer.h"
#include "testing/test_shader.h"
#include "testing/v9t_writer.h"

namespace terrain_file_test {

using Bytes = std::vector<std::uint8_t>;
using Loader = std::function<mgfx::CTerrain*(mgfx::IInputStream*, mgfx::CDX9GraphicsDevice*,
                                             mgfx::IMemoryAllocator*, mgfx::IMemoryAllocator*)>;
using z64test::TerrainPlan;

// One leaf root with one patch: one range over four vertices and a four-index strip.
TerrainPlan singlePatchPlan(std::uint8_t indexSize = 2) {
    z64test::TerrainGridOptions grid;
    grid.levels = 1;
    grid.indexSize = indexSize;
    return z64test::regularTerrainPlan(grid);
}

// A grid of two levels: a root with four leaves, one patch each.
TerrainPlan gridPlan(std::uint8_t indexSize = 2) {
    // The refusal tests lean on the sizes this grid gives: nodes 0 to 4 with node 0 as the root,
    // patches 0 to 3, ranges 0 to 3 and a single layer 0. Changing the grid moves the limits that
    // those cases step over by one.
    z64test::TerrainGridOptions grid;
    grid.levels = 2;
    grid.indexSize = indexSize;
    return z64test::regularTerrainPlan(grid);
}

// Two cells by one cell have 3 x 2 = 6 corner points, which is why six heights are given. Changing
// the cell counts means changing the number of heights with them.
Bytes heightFieldBytes() {
    z64test::HeightFieldSource source;
    source.cellsX = 2;
    source.cellsZ = 1;
    source.heights = {0, 1, 2, 3, 4, 5};
    return z64test::heightFieldFile(source);
}

// A texture file whose one texture is 2^log2Width texels wide.
Bytes textureBytes(std::uint32_t log2Width) { return z64test::v9tSingleTexture(log2Width, 0); }

// Null contexts, empty contexts and a null first texture all give 0, so a missing texture shows up
// as a failed width comparison instead of a crash. No texture of 2^n texels can have that width.
std::uint32_t textureWidth(const mgfx::CDX9TexContext* context) {
    return context && context->m_count > 0 && context->m_textures[0] ? context->m_textures[0]->width
                                                                     : 0;
}

// Shared ground for the tests that need a device. Tests may load and fail files as they like, but
// must have released everything by the end, because TearDown compares both allocators and the
// Direct3D object count with the starting state. The device and its factory come from the base
// class.
class TerrainFileTest : public mgfx::testing::DeviceTest {
protected:
    // The object count is taken after the base set-up, so whatever that step created belongs to
    // the baseline and is not mistaken for a leak.
    void SetUp() override {
        DeviceTest::SetUp();
        // The reader is set through a static function and so outlives a single test. Clearing it
        // here and again in TearDown keeps a reader installed by one test from changing the result
        // of the next.
        mgfx::CTerrain::setHeightFieldReader(nullptr);
        liveBefore = d3d9::liveObjectCount();
    }
    // The checks run before the base tear-down because the baseline was taken while the base's
    // objects existed. Once those are gone the two counts could no longer be compared.
    void TearDown() override {
        mgfx::CTerrain::setHeightFieldReader(nullptr);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(staging.live(), 0);
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
        DeviceTest::TearDown();
    }

    // Needed before loading a plan with a height field: with no reader installed such a file is
    // refused, and a test of some other failure would then pass for the wrong reason.
    static void installReader() {
        mgfx::CTerrain::setHeightFieldReader(&mgfx::CCollisionHeightFieldData::load);
    }

    // Loads the bytes; rest receives what the reader left of the stream.
    mgfx::CTerrain* load(const Bytes& bytes, const Loader& loader = mgfx::loadTerrainData,
                         mgfx::IMemoryAllocator* stagingAllocator = nullptr,
                         Bytes* rest = nullptr) {
        mgfx::CByteArrayInputStream stream;
        // The stream reads straight from the caller's bytes. Many callers pass a temporary file
        // that dies when the call ends, so a loaded terrain must not go on pointing into it.
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        mgfx::CTerrain* terrain = loader(&stream, device, &allocator, stagingAllocator);
        if (rest) {
            // Cleared first because a caller may hand in the same vector for several loads;
            // leftovers from the first would otherwise be compared with the second file's tail.
            rest->clear();
            std::uint8_t byte = 0;
            while (stream.readByte(byte) == 1) rest->push_back(byte);
        }
        return terrain;
    }
    // Writes the plan out anew on each call, so edits made to a plan between two loads take
    // effect. There is no staging allocator on this path.
    mgfx::CTerrain* load(const TerrainPlan& plan) { return load(z64test::terrainFile(plan)); }

    // Receives the terrain's own requests. It is kept apart from the staging allocator so that a
    // test can count or fail the requests of one without disturbing the other.
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator staging;
    std::size_t liveBefore = 0;
};

// ---- Versions, flag blocks and counts -------------------------------------------------------

struct FileCase {
    const char* name;
    // Edits a fresh gridPlan before it is written. It may also replace the plan outright, as the
    // cases built on singlePatchPlan or chainPlan do.
    std::function<void(TerrainPlan&)> change;
    bool loads;
    // Runs only when the load succeeded, and gets the changed plan to compare against. Null means
    // that the outcome alone is tested.
    std::function<void(const TerrainPlan&, const mgfx::CTerrain&)> check;
};

// Each case changes a good two-level grid, writes it and loads it. The version cases sit on the
// limits of the accepted ranges and one step outside them, and also pair a tag with the other
// kind's versions, since a version is valid only together with its tag.
TEST_F(TerrainFileTest, FilesLoadOrAreRefusedAsTheirVersionFlagsAndCountsSay) {
    using z64test::kTerrainBlendMapVersionFirst;
    using z64test::kTerrainBlendMapVersionLast;
    using z64test::kTerrainCoverVersionFirst;
    const std::vector<FileCase> cases = {
        {"first blend-map version: 24-byte flags, no material texture",
         [](TerrainPlan& p) {
             p.version = kTerrainBlendMapVersionFirst;
             p.layerTextures = textureBytes(1);
             p.materialTextures = textureBytes(2);  // no word for it: not written
         },
         true,
         [](const TerrainPlan&, const mgfx::CTerrain& t) {
             // textureBytes(1) is 2^1 = 2 texels wide and textureBytes(2) would be 4, so the width
             // tells which embedded file ended up in which slot.
             EXPECT_EQ(textureWidth(t.layerTextures()), 2u);
             EXPECT_EQ(t.materialTextures(), nullptr);
         }},
        {"last blend-map version: 28-byte flags with the material texture",
         [](TerrainPlan& p) {
             p.version = kTerrainBlendMapVersionLast;
             p.materialTextures = textureBytes(2);
         },
         true,
         [](const TerrainPlan&, const mgfx::CTerrain& t) {
             EXPECT_EQ(textureWidth(t.materialTextures()), 4u);
         }},
        {"first cover version: 16-byte flags",
         [](TerrainPlan& p) {
             p.cover = true;
             // Setting cover alone already gives a loadable cover file in other tests. The version
             // is set here to pin the case to the lowest one accepted.
             p.version = kTerrainCoverVersionFirst;
             p.layerTextures = textureBytes(1);
         },
         true,
         [](const TerrainPlan&, const mgfx::CTerrain& t) {
             EXPECT_EQ(t.getKind(), 1u);
             EXPECT_EQ(textureWidth(t.layerTextures()), 2u);
         }},
        {"one above the last blend-map version",
         [](TerrainPlan& p) { p.version = kTerrainBlendMapVersionLast + 1; }, false, nullptr},
        {"one below the first blend-map version",
         [](TerrainPlan& p) { p.version = kTerrainBlendMapVersionFirst - 1; }, false, nullptr},
        {"blend-map tag with a cover version",
         [](TerrainPlan& p) { p.version = kTerrainCoverVersionFirst; }, false, nullptr},
        {"cover tag with a blend-map version",
         [](TerrainPlan& p) {
             p.cover = true;
             p.version = kTerrainBlendMapVersionLast;
         },
         false, nullptr},
        {"no vertex data",
         [](TerrainPlan& p) {
             p = singlePatchPlan();
             p.vertexData.clear();
             // The range must shrink with the data. Had it kept its four vertices, it would reach
             // past the empty vertex data and the file would be refused for that reason instead of
             // loading.
             p.ranges[0].vertexSpan = 0;
         },
         true,
         [](const TerrainPlan&, const mgfx::CTerrain& t) {
             // Empty vertex data means no stream at all, not a stream of size zero, so code that
             // uses a terrain has to expect null here. The index stream does not depend on it.
             EXPECT_EQ(t.vertexStream(), nullptr);
             EXPECT_NE(t.indexStream(), nullptr);
         }},
        {"no index data",
         [](TerrainPlan& p) {
             p = singlePatchPlan();
             p.indexData.clear();
             // As with the vertices, a range that still asked for four indices would point outside
             // the empty index data.
             p.ranges[0].indexCount = 0;
         },
         true,
         [](const TerrainPlan&, const mgfx::CTerrain& t) {
             EXPECT_NE(t.vertexStream(), nullptr);
             EXPECT_EQ(t.indexStream(), nullptr);
         }},
        {"leaf count one above the real one",
         [](TerrainPlan& p) { p.counts.leaves = z64test::terrainLeafCount(p) + 1; }, false,
         nullptr},
        {"leaf count one below the real one",
         [](TerrainPlan& p) { p.counts.leaves = z64test::terrainLeafCount(p) - 1; }, false,
         nullptr},
        {"child -5 becomes null", [](TerrainPlan& p) { p.nodes[0].children[3] = -5; }, true,
         [](const TerrainPlan&, const mgfx::CTerrain& t) {
             // A negative child index stands for no child, and -5 shows that this is not limited
             // to -1. The other three children must be unaffected. The last leaf is now reached
             // from no node, which does not make the file bad.
             const mgfx::S_TERRAIN_NODE* root = t.root();
             ASSERT_TRUE(root->hasChildren());
             EXPECT_EQ(root->children()[3], nullptr);
             for (int k = 0; k < 3; ++k) {
                 ASSERT_NE(root->children()[k], nullptr);
                 EXPECT_FALSE(root->children()[k]->hasChildren());
             }
         }},
        {"16-bit indices", [](TerrainPlan&) {}, true,
         [](const TerrainPlan& p, const mgfx::CTerrain& t) {
             ASSERT_NE(t.indexStream(), nullptr);
             EXPECT_EQ(t.indexStream()->m_indexSize, 2);
             // The file stores a byte offset while the loaded patch holds an index number, so the
             // loader divides by the index size. An offset of 24 gives first index 12 with 2-byte
             // indices and 6 with 4-byte ones.
             for (std::size_t i = 0; i < p.patches.size(); ++i)
                 EXPECT_EQ(t.patches()[i].firstIndex, p.patches[i].indexByteOffset / 2);
             // Guards the loop above: if the offsets were all zero, the division would look right
             // whatever index size had been used.
             EXPECT_NE(t.patches()[3].firstIndex, 0u);
         }},
        {"32-bit indices", [](TerrainPlan& p) { p = gridPlan(4); }, true,
         [](const TerrainPlan& p, const mgfx::CTerrain& t) {
             ASSERT_NE(t.indexStream(), nullptr);
             EXPECT_EQ(t.indexStream()->m_indexSize, 4);
             for (std::size_t i = 0; i < p.patches.size(); ++i)
                 EXPECT_EQ(t.patches()[i].firstIndex, p.patches[i].indexByteOffset / 4);
             EXPECT_NE(t.patches()[3].firstIndex, 0u);
         }},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, so that one case's edits cannot leak into the next.
        TerrainPlan plan = gridPlan();
        c.change(plan);
        mgfx::CTerrain* terrain = load(plan);
        // An EXPECT, not an ASSERT, so a wrong outcome is reported under its case name and the
        // remaining cases still run.
        EXPECT_EQ(terrain != nullptr, c.loads);
        if (terrain) {
            if (c.check) c.check(plan, *terrain);
            EXPECT_EQ(terrain->release(), 0);
        }
        // Holds for loaded and refused files alike. Checking it in the loop ties a leak to its
        // case, where TearDown could only say that one happened somewhere.
        EXPECT_EQ(allocator.live(), 0);
    }
}

// The changed records are not the first in their tables, and their values differ from one another,
// so a wrong record size or swapped fields would show.
TEST_F(TerrainFileTest, TablesAndParametersArriveAsWritten) {
    TerrainPlan plan = gridPlan();
    plan.parameters.setDrawStateWord(0x12345678).setMaterialValue(2.5f).setPhysicallyBased(true);
    // The grid already has layer 0, so this becomes layer 1 and the count read back below is 2. It
    // must exist before range 2 can name it.
    plan.layers.push_back({3, 4, 5, 2, 0.5f, 0.25f, {1, 2, 3, 4}});
    plan.ranges[2].key = 0x1234;
    plan.ranges[2].layerCount = 2;
    // With a layer count of 2, the slots in use are layer 1 and then layer 0. The third slot lies
    // beyond the count.
    plan.ranges[2].layers = {1, 0, 0};
    plan.patches[1].flags = 6;
    plan.patches[1].level = 1;
    mgfx::CTerrain* terrain = load(plan);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getKind(), 0u);
    const mgfx::S_TERRAIN_COUNTS& counts = terrain->counts();
    EXPECT_EQ(counts.layers, 2u);
    // One root and its four leaves make five nodes. The leaf count is part of the file and has to
    // agree with the nodes, as the off-by-one cases of the previous test show.
    EXPECT_EQ(counts.nodes, 5u);
    EXPECT_EQ(counts.leaves, 4u);
    EXPECT_EQ(terrain->getLeafCount(), 4u);
    EXPECT_EQ(counts.patches, 4u);
    EXPECT_EQ(counts.vertexBytes, plan.vertexData.size());
    EXPECT_EQ(terrain->parameters().drawStateWord(), 0x12345678u);
    EXPECT_EQ(terrain->parameters().materialValue(), 2.5f);
    EXPECT_EQ(terrain->parameters().cellSize(), 4.0f);
    EXPECT_EQ(terrain->parameters().levelCount(), 2);
    EXPECT_TRUE(terrain->parameters().physicallyBased());
    // At 20 bytes a vertex, a patch of four vertices covers 80 bytes. The out-of-range tests use
    // the same 20 to move a patch by exactly one vertex.
    EXPECT_EQ(terrain->vertexStride(), 20);
    EXPECT_NE(terrain->vertexDeclaration(), nullptr);
    EXPECT_EQ(terrain->layers()[1].secondTexture, 4);
    EXPECT_EQ(terrain->layers()[1].vScale, 0.25f);
    EXPECT_EQ(terrain->ranges()[2].key, 0x1234);
    EXPECT_EQ(terrain->ranges()[2].layers[0], 1);
    EXPECT_EQ(terrain->patches()[1].flags, 6);
    EXPECT_EQ(terrain->patches()[1].vertexOffset, plan.patches[1].vertexOffset);
    // Nodes keep the file's boxes; the root's children are the next nodes in file order.
    const mgfx::S_TERRAIN_NODE* root = terrain->root();
    // Two cells of size 4 make the grid 8 wide, hence a half extent of 4. The last leaf covers 4
    // to 8 on both ground axes, which puts its centre at 6.
    EXPECT_EQ(root->halfExtent[0], 4.0f);
    // The address is worked out in bytes because a node with children takes kTerrainBranchBytes;
    // file node 1 starts right behind the root. Stepping with ordinary pointer arithmetic on the
    // node type would not express that rule.
    EXPECT_EQ(root->children()[0],
              reinterpret_cast<const mgfx::S_TERRAIN_NODE*>(
                  reinterpret_cast<const std::uint8_t*>(root) + mgfx::kTerrainBranchBytes));
    EXPECT_EQ(root->children()[3]->centre[0], 6.0f);
    EXPECT_EQ(root->children()[3]->centre[2], 6.0f);
    EXPECT_EQ(root->children()[3]->patchIndex, 3u);
    // The index data reached the stream unchanged.
    const mgfx::CDX9IndexStream* indices = terrain->indexStream();
    void* data = nullptr;
    // In Direct3D 9 an offset and size of 0 lock the whole buffer. This is an ASSERT because the
    // comparison that follows would otherwise read through a null pointer.
    ASSERT_EQ(indices->m_buffer->Lock(0, 0, &data, d3d9::D3DLOCK_READONLY), d3d9::D3D_OK);
    EXPECT_EQ(std::memcmp(data, plan.indexData.data(), plan.indexData.size()), 0);
    indices->m_buffer->Unlock();
    EXPECT_EQ(terrain->release(), 0);
}

TEST_F(TerrainFileTest, StagedDataFillsTheSameStreamsAndIsFreed) {
    const TerrainPlan plan = gridPlan();
    mgfx::CTerrain* terrain = load(z64test::terrainFile(plan), mgfx::loadTerrainData, &staging);
    ASSERT_NE(terrain, nullptr);
    // Two requests for a file that has both vertex and index data. None may still be live when the
    // load returns, since staging memory only carries the data to the streams.
    EXPECT_EQ(staging.requests(), 2);
    EXPECT_EQ(staging.live(), 0);
    void* data = terrain->vertexStream()->lock(0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, plan.vertexData.data(), plan.vertexData.size()), 0);
    terrain->vertexStream()->unlock();
    EXPECT_EQ(terrain->release(), 0);
}

// ---- Dispatch -------------------------------------------------------------------------------

TEST_F(TerrainFileTest, TheTagChoosesTheKindAndEachKindReaderRefusesTheOther) {
    TerrainPlan blend = gridPlan();
    TerrainPlan cover = gridPlan();
    // The kind is part of the plan, so the two files differ in tag and flag block while describing
    // the same grid.
    cover.cover = true;
    const Bytes blendFile = z64test::terrainFile(blend);
    const Bytes coverFile = z64test::terrainFile(cover);

    mgfx::CTerrain* a = load(blendFile);
    ASSERT_NE(a, nullptr);
    // The loader returns the base type. The dynamic cast proves which class was really created,
    // and the transition-band answer confirms it through the virtual interface.
    EXPECT_NE(dynamic_cast<mgfx::CBlendMapTerrain*>(a), nullptr);
    EXPECT_TRUE(a->usesTransitionBands());
    EXPECT_EQ(a->release(), 0);
    mgfx::CTerrain* b = load(coverFile);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(dynamic_cast<mgfx::CCoverTerrain*>(b), nullptr);
    EXPECT_FALSE(b->usesTransitionBands());
    EXPECT_EQ(b->release(), 0);

    const Loader blendOnly = mgfx::loadBlendMapTerrainData;
    const Loader coverOnly = mgfx::loadCoverTerrainData;
    // Both files are good, as the loads above have shown, so the mismatch between tag and reader
    // is the one thing that can cause these refusals.
    EXPECT_EQ(load(coverFile, blendOnly), nullptr);
    EXPECT_EQ(load(blendFile, coverOnly), nullptr);
    mgfx::CTerrain* c = load(blendFile, blendOnly);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->release(), 0);
    mgfx::CTerrain* d = load(coverFile, coverOnly);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->release(), 0);

    TerrainPlan unknown = gridPlan();
    // Replaces the tag that the plan would otherwise get from its kind with one that belongs to
    // neither.
    unknown.tag = 0x4D475158;
    EXPECT_EQ(load(unknown), nullptr);
    EXPECT_EQ(load(Bytes(blendFile.begin(), blendFile.begin() + 7)), nullptr);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(blendFile.data(), 0, static_cast<std::uint32_t>(blendFile.size()));
    EXPECT_EQ(mgfx::loadTerrainData(nullptr, device, &allocator, nullptr), nullptr);
    EXPECT_EQ(mgfx::loadTerrainData(&stream, nullptr, &allocator, nullptr), nullptr);
    // Since the four good loads account for all eight requests, the six refused ones were turned
    // down before asking the allocator for anything.
    EXPECT_EQ(allocator.requests(), 8);  // the four good loads: block and node scratch each
}

// ---- Embedded files and the height field ------------------------------------------------------

TEST_F(TerrainFileTest, EmbeddedFilesAreReadInFlagOrderAndTheStreamStopsAfterTheLast) {
    installReader();
    const Bytes tail = {'T', 'A', 'I', 'L'};
    TerrainPlan blend = gridPlan();
    // The textures get the widths 2, 4, 8 and 16, so that reading two of them in the wrong order
    // gives a wrong width in both slots.
    blend.layerTextures = textureBytes(1);
    blend.firstBlendTextures = textureBytes(2);
    blend.secondBlendTextures = textureBytes(3);
    blend.heightField = heightFieldBytes();
    blend.materialTextures = textureBytes(4);
    blend.trailing = tail;
    Bytes rest;
    mgfx::CTerrain* terrain =
        load(z64test::terrainFile(blend), mgfx::loadTerrainData, nullptr, &rest);
    ASSERT_NE(terrain, nullptr);
    // The blend textures are reached through the blend-map class. The static cast is valid because
    // this file carries the blend-map tag.
    auto* map = static_cast<mgfx::CBlendMapTerrain*>(terrain);
    EXPECT_EQ(textureWidth(map->layerTextures()), 2u);
    EXPECT_EQ(textureWidth(map->firstBlendTextures()), 4u);
    EXPECT_EQ(textureWidth(map->secondBlendTextures()), 8u);
    EXPECT_EQ(textureWidth(map->materialTextures()), 16u);
    ASSERT_NE(map->heightField(), nullptr);
    // The terrain holds the sole reference, so the reader's initial reference was passed on to it
    // and not counted a second time.
    EXPECT_EQ(map->heightField()->getRefCount(), 1);
    // Exact equality checks both directions: a loader that reads too far loses the start of the
    // tail, and one that stops early leaves bytes in front of it.
    EXPECT_EQ(rest, tail);
    EXPECT_EQ(terrain->release(), 0);

    TerrainPlan cover = gridPlan();
    cover.cover = true;
    cover.layerTextures = textureBytes(1);
    cover.heightField = heightFieldBytes();
    cover.materialTextures = textureBytes(2);
    cover.trailing = tail;
    terrain = load(z64test::terrainFile(cover), mgfx::loadTerrainData, nullptr, &rest);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(textureWidth(terrain->layerTextures()), 2u);
    EXPECT_EQ(textureWidth(terrain->materialTextures()), 4u);
    EXPECT_NE(terrain->heightField(), nullptr);
    EXPECT_EQ(rest, tail);
    EXPECT_EQ(terrain->release(), 0);
}

namespace reader_log {
// The installed reader is a free function with no object to keep state in, so it records its calls
// in these variables. They last across loads, and a test must reset the counter before relying on
// it.
int calls = 0;
mgfx::IMemoryAllocator* allocator = nullptr;
mgfx::CCollisionHeightFieldData* answer(mgfx::IInputStream* stream, mgfx::IMemoryAllocator* given) {
    ++calls;
    allocator = given;
    // Passes the work on to the real reader, so the load behaves as usual and the log only
    // observes it.
    return mgfx::CCollisionHeightFieldData::load(stream, given);
}
}  // namespace reader_log

TEST_F(TerrainFileTest, TheHeightFieldComesFromTheInstalledReaderAndIsKept) {
    TerrainPlan plan = gridPlan();
    plan.heightField = heightFieldBytes();
    const Bytes file = z64test::terrainFile(plan);
    EXPECT_EQ(load(file), nullptr);  // flag set, no reader: refused

    reader_log::calls = 0;
    mgfx::CTerrain::setHeightFieldReader(&reader_log::answer);
    EXPECT_TRUE(mgfx::CTerrain::hasHeightFieldReader());
    mgfx::CTerrain* terrain = load(file);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(reader_log::calls, 1);
    // The height field has to come from the allocator given for the terrain, which is also why a
    // failing allocator can hit it.
    EXPECT_EQ(reader_log::allocator, &allocator);
    mgfx::CCollisionHeightFieldData* field = terrain->heightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getRefCount(), 1);
    EXPECT_EQ(allocator.live(), 2);  // the terrain's block and the height field's
    // The test's own reference takes the count to 2, so the field outlives the terrain and can
    // still be examined after the terrain's release.
    field->addRef();
    EXPECT_EQ(terrain->release(), 0);
    EXPECT_EQ(field->getRefCount(), 1);  // the terrain dropped its reference
    EXPECT_EQ(field->release(), 0);

    // A file without the flag never calls the reader.
    reader_log::calls = 0;
    terrain = load(gridPlan());
    ASSERT_NE(terrain, nullptr);
    // The reader is still installed at this point, so a count of 0 shows that the file's flag
    // decides and not the presence of a reader.
    EXPECT_EQ(reader_log::calls, 0);
    EXPECT_EQ(terrain->heightField(), nullptr);
    EXPECT_EQ(terrain->release(), 0);

    // A bad height field fails the file.
    plan.heightField[0] ^= 0xFF;
    // The plan is written out again, because the bytes made at the start still hold the good
    // height field. XOR with 0xFF flips every bit, so the first byte is certain to differ.
    EXPECT_EQ(load(plan), nullptr);
}

// ---- Lifetime -------------------------------------------------------------------------------

TEST_F(TerrainFileTest, ALoadedTerrainIsOneBlockOfTag21FreedAtTheLastRelease) {
    mgfx::CTerrain* terrain = load(gridPlan());
    ASSERT_NE(terrain, nullptr);
    // The node scratch that a load also requests is gone by now; the terrain's own block is what
    // remains.
    EXPECT_EQ(allocator.live(), 1);
    EXPECT_GT(allocator.getTagUsedSize(21), 0u);
    EXPECT_EQ(allocator.getTagUsedSize(21), allocator.getUsedSize());
    // The terrain's address is the start of its block, so the object and its tables are freed
    // together. A table must not be freed alone or used after the last release.
    EXPECT_EQ(allocator.getBlockSize(terrain), allocator.getUsedSize());
    EXPECT_EQ(terrain->allocator(), &allocator);
    // Every table lies inside the block.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(terrain);
    const auto* end = begin + allocator.getBlockSize(terrain);
    const auto* lastRange =
        reinterpret_cast<const std::uint8_t*>(terrain->ranges() + terrain->counts().ranges);
    EXPECT_GT(reinterpret_cast<const std::uint8_t*>(terrain->layers()), begin);
    // Less-or-equal because the pointer is one past the last range, and it may coincide with the
    // end of the block.
    EXPECT_LE(lastRange, end);
    terrain->addRef();
    EXPECT_EQ(terrain->release(), 1);
    EXPECT_EQ(allocator.live(), 1);
    EXPECT_EQ(terrain->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(TerrainFileTest, DefaultTextureIsTakenOnlyWithoutALayerTextureAndShadersAreCounted) {
    TerrainPlan withLayer = gridPlan();
    withLayer.layerTextures = textureBytes(1);
    mgfx::CTerrain* own = load(withLayer);
    mgfx::CTerrain* bare = load(gridPlan());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(bare, nullptr);
    // Borrowed without a new reference: it stays valid while own or, later, bare still holds the
    // textures.
    mgfx::CDX9TexContext* textures = own->layerTextures();
    EXPECT_FALSE(own->setDefaultTexture(textures));
    EXPECT_FALSE(bare->setDefaultTexture(nullptr));
    // The first offer to a terrain without a layer texture is accepted and counted: one reference
    // from own and one from bare make 2.
    EXPECT_TRUE(bare->setDefaultTexture(textures));
    EXPECT_EQ(bare->layerTextures(), textures);
    EXPECT_EQ(textures->getRefCount(), 2);
    // The slot is now filled, even though by a default, so a second offer is declined. The
    // unchanged count shows that a declined offer takes no reference.
    EXPECT_FALSE(bare->setDefaultTexture(textures));
    EXPECT_EQ(textures->getRefCount(), 2);

    auto* shader = z64test::TestShader::create(device, nullptr, nullptr, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(bare->setSecondShader(shader));
    EXPECT_TRUE(own->setSecondShader(shader));
    // One reference from creation and one from each terrain. Setting null on own then gives one
    // back, which leaves 2.
    EXPECT_EQ(shader->getRefCount(), 3);
    EXPECT_TRUE(own->setSecondShader(nullptr));
    EXPECT_EQ(own->secondShader(), nullptr);
    EXPECT_EQ(shader->getRefCount(), 2);
    // own goes first on purpose of the counts below: the textures it loaded must live on with the
    // single reference that bare holds.
    EXPECT_EQ(own->release(), 0);
    EXPECT_EQ(textures->getRefCount(), 1);
    EXPECT_EQ(bare->release(), 0);
    EXPECT_EQ(shader->getRefCount(), 1);
    // The test's creation reference is the last one, and it has to be given back here.
    EXPECT_EQ(shader->release(), 0);
}

// ---- The depth offset ---------------------------------------------------------------------

TEST(TerrainDepthOffset, TheTwentyFourBitFormatsTakeTheLargerOffset) {
    // Results are compared as bit patterns, so the constants must match exactly and not just
    // closely. Among positive floats the larger pattern is the larger value, so this list gets the
    // larger offset.
    const std::uint32_t coarse[] = {5, 19, 31, 32, 74, 75, 78, 79, 108, 109};
    for (std::uint32_t code : coarse)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mgfx::terrainDepthOffsetFor(code)), 0x395AC000u)
            << code;
    // Many of these codes are neighbours of the first list, such as 4 and 6 around 5, or 76 and 77
    // between 75 and 78. They would expose a range test written in place of the separate codes.
    // The all-ones code shows that unlisted values fall to the smaller offset.
    const std::uint32_t fine[] = {0, 1, 4, 6, 18, 20, 21, 33, 47, 76, 77, 110, 111, 0xFFFFFFFFu};
    for (std::uint32_t code : fine)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mgfx::terrainDepthOffsetFor(code)), 0x37800080u)
            << code;
}

// The device keeps its depth buffer at code 5, so the smaller offset is reached only through
// terrainDepthOffsetFor.
TEST_F(TerrainFileTest, ABlendMapTerrainTakesItsDepthOffsetFromTheDevice) {
    // The bits expected below belong to code 5, which is in the list of the previous test. With
    // another depth format the comparison would mean nothing, so the test stops here.
    ASSERT_EQ(device->getDisplaySetting().depthFormat, 5);
    mgfx::CTerrain* blend = load(gridPlan());
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(blend->depthOffset()), 0x395AC000u);
    EXPECT_EQ(blend->terrainFlags() & mgfx::CTerrain::kDepthOffsetEnabled, 1u);
    TerrainPlan coverPlan = gridPlan();
    coverPlan.cover = true;
    mgfx::CTerrain* cover = load(coverPlan);
    ASSERT_NE(cover, nullptr);
    // A cover terrain leaves both the offset and its flags at zero, although it was loaded on the
    // same device.
    EXPECT_EQ(cover->depthOffset(), 0.0f);
    EXPECT_EQ(cover->terrainFlags(), 0u);
    EXPECT_EQ(cover->release(), 0);
    EXPECT_EQ(blend->release(), 0);
}

// ---- Failure paths --------------------------------------------------------------------------

// A blend-map file with every embedded file and a height field.
TerrainPlan fullPlan(bool cover) {
    TerrainPlan plan = gridPlan();
    // Selects the kind that is written, so one plan serves the failure tests of both readers.
    plan.cover = cover;
    plan.layerTextures = textureBytes(1);
    plan.firstBlendTextures = textureBytes(1);
    plan.secondBlendTextures = textureBytes(1);
    plan.heightField = heightFieldBytes();
    plan.materialTextures = textureBytes(1);
    return plan;
}

// Fails the first request of a load, then the second and so on, until a load gets through
// untouched. That reaches each allocation without the test having to know how many there are, so a
// newly added one is covered by itself.
TEST_F(TerrainFileTest, EveryFailingAllocationGivesNullAndLeavesNothing) {
    installReader();
    for (bool cover : {false, true}) {
        for (bool staged : {false, true}) {
            SCOPED_TRACE(std::string(cover ? "cover" : "blend-map") + (staged ? ", staged" : ""));
            const Bytes file = z64test::terrainFile(fullPlan(cover));
            for (long n = 0;; ++n) {
                // failAt takes a running number counted over the allocator's whole life, so the
                // requests made so far are added. With 7 already made, n = 1 names number 8, the
                // second request of this load.
                allocator.failAt(allocator.requests() + n);
                mgfx::CTerrain* terrain =
                    load(file, mgfx::loadTerrainData, staged ? &staging : nullptr);
                if (terrain) {
                    // Success at n means that the load made no more than n requests. A smaller
                    // value would show that the loop had ended before the known allocations were
                    // tried.
                    EXPECT_GE(n, 2);  // at least the block and the node scratch
                    EXPECT_EQ(terrain->release(), 0);
                    break;
                }
                EXPECT_EQ(allocator.live(), 0) << n;
                EXPECT_EQ(staging.live(), 0) << n;
                EXPECT_EQ(d3d9::liveObjectCount(), liveBefore) << n;
            }
            // The last armed number was never reached and still lies ahead. Without this reset a
            // later load would run into it.
            allocator.failAt(-1);
            if (staged) {
                // Two rounds match the two staging requests of a file with vertex and index data.
                // Here the main allocator works, so the refusal comes from staging alone.
                for (long n = 0; n < 2; ++n) {
                    staging.failAt(staging.requests() + n);
                    EXPECT_EQ(load(file, mgfx::loadTerrainData, &staging), nullptr) << n;
                    EXPECT_EQ(allocator.live(), 0);
                    EXPECT_EQ(staging.live(), 0);
                    EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
                }
                staging.failAt(-1);
            }
        }
    }
}

TEST_F(TerrainFileTest, FailingDeviceCallsGiveNullAndLeaveNothing) {
    installReader();
    struct DeviceCase {
        const char* name;
        d3d9::Op op;
        // failNext hits the first call of its kind. Leaving out the vertex data means no vertex
        // stream is made, so the first buffer or lock call is the one for the index stream.
        bool vertexData;  // false: the failing call meets the index stream
        bool staged;
    };
    const DeviceCase cases[] = {
        {"declaration", d3d9::Op::CreateDeclaration, true, false},
        {"vertex stream", d3d9::Op::CreateBuffer, true, false},
        {"vertex stream, staged", d3d9::Op::CreateBuffer, true, true},
        {"vertex lock", d3d9::Op::Lock, true, false},
        {"index stream", d3d9::Op::CreateBuffer, false, false},
        {"index stream, staged", d3d9::Op::CreateBuffer, false, true},
        {"index lock", d3d9::Op::Lock, false, false},
        {"texture", d3d9::Op::CreateTexture, true, false},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainPlan plan = singlePatchPlan();
        plan.layerTextures = textureBytes(1);
        plan.heightField = heightFieldBytes();
        if (!c.vertexData) {
            plan.vertexData.clear();
            // The range is emptied along with the data, or the file would be refused before the
            // scripted device call was reached.
            plan.ranges[0].vertexSpan = 0;
        }
        // Armed after the plan is built and used up by the load that follows, which is why the
        // second load needs no reset.
        factory->script().failNext(c.op);
        EXPECT_EQ(
            load(z64test::terrainFile(plan), mgfx::loadTerrainData, c.staged ? &staging : nullptr),
            nullptr);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(staging.live(), 0);
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
        // The same file loads once the device answers again.
        mgfx::CTerrain* terrain = load(z64test::terrainFile(plan));
        // Proves that the device call caused the refusal: had the plan itself been bad, this load
        // would fail too.
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->release(), 0);
    }
}

TEST_F(TerrainFileTest, EveryShortFileGivesNullAndLeavesNothing) {
    installReader();
    for (bool cover : {false, true}) {
        const Bytes file = z64test::terrainFile(fullPlan(cover));
        // Cuts the file at every length from 0 to one byte short of complete, so each read in the
        // loader gets to meet the end of the data. The full length is left out here and loaded
        // after the loop as the control.
        for (std::size_t size = 0; size < file.size(); ++size) {
            // ASSERT stops at the first bad length; with EXPECT a single mistake could be reported
            // once for every remaining byte of the file.
            ASSERT_EQ(load(Bytes(file.begin(), file.begin() + static_cast<long>(size))), nullptr)
                << size;
            ASSERT_EQ(allocator.live(), 0) << size;
            ASSERT_EQ(d3d9::liveObjectCount(), liveBefore) << size;
        }
        mgfx::CTerrain* terrain = load(file);
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->release(), 0);
    }
}

// ---- Records that point outside their tables ---------------------------------------------------

// A chain of the given number of levels: each branch's child 0 is the next node, the last node
// a leaf with the one patch.
TerrainPlan chainPlan(std::uint32_t levels) {
    TerrainPlan plan = singlePatchPlan();
    // Copied by value, since clearing the nodes on the next line would leave a reference dangling.
    const z64test::TerrainNodeRecord leaf = plan.nodes[0];
    plan.nodes.clear();
    // Makes levels - 1 branches. For 3 levels, node 0 points to 1, node 1 points to 2, and node 2
    // is the leaf. Writing the test as i + 1 < levels also avoids the wrap that levels - 1 would
    // have at 0.
    for (std::uint32_t i = 0; i + 1 < levels; ++i) {
        // Starting from the leaf's record keeps its patch index, so all nodes of the chain name
        // the one existing patch and depth is the only thing that varies.
        z64test::TerrainNodeRecord branch = leaf;
        branch.flags = 1 | 4;
        branch.children = {static_cast<std::int32_t>(i + 1), -1, -1, -1};
        plan.nodes.push_back(branch);
    }
    plan.nodes.push_back(leaf);
    return plan;
}

// The cases come in pairs where possible: the last accepted value and the first refused one, such
// as 32 and 33 levels. The node cases also cover links that would turn the tree into a loop, and
// the huge counts must be refused without their sizes wrapping to something small.
TEST_F(TerrainFileTest, RecordsThatLeaveTheirTablesAreRefused) {
    installReader();
    // The letters in the case names are table sizes, which for this grid are N = 5 nodes, P = 4
    // patches, R = 4 ranges, and L and M = 1. Numbering starts at 0, so a value equal to the size
    // is the first one outside.
    const std::vector<FileCase> cases = {
        {"node patch at P", [](TerrainPlan& p) { p.nodes[1].patchIndex = 4; }, false, nullptr},
        {"node without geometry: its patch index is not read",
         [](TerrainPlan& p) {
             p.nodes[1].flags = 4;
             // Far beyond the four patches, so the file can load only if the index is ignored for
             // a node without geometry.
             p.nodes[1].patchIndex = 99;
         },
         true, nullptr},
        {"child at N", [](TerrainPlan& p) { p.nodes[0].children[2] = 5; }, false, nullptr},
        {"node reached twice", [](TerrainPlan& p) { p.nodes[0].children[2] = 1; }, false, nullptr},
        {"root as its own child", [](TerrainPlan& p) { p.nodes[0].children[0] = 0; }, false,
         nullptr},
        {"32 levels", [](TerrainPlan& p) { p = chainPlan(32); }, true, nullptr},
        {"33 levels", [](TerrainPlan& p) { p = chainPlan(33); }, false, nullptr},
        {"material -1", [](TerrainPlan& p) { p.patches[2].material = -1; }, false, nullptr},
        {"material M", [](TerrainPlan& p) { p.patches[2].material = 1; }, false, nullptr},
        {"first range plus count past R", [](TerrainPlan& p) { p.patches[3].firstRange = 4; },
         false, nullptr},
        {"range count past R", [](TerrainPlan& p) { p.patches[3].rangeCount = 2; }, false, nullptr},
        {"group B end past the count", [](TerrainPlan& p) { p.patches[0].endB = 2; }, false,
         nullptr},
        {"group C end past the count", [](TerrainPlan& p) { p.patches[0].endC = 2; }, false,
         nullptr},
        {"group D end past the count", [](TerrainPlan& p) { p.patches[0].endD = 2; }, false,
         nullptr},
        {"group end before its start is empty, not refused",
         [](TerrainPlan& p) {
             // Group C would run from 1, where B ends, back to 0. The ends are within the patch's
             // range count, so the group counts as empty. Code that walks the groups must
             // therefore not assume that end minus start is positive.
             p.patches[0].endB = 1;
             p.patches[0].endC = 0;
             p.patches[0].endD = 0;
         },
         true, nullptr},
        {"four layers", [](TerrainPlan& p) { p.ranges[1].layerCount = 4; }, false, nullptr},
        {"layer index at L",
         [](TerrainPlan& p) {
             p.ranges[1].layerCount = 3;
             // The first two slots are good and the third holds 1, which equals L. The case fails
             // if the check stops before the last slot in use.
             p.ranges[1].layers = {0, 0, 1};
         },
         false, nullptr},
        {"unused layer slots are not read",
         [](TerrainPlan& p) {
             p.ranges[1].layerCount = 1;
             // Just the first slot is in use, so the two values of 200 are allowed although no
             // such layer exists.
             p.ranges[1].layers = {0, 200, 200};
         },
         true, nullptr},
        {"vertex span ends at the data's end",
         [](TerrainPlan& p) {
             // The last patch's four vertices end exactly at V.
             p.ranges[3].minVertex = 0;
         },
         true, nullptr},
        {"vertex span one past the data", [](TerrainPlan& p) { p.ranges[3].vertexSpan = 5; }, false,
         nullptr},
        {"vertex offset past the data", [](TerrainPlan& p) { p.patches[3].vertexOffset += 20; },
         false, nullptr},
        {"vertex span that would wrap",
         [](TerrainPlan& p) { p.ranges[0].vertexSpan = 0xFFFFFFFFu; }, false, nullptr},
        {"indices one past the data", [](TerrainPlan& p) { p.ranges[3].indexCount = 5; }, false,
         nullptr},
        {"start index past the data", [](TerrainPlan& p) { p.ranges[3].startIndex = 1; }, false,
         nullptr},
        {"first index past the data", [](TerrainPlan& p) { p.patches[3].indexByteOffset += 2; },
         false, nullptr},
        {"index size 0", [](TerrainPlan& p) { p.parameters.setIndexSize(0); }, false, nullptr},
        {"index size 1", [](TerrainPlan& p) { p.parameters.setIndexSize(1); }, false, nullptr},
        {"index size 3", [](TerrainPlan& p) { p.parameters.setIndexSize(3); }, false, nullptr},
        {"index size 8", [](TerrainPlan& p) { p.parameters.setIndexSize(8); }, false, nullptr},
        {"four vertex elements", [](TerrainPlan& p) { p.vertexFormat.elementCount = 4; }, false,
         nullptr},
        {"leaf count above the node count",
         [](TerrainPlan& p) {
             p.counts.nodes = 5;
             // Nodes minus leaves would be 5 - 6, which wraps to a huge number in unsigned
             // arithmetic, so the two counts have to be compared before being subtracted.
             p.counts.leaves = 6;
         },
         false, nullptr},
        {"huge node count", [](TerrainPlan& p) { p.counts.nodes = 0xFFFFFFFFu; }, false, nullptr},
        {"huge branch count",
         [](TerrainPlan& p) {
             p.counts.nodes = 0xFFFFFFFFu;
             // With no leaves, all of the claimed nodes count as branches, so this reaches the
             // size calculation for branches where the case above has leaves as well.
             p.counts.leaves = 0;
         },
         false, nullptr},
        {"huge layer count", [](TerrainPlan& p) { p.counts.layers = 0xFFFFFFFFu; }, false, nullptr},
        {"huge range count", [](TerrainPlan& p) { p.counts.ranges = 0x80000000u; }, false, nullptr},
        {"vertex size past the file",
         [](TerrainPlan& p) {
             // One byte more than the plan holds, so the file ends before the sizes in its counts
             // are satisfied.
             p.counts.vertexBytes = static_cast<std::uint32_t>(p.vertexData.size() + 1);
         },
         false, nullptr},
        {"every node a leaf: the branch overruns the node area",
         [](TerrainPlan& p) { p.counts.leaves = 5; }, false, nullptr},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainPlan plan = gridPlan();
        c.change(plan);
        mgfx::CTerrain* terrain = load(plan);
        EXPECT_EQ(terrain != nullptr, c.loads);
        if (terrain) {
            EXPECT_EQ(terrain->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        // Some refusals may come after device objects were made, so these are counted for every
        // case along with the memory.
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    }
}

}  // namespace terrain_file_test
