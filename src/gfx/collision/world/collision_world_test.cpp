// The collision world: its life, the space list, identifiers, the proxy pool and factories.
#include "gfx/collision/world/collision_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "system/mgfx/system.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

using z64test::FailingAllocator;
using z64test::ScopedCollisionWorld;

// Exercises the collision world through its public interface: creation and adoption, the space
// list, identifiers, the proxy pool, cloning, and group and mask filtering. Since only one world
// can exist in the process, each test makes its own, mostly through ScopedCollisionWorld, and has
// to leave none behind for the next. Results are read back as reference counts, pool counters and
// the allocator's live count, so a lost or doubled reference shows up as a wrong number.
// Allocation failures are armed just before the call under test. Helpers supply a small floor mesh
// and unit spheres that differ only in x.
CCollisionMeshData* worldTestMesh(IMemoryAllocator* allocator) {
    // The block dies when this function returns while callers go on using the mesh, so the tests
    // depend on the mesh data keeping no pointer into it.
    const std::vector<std::uint8_t> block =
        z64test::collisionMeshBlock(z64test::collisionMeshFloor(2, 10.0f));
    return createCollisionMeshData(block.data(), block.size(), allocator, false);
}

SCollisionSphere worldTestSphere(float x) { return SCollisionSphere{Vector4{x, 0, 0, 0}, 1.0f}; }

TEST(CollisionWorldLife, OneWorldAtATimeAndAdoptionAddsAReference) {
    EXPECT_EQ(getCollisionWorld(), nullptr);
    EXPECT_FALSE(hasCollisionWorld());
    EXPECT_EQ(CCollisionWorld::getMemoryInUse(), 0u);
    {
        ScopedCollisionWorld world;
        ASSERT_NE(world.world(), nullptr);
        EXPECT_EQ(getCollisionWorld(), world.world());
        EXPECT_TRUE(hasCollisionWorld());
        EXPECT_EQ(getCollisionAllocator(), &world.allocator());
        ASSERT_NE(getSystem(), nullptr);
        // Taken as the baseline: neither the refused create nor the adoption below may leave an
        // extra reference on the graphics system.
        const std::int32_t systemCount = getSystem()->getRefCount();

        FailingAllocator other;
        // No settings name the existing world, so this call is refused, and whatever it acquired
        // on the way must have been given back.
        EXPECT_EQ(CCollisionWorld::create(&other, 1, nullptr, 8, false), nullptr);
        EXPECT_EQ(getSystem()->getRefCount(), systemCount);
        EXPECT_EQ(getCollisionWorld(), world.world());

        SCollisionWorldSettings settings;
        settings.existing = world.world();
        // Adoption answers the same world with one more reference (1 becomes 2), and the capacity,
        // block size and allocator passed here have no effect on it.
        EXPECT_EQ(CCollisionWorld::create(&other, 1, &settings, 8, false), world.world());
        EXPECT_EQ(world->getRefCount(), 2);
        EXPECT_EQ(getSystem()->getRefCount(), systemCount);
        // Gives back the adopted reference; without this the fixture's release would not be the
        // last one and the world would outlive the scope.
        world->release();
        EXPECT_EQ(other.live(), 0);
    }
    EXPECT_EQ(getCollisionWorld(), nullptr);
    EXPECT_EQ(getSystem(), nullptr);
}

TEST(CollisionWorldLife, RefusesAnAllocatorThatIsNotThreadSafeAndFailedSteps) {
    // Differs from its base only in the answer about thread safety, so a refusal can have no other
    // cause.
    class PlainAllocator : public FailingAllocator {
    public:
        bool isThreadSafe() override { return false; }
    };
    FailingAllocator systemHeap;
    SCollisionWorldSettings settings;
    // The graphics system gets an allocator of its own here, which leaves the plain one to be
    // judged as the world's allocator alone.
    settings.allocator = &systemHeap;
    PlainAllocator plain;
    EXPECT_EQ(CCollisionWorld::create(&plain, 1, &settings, 8, false), nullptr);
    // The system was acquired for this call only, so the refusal must also release it.
    EXPECT_EQ(getSystem(), nullptr);
    EXPECT_EQ(getCollisionWorld(), nullptr);

    // Every allocation step of creation failing in turn: no world, nothing left.
    for (long step = 0; step < 3; ++step) {
        // With null settings this one heap serves both the graphics system and the world, so a
        // live count of 0 covers what either of them allocated.
        FailingAllocator heap(step);
        EXPECT_EQ(CCollisionWorld::create(&heap, 2, nullptr, 8, true), nullptr) << step;
        EXPECT_EQ(getCollisionWorld(), nullptr);
        EXPECT_EQ(getSystem(), nullptr);
        EXPECT_EQ(heap.live(), 0) << step;
    }
}

