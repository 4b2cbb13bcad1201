// The gimmicks the core makes at run time: drop boxes (kind by rank, the ground under them, the
// fourth pushing out the oldest, the identities and the appear scripts), gathering points (their
// records, one more up to the map's limit with the rumour bonus, the respawn after a weather
// change) and footstep areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "data/items/item_instance.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_collect_services.h"
#include "field/data/footstep_table.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "field/world/field_time.h"
#include "field/world/fm_portal_core.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "scene/collision/collision_scene.h"
#include "script/api.h"
#include "testing/collision_world_fixture.h"

namespace gimmick_spawn_test {

using namespace gimmick_core_test_support;

// The rumour bonus of a map as the tests set it.
class RumorBonus : public FMDataCollectServices {
public:
    // A map with no entry counts as a bonus of 0. The lookup goes through find, so asking for a
    // map doesn't add it to sums.
    std::int32_t sumActiveArrangement(std::int32_t map) override {
        const auto found = sums.find(map);
        return found != sums.end() ? found->second : 0;
    }
    std::map<std::int32_t, std::int32_t> sums;
};

// An item whose rank is the quality's: 10 gives 0, 100 gives 3, 150 gives 4, 200 gives 5.
vantor::ItemInstance itemOfQuality(std::int16_t itemId, float quality) {
    vantor::ItemInstance item(itemId);
    item.quality = quality;
    return item;
}

// Each ref points at an element of the caller's vector. The vector must outlive the refs and must
// not grow while they are in use, since a reallocation would leave the pointers dangling.
std::vector<vantor::ItemRef> refsTo(std::vector<vantor::ItemInstance>& items) {
    std::vector<vantor::ItemRef> refs;
    for (std::size_t i = 0; i < items.size(); ++i)
        refs.emplace_back(0, static_cast<std::int32_t>(i), &items[i], false);
    return refs;
}

// Keeps the order of the active list. Kind is the sole filter, so inactive gimmicks still in that
// list are returned too.
std::vector<const FMGimmick*> placedOfKind(const FMGimmickCore& core, std::int32_t kind) {
    std::vector<const FMGimmick*> out;
    for (const FMGimmick* gimmick : core.activeList())
        if (gimmick->kind == kind) out.push_back(gimmick);
    return out;
}

// Fixture for drops, gathering points and footstep areas. It swaps in two pieces of shared state,
// the rumour service and the time zone, and puts them back after each test. The gathering table
// starts with no point on a map, so a test sees just the points it sets up through point().
class SpawnTest : public GimmickCoreTest {
protected:
    void SetUp() override {
        GimmickCoreTest::SetUp();
        collect.load();
        // Detaches each loaded point from its map. Otherwise points from the loaded data could be
        // placed beside the test's own and upset the counts.
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) collect.pointForTest(i)->map = -1;
        // The registered pointer is to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        setFMDataCollectServices(&bonus);
        savedZone = getTimeZone();
        setTimeZone(1);
    }
    void TearDown() override {
        setTimeZone(savedZone);
        setFMDataCollectServices(nullptr);
        GimmickCoreTest::TearDown();
    }
    // Point i of the test map, placed by chance on any weather and period.
    GatherPoint& point(std::int32_t i, std::int32_t chance = 100) {
        // Overwrites the whole record, so nothing from an earlier setup remains. The x position is
        // the index, which keeps the points 1 m apart. The reference is to the live table entry,
        // and changes made through it afterwards still count as long as they come before the
        // gimmick is made.
        GatherPoint& p = *collect.pointForTest(i);
        p = GatherPoint{{20, 20, 20, 20},
                        0,
                        0,
                        -1,
                        -1,
                        -1,
                        -1,
                        2,
                        5,
                        kMap,
                        30.0f,
                        chance,
                        0,
                        {0, 0, 0},
                        -1,
                        {static_cast<float>(i), 0.0f, 5.0f},
                        {1.0f, 2.0f, 1.0f}};
        return p;
    }
    // The points of the placed gathering gimmicks, in placed order.
    std::vector<std::int32_t> placedPoints() const {
        std::vector<std::int32_t> points;
        // Parameter 0 of a gathering gimmick is the index of its point.
        for (const FMGimmick* gimmick : placedOfKind(*core, kGather))
            points.push_back(gimmick->getParameters()[0]);
        return points;
    }

    FMDataCollect collect;
    RumorBonus bonus;
    std::int32_t savedZone = 0;
};

