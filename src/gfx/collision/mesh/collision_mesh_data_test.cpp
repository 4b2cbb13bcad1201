// Tests of triangle-mesh data and its loaders: "OC9V" files (through the world) and "HVB_" blocks
// read back, every damaged block is refused with nothing left allocated, triangles and planes
// read by the winding, and the objects live and die through their allocator.
#include "gfx/collision/mesh/collision_mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gfx/collision/world/collision_world.h"
#include "gfx/collision/shape/collision_vector.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "gfx/collision/world/collision_object_set.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system_test_support.h"
#include "testing/byte_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace mgfx {
namespace {

using MeshBytes = std::vector<std::uint8_t>;

// The mesh data of a file read by the world (which must exist), with one reference.
CCollisionMeshData* meshDataTestRead(const MeshBytes& bytes) {
    // The world hands back an object set, and the mesh data hangs off that set. The result is null
    // both when the world refuses the bytes and when the set carries no mesh data, so a caller
    // that expects a refusal can just compare with null.
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CCollisionObjectSet* set = getCollisionWorld()->loadMeshData(stream);
    if (set == nullptr) return nullptr;
    CCollisionMeshData* data = set->getMeshData();
    // This reference has to be taken before the set is released, because the set's own reference
    // goes with the set. Afterwards the caller's is the only one left, which is why a freshly read
    // mesh reports a count of 1.
    if (data != nullptr) data->addRef();
    set->release();
    return data;
}

// Files are read by the world.
class CollisionMeshDataFile : public ::testing::Test {
protected:
    // A new fixture object is made for each test, so each test gets its own world.
    // meshDataTestRead uses the current world without checking for null and relies on this member
    // being alive.
    z64test::ScopedCollisionWorld world;
};

// Planes off means that the data ends up without a plane table, even when the block brings one
// along. Passing true asks for a table to be built while loading.
CCollisionMeshData* meshDataTestCreate(const MeshBytes& block, IMemoryAllocator* allocator,
                                       bool planes = false) {
    return createCollisionMeshData(block.data(), block.size(), allocator, planes);
}

// Copies the four bytes in host order and does not check the range, so at + 4 must not go past the
// end of the vector. With memcpy the offset need not be a multiple of 4.
void meshDataTestPutWord(MeshBytes& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

std::uint32_t meshDataTestWord(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Four vertices and two triangles that share the edge from 0 to 2. Only the last vertex is raised,
// so the height 2.5 shows up in the bounds as max.y and nowhere else by accident.
z64test::CollisionMeshSource meshDataTestQuad() {
    return {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2.5f, 10}}, {{0, 1, 2}, {0, 2, 3}}};
}

// A chain of levels nodes, each the only child of the one before, ending in a leaf with one
// triangle; the root's firstChild is written as rootFirstChild.
MeshBytes meshDataTestChain(std::uint32_t levels, std::int32_t rootFirstChild = 1) {
    // The 48 zero bytes are the block header. Its words are filled in as the tables become known:
    // node table offset at 20, triangle count at 24, triangle table offset at 28, vertex table
    // offset at 36 and total length at 12. The plane table offset at 40 stays 0, for no table.
    MeshBytes block(48, 0);
    std::memcpy(block.data(), "HVB_", 4);
    meshDataTestPutWord(block, 4, 50);
    meshDataTestPutWord(block, 20, 48);
    meshDataTestPutWord(block, 24, 1);
    for (std::uint32_t i = 0; i < levels; ++i) {
        // A node takes 48 bytes: eight floats for the bounds, max before min, then child count,
        // first child, triangle count and first triangle as words.
        for (float v : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            z64test::appendFloat(block, v);
        const bool leaf = i + 1 == levels;
        z64test::appendWord(block, leaf ? 0 : 1);
        // The first child is counted in nodes from the node itself, so 1 means the node right
        // behind it. That lets every inner node of the chain hold the same value, and a huge value
        // in the root points far past the block.
        z64test::appendWord(block,
                            leaf ? 0 : static_cast<std::uint32_t>(i == 0 ? rootFirstChild : 1));
        z64test::appendWord(block, leaf ? 1 : 0);
        z64test::appendWord(block, 0);
    }
    // The offset is taken before the indices are appended, so it names their start. For two levels
    // it is 48 + 2 * 48 = 144; the three indices end at 150, padding brings the vertex table to
    // 160, and three vertices of 16 bytes make a block of 208 bytes.
    meshDataTestPutWord(block, 28, static_cast<std::uint32_t>(block.size()));
    for (std::uint16_t index : {0, 1, 2}) z64test::appendHalf(block, index);
    while (block.size() % 16 != 0) block.push_back(0);
    meshDataTestPutWord(block, 36, static_cast<std::uint32_t>(block.size()));
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        z64test::appendFloat(block, v);
    // The length can be written only now, when the last table is in place.
    meshDataTestPutWord(block, 12, static_cast<std::uint32_t>(block.size()));
    return block;
}

// Releases the object and checks the allocator is empty afterwards.
void meshDataTestDrop(CCollisionMeshData* data, const z64test::FailingAllocator& allocator) {
    // A failed assertion returns from this helper only and not from the calling test, but it does
    // keep the null pointer from being used below.
    ASSERT_NE(data, nullptr);
    // The returned count must be 0, so the caller has to hold the last reference. Only then can
    // the allocator be expected to have nothing live, which also means that no other object may
    // still be using it.
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
}

// Vertices are compared position by position, so the same three corners in another winding do not
// count as the same triangle.
bool meshDataTestSameTriangle(const SCollisionTriangle& a, const SCollisionTriangle& b) {
    return equals4(a.vertices[0], b.vertices[0]) && equals4(a.vertices[1], b.vertices[1]) &&
           equals4(a.vertices[2], b.vertices[2]) && equals4(a.plane, b.plane);
}

TEST_F(CollisionMeshDataFile, WrittenFileReadsBackWithItsVerticesAndTriangles) {
    const MeshBytes file = z64test::collisionMeshFile(meshDataTestQuad());
    CCollisionMeshData* mesh = meshDataTestRead(file);
    ASSERT_NE(mesh, nullptr);
    // The set that brought the data is already gone here, so the one reference belongs to the
    // test.
    EXPECT_EQ(mesh->getRefCount(), 1);
    const std::vector<std::array<float, 3>> vertices = {
        {0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2.5f, 10}};
    const std::uint16_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    ASSERT_EQ(mesh->triangleCount(), 2u);
    for (std::uint32_t t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh->triangleIndices(t)[k], triangles[t][k]);
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector4& v = mesh->vertices()[i];
        EXPECT_EQ((std::array<float, 3>{v.x, v.y, v.z}), vertices[i]) << i;
    }
    // The tree the file carries: one leaf over both triangles, bounds max then min.
    const SCollisionMeshNode* root = mesh->rootNode();
    EXPECT_TRUE(root->isLeaf());
    EXPECT_EQ(root->triangleCount, 2u);
    EXPECT_EQ(root->firstTriangle, 0);
    EXPECT_EQ(root->bounds.max.y, 2.5f);
    EXPECT_EQ(root->bounds.min.z, 0.0f);
    EXPECT_FALSE(mesh->hasPlanes());
    EXPECT_EQ(mesh->release(), 0);

    // Extra header bytes are skipped.
    MeshBytes extra(file.begin(), file.begin() + 16);
    // Byte 9 of the file header gives the number of extra bytes between the 16-byte header and the
    // block. The total at offset 12 counts them too, so both fields must change together for the
    // file to stay valid.
    extra[9] = 8;
    meshDataTestPutWord(extra, 12, static_cast<std::uint32_t>(file.size() + 8));
    extra.insert(extra.end(), 8, 0xAB);
    extra.insert(extra.end(), file.begin() + 16, file.end());
    mesh = meshDataTestRead(extra);
    ASSERT_NE(mesh, nullptr);
    // The last index comes out as 3 only if the block was looked for 8 bytes further on, behind
    // the 0xAB filler.
    EXPECT_EQ(mesh->triangleIndices(1)[2], 3u);
    mesh->release();
}

TEST_F(CollisionMeshDataFile, DamagedFilesAreRefused) {
    const MeshBytes good = z64test::collisionMeshFile(meshDataTestQuad());
    const std::size_t block = z64test::kCollisionFileBlockAt;
    // One change to an otherwise good file: an offset and the value to put there. Single bytes are
    // needed for header fields that share a word, since writing a whole word at offset 10 would
    // also overwrite the content kind and the start of the total.
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint32_t word;  // written as a whole word unless byte is set
        bool byte;
    };
    // Offsets below 16 lie in the file header, and the others are in the block behind it. The
    // lengths in the header bytes are read as signed, so 0x80 and 0xFF stand for negative numbers.
    // A total of 16 + 47 leaves the block one byte short of its own 48-byte header.
    const std::vector<Damage> damages = {
        {"file tag", 0, 0x5639434E, false},
        {"file version 49", 4, 49, false},
        {"negative extra length", 9, 0x80, true},
        {"no entries", 10, 0, true},
        {"negative entry count", 10, 0xFF, true},
        {"content kind 2", 11, 2, true},
        {"total beyond the bytes", 12, static_cast<std::uint32_t>(good.size() + 1), false},
        {"total shorter than a block header", 12, 16 + 47, false},
        {"total beyond the limit", 12, kCollisionFileMaxBytes + 1, false},
        {"block tag", block, 0x5F425649, false},
        {"block version", block + 4, 49, false},
        {"block beyond the file", block + 12, static_cast<std::uint32_t>(good.size()), false},
        {"no triangles", z64test::kCollisionBlockTriangleCountAt, 0, false},
        {"triangles beyond the block", z64test::kCollisionBlockTriangleCountAt, 0x40000000, false},
        {"triangle table beyond the block", block + 28, 0xFFFFFFF0, false},
        {"vertex table beyond the block", z64test::kCollisionBlockVertexOffsetAt, 0xFFFFFFF0,
         false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Starting from a fresh copy each time keeps the changes from adding up, so a refusal can
        // be put down to the one named in the trace.
        MeshBytes bad = good;
        if (d.byte) {
            bad[d.at] = static_cast<std::uint8_t>(d.word);
        } else {
            meshDataTestPutWord(bad, d.at, d.word);
        }
        EXPECT_EQ(meshDataTestRead(bad), nullptr);
    }

    // An index past the vertices the block holds, and a vertex that is not a number.
    z64test::CollisionMeshSource quad = meshDataTestQuad();
    MeshBytes file = z64test::collisionMeshFile(quad);
    // Counted from the start of the file: 16 bytes of file header, 48 of block header, 48 for the
    // single node, then five indices of two bytes, which gives 122.
    const std::uint32_t lastIndexAt = 16 + 48 + 48 + 5 * 2;  // the second triangle's third index
    // The quad has vertices 0 to 3, so 4 is the smallest index that is out of range. Writing the
    // low byte is enough because the high byte of the index is already 0.
    file[lastIndexAt] = 4;
    EXPECT_EQ(meshDataTestRead(file), nullptr);
    // The file is written again from the source here, so the index changed above is good again and
    // only the vertex differs.
    quad.vertices[2][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(meshDataTestRead(z64test::collisionMeshFile(quad)), nullptr);

    // Every cut of the file.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(meshDataTestRead(MeshBytes(good.begin(), good.begin() + static_cast<long>(cut))),
                  nullptr);
    }
}