TEST(CollisionWorldLife, FlagsMemoryAndIdentifiers) {
    // The fixture's arguments are the elements per pool block, the initial space capacity and the
    // parallel flag.
    ScopedCollisionWorld world(64, 1, true);
    EXPECT_TRUE(world->isParallel());
    EXPECT_FALSE(world->buildsMeshPlanes());
    world->setBuildMeshPlanes(true);
    EXPECT_TRUE(world->buildsMeshPlanes());

    const std::size_t before = CCollisionWorld::getMemoryInUse();
    EXPECT_EQ(before, world.allocator().getTagUsedSize(17) + world.allocator().getTagUsedSize(28));
    EXPECT_GT(world.allocator().getTagUsedSize(17), 0u);
    CCollisionMeshData* mesh = worldTestMesh(world->getAllocator());
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(world.allocator().getTagUsedSize(28), 0u);
    // The sum holds because no mesh data existed when the first figure was taken and making a mesh
    // adds nothing under tag 17.
    EXPECT_EQ(CCollisionWorld::getMemoryInUse(), before + world.allocator().getTagUsedSize(28));
    mesh->release();

    EXPECT_EQ(world->nextIdentifier(), 3);
    // Call n answers n + 2: the first gave 3, and these 251 calls (2 to 252) use up 4 to 254.
    for (int call = 2; call < 253; ++call) world->nextIdentifier();
    EXPECT_EQ(world->nextIdentifier(), 255);  // the 253rd call
    // The counter has passed 255, and from here the answer stays at 0xFFFF instead of wrapping
    // round to identifiers already given out.
    EXPECT_EQ(world->nextIdentifier(), 0xFFFF);
    EXPECT_EQ(world->nextIdentifier(), 0xFFFF);
}

TEST(CollisionWorldSpaces, ListGrowsByDoublingAndSpacesUnlist) {
    // Both starts must show the same capacities. From 0 the first space grows the list to 1, while
    // from 1 it fits at once; after that a full list of 1 becomes 2 and a full list of 2 becomes
    // 4.
    for (std::uint32_t initial : {0u, 1u}) {
        ScopedCollisionWorld world(16, initial);
        EXPECT_EQ(world->spaceCapacity(), initial);
        std::vector<CCollisionSpace*> spaces;
        std::vector<std::uint32_t> capacities;
        for (int i = 0; i < 3; ++i) {
            spaces.push_back(world->createSpace(16, nullptr));
            ASSERT_NE(spaces.back(), nullptr);
            EXPECT_EQ(spaces.back()->getRefCount(), 1);  // the caller's is the list's
            capacities.push_back(world->spaceCapacity());
        }
        EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 2, 4})) << initial;
        EXPECT_EQ(world->spaceCount(), 3u);
        EXPECT_EQ(world->spaceAt(1), spaces[1]);
        // Closes the gap without reordering: [s0, s1, s2] becomes [s0, s2], so index 2 is now past
        // the count and answers null.
        EXPECT_TRUE(world->removeSpace(spaces[1]));
        EXPECT_FALSE(world->removeSpace(spaces[1]));
        EXPECT_EQ(world->spaceAt(0), spaces[0]);
        EXPECT_EQ(world->spaceAt(1), spaces[2]);
        EXPECT_EQ(world->spaceAt(2), nullptr);
        // Unlisting dropped no reference, so this space still has its one. The world destroys only
        // listed spaces, so it has to be released here.
        spaces[1]->release();
        // The last release unlists a space.
        spaces[0]->release();
        EXPECT_EQ(world->spaceCount(), 1u);
        EXPECT_EQ(world->spaceAt(0), spaces[2]);
        // The rest go with the world.
    }
    EXPECT_EQ(getCollisionWorld(), nullptr);
}

