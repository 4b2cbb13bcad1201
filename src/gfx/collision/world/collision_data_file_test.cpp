// Tests of "OC9V" collision files read into object sets (primitive lists, one mesh, one hull),
// the refusal of every damaged file with nothing left allocated, the block readers, the world's
// makers of shared data, and height-field data built from grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "gfx/collision/world/collision_height_grid.h"
#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_world.h"
#include "platform/win32/win32.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/collision_hull_writer.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/height_field_writer.h"
#include "testing/known_answer.h"

namespace mgfx {
namespace {

using DataFileBytes = std::vector<std::uint8_t>;
using z64test::CollisionFileEntry;
using z64test::CollisionFileOptions;

constexpr float kDataFileNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDataFileInf = std::numeric_limits<float>::infinity();

// The rows are unit length and at right angles (0.36 + 0.64 = 1, and -0.48 + 0.48 = 0) but turned
// about z, so a reader that mixed up or dropped the rotation would give a different box.
CollisionFileEntry dataFileTestBox() {
    return z64test::collisionBoxEntry({1, 2, 3}, {{{0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1}}},
                                      {0.5f, 1, 1.5f});
}
CollisionFileEntry dataFileTestSphere() { return z64test::collisionSphereEntry({-4, 0, 0}, 2); }
CollisionFileEntry dataFileTestCylinder() {
    return z64test::collisionCylinderEntry({0, -3, 1}, {0, 0, 1}, 2, 0.75f);
}
CollisionFileEntry dataFileTestCapsule() {
    return z64test::collisionCapsuleEntry({0, 5, 0}, {0, 1, 0}, 1, 0.5f);
}

std::vector<CollisionFileEntry> dataFileTestBoxSphereCapsule() {
    return {dataFileTestBox(), dataFileTestSphere(), dataFileTestCapsule()};
}

// Overwrites four bytes at any offset; memcpy is used because the offset need not suit a 32-bit
// access. The caller keeps at + 4 within the buffer.
void dataFileTestPutWord(DataFileBytes& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::uint32_t dataFileTestWord(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

CCollisionObjectSet* dataFileTestStream(CCollisionWorld& world, const DataFileBytes& bytes) {
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return world.loadMeshData(stream);
}

// The proxy the world's factory makes from the entry's bytes.
CCollisionProxy* dataFileTestFactory(CCollisionWorld& world, const CollisionFileEntry& entry) {
    // The entry's type chooses the struct its bytes are copied into: 0 box, 1 sphere, 2 cylinder,
    // anything else capsule. Callers must filter out unknown types first, or their bytes would be
    // read as a capsule.
    switch (entry.type) {
        case 0: {
            SCollisionBox box;
            std::memcpy(&box, entry.bytes.data(), sizeof box);
            return world.createBoxProxy(box);
        }
        case 1: {
            SCollisionSphere sphere;
            std::memcpy(&sphere, entry.bytes.data(), sizeof sphere);
            return world.createSphereProxy(sphere);
        }
        case 2: {
            SCollisionCylinder cylinder;
            std::memcpy(&cylinder, entry.bytes.data(), sizeof cylinder);
            return world.createCylinderProxy(cylinder);
        }
        default: {
            SCollisionCapsule capsule;
            std::memcpy(&capsule, entry.bytes.data(), sizeof capsule);
            return world.createCapsuleProxy(capsule);
        }
    }
}

bool dataFileTestSameProxy(const CCollisionProxy& a, const CCollisionProxy& b) {
    const Vector4 qa = a.getOrientation();
    const Vector4 qb = b.getOrientation();
    // The kinds are compared first, so by the time the descriptions are compared both have the
    // same struct, and the size taken from a fits b too. Bytes are compared, not values, so even a
    // zero of the other sign counts as a difference.
    return a.getShapeKind() == b.getShapeKind() && std::memcmp(&qa, &qb, sizeof qa) == 0 &&
           std::memcmp(a.getDescription(), b.getDescription(), a.getDescriptionSize()) == 0;
}

// Gives each test its own world and a count of live allocations to return to. Most tests go
// through expectRefused, or through loadBoth followed by drop, so the stream form and the memory
// form of the loader are held to the same results and to leaving nothing allocated.
class CollisionDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.world(), nullptr);
        // Taken once the world exists, so its own allocations, such as the pool's first block, are
        // part of the baseline.
        baseline = world.allocator().live();
    }
    void TearDown() override { w().setBuildMeshPlanes(false); }

    CCollisionWorld& w() { return *world.world(); }

    // Both forms refuse the file, leaving the allocator as it was.
    void expectRefused(const DataFileBytes& bytes) {
        CCollisionObjectSet* streamed = dataFileTestStream(w(), bytes);
        EXPECT_EQ(streamed, nullptr);
        // If a damaged file does load, the set is released anyway, so that one failure does not
        // upset the allocation counts that follow.
        if (streamed != nullptr) streamed->release();
        // Checked after each form separately, which tells which of the two left something behind.
        EXPECT_EQ(world.allocator().live(), baseline);
        CCollisionObjectSet* set = w().loadMeshDataFromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(set, nullptr);
        if (set != nullptr) set->release();
        EXPECT_EQ(world.allocator().live(), baseline);
    }

    // Both forms load the file into sets that agree; the memory form's set is kept.
    CCollisionObjectSet* loadBoth(const DataFileBytes& bytes) {
        CCollisionObjectSet* streamed = dataFileTestStream(w(), bytes);
        CCollisionObjectSet* set = w().loadMeshDataFromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(streamed == nullptr, set == nullptr);
        // When just one form loaded, the stream's set is released here and the memory form's
        // result, possibly null, goes back to the caller. Callers therefore test the result before
        // using it.
        if (streamed == nullptr || set == nullptr) {
            if (streamed != nullptr) streamed->release();
            return set;
        }
        EXPECT_EQ(streamed->getProxyCount(), set->getProxyCount());
        EXPECT_EQ(streamed->getProxyCapacity(), set->getProxyCapacity());
        for (std::uint32_t i = 0; i < set->getProxyCount(); ++i) {
            const CCollisionProxy* a = streamed->getProxy(i);
            const CCollisionProxy* b = set->getProxy(i);
            // Kinds 0 to 3 hold plain numbers and can be compared byte for byte. Mesh and hull
            // proxies hold a pointer to their own set's data, which differs between two loads, so
            // just the kinds are compared.
            if (a->getShapeKind() <= 3) {
                EXPECT_TRUE(dataFileTestSameProxy(*a, *b)) << i;
            } else {
                EXPECT_EQ(a->getShapeKind(), b->getShapeKind());
            }
        }
        EXPECT_EQ(streamed->getMeshData() == nullptr, set->getMeshData() == nullptr);
        // The data itself is compared through its block, which must be the same bytes whichever
        // form read it.
        if (set->getMeshData() != nullptr) {
            const CCollisionMeshData* m = set->getMeshData();
            EXPECT_EQ(streamed->getMeshData()->blockLength(), m->blockLength());
            EXPECT_EQ(std::memcmp(streamed->getMeshData()->block(), m->block(), m->blockLength()),
                      0);
        }
        EXPECT_EQ(streamed->getPolyhedronData() == nullptr, set->getPolyhedronData() == nullptr);
        if (set->getPolyhedronData() != nullptr) {
            const CCollisionConvexData* h = set->getPolyhedronData();
            EXPECT_EQ(std::memcmp(streamed->getPolyhedronData()->block(), h->block(), h->size()),
                      0);
        }
        // Zero means that this was the last reference, so the comparison left none behind.
        EXPECT_EQ(streamed->release(), 0);
        return set;
    }