// The cases sit on both sides of each step: up to rank 2 gives 47, ranks 3 and 4 give 48, and 5 or
// more gives 49. Rank -1 falls in with the lowest kind.
TEST(GimmickSpawn, DropKindsGoByTheBestRank) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{-1, 47}, {0, 47}, {2, 47}, {3, 48},
                                                           {4, 48},  {5, 49}, {9, 49}};
    for (const auto& [rank, kind] : cases) EXPECT_EQ(dropKindForRank(rank), kind) << rank;
}

TEST_F(SpawnTest, ADropBoxHoldsCopiesOfTheItemsAndIsPlacedAtOnce) {
    struct Case {
        const char* what;
        std::vector<float> qualities;
        std::int32_t kind;
    };
    const Case cases[] = {
        {"no items", {}, 47},
        {"rank 0 and 3", {10.0f, 100.0f}, 48},
        {"rank 4", {150.0f}, 48},
        {"rank 5 among others", {10.0f, 200.0f, 100.0f}, 49},
    };
    // The cases share one core, so the ids run 0, 101, 202, 303. The fourth drop pushes out the
    // first box, but the last id in the list is still 202, so the sequence goes on unbroken.
    std::int32_t expectedId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<vantor::ItemInstance> items;
        for (const float quality : c.qualities)
            items.push_back(itemOfQuality(static_cast<std::int16_t>(20 + items.size()), quality));
        // The refs are taken once the vector is full, because a later push_back could move the
        // items they point to.
        const std::vector<vantor::ItemRef> refs = refsTo(items);
        // The position goes in as hundredths of a metre and the record keeps metres: 250, 40, -120
        // becomes 2.5, 0.4, -1.2.
        FMGimmick* box = core->appearTreasure(kMap, {250.0f, 40.0f, -120.0f, 0.0f}, 30.0f, refs);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->kind, c.kind);
        EXPECT_EQ(box->id, expectedId) << "0 on an empty list, then the last id + 101";
        expectedId = box->id + 101;
        EXPECT_EQ(core->findGimmick(box->id), box);
        EXPECT_TRUE(box->isActive());
        EXPECT_EQ(box->day, -1);
        EXPECT_FLOAT_EQ(box->lifetime, 90.0f);
        ASSERT_EQ(box->items.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(box->items[i].itemId, items[i].itemId);
        const FMGimmickRecord& record = *box->placement;
        EXPECT_FLOAT_EQ(record.position[0], 2.5f) << "no ground: the given position";
        EXPECT_FLOAT_EQ(record.position[1], 0.4f);
        EXPECT_FLOAT_EQ(record.position[2], -1.2f);
        EXPECT_FLOAT_EQ(record.rotation, 30.0f);
        EXPECT_EQ(record.keepState, 0);
        EXPECT_EQ(record.character, -1) << "placed for any leader, on a rebuild too";
        EXPECT_EQ(record.chance, 100);
        EXPECT_FLOAT_EQ(record.size[0], 2.0f) << "the kind's size";
        ASSERT_NE(box->getParameters(), nullptr);
        for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(box->getParameters()[i], 0);
    }
    // A rebuild of a drop kind keeps the box and what it holds.
    core->rebuild(49);
    // The last case made the one box of kind 49, with three items. Finding it again with three
    // shows that the rebuild did not start it over from an empty record.
    const std::vector<const FMGimmick*> noble = placedOfKind(*core, 49);
    ASSERT_EQ(noble.size(), 1u);
    EXPECT_EQ(noble[0]->items.size(), 3u);
}

// The limit is three active drops. The ids here are 0, 101, 202, 303, and making 303 removes 0.
TEST_F(SpawnTest, TheFourthActiveDropPushesOutTheOldestActiveOne) {
    std::vector<std::int32_t> ids;
    const auto drop = [&] {
        FMGimmick* box = core->appearTreasure(kMap, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {});
        ids.push_back(box != nullptr ? box->id : -1);
    };
    for (int i = 0; i < 4; ++i) drop();
    EXPECT_EQ(core->findGimmick(ids[0]), nullptr);
    EXPECT_EQ(builtGimmick(*core, kMap, ids[0]), nullptr) << "gone from the map's list";
    EXPECT_EQ(placedOfKind(*core, 47).size(), 3u);

    // With 101 inactive, just 202 and 303 count, so the fifth drop makes three and nothing has to
    // go. The sixth would make four active ones and removes 202, although 101 is older. That
    // leaves 101, 303, 404 and 505.
    core->setGimmickActive(ids[1], false);  // opened: no longer counted
    drop();
    EXPECT_NE(core->findGimmick(ids[1]), nullptr);
    EXPECT_NE(core->findGimmick(ids[2]), nullptr);
    drop();
    EXPECT_NE(core->findGimmick(ids[1]), nullptr) << "the inactive one stays";
    EXPECT_EQ(core->findGimmick(ids[2]), nullptr) << "the oldest active one goes";
    EXPECT_EQ(placedOfKind(*core, 47).size(), 4u);
}