TEST(CollisionMeshData, EveryDamagedBlockIsRefusedWithNothingLeftAllocated) {
    const z64test::CollisionMeshSource floor = z64test::collisionMeshFloor(3, 4.0f);  // 18
    const z64test::CollisionMeshSource two = z64test::collisionMeshTwoLevels();
    const std::size_t floorBytes = z64test::collisionMeshBlock(floor).size();
    // A row names a source mesh and the way the writer should bend its block. The source is held
    // by pointer, so the meshes above must outlive the table.
    struct Row {
        const char* what;
        const z64test::CollisionMeshSource* source;
        z64test::CollisionMeshBlockOptions options;
    };
    using Options = z64test::CollisionMeshBlockOptions;
    // Starts from the default options and lets the row change what it needs, so everything not
    // mentioned in a row stays as in a good block.
    const auto with = [](auto set) {
        Options o;
        set(o);
        return o;
    };
    // Offsets measured back from the end let a table start inside the block and still run out of
    // it. At size - 32 a 48-byte node does not fit, and at size - 16 there is room for one plane
    // where 18 are needed.
    const auto size = static_cast<std::uint32_t>(floorBytes);
    // The unaligned vertex table is placed with care: the floor has 4 * 4 = 16 vertices of 16
    // bytes, so a table at size - 256 - 2 ends two bytes before the end of the block. It fits, and
    // alignment alone is left as the reason to refuse it.
    const std::vector<Row> rows = {
        {"version 49", &floor, with([](Options& o) { o.version = 49; })},
        {"length beyond the bytes", &floor, with([&](Options& o) { o.lengthField = size + 16; })},
        {"length below the header", &floor, with([](Options& o) { o.lengthField = 47; })},
        {"block cut short", &floor, with([&](Options& o) { o.length = floorBytes - 1; })},
        {"node table outside", &floor, with([&](Options& o) { o.nodeOffset = size - 32; })},
        {"node table unaligned", &floor, with([](Options& o) { o.nodeOffset = 50; })},
        {"node table in the header", &floor, with([](Options& o) { o.nodeOffset = 0; })},
        {"no triangles", &floor, with([](Options& o) { o.triangleCountField = 0; })},
        {"triangle count beyond", &floor,
         with([](Options& o) { o.triangleCountField = 0x40000000; })},
        {"triangle table outside", &floor, with([](Options& o) { o.triangleOffset = 0xFFFFFFF0; })},
        {"triangle table odd", &floor, with([](Options& o) { o.triangleOffset = 48 * 3 + 1; })},
        {"vertex table outside", &floor, with([&](Options& o) { o.vertexOffset = size; })},
        {"vertex table far outside", &floor, with([](Options& o) { o.vertexOffset = 0xFFFFFFF0; })},
        {"vertex table unaligned", &floor,
         with([&](Options& o) { o.vertexOffset = size - 16 * 16 - 2; })},
        {"plane table outside", &floor, with([&](Options& o) { o.planeOffset = size - 16; })},
        {"plane table unaligned", &floor, with([](Options& o) {
             o.planes = true;
             o.planeOffset = 50;
         })},
        {"nine children", &floor, with([](Options& o) {
             // Eight is the largest child count a node may have, as the test of the written trees
             // shows, so nine is the first one over the limit.
             o.children = 8;
             o.nineChildren = true;
         })},
        {"child before its parent", &two, with([](Options& o) { o.childBeforeParent = true; })},
        {"a single leaf naming itself", &floor, with([](Options& o) {
             // Leaves of up to 100 take in all 18 triangles, so the tree is a single node and the
             // child reference can only point back at that node.
             o.leafSize = 100;
             o.childBeforeParent = true;
         })},
        {"child shared by two parents", &two, with([](Options& o) { o.sharedChild = true; })},
        {"index past the vertices", &floor, with([](Options& o) { o.indexPastVertices = true; })},
        {"index past the vertices, planes", &floor, with([](Options& o) {
             // The same bad index with a plane table asked for in the block, because building
             // planes reads vertices through the indices and must not do so before they are
             // checked.
             o.planes = true;
             o.indexPastVertices = true;
         })},
        {"leaf range past the triangles", &floor,
         with([](Options& o) { o.leafRangePastTriangles = true; })},
    };
    z64test::FailingAllocator allocator;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const MeshBytes bad = z64test::collisionMeshBlock(*row.source, row.options);
        // Each block goes in three ways: from memory, from memory with planes built, and through a
        // stream. All three have to refuse it, and the count of live allocations is checked
        // afterwards for the three together.
        EXPECT_EQ(meshDataTestCreate(bad, &allocator), nullptr);
        EXPECT_EQ(meshDataTestCreate(bad, &allocator, true), nullptr);
        CByteArrayInputStream stream;
        stream.setBuffer(bad.data(), 0, static_cast<std::uint32_t>(bad.size()));
        EXPECT_EQ(readCollisionMeshData(stream, &allocator), nullptr);
        EXPECT_EQ(allocator.live(), 0);
    }

    // Blocks built by hand: a tree deeper than 64 levels, a root whose child lies past the
    // block, and a tree with no triangle under its root.
    meshDataTestDrop(meshDataTestCreate(meshDataTestChain(64), &allocator), allocator);
    EXPECT_EQ(meshDataTestCreate(meshDataTestChain(65), &allocator), nullptr);
    EXPECT_EQ(meshDataTestCreate(meshDataTestChain(2, 0x01000000), &allocator), nullptr);
    MeshBytes empty = z64test::collisionMeshBlock(two);
    // The word at 20 is the offset of the node table. The root fills its first 48 bytes, so the
    // two leaves start right behind it.
    const std::size_t leaves = meshDataTestWord(empty.data() + 20) + 48;
    // The triangle count sits 40 bytes into a node: 32 bytes of bounds, then child count and first
    // child.
    meshDataTestPutWord(empty, leaves + 40, 0);
    meshDataTestDrop(meshDataTestCreate(empty, &allocator), allocator);  // an empty leaf is fine
    // The second leaf lies one node of 48 bytes further on. With both counts at 0 no triangle can
    // be reached from the root, although the header still announces some.
    meshDataTestPutWord(empty, leaves + 48 + 40, 0);
    EXPECT_EQ(meshDataTestCreate(empty, &allocator), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    EXPECT_EQ(meshDataTestCreate(empty, &allocator, true), nullptr);
    // A byte count below the length field, and no block at all.
    const MeshBytes good = z64test::collisionMeshBlock(floor);
    // Here the block itself is intact and only the byte count passed in is one too small. The
    // length in the header must not be believed beyond what the caller says is there.
    EXPECT_EQ(createCollisionMeshData(good.data(), good.size() - 1, &allocator, false), nullptr);
    // The length of 100 is more than a header needs, so the null pointer itself has to be noticed
    // before anything is read.
    EXPECT_EQ(createCollisionMeshData(nullptr, 100, &allocator, false), nullptr);
    EXPECT_EQ(allocator.live(), 0);
}