    // Gives up the last reference and expects the allocator back at the baseline. It can therefore
    // be used only when no other set or data made by the test is still alive.
    void drop(CCollisionObjectSet* set) {
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->release(), 0);
        EXPECT_EQ(world.allocator().live(), baseline);
    }

    z64test::ScopedCollisionWorld world;
    long baseline = 0;
};

// ---------------------------------------------------------------- headers

TEST_F(CollisionDataFileTest, HeaderFieldsOutsideTheirRangesGiveNoSet) {
    // The length of the undamaged file, from which the case one byte past the end is derived
    // below.
    const std::uint32_t size = static_cast<std::uint32_t>(
        z64test::collisionListFile(dataFileTestBoxSphereCapsule()).size());
    struct Damage {
        const char* what;
        CollisionFileOptions options;
    };
    // The cases are filled in by index, so this size has to grow along with them.
    std::vector<Damage> damages(12);
    damages[0] = {"tag", {}};
    damages[0].options.tag = 0x5639434E;
    damages[1] = {"version 49", {}};
    damages[1].options.version = 49;
    damages[2] = {"no entries", {}};
    damages[2].options.entryCount = 0;
    damages[3] = {"entry count -1", {}};
    // The count is a signed byte in the header: 0xFF reads as -1 and 0x80 below as -128. A reader
    // that took it as unsigned would see 255 or 128 entries.
    damages[3].options.entryCount = 0xFF;
    damages[4] = {"entry count -128", {}};
    damages[4].options.entryCount = 0x80;
    damages[5] = {"negative extra length", {}};
    damages[5].options.extraLength = 0x80;
    damages[6] = {"extra length -1", {}};
    damages[6].options.extraLength = 0xFF;
    damages[7] = {"total below the header", {}};
    // One less than the 16 bytes of the fixed header.
    damages[7].options.totalLength = 15;
    damages[8] = {"total below the extra header", {}};
    // The header takes 16 + 20 = 36 bytes here, so a total of 30 covers the fixed part but ends
    // inside the extra bytes.
    damages[8].options.extraHeader.assign(20, 0xEE);
    damages[8].options.totalLength = 30;
    damages[9] = {"total past the bytes", {}};
    damages[9].options.totalLength = size + 1;
    damages[10] = {"total past the cap", {}};
    damages[10].options.totalLength = kCollisionFileMaxBytes + 1;
    damages[11] = {"total of 0xFFFFFFFF", {}};
    // The largest value of the field; a prefix or a rounding added to it in 32 bits would wrap to
    // a small number.
    damages[11].options.totalLength = 0xFFFFFFFFu;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        expectRefused(z64test::collisionListFile(dataFileTestBoxSphereCapsule(), d.options));
    }
    // Later versions are read.
    for (std::uint32_t version : {50u, 51u, 0xFFFFFFFFu}) {
        // Fresh options each time round, so that nothing but the version differs from the good
        // file.
        CollisionFileOptions o;
        o.version = version;
        drop(loadBoth(z64test::collisionListFile(dataFileTestBoxSphereCapsule(), o)));
    }
    // The memory form takes the byte count: fewer bytes than the total are refused.
    const DataFileBytes good = z64test::collisionListFile(dataFileTestBoxSphereCapsule());
    // 0 and 15 bytes cannot hold the header. 16 holds it, but its total names more bytes than were
    // passed, and the last case lacks a single byte.
    for (std::size_t bytes : {std::size_t{0}, std::size_t{15}, std::size_t{16}, good.size() - 1}) {
        EXPECT_EQ(w().loadMeshDataFromMemory(good.data(), bytes), nullptr) << bytes;
    }
    // A null address is refused even though the count claims 100 bytes.
    EXPECT_EQ(w().loadMeshDataFromMemory(nullptr, 100), nullptr);
    EXPECT_EQ(world.allocator().live(), baseline);

    // A file that differs from a good one by its entry count of 0 separates the two kinds of
    // header check: the full check refuses it and the check of tag and version accepts it. With
    // version 49 the narrower check refuses it as well.
    CollisionFileOptions none;
    none.entryCount = 0;
    const DataFileBytes empty = z64test::collisionListFile({}, none);
    EXPECT_FALSE(isCollisionFileHeader(empty.data()));
    EXPECT_TRUE(isCollisionFileHeader(empty.data(), CollisionHeaderCheck::TagAndVersion));
    EXPECT_TRUE(isCollisionFileHeader(good.data()));
    none.version = 49;
    EXPECT_FALSE(isCollisionFileHeader(z64test::collisionListFile({}, none).data(),
                                       CollisionHeaderCheck::TagAndVersion));
}

// Cuts each file at every length from 0 to one byte short. The header still names the full length,
// so every cut has to be noticed, whether it falls in the header, the type bytes, an entry or a
// block.
TEST_F(CollisionDataFileTest, EveryCutOfAFileIsRefused) {
    // One file for each kind of content, because primitives, meshes and hulls are read along
    // different paths.
    const DataFileBytes files[] = {
        z64test::collisionListFile(dataFileTestBoxSphereCapsule()),
        z64test::collisionMeshFile(z64test::collisionMeshTwoLevels()),
        z64test::collisionBlockFile(2, z64test::collisionHullBlock(z64test::collisionHullCube())),
    };
    for (const DataFileBytes& file : files) {
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            SCOPED_TRACE(cut);
            expectRefused(DataFileBytes(file.begin(), file.begin() + static_cast<long>(cut)));
        }
    }
}

// ---------------------------------------------------------------- primitive lists