TEST_F(SpawnTest, AGatheringGimmickIsBuiltFromItsPointWithoutBeingPlaced) {
    GatherPoint& p = point(5);
    p.position[0] = 3.0f;
    p.position[1] = 0.5f;
    p.position[2] = 4.0f;
    p.startEvent = 10;
    p.endEvent = 20;
    p.noRespawn = 1;
    p.spareFloat = 45.0f;
    // The valid indices run from 0 to kGatherPointCount - 1. An index just outside either end
    // gives null and doesn't even create a list for the map.
    EXPECT_EQ(core->createGatherGimmick(kMap, -1, false), nullptr);
    EXPECT_EQ(core->createGatherGimmick(kMap, kGatherPointCount, false), nullptr);
    EXPECT_EQ(core->getMapList(kMap), nullptr) << "nothing made";

    // Creates the point states of the map. Making the gimmick can then set its point to 1; the
    // second half of the test skips this call and reads back -1.
    core->addGatherMap(kMap);
    // A fixed seed makes the run repeatable. The checks still take ranges: the position may differ
    // from the point's by about 0.01 m, and parameter 1 may be anything from 2 to 5, the two
    // bounds set in point().
    win32::srand(3);
    FMGimmick* gimmick = core->createGatherGimmick(kMap, 5, false);
    ASSERT_NE(gimmick, nullptr);
    EXPECT_EQ(gimmick->kind, kGather);
    EXPECT_EQ(gimmick->id, 0);
    // With false as the last argument the gimmick is in the map's list but not in the active list,
    // and it stays pending until the caller places it.
    EXPECT_TRUE(core->activeList().empty()) << "placed by its caller";
    EXPECT_TRUE(gimmick->pending);
    // The lifetime comes from the point's spareFloat, here 45.
    EXPECT_FLOAT_EQ(gimmick->lifetime, 45.0f);
    EXPECT_EQ(core->getGatherPointState(kMap, 5), 1);
    const FMGimmickRecord& record = *gimmick->placement;
    EXPECT_NEAR(record.position[0], 3.0f, 0.0101f);
    EXPECT_NEAR(record.position[1], 0.5f, 0.0101f);
    EXPECT_NEAR(record.position[2], 4.0f, 0.0101f);
    EXPECT_FLOAT_EQ(record.size[1], 2.0f);
    EXPECT_EQ(record.windowStart, 10);
    EXPECT_EQ(record.windowEnd, 20);
    EXPECT_EQ(record.revive, 1);
    EXPECT_EQ(record.keepState, 0);
    EXPECT_EQ(record.character, -1);
    const std::int32_t* params = gimmick->getParameters();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params[0], 5);
    EXPECT_GE(params[1], 2);
    EXPECT_LE(params[1], 5);

    // The next one takes the last id + 101; without the map's states none is written.
    FMGimmickCore::destroy();
    FMGimmickCore::create();
    // The pointer has to be fetched again because the old instance is gone. The gimmick, record
    // and params taken above belong to that old core and must not be used from here on.
    core = FMGimmickCore::instance();
    // Point 5 is still set from above, since the table belongs to the fixture and not to the core.
    point(6);
    ASSERT_NE(core->createGatherGimmick(kMap, 5, false), nullptr);
    FMGimmick* second = core->createGatherGimmick(kMap, 6, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, 101);
    EXPECT_FALSE(second->pending) << "set up at once";
    EXPECT_EQ(core->getGatherPointState(kMap, 6), -1);
}

