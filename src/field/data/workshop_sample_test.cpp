// The workshop's stage of sample-data/ (map 0) against the map's content: the floor of the map's
// collision mesh stands under the entry and every gimmick, walls close the room on all four
// sides, and every gimmick but the door has a prop of the stage at its place, turned as it.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "field/data/fm_data_infomation.h"
#include "gfx/collision/world/collision_object_set.h"
#include "scene/collision/collision_engine_world.h"
#include "scene/collision/collision_scene.h"
#include "system/files/resource_opl2.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "system/files/resource_service_test_support.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace workshop_sample_test {
namespace {

// Loads one stage package through the resource service and compares two of its entries with the
// static map tables. The collision mesh is put into a scene and probed with height queries and
// level rays, while the placement entry is read back as prop positions and yaws. The fixture makes
// the collision world before it requests the package and lets them go in the reverse order, so
// each test starts with a loaded package. Table positions are multiplied by 100 before they are
// compared with stage data.
constexpr std::int32_t kWorkshopMap = 0;
constexpr std::uint32_t kGroupMap = 2;
constexpr float kCentimetres = 100.0f;
// The largest finite float, which the floor test expects from heightBelow at a point with no
// floor.
constexpr float kNoHeight = 3.4028235e38f;
constexpr std::int32_t kDoorKind = 3;
// The stage package's entries: the placement data and the map's collision mesh.
constexpr std::size_t kPlacementEntry = 4;
constexpr std::size_t kMapCollisionEntry = 5;

class WorkshopSampleTest : public vantor::resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        ResourceServiceTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before the base's state is used.
        if (HasFatalFailure()) return;
        world = vantor::acquireEngineCollisionWorld(&heap);
        ASSERT_NE(world, nullptr);
        const std::string name = fm_data_infomation_rows::kFMMapEntryRows[kWorkshopMap].name;
        path = "Field/" + name + "/" + name + ".vantor.gz";
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer("sample-data/Data/Win32/" + path);
        ASSERT_FALSE(bytes.empty()) << path;
        // The bytes go in under the same path that the request below asks for, so they must be
        // written first.
        writeResource(path, bytes);
        package = vantor::requestPackage(path.c_str(), 1);
        ASSERT_NE(package, nullptr);
        ASSERT_EQ(package->wait(), vantor::RESOURCE_LOADED);
        // With the count fixed at 8, entry() can index slots 4 and 5 without a range check of its
        // own.
        ASSERT_EQ(package->subHandles().size(), 8u);
    }
    void TearDown() override {
        // SetUp may have stopped before the request, which leaves the package null. The heap is
        // counted only after the package and the world are both released.
        if (package != nullptr) package->release();
        vantor::releaseEngineCollisionWorld();
        EXPECT_EQ(heap.live(), 0);
        ResourceServiceTest::TearDown();
    }
    template <class T>
    T* entry(std::size_t index) const {
        // Null comes back for an empty slot as well as for an entry of another type, because
        // dynamic_cast answers null on a mismatch.
        const vantor::VNResourceHandle* handle = package->subHandles()[index];
        return handle != nullptr ? dynamic_cast<T*>(handle->get()) : nullptr;
    }

    z64test::FailingAllocator heap;
    mgfx::CCollisionWorld* world = nullptr;
    std::string path;
    vantor::VNResourceHandle* package = nullptr;
};