TEST_F(CollisionDataFileTest, PrimitiveListsMakeOneProxyPerKnownTypeInFileOrder) {
    struct Case {
        const char* what;
        std::vector<CollisionFileEntry> entries;
    };
    // Unknown types stand between, behind and around known ones, and once alone. A file with
    // nothing known still loads, as a set without proxies.
    const std::vector<Case> cases = {
        {"box, sphere, capsule", dataFileTestBoxSphereCapsule()},
        {"an unknown type between takes no entry",
         {dataFileTestBox(), z64test::collisionUnknownEntry(7), dataFileTestSphere(),
          dataFileTestCapsule()}},
        {"an unknown type at the end",
         {dataFileTestBox(), dataFileTestSphere(), dataFileTestCapsule(),
          z64test::collisionUnknownEntry(7)}},
        {"negative types and cylinders",
         {z64test::collisionUnknownEntry(-1), dataFileTestCylinder(),
          z64test::collisionUnknownEntry(4), dataFileTestCylinder()}},
        {"nothing known", {z64test::collisionUnknownEntry(7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCollisionObjectSet* set = loadBoth(z64test::collisionListFile(c.entries));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getRefCount(), 1);
        // Room is made for every entry the header counts, known or not, while the count checked at
        // the end covers the known ones alone. A box, type 7, sphere and capsule give capacity 4
        // and count 3.
        EXPECT_EQ(set->getProxyCapacity(), c.entries.size());
        EXPECT_EQ(set->getMeshData(), nullptr);
        EXPECT_EQ(set->getPolyhedronData(), nullptr);
        // Counts the known entries passed so far, which is also the index of the next proxy, since
        // unknown entries leave no gap in the set.
        std::uint32_t next = 0;
        for (const CollisionFileEntry& entry : c.entries) {
            if (entry.type < 0 || entry.type > 3) continue;
            const CCollisionProxy* proxy = set->getProxy(next++);
            ASSERT_NE(proxy, nullptr);
            // The same entry sent through the world's factory gives the proxy to compare with, so
            // a loaded proxy must equal one made directly.
            CCollisionProxy* expected = dataFileTestFactory(w(), entry);
            ASSERT_NE(expected, nullptr);
            EXPECT_TRUE(dataFileTestSameProxy(*proxy, *expected)) << next;
            expected->release();
            // The set holds the one reference; the loader must not keep another.
            EXPECT_EQ(proxy->getRefCount(), 1);
            // A loaded proxy is in no space and has group and mask 0. Whoever uses the set has to
            // give it these.
            EXPECT_EQ(proxy->getGroup(), 0u);
            EXPECT_EQ(proxy->getMask(), 0u);
            EXPECT_EQ(proxy->space(), nullptr);
            float centre[3];
            // The first three floats of all four entry types are the centre, so one check of the
            // position serves them all.
            std::memcpy(centre, entry.bytes.data(), sizeof centre);
            const Vector4 position = proxy->getPosition();
            EXPECT_EQ(position.x, centre[0]);
            EXPECT_EQ(position.y, centre[1]);
            EXPECT_EQ(position.z, centre[2]);
        }
        EXPECT_EQ(set->getProxyCount(), next);
        // An index equal to the count answers null instead of reading the unused capacity.
        EXPECT_EQ(set->getProxy(next), nullptr);
        drop(set);
    }
    // The values themselves, not only the factory's copies.
    CCollisionObjectSet* set =
        loadBoth(z64test::collisionListFile({dataFileTestSphere(), dataFileTestCapsule()}));
    ASSERT_NE(set, nullptr);
    // Literal numbers catch an error that the loader and the factory would share, which the
    // comparison above cannot see.
    EXPECT_EQ(set->getProxy(0)->description<SCollisionSphere>().radius, 2.0f);
    const SCollisionCapsule& capsule = set->getProxy(1)->description<SCollisionCapsule>();
    EXPECT_EQ(capsule.halfLength, 1.0f);
    EXPECT_EQ(capsule.radius, 0.5f);
    EXPECT_EQ(capsule.centre.y, 5.0f);
    drop(set);
}

TEST_F(CollisionDataFileTest, ListEntriesMustLieInsideTheFileAndDescribeShapes) {
    const DataFileBytes good = z64test::collisionListFile(dataFileTestBoxSphereCapsule());
    // A total that ends inside the type bytes or any entry.
    for (std::uint32_t total = 16; total < good.size(); ++total) {
        SCOPED_TRACE(total);
        // Here all the bytes are present and just the stated total is too small. The reader has to
        // respect the total and not take the bytes behind it as part of the file.
        DataFileBytes bad = good;
        dataFileTestPutWord(bad, z64test::kCollisionFileTotalLengthAt, total);
        expectRefused(bad);
    }
    // An entry count past the type bytes the file holds: the entries are read as types, and
    // the entries behind them run past the end.
    CollisionFileOptions more;
    // 127 is the largest count a signed byte can hold, so the header itself is accepted and the
    // refusal has to come from the entries.
    more.entryCount = 127;
    expectRefused(z64test::collisionListFile(dataFileTestBoxSphereCapsule(), more));

    // Entries the shapes cannot be made from.
    struct Bad {
        const char* what;
        CollisionFileEntry entry;
    };
    // The two extreme axes fail on their squared length in float: 1e-30 squared underflows to 0,
    // and 2e19 squared is 4e38, past the largest float of about 3.4e38. Neither can be scaled to
    // unit length that way.
    const std::vector<Bad> bad = {
        {"NaN radius", z64test::collisionSphereEntry({0, 0, 0}, kDataFileNaN)},
        {"infinite centre", z64test::collisionSphereEntry({kDataFileInf, 0, 0}, 1)},
        {"negative radius", z64test::collisionSphereEntry({0, 0, 0}, -1)},
        {"negative half extent",
         z64test::collisionBoxEntry({0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, -1, 1})},
        {"zero box row",
         z64test::collisionBoxEntry({0, 0, 0}, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {1, 1, 1})},
        {"NaN box row", z64test::collisionBoxEntry(
                            {0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, kDataFileNaN, 1}}}, {1, 1, 1})},
        {"zero cylinder axis", z64test::collisionCylinderEntry({0, 0, 0}, {0, 0, 0}, 1, 1)},
        {"vanishing capsule axis", z64test::collisionCapsuleEntry({0, 0, 0}, {1e-30f, 0, 0}, 1, 1)},
        {"negative half height", z64test::collisionCylinderEntry({0, 0, 0}, {0, 1, 0}, -1, 1)},
        {"an axis too long to square",
         z64test::collisionCylinderEntry({0, 0, 0}, {2e19f, 2e19f, 0}, 1, 1)},
        {"infinite capsule radius",
         z64test::collisionCapsuleEntry({0, 0, 0}, {0, 1, 0}, 1, kDataFileInf)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // A good box comes first, so the refusal happens with one proxy already made, and that
        // part of the set has to be undone.
        expectRefused(z64test::collisionListFile({dataFileTestBox(), b.entry}));
    }
}

// ---------------------------------------------------------------- embedded blocks

TEST_F(CollisionDataFileTest, MeshFilesMakeOneMeshProxyOverTheSetsData) {
    // The landed writer's file: one entry, one block.
    const z64test::CollisionMeshSource source = z64test::collisionMeshTwoLevels();
    CCollisionObjectSet* set = loadBoth(z64test::collisionMeshFile(source));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getProxyCount(), 1u);
    EXPECT_EQ(set->getProxyCapacity(), 1u);
    CCollisionMeshData* data = set->getMeshData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 2);  // the set's and the proxy's
    EXPECT_EQ(data->allocator(), &world.allocator());
    const CCollisionProxy* proxy = set->getProxy(0);
    EXPECT_EQ(proxy->getShapeKind(), 6);
    // The proxy refers to the very object the set holds, not to a second copy, which is why the
    // count above is 2.
    EXPECT_EQ(proxy->description<SCollisionMeshInstance>().meshData, data);
    EXPECT_EQ(proxy->description<SCollisionMeshInstance>().scale, 1.0f);
    EXPECT_EQ(data->triangleCount(), source.triangles.size());
    // Vertices must keep the order of the source, because the triangles name them by index.
    for (std::size_t i = 0; i < source.vertices.size(); ++i) {
        EXPECT_EQ(data->vertices()[i].x, source.vertices[i][0]);
        EXPECT_EQ(data->vertices()[i].z, source.vertices[i][2]);
    }
    drop(set);

    // Three entries still make one proxy; extra header bytes and bytes behind the block are
    // skipped.
    CollisionFileOptions o;
    // For an embedded block the entry count sets the capacity and nothing else: three entries give
    // room for three proxies and still a single mesh.
    o.entryCount = 3;
    // Five extra bytes put the block at offset 16 + 5 = 21, which is no multiple of 4, so it
    // cannot be used in place as aligned data.
    o.extraHeader = {1, 2, 3, 4, 5};
    o.trailing = {7, 7, 7};
    set = loadBoth(z64test::collisionBlockFile(1, z64test::collisionMeshBlock(source), o));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getProxyCount(), 1u);
    EXPECT_EQ(set->getProxyCapacity(), 3u);
    EXPECT_EQ(set->getMeshData()->triangleCount(), source.triangles.size());
    drop(set);
}

