// The enemy table: its telling rows and bounds, the placement and behaviour lookups with their
// event tests, the map lists and the party rules' word view.
#include "field/data/fm_data_enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "save/state/event_state.h"

namespace fm_data_enemy_test {

// Checks the enemy table's compiled-in rows, its lookups and the party rules' word view. The
// fixture builds and loads a new table for each of its tests, so a row replaced by one test is
// gone in the next. The executed-event flags are shared state of the save data: the placement
// lookups read them, and the tests set and clear them through setExecuted. The three events listed
// here are the ones the tests switch on: 184 starts row 62, 978 ends row 19, and 500 is given to
// row 28 as its vanish event. The singleton test at the end stands outside the fixture and builds
// its own table.
constexpr std::int32_t kUsedEvents[] = {184, 500, 978};

// Writes straight into the flag array that the placement test reads, so the next lookup already
// sees the change. The event is used as the index and must lie within that array.
void setExecuted(std::int32_t event, bool executed) {
    eventProgress().execFlag[event] = executed ? 1 : 0;
}

class FMDataEnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flags outlive a table, so one left set earlier would change the lookups: with 978
        // set, row 19 would no longer be found.
        for (const std::int32_t e : kUsedEvents) setExecuted(e, false);
        table = std::make_unique<FMDataEnemy>();
        table->load();
    }
    void TearDown() override {
        // Destroying the table here ends its singleton registration before the next SetUp makes
        // another one.
        table.reset();
        for (const std::int32_t e : kUsedEvents) setExecuted(e, false);
    }
    // The row index of a found placement, -1 for null.
    std::int32_t rowOf(const EnemyPlacement* p) const {
        // Pointer distance from row 0, which holds because the rows lie in one array; the pointer
        // must come from this table. The id would not do instead, since row 683 carries id 684.
        return p == nullptr ? -1 : static_cast<std::int32_t>(p - table->getPlacement(0));
    }
    std::vector<std::int32_t> groups(std::int32_t map, std::int32_t period) const {
        // The -7 entry shows that the lookup appends and leaves earlier entries alone. A lookup
        // that finds nothing therefore gives {-7}, and the first real group stands at index 1.
        std::vector<std::int32_t> out{-7};
        table->collectMapEncounterGroups(map, period, out);
        return out;
    }
    std::vector<std::int32_t> placements(std::int32_t map) const {
        std::vector<std::int32_t> out{-7};
        table->collectMapPlacements(map, out);
        return out;
    }
    std::unique_ptr<FMDataEnemy> table;
};

// Goes through the word view so that one loop covers every field of the row. Floats are tested by
// their bits, so a -0.0f would count as not zero.
bool isZeroRow(const EnemyPlacement& row) {
    const vantor::EnemyPlacement words = toPartyPlacement(row);
    return std::all_of(std::begin(words.words), std::end(words.words),
                       [](std::int32_t w) { return w == 0; });
}

// A row with no symbol, no events and no rumors, for tests to fill in. The -1 values matter: left
// at zero, rumorA and rumorB would count as set, and collectMapEncounterGroups would skip the row.
EnemyPlacement emptyRow(std::int32_t id, std::int32_t map) {
    EnemyPlacement row{};
    row.id = id;
    for (std::int32_t p = 0; p < kEnemyPeriods; ++p) row.behaviour[p] = row.encounterGroup[p] = -1;
    row.startEvent = row.endEvent = row.vanishEvent = -1;
    row.rumorA = row.rumorB = row.rumorNot = -1;
    row.map = map;
    return row;
}