TEST_F(WorkshopSampleTest, TheFloorIsUnderEveryPlaceAndWallsCloseTheRoom) {
    const auto* mesh = entry<const mgfx::CCollisionObjectSet>(kMapCollisionEntry);
    ASSERT_NE(mesh, nullptr);
    vantor::VNCollisionScene scene;
    scene.createWorld();
    ASSERT_NE(scene.addMeshData(mesh->getMeshData(), kGroupMap), nullptr);

    const FMMapEntryRow& row = fm_data_infomation_rows::kFMMapEntryRows[kWorkshopMap];
    std::vector<std::array<float, 3>> places = {
        {row.entryPosition[0], row.entryPosition[1], row.entryPosition[2]}};
    // The gimmick list carries no count; it ends at the entry whose kind is -1.
    for (const FMGimmickPlacement* g =
             fm_data_infomation_rows::kFMMapInfoRows[kWorkshopMap].gimmicks;
         g->kind != -1; ++g)
        places.push_back({g->position[0], g->position[1], g->position[2]});
    // The entry plus at least 8 gimmicks; a list that ended early would otherwise pass with few
    // probes.
    ASSERT_GT(places.size(), 8u);
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[2]);
        const float x = p[0] * kCentimetres, z = p[2] * kCentimetres;
        // A table height of 0.5 expects a floor at 50, give or take 1.
        EXPECT_NEAR(scene.heightBelow(x, z, kGroupMap, -500.0f, 500.0f), p[1] * kCentimetres, 1.0f);
        // Every way out of the room from here meets a wall facing in, within the room's 12 m.
        const Vector4 from{x, 100.0f, z, 0.0f};
        for (const Vector4& way :
             {Vector4{2000.0f, 0.0f, 0.0f, 0.0f}, Vector4{-2000.0f, 0.0f, 0.0f, 0.0f},
              Vector4{0.0f, 0.0f, 2000.0f, 0.0f}, Vector4{0.0f, 0.0f, -2000.0f, 0.0f}}) {
            const vantor::VNCollisionHit hit = scene.castRay(
                from, {from.x + way.x, from.y, from.z + way.z, 0.0f}, 0.0f, kGroupMap);
            ASSERT_TRUE(hit.hit);
            EXPECT_LT(std::hypot(hit.position.x - x, hit.position.z - z), 1200.0f);
            // A negative dot product means that the normal points against the ray: for the way
            // (2000, 0, 0) its x must be below 0.
            EXPECT_LT(hit.normal.x * way.x + hit.normal.z * way.z, 0.0f);
        }
    }
    EXPECT_EQ(scene.heightBelow(0.0f, 1000.0f, kGroupMap, -500.0f, 500.0f), kNoHeight)
        << "no floor outside the room";
    scene.release();
}

TEST_F(WorkshopSampleTest, EveryGimmickButTheDoorHasItsPropAtItsPlace) {
    const auto* placement = entry<const vantor::VNResourceOpl2>(kPlacementEntry);
    ASSERT_NE(placement, nullptr);
    struct Placed {
        std::string name;
        float x, z, yaw;
    };
    std::vector<Placed> props;
    for (const auto& group : placement->objectGroups()) {
        for (const auto& instance : group.instances) {
            // The words hold raw 32-bit patterns, reinterpreted here rather than converted: 0 is
            // x, 2 is z and 5 is the yaw.
            props.push_back(
                {std::string(instance.name.c_str()), std::bit_cast<float>(instance.words[0]),
                 std::bit_cast<float>(instance.words[2]), std::bit_cast<float>(instance.words[5])});
        }
    }
    std::size_t furnished = 0;
    for (const FMGimmickPlacement* g =
             fm_data_infomation_rows::kFMMapInfoRows[kWorkshopMap].gimmicks;
         g->kind != -1; ++g) {
        if (g->kind == kDoorKind) continue;
        SCOPED_TRACE(g->kind);
        const Placed* found = nullptr;
        for (const Placed& p : props) {
            // Only x and z are compared, each to within 1 unit; if several props match, the last
            // one is taken.
            if (std::fabs(p.x - g->position[0] * kCentimetres) < 1.0f &&
                std::fabs(p.z - g->position[2] * kCentimetres) < 1.0f)
                found = &p;
        }
        ASSERT_NE(found, nullptr) << "no prop at the gimmick";
        // The factor is pi / 180: the table's rotation is in degrees and the prop's yaw in
        // radians, so 90 becomes about 1.5708.
        EXPECT_NEAR(found->yaw, g->rotation * 0.017453292f, 1e-4f) << found->name;
        ++furnished;
    }
    EXPECT_EQ(furnished, 7u);
    // And the room's walls.
    EXPECT_EQ(props.size(), furnished + 1);
}

}  // namespace
}  // namespace workshop_sample_test