TEST_F(CollisionDataFileTest, APlaneTableInTheFileIsDroppedUnlessTheWorldBuildsPlanes) {
    z64test::CollisionMeshBlockOptions options;
    options.planes = true;
    const DataFileBytes block =
        z64test::collisionMeshBlock(z64test::collisionMeshBoxRoom(2.0f), options);
    // Confirms that the writer did put a plane table into the block; with a 0 here the checks
    // below would pass without testing anything.
    ASSERT_NE(dataFileTestWord(block.data() + 40), 0u);
    const DataFileBytes file = z64test::collisionBlockFile(1, block);
    CCollisionObjectSet* set = loadBoth(file);
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->getMeshData()->hasPlanes());
    // The word at offset 40, nonzero in the file, reads 0 in the loaded copy, so nothing can find
    // the dropped table through the header.
    EXPECT_EQ(dataFileTestWord(set->getMeshData()->block() + 40), 0u);
    drop(set);

    // The flag is read at load time: the same file now gives data with planes, while the set
    // loaded before had none.
    w().setBuildMeshPlanes(true);
    set = loadBoth(file);
    ASSERT_NE(set, nullptr);
    const CCollisionMeshData* data = set->getMeshData();
    ASSERT_TRUE(data->hasPlanes());
    // Fetches each triangle by its number and again by its vertex indices. The planes must match
    // to the bit, so a caller may use either way.
    for (std::uint32_t i = 0; i < data->triangleCount(); ++i) {
        SCollisionTriangle stored, fetched;
        data->leafTriangle(stored, i, false);
        data->getTriangle(fetched, data->triangleIndices(i), false);
        EXPECT_EQ(std::memcmp(&stored.plane, &fetched.plane, sizeof stored.plane), 0) << i;
    }
    drop(set);
}

TEST_F(CollisionDataFileTest, HullFilesMakeOneHullProxyAndStoreVersion51) {
    z64test::CollisionHullOptions options;
    // The file says 52 and the loaded block says 51: a later version is accepted, but the stored
    // copy carries the one the code works with.
    options.version = 52;
    CCollisionObjectSet* set = loadBoth(z64test::collisionBlockFile(
        2, z64test::collisionHullBlock(z64test::collisionHullCube(), options)));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getProxyCount(), 1u);
    const CCollisionConvexData* data = set->getPolyhedronData();
    ASSERT_NE(data, nullptr);
    // As with a mesh, the set and its proxy hold one reference each to the same data.
    EXPECT_EQ(data->getRefCount(), 2);
    EXPECT_EQ(dataFileTestWord(data->block() + 4), 51u);
    EXPECT_EQ(dataFileTestWord(data->block()), 0x5F504C48u);
    EXPECT_EQ(data->vertexCount(), 8u);
    const CCollisionProxy* proxy = set->getProxy(0);
    EXPECT_EQ(proxy->getShapeKind(), 5);
    EXPECT_EQ(proxy->description<SCollisionConvex>().hullData, data);
    // A point inside the cube and one beyond its face on the x axis show that the planes arrived
    // usable, not just the bytes.
    EXPECT_TRUE(proxy->containsPoint(Vector4{0.25f, -0.25f, 0.25f, 1.0f}));
    EXPECT_FALSE(proxy->containsPoint(Vector4{0.75f, 0, 0, 1.0f}));
    drop(set);

    // 65,535 bytes is the largest block.
    for (std::uint32_t length : {65535u, 65536u}) {
        SCOPED_TRACE(length);
        options = {};
        // The size field and the real length are set together, so the larger block is refused for
        // its size and not for missing bytes.
        options.sizeField = length;
        options.length = length;
        const DataFileBytes hull =
            z64test::collisionHullBlock(z64test::collisionHullCube(), options);
        // The full header check knows the size limit; the check of tag and version, on the next
        // line, accepts both sizes.
        EXPECT_EQ(isPolyhedronDataHeader(hull.data()), length == 65535u);
        EXPECT_TRUE(isPolyhedronDataHeader(hull.data(), CollisionHeaderCheck::TagAndVersion));
        const DataFileBytes file = z64test::collisionBlockFile(2, hull);
        if (length == 65535u) {
            drop(loadBoth(file));
        } else {
            expectRefused(file);
        }
    }
}

TEST_F(CollisionDataFileTest, EmbeddedBlocksMustCoverTheirHeaderAndFitTheFile) {
    const z64test::CollisionMeshSource mesh = z64test::collisionMeshTwoLevels();
    // Takes a function that changes one option and wraps the resulting mesh block in a file, so
    // each case below shows just its own damage. hullWith does the same for hulls.
    const auto meshWith = [&](auto set) {
        z64test::CollisionMeshBlockOptions o;
        set(o);
        return z64test::collisionBlockFile(1, z64test::collisionMeshBlock(mesh, o));
    };
    const auto hullWith = [&](auto set) {
        z64test::CollisionHullOptions o;
        set(o);
        return z64test::collisionBlockFile(
            2, z64test::collisionHullBlock(z64test::collisionHullCube(), o));
    };
    using MeshOptions = z64test::CollisionMeshBlockOptions;
    using HullOptions = z64test::CollisionHullOptions;
    // The lengths of undamaged blocks. Adding 1 to them gives the smallest length that runs past
    // the end of the file.
    const std::size_t meshBytes = z64test::collisionMeshBlock(mesh).size();
    const std::size_t hullBytes = z64test::collisionHullBlock(z64test::collisionHullCube()).size();
    struct Case {
        const char* what;
        DataFileBytes file;
    };
    // Lengths are tried just under the header size and one byte past the file. Two cases swap the
    // content kinds, so the block's own header has to be checked against the kind the file claims,
    // and one is well formed on the outside but has an index past its vertices.
    std::vector<Case> cases = {
        {"mesh length below its header", meshWith([](MeshOptions& o) { o.lengthField = 47; })},
        {"mesh length of 16", meshWith([](MeshOptions& o) { o.lengthField = 16; })},
        {"mesh length past the file", meshWith([&](MeshOptions& o) {
             o.lengthField = static_cast<std::uint32_t>(meshBytes + 1);
         })},
        {"hull length below its header", hullWith([](HullOptions& o) { o.sizeField = 79; })},
        {"hull length past the file", hullWith([&](HullOptions& o) {
             o.sizeField = static_cast<std::uint32_t>(hullBytes + 1);
         })},
        {"a hull block as content kind 1",
         z64test::collisionBlockFile(1, z64test::collisionHullBlock(z64test::collisionHullCube()))},
        {"a mesh block as content kind 2",
         z64test::collisionBlockFile(2, z64test::collisionMeshBlock(mesh))},
        {"a damaged mesh block", meshWith([](MeshOptions& o) { o.indexPastVertices = true; })},
        {"no block at all", z64test::collisionBlockFile(1, {})},
    };
    // The file ends inside the block's header.
    DataFileBytes cut = z64test::collisionBlockFile(1, z64test::collisionMeshBlock(mesh));
    // The total becomes 56, which leaves 40 bytes for the block, too few for its header, although
    // the rest of the bytes are still there.
    dataFileTestPutWord(cut, z64test::kCollisionFileTotalLengthAt, 16 + 40);
    cases.push_back({"total inside the block header", cut});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.file);
    }
}