// Each row stands for a different use of the columns: 0 is plain, 4 changes its group in period 3
// only, 13 has two rumors, 19 has an end event, 28 and 29 share a spot, and 62 has a start event
// and a rumor that removes it.
TEST_F(FMDataEnemyTest, TellingPlacementsAreAsGiven) {
    // The initialisers below are positional, so the field order here must match them. The vanish
    // event and noRespawn have no column because the loop expects the same value for all the
    // listed rows.
    struct Row {
        std::int32_t index;
        std::int32_t behaviour[4];
        std::int32_t group[4];
        std::int32_t weatherOnly, weatherNot, start, end, rumorA, rumorB, rumorNot, map;
        float x, y, z, yaw;
    };
    // Rows 28 and 29 have the same map, position and yaw, with the mask 20 (16 + 4) in opposite
    // columns: the weather that removes one is the weather the other needs.
    const Row rows[] = {
        {0,
         {28, 28, 28, 28},
         {51, 51, 51, 51},
         0,
         20,
         -1,
         -1,
         -1,
         -1,
         -1,
         20,
         312.06f,
         0.2f,
         273.73f,
         0.0f},
        {4,
         {32, 32, 32, 32},
         {51, 51, 51, 52},
         0,
         20,
         -1,
         -1,
         -1,
         -1,
         -1,
         20,
         244.24f,
         0.0f,
         277.67f,
         -93.0f},
        {13,
         {68, 68, 68, 68},
         {174, 174, 174, 174},
         0,
         0,
         -1,
         -1,
         310,
         311,
         -1,
         20,
         240.82f,
         0.0f,
         257.26f,
         50.0f},
        {19,
         {128, 128, 128, 128},
         {3, 3, 3, 3},
         0,
         0,
         -1,
         978,
         311,
         -1,
         -1,
         20,
         255.70f,
         0.11f,
         252.63f,
         0.0f},
        {28,
         {-1, -1, 48, -1},
         {-1, -1, 157, -1},
         0,
         20,
         -1,
         -1,
         -1,
         -1,
         -1,
         22,
         250.57f,
         0.0f,
         251.9f,
         -56.0f},
        {29,
         {-1, -1, 58, -1},
         {-1, -1, 223, -1},
         20,
         0,
         -1,
         -1,
         -1,
         -1,
         -1,
         22,
         250.57f,
         0.0f,
         251.9f,
         -56.0f},
        {62,
         {-1, -1, -1, 156},
         {-1, -1, -1, 61},
         0,
         0,
         184,
         -1,
         -1,
         -1,
         312,
         25,
         112.64f,
         0.0f,
         170.97f,
         150.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        const EnemyPlacement* p = table->getPlacement(r.index);
        // ASSERT ends the test at once, so a null row is not dereferenced below.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->id, r.index);
        for (std::int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(p->behaviour[k], r.behaviour[k]);
            EXPECT_EQ(p->encounterGroup[k], r.group[k]);
        }
        EXPECT_EQ(p->weatherOnly, r.weatherOnly);
        EXPECT_EQ(p->weatherNot, r.weatherNot);
        EXPECT_EQ(p->noRespawn, 0);
        EXPECT_EQ(p->startEvent, r.start);
        EXPECT_EQ(p->endEvent, r.end);
        EXPECT_EQ(p->vanishEvent, -1);
        EXPECT_EQ(p->rumorA, r.rumorA);
        EXPECT_EQ(p->rumorB, r.rumorB);
        EXPECT_EQ(p->rumorNot, r.rumorNot);
        EXPECT_EQ(p->map, r.map);
        EXPECT_FLOAT_EQ(p->position[0], r.x);
        EXPECT_FLOAT_EQ(p->position[1], r.y);
        EXPECT_FLOAT_EQ(p->position[2], r.z);
        EXPECT_FLOAT_EQ(p->yaw, r.yaw);
    }
    // The rows above all have noRespawn 0, so this row covers the other value.
    EXPECT_EQ(table->getPlacement(197)->noRespawn, 1);
    EXPECT_EQ(table->getPlacement(683)->id, 684);
    // These rows belong to no map. The map-list test expects the same six from placements(-1) and
    // borrows 300 to 303 for its own rows.
    for (const std::int32_t index : {143, 213, 300, 301, 302, 303}) {
        const EnemyPlacement* p = table->getPlacement(index);
        EXPECT_EQ(p->map, -1) << index;
        EXPECT_EQ(p->behaviour[0], -1) << index;
        EXPECT_EQ(p->encounterGroup[3], -1) << index;
    }
}

// The rows are picked for values that differ: 90 has the flag set, 128 is of kind 1 and stands
// still by its scripts, 217 has a smaller scale and an icon offset, and 315 has the widest radii.
TEST_F(FMDataEnemyTest, TellingBehavioursAreAsGiven) {
    // Holds no scriptArg and no iconX, since the loop expects null and 0 for all the listed rows.
    struct Row {
        std::int32_t index, chara;
        float scale;
        std::int32_t chance, kind;
        float walk, run, idle;
        std::int32_t flag;
        float roam, leash;
        const char* chase;
        const char* move;
        float sight, view, iconY;
    };
    const Row rows[] = {
        {0, 91, 1.0f, 50, 0, 2, 3.5f, 6, 0, 12, 25, "ai_tracking2", "ai_move", 10, 150, 0},
        {90, 19, 1.0f, 1, 0, 1, 3, 1, 1, 8, 15, "ai_run_mirl", "ai_move", 20, 360, 0},
        {128, 23, 1.0f, 100, 1, 1, 3, 1, 0, 8, 15, "ai_wait", "ai_wait", 0, 360, 0},
        {217, 48, 0.7f, 50, 0, 2, 6, 1, 0, 15, 30, "ai_bird_in2", "ai_bird_out", 10, 150, 65},
        {315, 77, 1.0f, 100, 0, 6, 10, 0, 0, 300, 800, "TEMPEST_00", "TEMPEST_00", 10, 60, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        const EnemyBehaviour* b = table->getBehaviour(r.index);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->id, r.index);
        EXPECT_EQ(b->chara, r.chara);
        EXPECT_FLOAT_EQ(b->scale, r.scale);
        EXPECT_EQ(b->chance, r.chance);
        EXPECT_EQ(b->kind, r.kind);
        EXPECT_FLOAT_EQ(b->walkSpeed, r.walk);
        EXPECT_FLOAT_EQ(b->runSpeed, r.run);
        EXPECT_FLOAT_EQ(b->idle, r.idle);
        EXPECT_EQ(b->flag, r.flag);
        EXPECT_FLOAT_EQ(b->roamRadius, r.roam);
        EXPECT_FLOAT_EQ(b->leashRadius, r.leash);
        // Compares the text; the pointers of equal strings need not be equal.
        EXPECT_STREQ(b->chaseScript, r.chase);
        EXPECT_STREQ(b->moveScript, r.move);
        EXPECT_EQ(b->scriptArg, nullptr);
        EXPECT_FLOAT_EQ(b->sight, r.sight);
        EXPECT_FLOAT_EQ(b->viewAngle, r.view);
        EXPECT_FLOAT_EQ(b->iconX, 0.0f);
        EXPECT_FLOAT_EQ(b->iconY, r.iconY);
    }
}

// Every row keeps to the table's shape, so the field can use any of them.
TEST_F(FMDataEnemyTest, RowsKeepToTheirBounds) {
    // The closed set of script names a row may use. A row with a new script fails below until its
    // name is added here.
    const std::vector<std::string> names = {
        "ai_tracking2",      "ai_tracking_mirl", "ai_wait",         "ai_bird_in2",
        "ai_tracking22",     "ai_move",          "ai_run_mirl",     "ai_dog_slag_in2",
        "ai_box_slag_in2",   "ai_wait_fish",     "TEMPEST_00",      "TEMPEST_01",
        "ai_bird_out",       "ai_dog_slag_out",  "ai_box_slag_out", "ai_hamster_out",
        "ai_mini_spirit_out"};
    // The null test must come first, because comparing a std::string with a null pointer is
    // undefined.
    auto known = [&](const char* s) {
        return s != nullptr && std::find(names.begin(), names.end(), s) != names.end();
    };
    // Both totals leave out row 25, which the loop passes over before it counts.
    std::int32_t flagged = 0;
    std::int32_t withArg = 0;
    for (std::int32_t i = 0; i < kEnemyBehaviourCount; ++i) {
        const EnemyBehaviour& b = *table->getBehaviour(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(b.id, i);
        // The sample map's two symbols (behaviours 205 and 332) stand over the sample beasts'
        // character rows 327 and 328; its guardian (25) over row 328 stands still.
        if (i == 25) {
            EXPECT_EQ(b.chara, 328);
            EXPECT_EQ(b.kind, 1);
            // One sum stands for five fields that are each expected to be zero; a single non-zero
            // one makes it fail.
            EXPECT_EQ(b.walkSpeed + b.runSpeed + b.roamRadius + b.leashRadius + b.sight, 0.0f);
            // The guardian's zero speeds and radii would fail the lower limits that follow, such
            // as a walk speed of at least 1.
            continue;
        }
        if (i == 205 || i == 332)
            EXPECT_EQ(b.chara, i == 205 ? 327 : 328);
        else
            EXPECT_TRUE(b.chara >= 16 && b.chara <= 141);
        // The limits are float literals like the rows, so row 217's 0.7f equals the lower limit
        // exactly; against the double 0.7 it would compare as smaller.
        EXPECT_TRUE(b.scale >= 0.7f && b.scale <= 2.0f);
        EXPECT_TRUE(b.kind >= 0 && b.kind <= 5);
        EXPECT_TRUE(b.walkSpeed >= 1 && b.walkSpeed <= 6 && b.runSpeed >= 1 && b.runSpeed <= 12);
        EXPECT_TRUE(b.roamRadius >= 3 && b.roamRadius <= 300);
        EXPECT_TRUE(b.leashRadius >= 10 && b.leashRadius <= 800);
        EXPECT_TRUE(b.sight >= 0 && b.sight <= 300 && b.viewAngle >= 60 && b.viewAngle <= 360);
        EXPECT_TRUE(known(b.chaseScript) && known(b.moveScript));
        // Adds the flag values rather than counting rows. The expected total of 1 is row 90's
        // flag.
        flagged += b.flag;
        if (b.scriptArg != nullptr) {
            EXPECT_STREQ(b.scriptArg, "1");
            ++withArg;
        }
    }
    EXPECT_EQ(flagged, 1);
    EXPECT_EQ(withArg, 30);

    // The lowest map that has rows. Each row with a map must be on the same map as the row before
    // it or a later one, so the rows of one map stay together.
    std::int32_t previousMap = 20;
    // Stops before the zero row 684, whose map 0 would break the ascending order.
    for (std::int32_t i = 0; i < kEnemyPlacementCount - 1; ++i) {
        const EnemyPlacement& p = *table->getPlacement(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(p.id, i == 683 ? 684 : i);
        EXPECT_EQ(p.vanishEvent, -1);
        // A row without a map must not reach previousMap, nor is it held to the limits below.
        if (p.map == -1) continue;
        EXPECT_TRUE(p.map >= previousMap && p.map <= 138);
        previousMap = p.map;
        for (std::int32_t k = 0; k < kEnemyPeriods; ++k) {
            // Any behaviour other than -1 is thus an index that getBehaviour answers with a row.
            EXPECT_TRUE(p.behaviour[k] >= -1 && p.behaviour[k] < kEnemyBehaviourCount);
            EXPECT_TRUE(p.encounterGroup[k] >= -1 && p.encounterGroup[k] <= 447);
            // A period has both a behaviour and a group or neither. Row 28 shows it: {-1, -1, 48,
            // -1} beside {-1, -1, 157, -1}.
            EXPECT_EQ(p.behaviour[k] == -1, p.encounterGroup[k] == -1);
        }
        // Slot 17 holds the sample map's guardian, west of the entry.
        if (i != 17) {
            EXPECT_TRUE(p.position[0] >= 0.0f && p.position[0] <= 394.4f);
        }
        EXPECT_TRUE(p.position[1] >= -6.3f && p.position[1] <= 25.0f);
        EXPECT_TRUE(p.yaw >= -180.0f && p.yaw <= 180.0f);
        for (const std::int32_t rumor : {p.rumorA, p.rumorB, p.rumorNot}) {
            EXPECT_TRUE(rumor == -1 || (rumor >= 284 && rumor <= 321));
        }
    }
}

// Tries both sides of each end: 684 and 338 are the last rows, while 685, 339 and -1 give null.
TEST_F(FMDataEnemyTest, IndexLookupsEndAtTheTables) {
    const EnemyPlacement* last = table->getPlacement(684);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(isZeroRow(*last));
    // Confirms that the rows are contiguous, which rowOf depends on.
    EXPECT_EQ(last, table->getPlacement(0) + 684);
    EXPECT_EQ(table->getPlacement(685), nullptr);
    EXPECT_EQ(table->getPlacement(-1), nullptr);
    ASSERT_NE(table->getBehaviour(338), nullptr);
    EXPECT_EQ(table->getBehaviour(338)->id, 338);
    EXPECT_EQ(table->getBehaviour(339), nullptr);
    EXPECT_EQ(table->getBehaviour(-1), nullptr);
}

TEST_F(FMDataEnemyTest, FindPlacementTakesTheFirstMatchingRow) {
    // One lookup: its three keys, the events that have run beforehand, and the expected row index,
    // with -1 for no match.
    struct Case {
        std::int32_t map, period, behaviour;
        std::vector<std::int32_t> executed;
        std::int32_t row;
    };
    // Several cases come in pairs that differ in one thing. Behaviour 156 on map 25 in period 3
    // gives no row until event 184 has run and row 62 afterwards; behaviour 128 on map 20 gives
    // row 19 until event 978 has run.
    const Case cases[] = {
        {20, 2, 28, {}, 0},      {22, 2, 48, {}, 28},
        {22, 0, 48, {}, -1},                            // row 28 has no symbol in period 0
        {22, 2, -1, {}, 27},                            // any behaviour, -1 included
        {-1, 2, 48, {}, 28},                            // any map
        {-1, 2, 58, {}, 29},     {25, 3, 156, {}, -1},  // its start event has not run
        {25, 3, 156, {184}, 62}, {-1, 3, 156, {184}, 62},
        {20, 0, 128, {}, 19},                        // rumors take no part
        {20, 0, 128, {978}, -1},                     // its end event has run
        {20, 4, 28, {}, -1},                         // no period 4
        {20, -1, -1, {}, -1},    {0, 0, 0, {}, -1},  // the zero row's window never opens
    };
    for (const Case& c : cases) {
        // Clears what the case before it set, so that each case depends on its own list alone and
        // their order does not matter.
        for (const std::int32_t e : kUsedEvents) setExecuted(e, false);
        for (const std::int32_t e : c.executed) setExecuted(e, true);
        EXPECT_EQ(rowOf(table->findPlacement(c.map, c.period, c.behaviour)), c.row)
            << c.map << " " << c.period << " " << c.behaviour;
    }
}

// The compiled-in rows all have -1 as their vanish event, so the test has to give one to a row
// itself.
TEST_F(FMDataEnemyTest, AVanishedPlacementIsNeverFound) {
    // Lookups return const rows, so a change takes a copy that is edited and put back with
    // setPlacement.
    EnemyPlacement row = *table->getPlacement(28);
    row.vanishEvent = 500;
    table->setPlacement(28, row);
    // Naming a vanish event is not enough to remove the row; it is still found while event 500 has
    // not run.
    EXPECT_EQ(rowOf(table->findPlacement(22, 2, 48)), 28);
    setExecuted(500, true);
    EXPECT_EQ(table->findPlacement(22, 2, 48), nullptr);
    EXPECT_EQ(table->findPlacement(-1, 2, 48), nullptr);
    EXPECT_FALSE(table->placementMatches(28, -1, 2, -1));
    // Row 29 shares the map and the spot of row 28 but has no vanish event, so it still matches.
    EXPECT_TRUE(table->placementMatches(29, -1, 2, -1));
    EXPECT_FALSE(table->placementMatches(685, -1, 2, -1));

    table->setPlacement(685, row);  // ignored
    table->setPlacement(-1, row);
    // The rejected writes carried vanish event 500; the last row still holding 0 shows that index
    // 685 was not turned into 684.
    EXPECT_EQ(table->getPlacement(684)->vanishEvent, 0);
}

// Ids equal row indices in this table, so the row found for id 128 can be compared by pointer with
// row 128.
TEST_F(FMDataEnemyTest, FindBehaviourMatchesIdAndChara) {
    const EnemyBehaviour* row128 = table->getBehaviour(128);
    EXPECT_EQ(table->findBehaviour(128, -1), row128);
    EXPECT_EQ(table->findBehaviour(128, 23), row128);
    EXPECT_EQ(table->findBehaviour(128, 24), nullptr);
    EXPECT_EQ(table->findBehaviour(339, -1), nullptr);
    // The -1 wildcard applies to the character only; as an id it matches no row.
    EXPECT_EQ(table->findBehaviour(-1, -1), nullptr);
    EXPECT_TRUE(table->behaviourMatches(128, 128, 23));
    // Fails on the id alone, as a character of -1 accepts any row.
    EXPECT_FALSE(table->behaviourMatches(128, 127, -1));
    EXPECT_FALSE(table->behaviourMatches(339, 339, -1));
}

TEST_F(FMDataEnemyTest, MapListsTakeIdsAsRowsAndSkipRumorsAndNoMaps) {
    // Row 683, the only one of map 138, carries id 684: the zero row, whose rumors are not -1.
    EXPECT_EQ(placements(138), (std::vector<std::int32_t>{-7, 684}));
    for (std::int32_t period = 0; period < kEnemyPeriods; ++period) {
        EXPECT_EQ(groups(138, period), std::vector<std::int32_t>{-7}) << period;
    }
    // The placement list compares the map number and nothing else, so -1 collects the rows that
    // have no map.
    EXPECT_EQ(placements(-1), (std::vector<std::int32_t>{-7, 143, 213, 300, 301, 302, 303}));
    // Map -1 is refused although it has six rows, 336 and 337 lie past the last accepted map, and
    // 139 is accepted but has no rows.
    for (const std::int32_t map : {-1, 336, 337, 139}) {
        EXPECT_EQ(groups(map, 0), std::vector<std::int32_t>{-7}) << map;
    }

    // Map 20: every row but the two rumor rows 13 and 19, whose groups 174 and 3 stay out.
    const std::vector<std::int32_t> ids = placements(20);
    const std::vector<std::int32_t> map20 = groups(20, 0);
    // Both lists begin with the -7 entry, so their sizes differ by just the two rumor rows.
    ASSERT_EQ(map20.size(), ids.size() - 2);
    // Index 1 is the first group after the -7 entry, that of row 0 in period 0.
    EXPECT_EQ(map20[1], 51);
    EXPECT_EQ(std::count(map20.begin(), map20.end(), 174), 0);
    EXPECT_EQ(std::count(map20.begin(), map20.end(), 3), 0);
    EXPECT_EQ(groups(20, 4), std::vector<std::int32_t>{-7});

    // A small map of our own: duplicates and -1 kept, rumor rows dropped, 335 still a map and
    // 336 none even with rows.
    EnemyPlacement a = emptyRow(300, 335);
    a.encounterGroup[1] = 9;
    EnemyPlacement b = emptyRow(301, 335);
    b.encounterGroup[1] = 9;
    EnemyPlacement c = emptyRow(302, 335);
    c.encounterGroup[1] = 5;
    // One rumor is enough to drop the row, so its group 5 must not appear.
    c.rumorB = 290;
    EnemyPlacement d = emptyRow(303, 336);
    d.encounterGroup[1] = 4;
    // These four slots have no map in the loaded table, so replacing them takes nothing away from
    // a real map.
    table->setPlacement(300, a);
    table->setPlacement(301, b);
    table->setPlacement(302, c);
    table->setPlacement(303, d);
    EXPECT_EQ(groups(335, 1), (std::vector<std::int32_t>{-7, 9, 9}));
    // No group was set for period 0, so rows 300 and 301 each contribute their -1.
    EXPECT_EQ(groups(335, 0), (std::vector<std::int32_t>{-7, -1, -1}));
    EXPECT_EQ(placements(336), (std::vector<std::int32_t>{-7, 303}));
    // The row exists, as the line before shows, but the group list stops at map 335.
    EXPECT_EQ(groups(336, 1), std::vector<std::int32_t>{-7});
}

TEST_F(FMDataEnemyTest, PartyViewKeepsTheFieldOrder) {
    const vantor::EnemyPlacement view = toPartyPlacement(*table->getPlacement(62));
    // Words 0 to 18 in order: id, four behaviours, four groups, the two weather masks, noRespawn,
    // start, end and vanish events, the three rumors and the map. Row 62 has its 156 at word 4 and
    // its 61 at word 8, so a view shifted by one word fails.
    const std::int32_t expected[] = {62, -1, -1,  -1, 156, -1, -1, -1,  61, 0,
                                     0,  0,  184, -1, -1,  -1, -1, 312, 25};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(view.words[i], expected[i]);
    // The floats are carried bit for bit; a numeric conversion would give 112 here. Words 19 to 21
    // are the position and word 22 is the yaw.
    EXPECT_EQ(view.words[19], std::bit_cast<std::int32_t>(112.64f));
    EXPECT_EQ(view.words[21], std::bit_cast<std::int32_t>(170.97f));
    EXPECT_EQ(view.words[22], std::bit_cast<std::int32_t>(150.0f));
}

// Works without the fixture, whose own table would still be registered when the last check expects
// null.
TEST(FMDataEnemySingleton, SetWhileTheTableLives) {
    {
        auto table = std::make_unique<FMDataEnemy>();
        EXPECT_EQ(FMDataEnemy::instance(), table.get());
        // Before load every row is zero.
        EXPECT_EQ(table->getPlacement(0)->map, 0);
        // Loading twice must give the same rows as loading once.
        table->load();
        table->load();
        EXPECT_EQ(table->getPlacement(0)->map, 20);
        EXPECT_EQ(table->getPlacement(684)->map, 0);
    }
    EXPECT_EQ(FMDataEnemy::instance(), nullptr);
}

}  // namespace fm_data_enemy_test