TEST(CollisionMeshData, WrittenTreesOfEveryShapeAreAcceptedWithTheirLeavesCoveringEveryTriangle) {
    const z64test::CollisionMeshSource floor = z64test::collisionMeshFloor(5, 2.0f);  // 50
    z64test::FailingAllocator allocator;
    // Runs 8 * 3 = 24 tree shapes over the same 50 triangles, from one triangle per leaf up to a
    // leaf size larger than the whole mesh.
    for (std::uint32_t children = 1; children <= 8; ++children) {
        for (std::uint32_t leafSize : {1u, 3u, 64u}) {
            SCOPED_TRACE(testing::Message() << children << " children, leaves of " << leafSize);
            z64test::CollisionMeshBlockOptions options;
            options.children = children;
            options.leafSize = leafSize;
            // The written block is a temporary that is gone after this statement, so the walk
            // below reads the copy held by the data.
            CCollisionMeshData* data =
                meshDataTestCreate(z64test::collisionMeshBlock(floor, options), &allocator);
            ASSERT_NE(data, nullptr);
            // Counts how often each triangle turns up in a leaf.
            std::vector<int> seen(data->triangleCount(), 0);
            // Nodes still to be visited. The order does not matter, because only the counts are
            // looked at in the end.
            std::vector<const SCollisionMeshNode*> open = {data->rootNode()};
            while (!open.empty()) {
                const SCollisionMeshNode* node = open.back();
                open.pop_back();
                EXPECT_LE(node->childCount, std::max(children, 1u));
                for (std::uint32_t i = 0; i < node->childCount; ++i) open.push_back(node->child(i));
                if (node->isLeaf()) {
                    // A single child cannot split: its leaf holds everything.
                    if (children > 1) {
                        EXPECT_LE(node->triangleCount, leafSize);
                    }
                    for (std::uint32_t t = 0; t < node->triangleCount; ++t)
                        ++seen[static_cast<std::size_t>(node->firstTriangle) + t];
                }
            }
            // Counting the ones catches both kinds of mistake: a triangle left out stays at 0 and
            // one held by two leaves reaches 2, and either way fewer than 50 ones remain.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 50);
            meshDataTestDrop(data, allocator);
        }
    }
}