// Tests the three readers directly. Each one allocates a buffer, leaves a prefix of the asked size
// for the caller, and puts the whole block behind it, header included.
TEST_F(CollisionDataFileTest, BlockReadersPutTheBytesBehindAPrefixAndRefuseShortLengths) {
    IMemoryAllocator* allocator = &world.allocator();
    const DataFileBytes file = z64test::collisionListFile(dataFileTestBoxSphereCapsule());
    const DataFileBytes mesh = z64test::collisionMeshBlock(z64test::collisionMeshTwoLevels());
    const DataFileBytes hull = z64test::collisionHullBlock(z64test::collisionHullCube());
    using Reader = void* (*)(IInputStream&, IMemoryAllocator*, std::size_t);
    // The readers share one signature, so a table of function pointers can send them all through
    // the same checks.
    struct Case {
        const char* what;
        Reader read;
        const DataFileBytes* bytes;
    };
    const Case cases[] = {
        {"file", &readCollisionFileBlock, &file},
        {"mesh", &readMeshDataBlock, &mesh},
        {"hull", &readPolyhedronDataBlock, &hull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataFileBytes& bytes = *c.bytes;
        // Followed by more bytes: exactly the length is read.
        DataFileBytes longer = bytes;
        // The surplus stands for whatever follows in a real stream. A reader that took all there
        // is would fail on the position and on the amount allocated.
        longer.insert(longer.end(), 32, 0xCD);
        CByteArrayInputStream stream;
        stream.setBuffer(longer.data(), 0, static_cast<std::uint32_t>(longer.size()));
        // Noted beforehand, because other allocations under tag 28 may exist; the difference is
        // what this call added.
        const std::size_t used = allocator->getTagUsedSize(28);
        auto* buffer = static_cast<std::uint8_t*>(c.read(stream, allocator, 24));
        ASSERT_NE(buffer, nullptr);
        // The alignment is that of the buffer, not of the block: with a prefix of 24 the block
        // itself starts 8 bytes past a 16-byte boundary.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 16, 0u);
        EXPECT_EQ(allocator->getTagUsedSize(28) - used, 24 + bytes.size());
        EXPECT_EQ(std::memcmp(buffer + 24, bytes.data(), bytes.size()), 0);
        EXPECT_EQ(stream.getPosition(), bytes.size());
        // The caller owns the buffer and gives it back to the allocator it passed in.
        allocator->free(buffer);
        // Every cut of the stream.
        for (std::uint32_t n = 0; n < bytes.size(); ++n) {
            // Each shorter stream must give null. The check after the loop shows that buffers
            // taken before the data ran out were freed again.
            stream.setBuffer(bytes.data(), 0, n);
            EXPECT_EQ(c.read(stream, allocator, 8), nullptr) << n;
        }
        EXPECT_EQ(world.allocator().live(), baseline);
    }
    // Lengths below the header: the rest of the block would be a wrapped count.
    const std::pair<const char*, DataFileBytes> shortLengths[] = {
        {"mesh 47",
         [&] {
             DataFileBytes b = mesh;
             // The word at offset 12 is the length; it has the same place in mesh blocks, hull
             // blocks and collision files, so all three are damaged there.
             dataFileTestPutWord(b, 12, 47);
             return b;
         }()},
        {"mesh 0",
         [&] {
             DataFileBytes b = mesh;
             dataFileTestPutWord(b, 12, 0);
             return b;
         }()},
    };
    for (const auto& [what, bytes] : shortLengths) {
        SCOPED_TRACE(what);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(readMeshDataBlock(stream, allocator, 0), nullptr);
        // The refused read has already taken bytes from the stream, so it is set back to the start
        // before the second function tries.
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(readCollisionMeshData(stream, allocator), nullptr);
    }
    for (std::uint32_t size : {79u, 0u, 65536u}) {
        SCOPED_TRACE(size);
        DataFileBytes b = hull;
        dataFileTestPutWord(b, 12, size);
        // Pads the bytes up to the stated size. Without this, 65536 would be refused for running
        // out of data, and the size limit would not be tested; max keeps the two small sizes from
        // cutting the block.
        b.resize(std::max<std::size_t>(b.size(), size), 0);
        CByteArrayInputStream stream;
        stream.setBuffer(b.data(), 0, static_cast<std::uint32_t>(b.size()));
        EXPECT_EQ(readPolyhedronDataBlock(stream, allocator, 0), nullptr);
        stream.setBuffer(b.data(), 0, static_cast<std::uint32_t>(b.size()));
        EXPECT_EQ(readCollisionPolyhedronData(stream, allocator), nullptr);
    }
    // 0 and 15 lie below the 16-byte header, where total minus header would wrap, and 0xFFFFFFFF
    // asks for far more than a file may hold.
    for (std::uint32_t total : {0u, 15u, 0xFFFFFFFFu}) {
        DataFileBytes b = file;
        dataFileTestPutWord(b, 12, total);
        CByteArrayInputStream stream;
        stream.setBuffer(b.data(), 0, static_cast<std::uint32_t>(b.size()));
        EXPECT_EQ(readCollisionFileBlock(stream, allocator, 0), nullptr) << total;
    }
    EXPECT_EQ(world.allocator().live(), baseline);
}

// ---------------------------------------------------------------- life of a set

TEST_F(CollisionDataFileTest, ReleasingASetReleasesItsProxiesAndDataButNotARetainedProxy) {
    CCollisionObjectSet* set = loadBoth(z64test::collisionListFile(dataFileTestBoxSphereCapsule()));
    ASSERT_NE(set, nullptr);
    // The three proxies of the set that loadBoth returned; those of the streamed set are already
    // back in the pool.
    EXPECT_EQ(w().proxyPool().usedCount(), 3u);
    CCollisionProxy* sphere = set->getProxy(1);
    // With this second reference the sphere has to outlive its set, while the box and the capsule
    // go with it.
    sphere->addRef();
    EXPECT_EQ(set->release(), 0);
    EXPECT_EQ(w().proxyPool().usedCount(), 1u);
    EXPECT_EQ(sphere->getRefCount(), 1);
    // The kept proxy is still readable, so its memory was not handed back along with the set's.
    EXPECT_EQ(sphere->getPosition().x, -4.0f);
    EXPECT_EQ(sphere->release(), 0);
    EXPECT_EQ(w().proxyPool().usedCount(), 0u);
    EXPECT_EQ(world.allocator().live(), baseline);

    // A mesh proxy kept past its set keeps the data.
    set = loadBoth(z64test::collisionMeshFile(z64test::collisionMeshTwoLevels()));
    ASSERT_NE(set, nullptr);
    // The set and the proxy each refer to the mesh data. Once the set is gone the proxy's
    // reference alone keeps it alive, which is what makes the use of this pointer below valid.
    CCollisionMeshData* data = set->getMeshData();
    CCollisionProxy* proxy = set->getProxy(0);
    proxy->addRef();
    EXPECT_EQ(set->release(), 0);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(proxy->description<SCollisionMeshInstance>().meshData, data);
    // The data is still allocated after the set has gone, and the proxy's last release then frees
    // it.
    EXPECT_GT(world.allocator().live(), baseline);
    EXPECT_EQ(proxy->release(), 0);
    EXPECT_EQ(world.allocator().live(), baseline);
}

TEST_F(CollisionDataFileTest, EveryFailedAllocationOfALoadLeavesNothingBehind) {
    const DataFileBytes files[] = {
        z64test::collisionListFile(dataFileTestBoxSphereCapsule()),
        z64test::collisionMeshFile(z64test::collisionMeshTwoLevels()),
        z64test::collisionBlockFile(2, z64test::collisionHullBlock(z64test::collisionHullCube())),
    };
    // The temporary file, the set, its array; then the shared data.
    const long steps[] = {3, 4, 4};
    for (std::size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        long failed = 0;
        // Each round lets one more request succeed before the failure: the first request fails,
        // then the second, and so on, until the load asks for fewer than that and returns a set.
        for (;; ++failed) {
            // Stops the loop if loading keeps failing for some other reason.
            ASSERT_LT(failed, 10);
            world.allocator().failAt(world.allocator().requests() + failed);
            CCollisionObjectSet* set = dataFileTestStream(w(), files[f]);
            if (set != nullptr) {
                // The planned failure was not reached by this load. It has to be cancelled, or a
                // later request would run into it.
                world.allocator().failAt(-1);
                drop(set);
                break;
            }
            EXPECT_EQ(world.allocator().live(), baseline) << failed;
        }
        // Ties the loop to the expected steps. A new allocation in the loader changes this number
        // and has to be added to the table.
        EXPECT_EQ(failed, steps[f]);
    }
}

TEST(CollisionDataFilePool, APoolThatCannotGrowGivesNoSet) {
    // Two proxies per block: the third entry needs a new block.
    z64test::ScopedCollisionWorld world(2);
    ASSERT_NE(world.world(), nullptr);
    const DataFileBytes file = z64test::collisionListFile(dataFileTestBoxSphereCapsule());
    // The pool's first block, with room for two proxies, is already included.
    const long baseline = world.allocator().live();
    // Request 3 (after the set's array) is the pool's second block.
    world.allocator().failAt(world.allocator().requests() + 3);
    EXPECT_EQ(dataFileTestStream(*world.world(), file), nullptr);
    EXPECT_EQ(world.allocator().live(), baseline);
    // The two proxies made before the failure must have gone back to the pool, which the live
    // count alone would not show, since their block stays allocated.
    EXPECT_EQ(world->proxyPool().usedCount(), 0u);
    world.allocator().failAt(-1);
    CCollisionObjectSet* set = dataFileTestStream(*world.world(), file);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getProxyCount(), 3u);
    // Three proxies at two per block need a second block.
    EXPECT_EQ(world->proxyPool().blockCount(), 2u);
    // There is no comparison with the baseline here: the pool keeps its second block after the
    // proxies are back, so the live count stays higher.
    EXPECT_EQ(set->release(), 0);
}

