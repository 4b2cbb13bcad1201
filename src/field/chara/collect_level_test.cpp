// The gathering-level keeper's life and its level as the item rules read it, the meter with the
// exploration equipment's factors, the level-ups with their re-roll, achievement and minimap,
// and the trace of the meter.
#include "field/chara/collect_level.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_records.h"
#include "field/data/fm_data_infomation.h"
#include "field/hud/fm_minimap.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/user_data_item.h"

namespace {

// Exercises the gathering-level keeper first alone, then with item data, a trace hook and, where
// the minimap matters, a whole field world. Most checks follow one path: points go in through
// addPoints, one update acts on them, and the level, the meter, the minimap's recorded calls, the
// achievement events and the trace are compared. The keeper, the item data and the achievement
// manager are shared by the process, so the fixture resets them around each test.
TEST(CollectLevel, KeeperLifeAndLevels) {
    FMCollectLevelManager::destroy();
    EXPECT_FALSE(collectLevelExists());
    EXPECT_EQ(getCollectLevel(), 0);

    FMCollectLevelManager* keeper = FMCollectLevelManager::create();
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(FMCollectLevelManager::create(), keeper);  // one keeper
    EXPECT_TRUE(collectLevelExists());
    EXPECT_EQ(getCollectLevel(), -1);  // before the first map
    EXPECT_EQ(keeper->shownLevel(), -1);
    EXPECT_EQ(keeper->points(), 0.0f);

    keeper->restartForArea();
    EXPECT_EQ(getCollectLevel(), 0);
    keeper->setLevel(3);
    EXPECT_EQ(getCollectLevel(), 3);
    keeper->setLevel(9);
    EXPECT_EQ(getCollectLevel(), 4);
    keeper->setLevel(-5);
    EXPECT_EQ(getCollectLevel(), -1);
    keeper->setLevel(2);
    keeper->reset();
    EXPECT_EQ(getCollectLevel(), -1);

    FMCollectLevelManager::destroy();
    EXPECT_FALSE(collectLevelExists());
    EXPECT_EQ(getCollectLevel(), 0);
    FMCollectLevelManager::destroy();  // nothing to delete
}

TEST(CollectLevel, PointsAddUpOnTheMeterAndAreRecordedWithoutMovingTheLevel) {
    FMCollectLevelManager::destroy();
    FMCollectLevelManager* keeper = FMCollectLevelManager::create();
    ASSERT_NE(keeper, nullptr);
    keeper->restartForArea();
    keeper->addPoints(1.0f);
    keeper->addPoints(0.5f);
    EXPECT_EQ(keeper->points(), 1.5f);
    // The record prints amounts in their shortest form, so 1.0 appears as "1".
    EXPECT_EQ(keeper->calls.lines(), (std::vector<std::string>{"addPoints 1", "addPoints 0.5"}));
    EXPECT_EQ(getCollectLevel(), 0);
    keeper->restartForArea();
    EXPECT_EQ(keeper->points(), 1.5f) << "an area restart keeps the meter";
    keeper->reset();
    EXPECT_EQ(keeper->points(), 0.0f);
    FMCollectLevelManager::destroy();
}

// The hook is a plain function without state of its own, so the lines gather in this global, which
// SetUp empties.
std::vector<std::string> g_collectTrace;
void keepCollectTrace(const std::string& line) { g_collectTrace.push_back(line); }

// Builds the surroundings the keeper reads: empty exploration units, fresh item data, loaded map
// information and a trace hook. A test then takes either a lone keeper or one belonging to a
// world, not both, since only one keeper exists at a time.
class CollectLevelRules : public ::testing::Test {
protected:
    static constexpr std::int32_t kFieldMap = 20;  // area kind 18

    void SetUp() override {
        FMCollectLevelManager::destroy();
        resetExploreEquipment();
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        info.load();
        g_collectTrace.clear();
        setFieldTraceHook(&keepCollectTrace);
        // The manager outlives the tests, so the counts of 0 and 1 expected below hold only from a
        // cleared state.
        AchievementManager::instance().clearEvents();
    }
    void TearDown() override {
        // The world goes first because it deletes its own keeper; the destroy after it is for a
        // keeper made without a world.
        world.reset();
        FMCollectLevelManager::destroy();
        setFieldTraceHook(nullptr);
        vantor::ItemData::destroy();
        resetExploreEquipment();
    }