TEST(CollisionWorldSpaces, AFullListThatCannotGrowGivesNoSpace) {
    // With capacity 0 there is no slot even for the first space, so the call has to allocate.
    ScopedCollisionWorld world(16, 0);
    world.failNextAllocation();
    EXPECT_EQ(world->createSpace(16, nullptr), nullptr);
    EXPECT_EQ(world->spaceCount(), 0u);
    // The failure was for one allocation only; the same call now succeeds, which shows that the
    // failed attempt left the list usable.
    CCollisionSpace* space = world->createSpace(16, nullptr);
    ASSERT_NE(space, nullptr);
    space->release();
}

// Makes the world without the fixture so that the final release happens inside the test and the
// heap can be checked after it.
TEST(CollisionWorldSpaces, DestroyingTheWorldWithSpacesAndProxiesAliveIsClean) {
    FailingAllocator heap;
    CCollisionWorld* world = CCollisionWorld::create(&heap, 1, nullptr, 4, false);
    ASSERT_NE(world, nullptr);
    CCollisionSpace* first = world->createSpace(8, nullptr);
    CCollisionSpace* second = world->createSpace(8, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 10; ++i) {  // three blocks of four
        CCollisionProxy* proxy = world->createSphereProxy(worldTestSphere(float(i)));
        ASSERT_NE(proxy, nullptr);
        if (i % 2 == 0) first->addProxy(proxy);
        // Drops the creation reference. An odd proxy goes straight back to the pool and its
        // element serves the next one; an even proxy lives on through the reference its space
        // holds.
        proxy->release();
    }
    CCollisionProxy* loose = world->createSphereProxy(worldTestSphere(-1.0f));
    ASSERT_NE(loose, nullptr);
    // Five in the space and the loose one; released ones were reused.
    EXPECT_EQ(world->proxyPool().usedCount(), 6u);
    // The space keeps proxies 0, 2, 4, 6 and 8; with the loose one that is 6 elements, which fill
    // one block of four and half of a second.
    EXPECT_EQ(world->proxyPool().blockCount(), 2u);
    // Neither the spaces nor the loose proxy are released first. The pointers to them dangle after
    // this line and must not be used.
    world->release();
    EXPECT_EQ(getCollisionWorld(), nullptr);
    EXPECT_EQ(heap.live(), 0);
}