TEST_F(CollisionDataFileTest, TheStreamFormReadsOneFileAndLeavesTheNext) {
    const DataFileBytes first = z64test::collisionListFile(dataFileTestBoxSphereCapsule());
    const DataFileBytes second = z64test::collisionMeshFile(z64test::collisionMeshTwoLevels());
    DataFileBytes both = first;
    // Two files back to back, of different kinds, as they would lie in one larger stream.
    both.insert(both.end(), second.begin(), second.end());
    CByteArrayInputStream stream;
    stream.setBuffer(both.data(), 0, static_cast<std::uint32_t>(both.size()));
    CCollisionObjectSet* a = w().loadMeshData(stream);
    ASSERT_NE(a, nullptr);
    // The stream stands exactly behind the first file, which is what lets the second call find the
    // next header.
    EXPECT_EQ(stream.getPosition(), first.size());
    CCollisionObjectSet* b = w().loadMeshData(stream);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getProxyCount(), 3u);
    EXPECT_NE(b->getMeshData(), nullptr);
    // Nothing is left, so a third call gets no header and answers null.
    EXPECT_EQ(w().loadMeshData(stream), nullptr);
    // Released before drop, which compares the live count with the baseline and would otherwise
    // still see this set.
    a->release();
    drop(b);
}

// ---------------------------------------------------------------- known answers

TEST_F(CollisionDataFileTest, KnownAnswerFilesLoad) {
    const DataFileBytes list =
        z64test::readKnownAnswer("src/gfx/collision/testdata/box_sphere_capsule.oc9");
    // The header, one type byte for each of the three entries, then the box, sphere and capsule:
    // 16 + 3 + 80 + 20 + 40 = 159 bytes. These sizes are fixed by the format, not by the test's
    // own writer.
    ASSERT_EQ(list.size(), 16u + 3 + 80 + 20 + 40);
    EXPECT_EQ(list[10], 3);
    EXPECT_EQ(list[11], 0);
    CCollisionObjectSet* set = loadBoth(list);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getProxyCount(), 3u);
    // The fields are compared with literal values, so a writer and a reader that were wrong in the
    // same way would still be found out.
    const SCollisionBox& box = set->getProxy(0)->description<SCollisionBox>();
    EXPECT_EQ(set->getProxy(0)->getShapeKind(), 0);
    EXPECT_EQ(box.centre.z, 3.0f);
    EXPECT_EQ(box.halfExtents.x, 0.5f);
    EXPECT_EQ(box.halfExtents.z, 1.5f);
    EXPECT_TRUE(set->getProxy(0)->containsPoint(Vector4{1.4f, 2.9f, 4.4f, 1.0f}));
    EXPECT_FALSE(set->getProxy(0)->containsPoint(Vector4{1.6f, 2, 3, 1.0f}));
    const SCollisionSphere& sphere = set->getProxy(1)->description<SCollisionSphere>();
    EXPECT_EQ(sphere.centre.x, -4.0f);
    EXPECT_EQ(sphere.radius, 2.0f);
    const SCollisionCapsule& capsule = set->getProxy(2)->description<SCollisionCapsule>();
    EXPECT_EQ(capsule.centre.y, 5.0f);
    EXPECT_EQ(capsule.axis.y, 1.0f);
    EXPECT_EQ(capsule.halfLength, 1.0f);
    EXPECT_EQ(capsule.radius, 0.5f);
    drop(set);

    const DataFileBytes triangle =
        z64test::readKnownAnswer("src/gfx/collision/testdata/one_triangle.oc9");
    ASSERT_EQ(triangle.size(), 176u);
    set = loadBoth(triangle);
    ASSERT_NE(set, nullptr);
    const CCollisionMeshData* data = set->getMeshData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->triangleCount(), 1u);
    // The order of the indices decides which way the triangle faces, so it must come through
    // unchanged; the upward normal checked below depends on it.
    EXPECT_EQ(data->triangleIndices(0)[1], 2u);
    EXPECT_EQ(data->vertices()[1].x, 10.0f);
    EXPECT_EQ(data->vertices()[2].z, 10.0f);
    // A ray straight down onto the triangle's face, through the set's proxy.
    Vector4 point{}, normal{};
    // The ray starts at height 10 and points down, so the hit is at height 0 and the normal points
    // up, against the ray. Both are compared with a small tolerance because they are computed.
    SCollisionRay ray;
    ray.origin = Vector4{2, 10, 2, 1};
    ray.direction = Vector4{0, -1, 0, 0};
    ASSERT_TRUE(set->getProxy(0)->raycast(point, normal, ray));
    EXPECT_NEAR(point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    drop(set);
}