    // A keeper of its own at level 0.
    FMCollectLevelManager& keeper() {
        // create returns an existing keeper, and the restart leaves its meter alone, so a test
        // that loops over cases destroys the keeper at the end of each round.
        FMCollectLevelManager* k = FMCollectLevelManager::create();
        k->restartForArea();
        return *k;
    }
    // The field world's keeper, the world on the map.
    FMCollectLevelManager& worldKeeper(std::int32_t map) {
        world.emplace();
        world->currentMap = map;
        FMCollectLevelManager* k = world->collectLevel();
        EXPECT_NE(k, nullptr);
        k->restartForArea();
        return *k;
    }
    // Valid only after worldKeeper, as the optional world is empty before it.
    std::vector<std::string> minimapCalls() const { return world->minimap()->calls.lines(); }
    // A map of the home town's area kind.
    std::int32_t homeKindMap() const {
        // Searches the map data for the kind, so the test does not depend on a particular map
        // number. If none is found the test is marked failed and goes on with -1.
        for (std::int32_t map = 0; map < 336; ++map) {
            if (info.getAreaKind(map) == 19) return map;
        }
        ADD_FAILURE() << "no map of area kind 19";
        return -1;
    }
    // Exploration unit i holds an item with one effect of the action and parameter.
    static void exploreUnit(std::int32_t i, std::int32_t effect, std::int32_t action,
                            std::int32_t parameter) {
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        // The effect number is an index, so the table needs at least effect + 1 records. The
        // reference below is taken after the resize, which may move the records.
        if (effects.size() <= static_cast<std::size_t>(effect)) effects.resize(effect + 1);
        vantor::ItemEffectRecord& record = effects[static_cast<std::size_t>(effect)];
        record.actTag = action;
        // Equal bounds leave one possible value, which keeps the expected factor exact.
        record.min_1 = record.max_1 = parameter;
        vantor::ItemInstance& held = *getExploreUnit(i);
        held.itemId = 300;
        held.effects[0] = static_cast<std::int16_t>(effect);
    }

    FMDataInfomation info;
    std::optional<FMWorld> world;
};

TEST_F(CollectLevelRules, TheMeterRaisesOneLevelAtItsThresholdAndEmpties) {
    struct Case {
        std::int32_t level;
        float points;
        std::int32_t levelAfter;
        float meterAfter;
    };
    // The threshold itself is enough: at level 0, 5 points stay on the meter while 6 raise the
    // level. The same edge is tried at level 1 with 11 and 12.
    const Case cases[] = {
        {0, 5.0f, 0, 5.0f},     {0, 6.0f, 1, 0.0f},     {0, 7.0f, 1, 0.0f},  // the extra is lost
        {0, 30.0f, 1, 0.0f},                                                 // one level a frame
        {1, 11.0f, 1, 11.0f},   {1, 12.0f, 2, 0.0f},    {2, 18.0f, 3, 0.0f},
        {3, 24.0f, 4, 0.0f},    {4, 100.0f, 4, 100.0f},  // at the top points only add up
        {-1, 10.0f, -1, 10.0f},                          // before the first map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.points));
        FMCollectLevelManager& k = keeper();
        // The order matters: reset empties the meter but also sets the level to -1, so the level
        // of the case has to be set after it.
        k.reset();
        k.setLevel(c.level);
        k.addPoints(c.points);
        k.update(0.016f);
        EXPECT_EQ(k.level(), c.levelAfter);
        EXPECT_FLOAT_EQ(k.points(), c.meterAfter);
        // Shows that no surplus was kept: 30 points at level 0 would otherwise also pass the 12
        // needed to leave level 1.
        k.update(0.016f);
        EXPECT_EQ(k.level(), c.levelAfter) << "the next frame adds nothing";
        FMCollectLevelManager::destroy();
    }
}

TEST_F(CollectLevelRules, AtTheTopLevelPointsAddUpAndNothingElseHappens) {
    FMCollectLevelManager& k = worldKeeper(kFieldMap);
    k.setLevel(4);
    // This update lights level 4, which differs from the shown -1. The record is cleared
    // afterwards, so an empty list at the end means the loop itself caused no minimap call.
    k.update(0.016f);
    world->minimap()->calls.clear();
    for (int i = 0; i < 30; ++i) {
        k.addPoints(1.0f);
        k.update(0.016f);
    }
    // 30 points are more than the highest threshold, 24, and still change nothing but the meter.
    EXPECT_EQ(k.level(), 4);
    EXPECT_FLOAT_EQ(k.points(), 30.0f);
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 0);
    EXPECT_TRUE(minimapCalls().empty());
}

TEST_F(CollectLevelRules, TheExplorationEquipmentsFactorsMultiply) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> parameters;  // one unit each, action 322
        std::int32_t otherAction;              // a unit of another action (-1 none)
        float added;
    };
    // A parameter of -150 gives the factor (-150 + 100) / 100 = -0.5. One such unit makes the
    // product negative and nothing is added; two give -0.5 * -0.5 = 0.25, which is added.
    const Case cases[] = {
        {"none", {}, -1, 1.0f},
        {"50 and 20", {50, 20}, -1, 1.8f},
        {"another action", {}, 321, 1.0f},
        {"parameter 0", {0}, -1, 1.0f},
        {"-100 makes it 0", {-100}, -1, 0.0f},
        {"below -100 adds nothing", {-150}, -1, 0.0f},
        {"below -100 twice is positive again", {-150, -150}, -1, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetExploreEquipment();
        std::int32_t unit = 0;
        for (const std::int32_t parameter : c.parameters) {
            // Each unit gets its own effect record, 100, 101 and so on; with a shared one the last
            // parameter would apply to them all.
            exploreUnit(unit, 100 + unit, FMCollectLevelManager::kPointFactorAction, parameter);
            ++unit;
        }
        // Placed in the next free unit with parameter 50, so the sum would be 1.5 if the action
        // were not checked.
        if (c.otherAction != -1) exploreUnit(unit, 100 + unit, c.otherAction, 50);
        FMCollectLevelManager& k = keeper();
        k.addPoints(1.0f);
        EXPECT_FLOAT_EQ(k.points(), c.added);
        EXPECT_TRUE(k.calls.has("addPoints 1")) << "the amount asked is recorded";
        FMCollectLevelManager::destroy();
    }
}

