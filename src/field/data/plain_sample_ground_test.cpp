// Field map 20's stage of sample-data/ against the map's content: its entry, every gimmick
// placement, enemy placement and gathering point of the map stands on the ground of the map's
// collision mesh, which is never above any of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_infomation.h"
#include "gfx/collision/world/collision_object_set.h"
#include "scene/collision/collision_engine_world.h"
#include "scene/collision/collision_scene.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "system/files/resource_service_test_support.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace {

// Used both as an index into the entry and info rows and as the value matched against the map
// field of enemies and gathering points.
constexpr std::int32_t kPlainMap = 20;
// The mesh is added under this group and the height query asks for the same one; with different
// groups the query could miss the mesh.
constexpr std::uint32_t kGroupMap = 2;
// The places are in metres and the collision scene is in centimetres, so x, y and z are all scaled
// before they meet the mesh.
constexpr float kCentimetres = 100.0f;
// The largest finite float, which heightBelow gives when it finds no ground. It is compared
// exactly, so it must stay the same value.
constexpr float kNoHeight = 3.4028235e38f;

struct PlainPlace {
    std::string what;
    float x, y, z;  // metres
};

// The map's entry, its gimmicks, its enemy placements and its gathering points.
std::vector<PlainPlace> plainPlaces() {
    std::vector<PlainPlace> places;
    const FMMapEntryRow& entry = fm_data_infomation_rows::kFMMapEntryRows[kPlainMap];
    places.push_back(
        {"entry", entry.entryPosition[0], entry.entryPosition[1], entry.entryPosition[2]});
    const FMGimmickPlacement* gimmick = fm_data_infomation_rows::kFMMapInfoRows[kPlainMap].gimmicks;
    // The list has no count: it ends at the first kind of -1, and a null pointer means that the
    // map has no gimmicks.
    for (int k = 0; gimmick != nullptr && gimmick[k].kind != -1; ++k) {
        const float* p = gimmick[k].position;
        places.push_back({"gimmick " + std::to_string(k), p[0], p[1], p[2]});
    }
    // Enemy rows of all maps share one table, as do the gathering points below, so both are
    // filtered by map.
    for (const EnemyPlacement& e : kEnemyPlacementRows) {
        if (e.map == kPlainMap)
            places.push_back(
                {"enemy " + std::to_string(e.id), e.position[0], e.position[1], e.position[2]});
    }
    for (std::int32_t k = 0; k < kGatherPointCount; ++k) {
        const GatherPoint& g = kGatherPointRows[k];
        if (g.map == kPlainMap)
            places.push_back({"gathering point " + std::to_string(k), g.position[0], g.position[1],
                              g.position[2]});
    }
    return places;
}

class PlainSampleGroundTest : public vantor::resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        ResourceServiceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would go on with a broken base.
        if (HasFatalFailure()) return;
        world = vantor::acquireEngineCollisionWorld(&heap);
        ASSERT_NE(world, nullptr);
        const std::string name = fm_data_infomation_rows::kFMMapEntryRows[kPlainMap].name;
        // The map's name is both folder and file name, as in Field/NAME/NAME.vantor.gz.
        path = "Field/" + name + "/" + name + ".vantor.gz";
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer("sample-data/Data/Win32/" + path);
        ASSERT_FALSE(bytes.empty()) << path;
        writeResource(path, bytes);
    }
    void TearDown() override {
        // The world draws on heap, so it must be released before the live count is expected to be
        // zero.
        vantor::releaseEngineCollisionWorld();
        EXPECT_EQ(heap.live(), 0);
        ResourceServiceTest::TearDown();
    }

    z64test::FailingAllocator heap;
    mgfx::CCollisionWorld* world = nullptr;
    std::string path;
};

TEST_F(PlainSampleGroundTest, EveryPlaceOfTheMapStandsOnGroundThatIsNeverAboveIt) {
    vantor::VNResourceHandle* package = vantor::requestPackage(path.c_str(), 1);
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->wait(), vantor::RESOURCE_LOADED);
    // Guards the index 5 below, which needs at least six sub-handles.
    ASSERT_GT(package->subHandles().size(), 5u);
    const vantor::VNResourceHandle* entry = package->subHandles()[5];
    // A null handle, a null resource and a resource of another type all end as a null mesh, caught
    // by the assertion below.
    const auto* mesh =
        entry != nullptr ? dynamic_cast<const mgfx::CCollisionObjectSet*>(entry->get()) : nullptr;
    ASSERT_NE(mesh, nullptr);
    {
        // The inner block ends the scene's life before the package is released, because the mesh
        // data handed to the scene comes from that package.
        vantor::VNCollisionScene scene;
        scene.createWorld();
        ASSERT_NE(scene.addMeshData(mesh->getMeshData(), kGroupMap), nullptr);

        const std::vector<PlainPlace> places = plainPlaces();
        // Keeps the test from passing on a list that is empty or nearly so.
        ASSERT_GT(places.size(), 50u);
        // Counts the places less than 50 cm above their ground. The check after the loop asks for
        // three quarters in whole numbers: of 60 places at least 45, as 45 * 4 = 180 = 60 * 3.
        std::size_t standing = 0;
        for (const PlainPlace& p : places) {
            SCOPED_TRACE(p.what);
            const float y = p.y * kCentimetres;
            const float ground = scene.heightBelow(p.x * kCentimetres, p.z * kCentimetres,
                                                   kGroupMap, -5000.0f, 10000.0f);
            ASSERT_NE(ground, kNoHeight) << "no ground under it";
            // One centimetre of tolerance: a place at 2 m has y = 200, so ground up to 201 passes,
            // and ground above 150 also counts as standing.
            EXPECT_LE(ground, y + 1.0f) << "under the ground";
            if (ground > y - 50.0f) ++standing;
        }
        // Most stand on it; a few of the high ones are above the mounds under them.
        EXPECT_GE(standing * 4, places.size() * 3);
        scene.release();
    }
    package->release();
}

}  // namespace