TEST_F(SpawnTest, OneMorePointUntilTheMapsCountAndTheRumourBonusArePlaced) {
    // Eight candidate points against a limit of 3, later 5, so it is the limit that stops the
    // placing and not a lack of points.
    information.mapInfoForTest(kMap)->gatherCount = 3;
    for (std::int32_t i = 0; i < 8; ++i) point(i);
    enter();
    EXPECT_EQ(core->countGatherPoints(), 3);
    core->addGatherPoint(kMap);
    EXPECT_EQ(core->countGatherPoints(), 3) << "at the map's count";

    bonus.sums[kMap] = 2;  // two rumours adding one each
    // The limit is now 3 + 2 = 5. The first two calls place a point each and the other two change
    // nothing.
    for (int i = 0; i < 4; ++i) core->addGatherPoint(kMap);
    EXPECT_EQ(core->countGatherPoints(), 5);
    std::vector<std::int32_t> points = placedPoints();
    ASSERT_EQ(points.size(), 5u);
    // std::unique compares neighbours only, so the points must be sorted before it can show a
    // duplicate.
    std::sort(points.begin(), points.end());
    EXPECT_EQ(std::unique(points.begin(), points.end()), points.end()) << "each point once";
    for (const std::int32_t p : points) EXPECT_EQ(core->getGatherPointState(kMap, p), 1);
}

TEST_F(SpawnTest, EqualWeathersAlwaysRespawnAndDifferentOnesOnlyWhenAPointDependsOnThem) {
    // The count is above the four points set up, so all four are placed and the limit plays no
    // part in the respawns below.
    information.mapInfoForTest(kMap)->gatherCount = 6;
    for (std::int32_t i = 0; i < 4; ++i) point(i);
    enter();
    ASSERT_EQ(placedPoints().size(), 4u);
    // This changes the state alone. The gimmick of point 1 remains placed until a respawn rebuilds
    // the set, which is why four points are still counted after the refused respawn.
    core->setGatherPointState(kMap, 1, 2);  // gathered
    // The placed gathering gimmicks carry a mark that gimmicks made anew do not.
    const auto mark = [&] {
        for (FMGimmick* gimmick : core->activeList())
            if (gimmick->kind == kGather) gimmick->lifetime = -7.0f;
    };
    // Returns false at the first unmarked gimmick, and true when none is placed. The point count
    // is therefore checked as well where the old gimmicks should have stayed.
    const auto marked = [&] {
        for (const FMGimmick* gimmick : placedOfKind(*core, kGather))
            if (gimmick->lifetime != -7.0f) return false;
        return true;
    };
    mark();
    EXPECT_FALSE(core->respawnGatherPoints(kMap, 0, 2)) << "no point tells them apart";
    EXPECT_TRUE(marked());
    EXPECT_EQ(placedPoints().size(), 4u);

    struct Case {
        const char* what;
        std::int32_t before;
        std::int32_t after;
    };
    const Case cases[] = {{"no sky before or after", -1, -1}, {"the same weather", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mark();
        EXPECT_TRUE(core->respawnGatherPoints(kMap, c.before, c.after));
        EXPECT_FALSE(marked());
        std::vector<std::int32_t> points = placedPoints();
        std::sort(points.begin(), points.end());
        EXPECT_EQ(points, (std::vector<std::int32_t>{0, 2, 3})) << "the gathered one stays out";
        // The map's own list is checked besides the active one: had the old gimmicks merely been
        // taken out of play, it would hold more than three.
        EXPECT_EQ(core->getMapList(kMap)->size(), 3u) << "the old ones deleted";
    }

    // weatherNot is a bit mask with one bit per weather, so 1 << 2 shuts the point out in weather
    // 2. The change from 0 to 2, refused earlier, now matters to one point, and that is enough to
    // respawn the whole set.
    collect.pointForTest(3)->weatherNot = 1 << 2;  // gone in the rain
    mark();
    EXPECT_TRUE(core->respawnGatherPoints(kMap, 0, 2));
    EXPECT_FALSE(marked());
    // The clock's weather change reaches the respawn.
    mark();
    // Equal weathers respawn whatever the points say, so 4 to 4 tests the path from the clock
    // without depending on a mask.
    EXPECT_TRUE(onFieldWeatherChange(kMap, 4, 4));
    EXPECT_FALSE(marked());
}

TEST_F(SpawnTest, FootstepAreasArePlacedWithTheMapAndNeverTrigger) {
    // The table is shared by the whole process. Whether it existed decides at the end if this test
    // has to destroy it.
    const bool existed = FootstepTable::existing() != nullptr;
    FootstepTable* table = FootstepTable::instance();
    ASSERT_NE(table, nullptr);
    // A reference into the table itself: assigning to rows changes what the core reads when the
    // map is entered, so it must be done before enter().
    std::vector<FieldFootstepArea>& rows = table->areasOf(kMap);
    const std::vector<FieldFootstepArea> saved = rows;
    FieldFootstepArea cylinder;
    cylinder.form = 1;
    cylinder.posX = 2.0f;
    cylinder.sizeX = 3.0f;
    cylinder.sizeY = 1.0f;
    cylinder.sizeZ = 3.0f;
    cylinder.se = 301;
    FieldFootstepArea box = cylinder;
    box.form = 0;
    // The area's direction is in degrees and the gimmick's rotation in radians: 90 becomes
    // 1.5707964.
    box.odir = 90.0f;
    box.posX = -6.0f;
    box.se = 302;
    rows = {cylinder, box};
    // An ordinary gimmick at x = 9 m. It comes before the areas, which take ids 1 and 2, and it
    // serves as a decoy for the last search.
    add(kBox, 9.0f, 0.0f);
    commit();
    enter();

    struct Case {
        std::int32_t id;
        std::int32_t shape;
        std::int32_t sound;
    };
    // The area's form becomes the record's shape unchanged, and its se becomes parameter 0.
    for (const Case& c : {Case{1, 1, 301}, Case{2, 0, 302}}) {
        SCOPED_TRACE(c.id);
        FMGimmick* area = core->findGimmick(c.id);
        ASSERT_NE(area, nullptr) << "placed after the map's own gimmicks";
        EXPECT_EQ(area->kind, 20);
        EXPECT_EQ(area->placement->shape, c.shape);
        EXPECT_EQ(area->placement->revive, 1);
        EXPECT_EQ(area->placement->keepState, 0);
        EXPECT_EQ(area->getParameters()[0], c.sound);
        EXPECT_FALSE(area->pending);
        // An area stays inactive and can't be activated, yet findFootstepArea still finds it, so
        // that search must not depend on the active flag.
        EXPECT_FALSE(area->isActive());
        EXPECT_FALSE(area->canActivate());
    }
    EXPECT_NEAR(core->findGimmick(2)->rotation, 1.5707964f, 1e-6f);
    // The search takes hundredths of a metre: x = 200 is the cylinder's centre at 2 m, and x = 900
    // is where the ordinary box stands.
    const FMGimmick* found = core->findFootstepArea({200.0f, 0.0f, 0.0f, 0.0f}, 30.0f);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 1);
    EXPECT_EQ(core->findFootstepArea({900.0f, 0.0f, 0.0f, 0.0f}, 30.0f), nullptr)
        << "the box gimmick is no footstep area";

    // Must come before destroy(), since rows refers to storage inside the table.
    rows = saved;
    if (!existed) FootstepTable::destroy();
}