TEST_F(CollectLevelRules, ALevelUpRerollsTheGatheringPointsReportsItAndLightsTheMinimap) {
    FMCollectLevelManager& k = worldKeeper(kFieldMap);
    // The restart left the shown level at -1, so the first frame lights part 0 without a level-up.
    // Clearing the record then leaves only the calls of the level-up.
    k.update(0.016f);
    EXPECT_EQ(minimapCalls(), (std::vector<std::string>{"lightCollectPart 0 0"}));
    EXPECT_EQ(k.shownLevel(), 0);
    world->minimap()->calls.clear();

    k.addPoints(6.0f);
    k.update(0.016f);
    EXPECT_EQ(k.level(), 1);
    // The gimmick core re-rolled the points and reported a change.
    EXPECT_EQ(minimapCalls(),
              (std::vector<std::string>{"clearSymbols", "buildSymbols", "lightCollectPart 1 0"}));
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 1);
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kCollectLevel);
    EXPECT_EQ(AchievementManager::instance().lastEvent().i1(), 1);

    // A level set lower is shown one part higher, quietly.
    world->minimap()->calls.clear();
    k.setLevel(0);
    // The meter is empty, so this frame has no level-up and no symbol rebuild. Falling from 1 to 0
    // names part 0 + 1 with the flag set, recorded as "1 1".
    k.update(0.016f);
    EXPECT_EQ(minimapCalls(), (std::vector<std::string>{"lightCollectPart 1 1"}));
    EXPECT_EQ(k.shownLevel(), 0);
}

TEST_F(CollectLevelRules, TheHomeTownRaisesTheLevelButLeavesTheMinimap) {
    const std::int32_t home = homeKindMap();
    FMCollectLevelManager& k = worldKeeper(home);
    k.addPoints(6.0f);
    k.update(0.016f);
    EXPECT_EQ(k.level(), 1);
    EXPECT_EQ(AchievementManager::instance().lastEvent().i1(), 1);
    // The re-roll and the symbol rebuild do not depend on the area kind; only the lighting is held
    // back, which is why the shown level stays at -1.
    EXPECT_EQ(minimapCalls(), (std::vector<std::string>{"clearSymbols", "buildSymbols"}));
    EXPECT_EQ(k.shownLevel(), -1);
    world->currentMap = kFieldMap;
    // On area kind 18 the display catches up in one step: level 1 against the shown -1 lights part
    // 1 directly, with no call for part 0.
    k.update(0.016f);
    EXPECT_EQ(minimapCalls(),
              (std::vector<std::string>{"clearSymbols", "buildSymbols", "lightCollectPart 1 0"}))
        << "shown once on a field map";
}

TEST_F(CollectLevelRules, WithoutAWorldTheShownLevelStillFollows) {
    FMCollectLevelManager& k = keeper();
    k.addPoints(6.0f);
    // Without a world there is no minimap to light, but the shown level is still stored.
    k.update(0.016f);
    EXPECT_EQ(k.level(), 1);
    EXPECT_EQ(k.shownLevel(), 1);
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 1) << "reported all the same";
}

TEST_F(CollectLevelRules, TheMeterIsTracedWhenItChanges) {
    FMCollectLevelManager& k = keeper();
    k.addPoints(1.0f);
    // 1 point is below the threshold of 6, so this update leaves no line in the trace.
    k.update(0.016f);
    k.addPoints(4.5f);
    // A parameter of -200 gives the factor -1, so the point becomes -1 and addPoints returns
    // before it traces. The equipment is emptied afterwards, or the 0.5 would be refused too.
    exploreUnit(0, 100, FMCollectLevelManager::kPointFactorAction, -200);
    k.addPoints(1.0f);  // nothing added, nothing traced
    resetExploreEquipment();
    k.addPoints(0.5f);
    k.update(0.016f);
    // The meter runs 1, then 1 + 4.5 = 5.5, then 6. That reaches the threshold, and the last line,
    // written after the level-up, shows the emptied meter with the new level.
    EXPECT_EQ(g_collectTrace,
              (std::vector<std::string>{
                  "field gathering meter 1.0 level 0", "field gathering meter 5.5 level 0",
                  "field gathering meter 6.0 level 0", "field gathering meter 0.0 level 1"}));
}

}  // namespace