TEST(CollisionMeshData, CreatedDataCopiesTheBlockAndOwnsOneReferenceFromItsAllocator) {
    z64test::CollisionMeshBlockOptions options;
    options.planes = true;  // a plane table in the block: set aside unless planes are built
    const MeshBytes block =
        z64test::collisionMeshBlock(z64test::collisionMeshBoxRoom(2.0f), options);
    // Makes sure that the block really brings a plane table, since the checks for its absence
    // below would otherwise show nothing.
    ASSERT_NE(meshDataTestWord(block.data() + 40), 0u);
    z64test::FailingAllocator allocator;
    CCollisionMeshData* data = meshDataTestCreate(block, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(data->allocator(), &allocator);
    // Object and block share one allocation: the head comes first and the copied block follows it,
    // 32 bytes in and on a 16-byte boundary.
    EXPECT_EQ(allocator.live(), 1);
    EXPECT_EQ(allocator.getTagUsedSize(28), CCollisionMeshData::kHeadSize + block.size());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data->block()) % 16, 0u);
    EXPECT_EQ(data->block(), reinterpret_cast<const std::uint8_t*>(data) + 32);
    EXPECT_EQ(data->blockLength(), block.size());
    EXPECT_FALSE(data->hasPlanes());
    // Byte for byte, but for the plane-table offset (the tree check leaves no mark behind).
    MeshBytes expected = block;
    // The word at 40 is the plane table offset. It is cleared in the copy, while the table's bytes
    // stay where they were and are compared along with the rest.
    meshDataTestPutWord(expected, 40, 0);
    EXPECT_EQ(std::memcmp(data->block(), expected.data(), expected.size()), 0);
    // Both calls return the count after the change, so 2 and then 1. The object must still be live
    // after the first release.
    EXPECT_EQ(data->addRef(), 2);
    EXPECT_EQ(data->release(), 1);
    EXPECT_EQ(allocator.live(), 1);
    meshDataTestDrop(data, allocator);

    // With planes built the table follows the block, one plane per triangle.
    data = meshDataTestCreate(block, &allocator, true);
    ASSERT_NE(data, nullptr);
    // The built table adds 16 bytes per triangle to the space of the plain load.
    EXPECT_EQ(allocator.getTagUsedSize(28),
              CCollisionMeshData::kHeadSize + block.size() + 16 * data->triangleCount());
    ASSERT_TRUE(data->hasPlanes());
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(data->planes()),
              data->block() + data->blockLength());
    // The offset is counted from the start of the block, so an offset equal to the block's length
    // names the first byte behind it. The table that came with the block is not used.
    EXPECT_EQ(meshDataTestWord(data->block() + 40), block.size());
    meshDataTestDrop(data, allocator);

    // A block of odd length gets its built table on the next 16-byte boundary, planes intact.
    MeshBytes odd = block;
    // The length field has to grow with the bytes, or the three extra ones would not belong to the
    // block. The block was a multiple of 16 long, so the end now lies 3 past a boundary and the
    // table moves up to 16 past it.
    odd.resize(block.size() + 3, 0);
    meshDataTestPutWord(odd, 12, static_cast<std::uint32_t>(odd.size()));
    data = meshDataTestCreate(odd, &allocator, true);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasPlanes());
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(data->planes()),
              data->block() + block.size() + 16);
    for (std::uint32_t i = 0; i < data->triangleCount(); ++i) {
        // The first read goes through the stored table by triangle number, the second is given
        // only the vertex indices. Equal planes mean that the table was neither shifted nor
        // overwritten.
        SCollisionTriangle stored, fetched;
        data->leafTriangle(stored, i, false);
        data->getTriangle(fetched, data->triangleIndices(i), false);
        EXPECT_TRUE(equals4(stored.plane, fetched.plane)) << i;
    }
    meshDataTestDrop(data, allocator);

    // The stream reader keeps no plane table either, and frees the block of a short stream.
    CByteArrayInputStream stream;
    stream.setBuffer(block.data(), 0, static_cast<std::uint32_t>(block.size()));
    data = readCollisionMeshData(stream, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasPlanes());
    EXPECT_EQ(std::memcmp(data->block(), expected.data(), expected.size()), 0);
    meshDataTestDrop(data, allocator);
    // The cuts stand for an empty stream, a header one byte short, a header with nothing behind
    // it, and a block missing its last byte.
    for (std::uint32_t cut : {0u, 47u, 48u, static_cast<std::uint32_t>(block.size() - 1)}) {
        SCOPED_TRACE(cut);
        stream.setBuffer(block.data(), 0, cut);
        EXPECT_EQ(readCollisionMeshData(stream, &allocator), nullptr);
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(CollisionMeshData, FailingRequestsAtEveryStepLeaveNothingAllocated) {
    const MeshBytes block = z64test::collisionMeshBlock(z64test::collisionMeshTwoLevels());
    // A way to load a mesh, with the number of allocations it is expected to make. The functions
    // hold the block by reference, so it must stay alive as long as the table does.
    struct Loader {
        const char* what;
        long requests;
        std::function<CCollisionMeshData*(IMemoryAllocator*)> load;
    };
    const std::vector<Loader> loaders = {
        {"block", 1, [&](IMemoryAllocator* a) { return meshDataTestCreate(block, a); }},
        {"block with planes", 1,
         [&](IMemoryAllocator* a) { return meshDataTestCreate(block, a, true); }},
        {"block stream", 1,
         [&](IMemoryAllocator* a) {
             // A stream of its own for every call, so that each load begins at the first byte.
             CByteArrayInputStream stream;
             stream.setBuffer(block.data(), 0, static_cast<std::uint32_t>(block.size()));
             return readCollisionMeshData(stream, a);
         }},
    };
    for (const Loader& loader : loaders) {
        SCOPED_TRACE(loader.what);
        for (long n = 0; n < loader.requests; ++n) {
            // The argument is the number of requests that are granted before the allocator starts
            // to refuse. With n = 0 the very first one fails.
            z64test::FailingAllocator allocator(n);
            EXPECT_EQ(loader.load(&allocator), nullptr) << n;
            EXPECT_EQ(allocator.live(), 0);
        }
        z64test::FailingAllocator allocator(loader.requests);
        CCollisionMeshData* data = loader.load(&allocator);
        // Granting exactly the listed number must be enough, and all of it must be used. A loader
        // that began to ask for more would fail here, a sign that its number in the table, and
        // with it the range of the loop above, has to be raised.
        EXPECT_EQ(allocator.requests(), loader.requests);
        EXPECT_EQ(allocator.live(), 1);
        meshDataTestDrop(data, allocator);
    }
}

TEST(CollisionMeshData, HeaderTestTakesTagAndVersion) {
    MeshBytes header = z64test::collisionMeshBlock(z64test::collisionMeshTwoLevels());
    EXPECT_TRUE(isMeshDataHeader(header.data()));
    // Newer versions pass as well: 50 and 51 are taken, 49 is not.
    meshDataTestPutWord(header, 4, 51);
    EXPECT_TRUE(isMeshDataHeader(header.data()));
    meshDataTestPutWord(header, 4, 49);
    EXPECT_FALSE(isMeshDataHeader(header.data()));
    // The version is put back first, so that the next refusal is due to the tag alone.
    meshDataTestPutWord(header, 4, 50);
    header[3] = 'X';
    EXPECT_FALSE(isMeshDataHeader(header.data()));
    EXPECT_FALSE(isMeshDataHeader(nullptr));
}

TEST(CollisionMeshData, TrianglesReadByTheWindingWithAndWithoutStoredPlanes) {
    // One triangle at y = 3 facing +y: its plane is (0, 1, 0, -3).
    const z64test::CollisionMeshSource one = {{{0, 3, 0}, {0, 3, 1}, {1, 3, 0}}, {{0, 1, 2}}};
    const MeshBytes block = z64test::collisionMeshBlock(one);
    z64test::FailingAllocator allocator;
    CCollisionMeshData* bare = meshDataTestCreate(block, &allocator);
    CCollisionMeshData* planed = meshDataTestCreate(block, &allocator, true);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(planed, nullptr);
    EXPECT_TRUE(equals4(planed->planes()[0], Vector4{0, 1, 0, -3}));

    SCollisionTriangle t;
    // Reading with the winding flipped swaps the second and third vertex and negates all four
    // numbers of the plane, so (0, 1, 0, -3) becomes (0, -1, 0, 3). The first vertex stays in
    // place.
    planed->leafTriangle(t, 0, true);
    EXPECT_TRUE(equals4(t.plane, Vector4{0, -1, 0, 3}));
    EXPECT_TRUE(equals4(t.vertices[0], Vector4{0, 3, 0, 0}));
    EXPECT_TRUE(equals4(t.vertices[1], Vector4{1, 3, 0, 0}));
    EXPECT_TRUE(equals4(t.vertices[2], Vector4{0, 3, 1, 0}));
    // Without a table the plane has to come from the vertices, and it must agree with the negated
    // stored one.
    bare->getTriangle(t, bare->triangleIndices(0), true);
    EXPECT_TRUE(equals4(t.vertices[1], Vector4{1, 3, 0, 0}));
    EXPECT_TRUE(equals4(t.plane, Vector4{0, -1, 0, 3}));
    bare->getTriangle(t, bare->triangleIndices(0), false);
    EXPECT_TRUE(equals4(t.vertices[1], Vector4{0, 3, 1, 0}));
    EXPECT_TRUE(equals4(t.plane, Vector4{0, 1, 0, -3}));
    bare->release();
    planed->release();

    // Every triangle of a tilted room reads the same with the plane table and without it.
    z64test::CollisionMeshSource room = z64test::collisionMeshBoxRoom(1.5f);
    // Shears and shifts the room so that its walls no longer all face along an axis; a corner at
    // (1.5, 1.5, 1.5) goes to (1.875, 0.75, 1.625). The right side is worked out in full before it
    // is assigned, so every term uses the old coordinates.
    for (auto& v : room.vertices) v = {v[0] + 0.25f * v[1], v[1] - 0.5f * v[2], v[2] + 0.125f};
    const MeshBytes roomBlock = z64test::collisionMeshBlock(room);
    bare = meshDataTestCreate(roomBlock, &allocator);
    planed = meshDataTestCreate(roomBlock, &allocator, true);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(planed, nullptr);
    for (std::uint32_t i = 0; i < bare->triangleCount(); ++i) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << i << (flip ? " flipped" : ""));
            // The three reads are the data without planes, the data with planes, and a fetch by
            // vertex indices. Both windings are compared for each triangle.
            SCollisionTriangle a, b, fetched;
            bare->leafTriangle(a, i, flip);
            planed->leafTriangle(b, i, flip);
            bare->getTriangle(fetched, bare->triangleIndices(i), flip);
            EXPECT_TRUE(meshDataTestSameTriangle(a, b));
            EXPECT_TRUE(meshDataTestSameTriangle(a, fetched));
        }
    }
    bare->release();
    planed->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(CollisionMeshDataKnownAnswer, OneLeafRoomBlock) {
    // The closed room of half extent 1, twelve triangles facing inwards in one leaf.
    const MeshBytes bytes =
        z64test::readKnownAnswer("src/gfx/collision/testdata/one_leaf_room.hvb");
    // The size adds up from the parts: 48 for the header, 48 for one node, 12 * 6 = 72 for the
    // indices, 8 of padding and 8 * 16 = 128 for the corners.
    ASSERT_EQ(bytes.size(), 304u);
    z64test::FailingAllocator allocator;
    CCollisionMeshData* data = meshDataTestCreate(bytes, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->triangleCount(), 12u);
    const SCollisionMeshNode* root = data->rootNode();
    EXPECT_TRUE(root->isLeaf());
    EXPECT_EQ(root->triangleCount, 12u);
    EXPECT_TRUE(equals4(root->bounds.max, Vector4{1, 1, 1, 0}));
    EXPECT_TRUE(equals4(root->bounds.min, Vector4{-1, -1, -1, 0}));
    // Single indices from the first and the last triangle, together with one vertex, pin the place
    // and the element size of both tables.
    EXPECT_EQ(data->triangleIndices(0)[1], 2u);
    EXPECT_EQ(data->triangleIndices(11)[2], 5u);
    EXPECT_TRUE(equals4(data->vertices()[6], Vector4{-1, 1, 1, 0}));
    SCollisionTriangle t;
    data->leafTriangle(t, 0, false);
    // The wall at x = -1 facing +x: its normal is (1, 0, 0), and the last number is -(1 * -1) = 1.
    EXPECT_TRUE(equals4(t.plane, Vector4{1, 0, 0, 1}));
    for (std::uint32_t i = 0; i < 12; ++i) {
        data->leafTriangle(t, i, false);
        // At the origin the distance to a plane is just its last number, so each wall must be 1
        // away, the room's half extent.
        EXPECT_EQ(t.plane.w, 1.0f) << i;  // the centre lies in front of every wall
    }
    meshDataTestDrop(data, allocator);
}