// ---------------------------------------------------------------- the world's makers

TEST_F(CollisionDataFileTest, TheWorldsMakersUseItsAllocator) {
    IMemoryAllocator* allocator = &world.allocator();
    const DataFileBytes mesh = z64test::collisionMeshBlock(z64test::collisionMeshTwoLevels());
    const DataFileBytes hull = z64test::collisionHullBlock(z64test::collisionHullCube());
    const DataFileBytes field =
        z64test::heightFieldFile(z64test::heightFieldFlat(2, 3, 1.0f, 4.0f));
    // Holds everything made so far through the common base class, so one loop at the end can
    // release it all.
    std::vector<CResource*> made;
    CByteArrayInputStream stream;
    CCollisionMeshData* m = w().createMeshData(mesh.data(), mesh.size());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->allocator(), allocator);
    made.push_back(m);
    // No allocator given: the world's.
    m = createCollisionMeshData(mesh.data(), mesh.size(), nullptr, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->allocator(), allocator);
    made.push_back(m);
    stream.setBuffer(mesh.data(), 0, static_cast<std::uint32_t>(mesh.size()));
    // Creating from memory and reading from a stream are separate ways in, and both have to end
    // with the world's allocator.
    m = w().readMeshData(stream);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->allocator(), allocator);
    made.push_back(m);
    CCollisionConvexData* h = w().createPolyhedronData(hull.data(), hull.size());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->allocator(), allocator);
    made.push_back(h);
    h = createCollisionPolyhedronData(hull.data(), hull.size(), nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->allocator(), allocator);
    made.push_back(h);
    stream.setBuffer(hull.data(), 0, static_cast<std::uint32_t>(hull.size()));
    h = w().readPolyhedronData(stream);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->allocator(), allocator);
    made.push_back(h);
    CCollisionHeightFieldData* f = w().createHeightFieldData(field.data(), field.size());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->allocator(), allocator);
    made.push_back(f);
    stream.setBuffer(field.data(), 0, static_cast<std::uint32_t>(field.size()));
    f = w().loadHeightFieldData(stream);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->allocator(), allocator);
    // A value from the loaded image, so the field is known to be read and not just allocated.
    EXPECT_EQ(f->maxHeight(), 4.0f);
    made.push_back(f);
    // One byte short of the full image is refused.
    EXPECT_EQ(w().createHeightFieldData(field.data(), field.size() - 1), nullptr);
    // Planes come with the world's flag.
    w().setBuildMeshPlanes(true);
    m = w().createMeshData(mesh.data(), mesh.size());
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->hasPlanes());
    made.push_back(m);
    // Each release returns 0 because every maker hands over exactly one reference, which the
    // caller owns.
    for (CResource* r : made) EXPECT_EQ(r->release(), 0);
    EXPECT_EQ(world.allocator().live(), baseline);
}

// ---------------------------------------------------------------- height grids

SCollisionHeightGrid dataFileTestGrid(std::int32_t perRow, std::int32_t rows,
                                      const std::vector<float>& heights, float cell = 2.0f) {
    // The grid points at the vector's floats and does not copy them, so the vector must outlive
    // it. A temporary passed as heights would leave the pointer dangling once the full expression
    // ends.
    SCollisionHeightGrid grid;
    grid.samplesPerRow = perRow;
    grid.rows = rows;
    grid.cellSize = cell;
    grid.heights = heights.data();
    return grid;
}

TEST_F(CollisionDataFileTest, GridHeightsAreQuantisedBetweenTheLowestAndTheHighest) {
    // Two rows of three samples. The second row runs the other way, so swapping rows and columns
    // would change the result.
    const std::vector<float> heights = {0, 5, 10, 10, 5, 0};
    CCollisionHeightFieldData* data =
        w().createHeightFieldDataFromGrid(dataFileTestGrid(3, 2, heights));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(data->allocator(), &world.allocator());
    EXPECT_EQ(data->sample(0, 0), 0u);
    // A height becomes a 24-bit number in the upper bits of the sample, above a low byte. Height 5
    // is half the range: 0.5 * 16777215 = 8388607.5, stored as 8388607; height 10 gives the full
    // 16777215. The factor 256 moves it past the low byte.
    EXPECT_EQ(data->sample(1, 0), 8388607u * 256);
    EXPECT_EQ(data->sample(2, 0), 16777215u * 256);
    EXPECT_EQ(data->sample(0, 1), 16777215u * 256);
    // Three samples per row enclose two cells and two rows enclose one, so with cells of size 2
    // the field is 4 wide and 2 deep.
    EXPECT_EQ(data->cellsX(), 2u);
    EXPECT_EQ(data->cellsZ(), 1u);
    EXPECT_EQ(data->minHeight(), 0.0f);
    EXPECT_EQ(data->maxHeight(), 10.0f);
    EXPECT_EQ(data->heightRange(), 10.0f);
    EXPECT_EQ(data->width(), 4.0f);
    EXPECT_EQ(data->depth(), 2.0f);
    EXPECT_EQ(data->offsetX(), 0.0f);
    // The object, the 32-byte header and the six 4-byte samples share one block, so a single free
    // returns them all.
    EXPECT_EQ(world.allocator().getBlockSize(data),
              CCollisionHeightFieldData::kHeadSize + 32 + 6 * 4);
    // The image is the one the independent file writer makes of the same grid.
    z64test::HeightFieldSource source;
    source.cellsX = 2;
    source.cellsZ = 1;
    source.cellSize = 2.0f;
    source.heights = heights;
    const DataFileBytes file = z64test::heightFieldFile(source);
    // Comparing the whole image also covers the header fields that have no check of their own
    // above.
    EXPECT_EQ(std::memcmp(data->image(), file.data(), file.size()), 0);
    EXPECT_EQ(data->release(), 0);

    // A flat grid: every sample 0 and the surface at that height.
    const std::vector<float> flat(12, 7.5f);
    data = w().createHeightFieldDataFromGrid(dataFileTestGrid(4, 3, flat));
    ASSERT_NE(data, nullptr);
    for (std::uint32_t j = 0; j < 3; ++j) {
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(data->sample(i, j), 0u);
    }
    EXPECT_EQ(data->heightRange(), 0.0f);
    EXPECT_EQ(data->heightAt(3.0f, 1.0f), 7.5f);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(world.allocator().live(), baseline);
}