TEST(CollisionWorldPool, LastFreedIsFirstReusedAndBlocksGrow) {
    // Two elements per block, so a and b fill the first block exactly.
    ScopedCollisionWorld world(2);
    CCollisionProxy* a = world->createSphereProxy(worldTestSphere(0));
    CCollisionProxy* b = world->createSphereProxy(worldTestSphere(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(world->proxyPool().blockCount(), 1u);
    b->release();
    CCollisionProxy* again = world->createBoxProxy(SCollisionBox{});
    // The same address comes back, now holding a box with a fresh count of 1: nothing of the
    // sphere that lived there may show through.
    EXPECT_EQ(again, b);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getShapeKind(), kCollisionShapeBox);
    EXPECT_EQ(again->getRefCount(), 1);

    // A full pool grows a block at the front; a freed element of an older block is found
    // once the front one is full.
    CCollisionProxy* c = world->createSphereProxy(worldTestSphere(2));
    CCollisionProxy* d = world->createSphereProxy(worldTestSphere(3));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(world->proxyPool().blockCount(), 2u);
    EXPECT_EQ(world->proxyPool().usedCount(), 4u);
    a->release();
    // The front block is full with c and d, so the search has to go on to the older block, where
    // a's element is free; no third block is made.
    CCollisionProxy* reused = world->createSphereProxy(worldTestSphere(4));
    EXPECT_EQ(reused, a);
    EXPECT_EQ(world->proxyPool().blockCount(), 2u);
    // Each live element is released once: b's goes by the name again and a's by the name reused.
    for (CCollisionProxy* p : {again, c, d, reused}) p->release();
    EXPECT_EQ(world->proxyPool().usedCount(), 0u);
}

TEST(CollisionWorldPool, WithThePoolFailingEveryFactoryGivesNullAndItsReferenceBack) {
    // One element per block, and the filler occupies it, so any further proxy needs a new block
    // and meets the armed failure.
    ScopedCollisionWorld world(1);
    CCollisionProxy* filler = world->createSphereProxy(worldTestSphere(0));
    ASSERT_NE(filler, nullptr);
    CCollisionMeshData* mesh = worldTestMesh(world->getAllocator());
    ASSERT_NE(mesh, nullptr);
    SCollisionMeshInstance instance;
    instance.reset();
    instance.meshData = mesh;

    SCollisionTriangle triangle;
    triangle.setFromPoints(Vector4{0, 0, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 0, 1, 0});
    const long liveBefore = world.allocator().live();
    std::vector<CCollisionProxy*> made;
    // The failure is armed anew for each factory because it is spent on a single allocation.
    auto failing = [&](auto make) {
        world.failNextAllocation();
        made.push_back(make());
    };
    failing([&] { return world->createBoxProxy(SCollisionBox{}); });
    failing([&] { return world->createSphereProxy(worldTestSphere(1)); });
    failing([&] { return world->createCylinderProxy(SCollisionCylinder{}); });
    failing([&] { return world->createCapsuleProxy(SCollisionCapsule{}); });
    failing([&] { return world->createTriangleProxy(triangle); });
    failing([&] { return world->createMeshProxy(instance); });
    failing([&] { return world->createMeshProxyFromData(mesh); });
    failing([&] { return world->cloneProxy(filler); });
    for (CCollisionProxy* proxy : made) EXPECT_EQ(proxy, nullptr);
    // Both mesh factories above were given this data; a count still at 1 shows that neither kept a
    // reference for the proxy it could not make.
    EXPECT_EQ(mesh->getRefCount(), 1);
    EXPECT_EQ(world.allocator().live(), liveBefore);

    // The taking form leaves the caller's reference with the caller.
    mesh->addRef();
    world.failNextAllocation();
    EXPECT_EQ(world->createMeshProxyTakingData(instance), nullptr);
    EXPECT_EQ(mesh->getRefCount(), 2);
    // The count stays at 2 although a proxy now holds the data, because the reference changed
    // hands and none was added. Releasing the proxy then drops it to 1.
    CCollisionProxy* taken = world->createMeshProxyTakingData(instance);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(mesh->getRefCount(), 2);
    taken->release();
    EXPECT_EQ(mesh->getRefCount(), 1);
    mesh->release();
    filler->release();
}

TEST(CollisionWorldProxies, CloneCopiesTheShapeAndHoldsTheSharedData) {
    ScopedCollisionWorld world;
    CCollisionMeshData* mesh = worldTestMesh(world->getAllocator());
    ASSERT_NE(mesh, nullptr);
    CCollisionProxy* proxy = world->createMeshProxyFromData(mesh);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(mesh->getRefCount(), 2);
    proxy->setPosition(Vector4{5, 6, 7, 1});
    // A unit quaternion, since 0.36 + 0.64 = 1.
    proxy->setOrientation(Vector4{0, 0.6f, 0, 0.8f});
    proxy->setGroup(0x30);
    proxy->setMask(0x5);
    // Repeats the group and mask set above, but gives class bits and a user value that differ from
    // the 1 and null expected of the clone, so copying them would be noticed.
    proxy->setCallbackUser(4, 0x30, 0x5, &world);

    CCollisionProxy* clone = world->cloneProxy(proxy);
    ASSERT_NE(clone, nullptr);
    // One reference each for the test, the original proxy and the clone.
    EXPECT_EQ(mesh->getRefCount(), 3);
    EXPECT_EQ(clone->getShapeKind(), kCollisionShapeMesh);
    // Compares every byte of the description, the mesh pointer included, so the clone must share
    // the same data and not hold a duplicate.
    EXPECT_EQ(std::memcmp(clone->getDescription(), proxy->getDescription(),
                          proxy->getDescriptionSize()),
              0);
    const Vector4 q = clone->getOrientation();
    EXPECT_FLOAT_EQ(q.y, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
    EXPECT_EQ(clone->getGroup(), 0x30u);
    EXPECT_EQ(clone->getMask(), 0x5u);
    EXPECT_EQ(clone->getClassBits(), 1u);  // class bits and user value are not copied
    EXPECT_EQ(clone->getUser(), nullptr);
    EXPECT_EQ(clone->space(), nullptr);
    EXPECT_EQ(clone->spaceIndex(), -1);
    clone->release();
    EXPECT_EQ(mesh->getRefCount(), 2);
    proxy->release();
    EXPECT_EQ(mesh->getRefCount(), 1);
    mesh->release();
}

TEST(CollisionWorldProxies, GroupBitsMaskBitsAndExclusion) {
    ScopedCollisionWorld world;
    CCollisionProxy* a = world->createSphereProxy(worldTestSphere(0));
    CCollisionProxy* b = world->createSphereProxy(worldTestSphere(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    struct GroupBitCase {
        std::uint32_t bits;
        std::int32_t lowest;
    };
    // The answer is the index of the lowest set bit: 0x30 has bits 4 and 5 and gives 4, and with
    // no bit set it is -1.
    for (const GroupBitCase& c : {GroupBitCase{0x30, 4}, GroupBitCase{0, -1},
                                  GroupBitCase{1, 0}, GroupBitCase{0x80000000u, 31}}) {
        a->setGroup(c.bits);
        EXPECT_EQ(a->getGroupBit(), c.lowest) << c.bits;
    }
    // Bit numbers wrap at 32, so 33 means bit 1 and the group becomes 2; the earlier 0x80000000 is
    // replaced, not added to.
    a->setGroupBit(33);
    EXPECT_EQ(a->getGroup(), 2u);
    a->addMaskBit(3);
    // 35 wraps to bit 3, which is already set, so the mask stays 8.
    a->addMaskBit(35);
    EXPECT_EQ(a->getMask(), 8u);

    a->setGroup(1);
    b->setGroup(2);
    struct ExclusionCase {
        std::uint32_t maskA, maskB;
        bool excluded;
    };
    // A pair is excluded when either mask holds a bit of the other proxy's group. With groups 1
    // and 2, mask A = 2 hits B and mask B = 1 hits A; 4 and 4 hit nothing, and in the last case
    // each mask matches only its own proxy's group.
    for (const ExclusionCase& c : {ExclusionCase{0, 0, false}, ExclusionCase{2, 0, true},
                                   ExclusionCase{0, 1, true}, ExclusionCase{4, 4, false},
                                   ExclusionCase{1, 2, false}}) {
        a->setMask(c.maskA);
        b->setMask(c.maskB);
        EXPECT_EQ(isCollisionPairExcluded(*a, *b), c.excluded) << c.maskA << " " << c.maskB;
        // Swapping the two must not change the answer.
        EXPECT_EQ(isCollisionPairExcluded(*b, *a), c.excluded);
    }
    // Group and mask changes do not mark the proxy dirty; a setter does.
    a->setDirty(false);
    a->setGroup(8);
    a->setMask(8);
    EXPECT_FALSE(a->isDirty());
    a->setPosition(Vector4{1, 1, 1, 1});
    EXPECT_TRUE(a->isDirty());
    a->release();
    b->release();
}

TEST(CollisionWorldProxies, MeshBoundsWorldMatrixAndDescriptionSizes) {
    ScopedCollisionWorld world;
    CCollisionMeshData* mesh = worldTestMesh(world->getAllocator());
    ASSERT_NE(mesh, nullptr);
    CCollisionProxy* meshProxy = world->createMeshProxyFromData(mesh);
    ASSERT_NE(meshProxy, nullptr);
    SCollisionAABB bounds;
    meshProxy->computeBounds(bounds);
    EXPECT_NEAR(bounds.max.x, 10.0f, 0.05f);
    EXPECT_NEAR(bounds.min.z, -10.0f, 0.05f);
    EXPECT_EQ(meshProxy->getDescriptionSize(), sizeof(SCollisionMeshInstance));
    CCollisionProxy* sphere = world->createSphereProxy(worldTestSphere(0));
    ASSERT_NE(sphere, nullptr);
    // Four floats of centre and one of radius: 16 + 4 = 20 bytes, with no padding at the end.
    EXPECT_EQ(sphere->getDescriptionSize(), 20u);
    Matrix4 m;
    meshProxy->setPosition(Vector4{1, 2, 3, 1});
    meshProxy->getWorldMatrix(m);
    EXPECT_FLOAT_EQ(m.m[0], 1.0f);
    // The translation sits in elements 12 to 14; with no rotation and scale 1, element 0 stays 1.
    EXPECT_FLOAT_EQ(m.m[12], 1.0f);
    EXPECT_FLOAT_EQ(m.m[13], 2.0f);
    EXPECT_FLOAT_EQ(m.m[14], 3.0f);
    sphere->release();
    meshProxy->release();
    mesh->release();
}

}  // namespace
}  // namespace mgfx