// Gives these tests a suite name of their own on top of a fixture that keeps a graphics system
// running.
class CollisionMeshDataSystemTest : public SystemFixture {};

TEST_F(CollisionMeshDataSystemTest, NoAllocatorMeansTheGraphicsSystems) {
    const MeshBytes block = z64test::collisionMeshBlock(z64test::collisionMeshTwoLevels());
    CCollisionMeshData* data = meshDataTestCreate(block, nullptr);
    ASSERT_NE(data, nullptr);
    // With no allocator passed in, the system's own one is taken and remembered by the data. The
    // release below therefore has to come before the fixture takes the system down.
    EXPECT_EQ(data->allocator(), system->getAllocator());
    data->release();
}

TEST(CollisionMeshData, WithoutAGraphicsSystemOrAWorldNothingLoads) {
    // These are conditions for the test and not results: a system left over from another test
    // would supply an allocator, and the loads below would succeed.
    ASSERT_EQ(getSystem(), nullptr);
    ASSERT_EQ(getCollisionWorld(), nullptr);
    const MeshBytes block = z64test::collisionMeshBlock(z64test::collisionMeshTwoLevels());
    EXPECT_EQ(meshDataTestCreate(block, nullptr), nullptr);
    CByteArrayInputStream stream;
    stream.setBuffer(block.data(), 0, static_cast<std::uint32_t>(block.size()));
    EXPECT_EQ(readCollisionMeshData(stream, nullptr), nullptr);
}

}  // namespace
}  // namespace mgfx