// ---- the ground under a drop -------------------------------------------------------------------

class DropGroundTest : public GimmickCoreTest {
protected:
    void SetUp() override {
        GimmickCoreTest::SetUp();
        stage = std::make_unique<FMPortalCore>();
        stage->loadStage("");
        // The box takes a centre and half extents: centre y -50 with half height 50 puts its top
        // at 0.
        vantor::VNCollisionScene* scene = stage->collisionScene();
        ASSERT_NE(scene, nullptr);
        // Ground at height 0 over x and z from -500 to 500.
        ASSERT_NE(scene->addBox({0.0f, -50.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
                                {500.0f, 50.0f, 500.0f, 0.0f}, 2),
                  nullptr);
    }
    // The base is torn down first, while the stage and its collision scene still exist.
    void TearDown() override {
        GimmickCoreTest::TearDown();
        stage.reset();
    }

    // Declared before stage, so the collision world is there before the stage is made and is
    // destroyed after it.
    z64test::ScopedCollisionWorld world;
    std::unique_ptr<FMPortalCore> stage;
};

// The search reaches down about 500 units: from 499 the ground is found and the height is 0, from
// 501 it is not and the drop keeps its own 5.01 m. The hole is at x = 800, past the ground's edge
// at 500.
TEST_F(DropGroundTest, ADropStandsOnTheGroundBelowOrOverAHoleWhereItWasGiven) {
    struct Case {
        const char* what;
        Vector4 at;
        float height;  // metres
    };
    const Case cases[] = {
        {"above the ground", {100.0f, 300.0f, 0.0f, 0.0f}, 0.0f},
        {"the ground 500 below", {100.0f, 499.0f, 0.0f, 0.0f}, 0.0f},
        {"the ground too far below", {100.0f, 501.0f, 0.0f, 0.0f}, 5.01f},
        {"over a hole", {800.0f, 100.0f, 0.0f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read within its own pass only, because the fourth drop removes the first box.
        const FMGimmick* box = core->appearTreasure(kMap, c.at, 0.0f, {});
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->placement->position[1], c.height, 1e-4f);
        EXPECT_FLOAT_EQ(box->placement->position[0], c.at.x * 0.01f);
    }
}

// ---- the appear scripts ------------------------------------------------------------------------

void appendPrinted(void* user, const char* text, std::size_t length) {
    // user is the string registered along with this callback. The length is passed on, so the text
    // needs no terminator.
    static_cast<std::string*>(user)->append(text, length);
}

class DropScriptTest : public GimmickCoreTest {
protected:
    void SetUp() override {
        // The script root has to be open before the script core is made and before the script is
        // written and loaded.
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        GimmickCoreTest::SetUp();
        scripts = std::make_unique<nspSQ::ScriptCore>();
        ASSERT_TRUE(scripts->initialize());
        sq::setPrintFunction(*scripts->getVM(), &appendPrinted, &printed);
        root.writeScript(
            "drops",
            "function appearNormalTreasure(a, b) { print(\"normal \" + a + \" \" + b + "
            "\";\"); }\n"
            "function appearRareTreasure(a, b) { print(\"rare \" + a + \" \" + b + "
            "\";\"); }\n"
            "function appearNobleTreasure(a, b) { print(\"noble \" + a + \" \" + b + "
            "\";\"); }\n");
        ASSERT_EQ(scripts->loadScript("drops", 1), 0);
        // Running the script is what defines the three functions. Loading alone compiles it, and a
        // drop would find nothing to call.
        ASSERT_EQ(scripts->runScript("drops"), 0);
    }
    void TearDown() override {
        GimmickCoreTest::TearDown();
        scripts.reset();
        root.close();
    }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<nspSQ::ScriptCore> scripts;
    std::string printed;
};

TEST_F(DropScriptTest, EachDropRunsItsKindsScriptWithTheLeaderAndTheNextIdentity) {
    setEventFlagSilently(5, 3);  // the leader
    // Quality 100 is rank 3 and so kind 48, the rare script; quality 200 is rank 5 and kind 49,
    // the noble one. Drops without items run the normal one.
    std::vector<vantor::ItemInstance> rare{itemOfQuality(20, 100.0f)};
    std::vector<vantor::ItemInstance> noble{itemOfQuality(21, 200.0f)};
    core->appearTreasure(kMap, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {});
    core->appearTreasure(kMap, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, refsTo(rare));
    core->appearTreasure(kMap, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, refsTo(noble));
    core->appearTreasure(kMap, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {});

    // "kind leader identity;" four times.
    std::vector<std::string> kinds;
    std::vector<std::int32_t> leaders;
    std::vector<std::int32_t> identities;
    std::size_t at = 0;
    // Cuts the output at each semicolon. For "rare 3 664" the spaces are at 4 and 6, giving
    // "rare", 3 and 664; atoi stops at the space after the leader. If a space is missing, second
    // is npos and the test stops there.
    for (std::size_t end; (end = printed.find(';', at)) != std::string::npos; at = end + 1) {
        const std::string call = printed.substr(at, end - at);
        const std::size_t first = call.find(' ');
        const std::size_t second = call.find(' ', first + 1);
        ASSERT_NE(second, std::string::npos) << call;
        kinds.push_back(call.substr(0, first));
        leaders.push_back(std::atoi(call.c_str() + first + 1));
        identities.push_back(std::atoi(call.c_str() + second + 1));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"normal", "rare", "noble", "normal"}));
    EXPECT_EQ(leaders, (std::vector<std::int32_t>{3, 3, 3, 3}));
    ASSERT_EQ(identities.size(), 4u);
    // The identities go 663, 664, 665 and round again, wherever the run's counter stands.
    for (std::size_t i = 0; i < identities.size(); ++i) {
        EXPECT_GE(identities[i], 663);
        EXPECT_LE(identities[i], 665);
        if (i > 0) {
            // Steps within the three values: after 664 comes 663 + 2 % 3 = 665, and after 665
            // comes 663 + 3 % 3 = 663.
            EXPECT_EQ(identities[i], 663 + (identities[i - 1] - 663 + 1) % 3);
        }
    }
    // With a cycle of three, the fourth drop gets the first one's identity again.
    EXPECT_EQ(identities[3], identities[0]);
}

}  // namespace gimmick_spawn_test
