// Map parts with collision data: the collision object made in the scene and its visibility.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/collision/space/collision_space.h"
#include "scene/chara/chara_test_support.h"
#include "scene/collision/collision_scene.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/map_parts.h"
#include "scene/stage/placement_test_support.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/failing_allocator.h"

namespace vantor {
namespace {

// Builds a part set from placement data written in code, with a real collision scene beside it,
// and follows one collision mesh from its package entry to an object in the collision space. The
// fixture owns the part set and the placement data, while the test owns the world, the scene and
// the package. The checks compare the handle's reference count before and after the build, the
// position of the object and its presence in the space while the part is hidden and shown. A
// second build without a collision scene shows that the same placement data then attaches nothing.
constexpr const char* kPartCollisionObjPath = "Field/m02/m02_Obj.vantor.gz";

class MapPartCollisionTest : public chara_test::CharaResourceTest {
protected:
    // The parts and the placement go first, so the allocator's live count reads 0 only when both
    // have given back their blocks. The test has already released the parts by then, so release
    // must also work on an empty set.
    void TearDown() override {
        parts.release();
        if (placement != nullptr) placement->release();
        EXPECT_EQ(placementAllocator.live(), 0);
        CharaResourceTest::TearDown();
    }

    // A loaded handle holding one "OC9V" mesh of one triangle.
    VNResourceHandle* collisionHandle(const std::string& name) {
        z64test::CollisionMeshSource mesh;
        mesh.vertices = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        mesh.triangles = {{0, 1, 2}};
        const std::vector<std::uint8_t> bytes = z64test::collisionMeshFile(mesh);
        // A null result here becomes a null handle, which the test's assertion on the handle
        // catches before anything is built.
        VNCollisionData* data =
            VNCollisionData::create(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return data != nullptr ? loaded(name, data) : nullptr;
    }

    VNSceneManager manager;
    VNMapPartSet parts;
    z64test::FailingAllocator placementAllocator;
    VNResourceOpl2* placement = nullptr;
};

TEST_F(MapPartCollisionTest, CollisionDataBecomesAGroupFourObjectAtThePart) {
    // Declared ahead of the scene, so it is destroyed after it: locals go in reverse order.
    z64test::ScopedCollisionWorld world;
    VNCollisionScene scene;
    scene.createWorld();
    mgfx::CCollisionSpace* space = scene.space();
    ASSERT_NE(space, nullptr);

    VNResourceHandle* collision = collisionHandle("objs/wall.oc9");
    ASSERT_NE(collision, nullptr);
    // The order matters because the placement data refers to entries by index: the model is entry
    // 0 and the collision data entry 1.
    VNResourceHandle* objectPackage =
        package(kPartCollisionObjPath, {modelHandle("objs/wall"), collision});
    const z64test::PlacementInstance instance =
        z64test::placementInstance("wall", {4.0f, 5.0f, 6.0f});
    z64test::PlacementGroup group = stage_test::placementModelGroup(0, {instance, instance});
    group.words[z64test::kPlacementCollisionWord] = 1;
    z64test::PlacementFile plan;
    plan.objects.push_back(group);
    placement = stage_test::placementData(plan, &placementAllocator);
    ASSERT_NE(placement, nullptr);
    // Counted after the package is made and before the build, so the later difference comes from
    // the parts alone.
    const int references = collision->references();
    parts.build(placement, kPartCollisionObjPath, nullptr, nullptr, &manager, &scene);

    ASSERT_EQ(parts.parts().size(), 2u);
    VNFieldObject* wall = parts.parts()[0];
    EXPECT_EQ(wall->collisionData, collision);
    // Each part takes its own reference in attachCollision, so two instances of one group add 2.
    EXPECT_EQ(collision->references(), references + 2);
    ASSERT_NE(wall->collisionObject, nullptr);
    // The parts share the collision data but not the object, as each needs its own position and
    // visibility.
    EXPECT_NE(parts.parts()[1]->collisionObject, wall->collisionObject);
    EXPECT_EQ(scene.objects().size(), 2u);
    EXPECT_EQ(wall->collisionObject->getGroup(), 4u);
    const Vector4 at = wall->collisionObject->getPosition();
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 6.0f);

    // Hiding takes the object out of the space, showing puts it back.
    const mgfx::CCollisionProxy* wallProxy = wall->collisionObject->proxy();
    EXPECT_TRUE(space->contains(wallProxy));
    // Hiding leaves collisionObject set on the part, so the same proxy can be looked up now and
    // put back by the next call.
    wall->setVisible(false, &scene);
    EXPECT_FALSE(wall->visible);
    EXPECT_FALSE(space->contains(wallProxy));
    wall->setVisible(true, &scene);
    EXPECT_TRUE(wall->visible);
    EXPECT_TRUE(space->contains(wallProxy));

    // Without a collision scene the data is left out.
    VNMapPartSet bare;
    // With a null scene attachCollision returns before it adds a reference, so both fields keep
    // their null.
    bare.build(placement, kPartCollisionObjPath, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(bare.parts().size(), 2u);
    EXPECT_EQ(bare.parts()[0]->collisionData, nullptr);
    EXPECT_EQ(bare.parts()[0]->collisionObject, nullptr);
    bare.release();

    parts.release();
    EXPECT_EQ(collision->references(), references);
    scene.release();
    objectPackage->release();
}

}  // namespace
}  // namespace vantor