TEST_F(CollisionDataFileTest, RandomDiagonalsTakeOneLowBitOfRandPerSample) {
    std::vector<float> heights(64);
    // The heights repeat 0 to 4, so neighbouring samples differ and a flag bit leaking into the
    // height would be seen.
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 5);
    SCollisionHeightGrid grid = dataFileTestGrid(8, 8, heights);
    grid.randomDiagonals = 1;
    // A known seed makes the sequence repeatable. The test replays it after the call and predicts
    // each bit.
    win32::srand(4321);
    CCollisionHeightFieldData* data = w().createHeightFieldDataFromGrid(grid);
    ASSERT_NE(data, nullptr);
    // The first number drawn after the field was built. It marks how far the sequence had been
    // used.
    const int after = win32::rand();
    win32::srand(4321);
    int ones = 0;
    // Rows on the outside and samples on the inside: the bits have to be drawn in the order the
    // samples are stored, or the replay would not match.
    for (std::uint32_t j = 0; j < 8; ++j) {
        for (std::uint32_t i = 0; i < 8; ++i) {
            const std::uint32_t bit = static_cast<std::uint32_t>(win32::rand()) & 1u;
            ones += static_cast<int>(bit);
            EXPECT_EQ(data->sample(i, j) & 0xFFu, bit) << i << ", " << j;
        }
    }
    EXPECT_EQ(win32::rand(), after);  // exactly one call per sample
    // Both values of the bit must occur; otherwise a field that ignored the flag, or set it
    // everywhere, might pass unnoticed.
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 64);
    // The heights are those of the grid without the flag.
    grid.randomDiagonals = 0;
    CCollisionHeightFieldData* plain = w().createHeightFieldDataFromGrid(grid);
    ASSERT_NE(plain, nullptr);
    for (std::uint32_t k = 0; k < 64; ++k) {
        // Shifting by 8 drops the low byte with the diagonal bit and leaves the 24-bit height,
        // which must not depend on the flag.
        EXPECT_EQ(data->sample(k % 8, k / 8) >> 8, plain->sample(k % 8, k / 8) >> 8);
        EXPECT_EQ(plain->sample(k % 8, k / 8) & 0xFFu, 0u);
    }
    plain->release();
    data->release();
}

TEST_F(CollisionDataFileTest, GridsOutsideTheHeaderFieldsOrWithoutNumbersAreRefused) {
    // Eight heights are enough for the 4 by 2 grids that most cases use, so each of those is
    // refused for its one bad field.
    const std::vector<float> heights(8, 1.0f);
    // 65537 * 2 values really exist for the two wide cases, so they are refused for their
    // dimensions and not for want of data. The largest valid grids further down use the same
    // values.
    const std::vector<float> wide(65537 * 2, 1.0f);
    std::vector<float> nan = heights;
    nan[5] = kDataFileNaN;
    std::vector<float> inf = heights;
    inf[0] = -kDataFileInf;
    // Both heights are finite, but their difference, about 6.8e38, is past the largest float and
    // becomes infinite.
    const std::vector<float> extremes = {3.4028235e38f, -3.4028235e38f, 0, 0};
    struct Case {
        const char* what;
        SCollisionHeightGrid grid;
    };
    // 65,537 samples would mean 65,536 cells, one more than a 16-bit field holds. At 65,536 by
    // 65,536 the fields would fit, but four bytes per sample make 2^34 bytes. Just eight heights
    // lie behind that grid, so it must be refused before any height is read.
    const std::vector<Case> cases = {
        {"one sample per row", dataFileTestGrid(1, 8, heights)},
        {"one row", dataFileTestGrid(8, 1, heights)},
        {"no samples", dataFileTestGrid(0, 0, heights)},
        {"negative rows", dataFileTestGrid(4, -2, heights)},
        {"65,537 samples per row", dataFileTestGrid(65537, 2, wide)},
        {"65,537 rows", dataFileTestGrid(2, 65537, wide)},
        {"a size past 32 bits", dataFileTestGrid(65536, 65536, heights)},
        {"no heights",
         [] {
             // Sets all but the heights, which keep the value a new grid starts with.
             SCollisionHeightGrid grid;
             grid.samplesPerRow = 4;
             grid.rows = 2;
             grid.cellSize = 1.0f;
             return grid;
         }()},
        {"zero cell size", dataFileTestGrid(4, 2, heights, 0.0f)},
        {"negative cell size", dataFileTestGrid(4, 2, heights, -1.0f)},
        {"NaN cell size", dataFileTestGrid(4, 2, heights, kDataFileNaN)},
        {"infinite cell size", dataFileTestGrid(4, 2, heights, kDataFileInf)},
        {"a NaN height", dataFileTestGrid(4, 2, nan)},
        {"an infinite height", dataFileTestGrid(4, 2, inf)},
        {"a range past the floats", dataFileTestGrid(2, 2, extremes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check is tested by itself as well as through the maker, which must refuse the same
        // grids without leaving an allocation.
        EXPECT_FALSE(isHeightGridValid(c.grid));
        EXPECT_EQ(w().createHeightFieldDataFromGrid(c.grid), nullptr);
        EXPECT_EQ(world.allocator().live(), baseline);
    }
    // The largest grids the 16-bit fields hold.
    for (const auto& [perRow, rows] : {std::pair{65536, 2}, std::pair{2, 65536}}) {
        CCollisionHeightFieldData* data =
            w().createHeightFieldDataFromGrid(dataFileTestGrid(perRow, rows, wide));
        ASSERT_NE(data, nullptr);
        // 65,536 samples give 65,535 cells, the largest 16-bit number, once in each direction.
        EXPECT_EQ(data->cellsX(), static_cast<std::uint32_t>(perRow - 1));
        EXPECT_EQ(data->cellsZ(), static_cast<std::uint32_t>(rows - 1));
        EXPECT_EQ(data->release(), 0);
    }
    // A failed allocation gives null too.
    world.failNextAllocation();
    // The grid is a valid one, so the null can come only from the failed request.
    EXPECT_EQ(w().createHeightFieldDataFromGrid(dataFileTestGrid(4, 2, heights)), nullptr);
    EXPECT_EQ(world.allocator().live(), baseline);
    // No allocator: the graphics system's.
    ASSERT_NE(getSystem(), nullptr);
    CCollisionHeightFieldData* data =
        createCollisionHeightFieldData(dataFileTestGrid(4, 2, heights), nullptr);
    ASSERT_NE(data, nullptr);
    // The free function with a null allocator uses the graphics system's one, unlike the mesh and
    // hull makers above, where null led to the world's. Such data is not counted in the world's
    // live allocations.
    EXPECT_EQ(data->allocator(), getSystem()->getAllocator());
    data->release();
}

}  // namespace
}  // namespace mgfx
