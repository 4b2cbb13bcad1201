// Scripted battles: entries (three at most, -1 ignored), placements and the encounter row; the
// start's request, its encounter (party, monsters, battle field) and the globals it sets, and
// what stays without a manager; the neutral services once uninstalled; the encounters the field
// reaches through the same services.
#include "battle/event_battle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/battle_return.h"
#include "battle/battle_request_services.h"
#include "battle/btl_globals.h"
#include "battle/damage/encounter.h"
#include "data/party/party_services_test_support.h"
#include "event/script/event_world_state.h"
#include "field/data/fm_data_infomation.h"
#include "field/world/current_field_map.h"
#include "save/state/battle_outcome.h"

namespace event_battle_test {
namespace {

using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedPartyServices;
using PartyList = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Records the flag and the requests; accepts them unless told not to. Frees what it took.
class RecordingRequests : public BattleRequestServices {
public:
    // The flags are kept in the order of requestBattle's last three parameters, so index 0 is the
    // background load, 1 the music and 2 the intro.
    struct Request {
        Encounter* encounter;
        BtlReturn* result;
        bool flags[3];
    };
    // An accepted request leaves its encounter with this recorder, so whatever is still listed at
    // the end is released here. A test that empties the list earlier has to release those
    // encounters itself first.
    ~RecordingRequests() override {
        for (const Request& r : requests) Encounter::release(r.encounter);
    }
    void flagTopGroup() override { calls.push_back("flag"); }
    bool requestBattle(Encounter* encounter, BtlReturn* result, bool backgroundLoad, bool music,
                       bool intro) override {
        // The call is noted before the accept check, so a refused request still appears in calls
        // while requests stays as it was. A refusal takes no encounter; it remains with the
        // caller.
        calls.push_back("request");
        if (!accept) return false;
        requests.push_back(Request{encounter, result, {backgroundLoad, music, intro}});
        return true;
    }
    bool accept = true;
    std::vector<std::string> calls;
    std::vector<Request> requests;
};

// One row of our own: three monsters exactly (18, then 26 twice), kind 4, key 7.
constexpr EncounterRow kRow = {7,  1,  4,  3, 3, 18, 1, 26, 2,  -1, 0, -1,
                               -1, -1, -1, 0, 0, 1,  2, 5,  -1, 0,  0};

// Each test runs against a table of one row, a recording party and a recording request service.
// The globals involved outlive a test, so they are brought to the same state both before and after
// it.
class EventBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearAll();
        table.load();
        static constexpr std::array<EncounterRow, 1> kSet = {kRow};
        setEncounterRows(kSet);
        // Slots 0 and 2 are filled with a gap between them, so that the expected party {2, 0}, {0,
        // 2} shows each member's own slot number and not a running index.
        party.roster.formation[0] = 2;
        party.roster.formation[2] = 0;
    }
    void TearDown() override {
        clearAll();
        // An empty set brings the built-in table back. The EncounterServicesTest cases have no
        // fixture and read rows such as 290 from it, so the one-row set must not stay behind.
        setEncounterRows({});
    }
    // The last outcome is set to 0 here, because a successful start writes -1: a test can then
    // tell a start that went through from one that changed nothing.
    static void clearAll() {
        clearEventBattleSetup();
        resetEventWorldState();
        resetScriptedBattleGlobals();
        scriptedBattleResult = -1;
        battleNoOpening = false;
        clearCurrentFieldMap();
        setLastBattleOutcome(0);
    }

    // Each service is declared before the scoped object that installs it. Members are destroyed in
    // reverse order, so the installation ends while the service it points to still exists.
    FMDataInfomation table;
    RecordingPartyServices party;
    const ScopedPartyServices partyInstalled{party};
    RecordingRequests requests;
    const ScopedBattleRequestServices requestsInstalled{&requests};
};

TEST_F(EventBattleTest, TheSetUpKeepsThreeEntriesAndIgnoresMinusOne) {
    const ScopedEventBattleServices installed(&battleEventServices());
    EventBattleServices& services = eventBattleServices();
    // The -1 is skipped without using up a place, 0 is a valid id, and 7 is the third entry kept.
    // 9 and 11 arrive when the list is full and are dropped, which leaves 5, 0, 7.
    for (const std::int32_t id : {5, -1, 0, 7, 9, 11}) services.addEventBattleEntry(id);
    EXPECT_EQ(eventBattleSetup().entries, (std::vector<std::int32_t>{5, 0, 7}));

    services.addEventBattlePlacement(30, 1.5f, -0.25f, true);
    // This placement is skipped for its id alone; its coordinates play no part. The next one has
    // id 0 and is kept, so two of the three remain and id 0 ends up at index 1.
    services.addEventBattlePlacement(-1, 9.0f, 9.0f, false);
    services.addEventBattlePlacement(0, 0.0f, 2.0f, false);
    ASSERT_EQ(eventBattleSetup().placements.size(), 2u);
    const EventBattlePlacement& first = eventBattleSetup().placements[0];
    EXPECT_EQ(first.id, 30);
    EXPECT_EQ(first.x, 1.5f);
    EXPECT_EQ(first.y, -0.25f);
    EXPECT_TRUE(first.flag);
    EXPECT_EQ(eventBattleSetup().placements[1].id, 0);
    EXPECT_FALSE(eventBattleSetup().placements[1].flag);

    // The layout value is the encounter row.
    EXPECT_EQ(scriptedBattleEncounterId, -1);
    // The -1 that follows leaves 4 in place, whereas 0 is a real row and replaces it. Going back
    // to -1 takes clearEventBattleSetup.
    services.setEventBattleLayout(4);
    services.setEventBattleLayout(-1);
    EXPECT_EQ(scriptedBattleEncounterId, 4);
    services.setEventBattleLayout(0);
    EXPECT_EQ(scriptedBattleEncounterId, 0);
    clearEventBattleSetup();
    EXPECT_TRUE(eventBattleSetup().entries.empty());
    EXPECT_TRUE(eventBattleSetup().placements.empty());
    EXPECT_EQ(scriptedBattleEncounterId, -1);
}

TEST_F(EventBattleTest, AStartQueuesABattleWithItsFlagsAndSetsTheGlobals) {
    const ScopedEventBattleServices installed(&battleEventServices());
    // The requested intro is the caller's intro unless battleNoOpening is set: the third case asks
    // for one and expects false in the request. The global scriptedBattleIntro still takes the
    // caller's value there.
    const struct Case {
        bool intro, showResults, noOpening;
        bool requestIntro;
    } cases[] = {
        {true, false, false, true},
        {false, true, false, false},
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intro << c.showResults << c.noOpening);
        battleNoOpening = c.noOpening;
        // Every global the start has to write is first given a value other than the expected one.
        // The two flags get the opposite of the case's own, so a start that forgot one of them
        // would fail in each case.
        scriptedBattleIntro = !c.intro;
        scriptedBattleShowResults = !c.showResults;
        scriptedBattleResult = 2;
        battleScriptPhase = 4;
        battleEndRequested = true;
        scriptedBattleActive = false;
        setLastBattleOutcome(3);
        // The call names are emptied for each case, but the requests are not: they pile up so that
        // their number can be compared with the number of cases at the end.
        requests.calls.clear();

        eventBattleServices().startEventBattle(c.intro, c.showResults);
        // The order matters as well as the names: the top group is flagged before the battle is
        // requested.
        EXPECT_EQ(requests.calls, (std::vector<std::string>{"flag", "request"}));
        // This has to be fatal, since back() on an empty list is undefined.
        ASSERT_FALSE(requests.requests.empty());
        const RecordingRequests::Request& r = requests.requests.back();
        EXPECT_NE(r.encounter, nullptr);
        EXPECT_EQ(r.result, &scriptedBattleReturn());
        EXPECT_TRUE(r.flags[0]) << "background load";
        EXPECT_TRUE(r.flags[1]) << "music";
        EXPECT_EQ(r.flags[2], c.requestIntro);
        EXPECT_EQ(scriptedBattleIntro, c.intro);
        EXPECT_EQ(scriptedBattleShowResults, c.showResults);
        EXPECT_EQ(scriptedBattleResult, -1);
        EXPECT_EQ(battleScriptPhase, -1);
        EXPECT_FALSE(battleEndRequested);
        EXPECT_TRUE(scriptedBattleActive);
        EXPECT_EQ(getLastBattleOutcome(), -1);
    }
    // Three cases give three requests, so no start queued a second battle.
    EXPECT_EQ(requests.requests.size(), std::size(cases));
}

TEST_F(EventBattleTest, TheEncounterTakesItsPartyMonstersAndBattleField) {
    // A reduced view of an encounter's monster, holding the two values that both rows and
    // placements supply. The defaulted comparison lets whole lists be compared, including their
    // order and length.
    struct Monster {
        std::int32_t id;
        std::uint8_t flag;
        bool operator==(const Monster&) const = default;
    };
    // The pairs are an id and its formation slot: id 2 at slot 0 and id 0 at slot 2, as SetUp
    // filled them.
    const PartyList formation = {{2, 0}, {0, 2}};
    // kRow has 3 as both its lowest and its highest count, so the list drawn from it can be
    // compared exactly. Monsters that come from a row carry flag 0.
    const std::vector<Monster> rowMonsters = {{18, 0}, {26, 0}, {26, 0}};
    // clang-format off
    const struct Case {
        // Each case states the switches and inputs first and the expected party, monsters and
        // battle field last. In the first case an entry is present while useParty is 0, which
        // shows that a filled list is ignored until its switch is on.
        const char* name;
        std::int32_t useParty, useMonsters;
        std::vector<std::int32_t> entries;
        std::vector<EventBattlePlacement> placements;
        std::int32_t row;    // scriptedBattleEncounterId
        std::int32_t stage;  // the encounter value
        std::int32_t map;    // -1: no field map
        PartyList party;
        std::vector<Monster> monsters;
        std::int32_t field;
    } cases[] = {
        {"the formation and the row on map 20's battle field", 0, 0, {5}, {}, 0, -1, 20,
         formation, rowMonsters, 2},
        {"the party list, each at its index", 1, 0, {5, 0, 7}, {}, 0, -1, 20,
         {{5, 0}, {0, 1}, {7, 2}}, rowMonsters, 2},
        {"the placements' ids and flags", 0, 1, {}, {{30, 1.5f, -0.25f, true}, {0, 0, 2, false}},
         0, -1, 20, formation, {{30, 1}, {0, 0}}, 2},
        {"placements on and an empty list: no monsters", 0, 1, {}, {}, 0, -1, 20, formation,
         {}, 2},
        {"a row outside the table: no monsters", 0, 0, {}, {}, 5, -1, 20, formation, {}, 2},
        {"the stage override before the map's", 0, 0, {}, {}, 0, 7, 20, formation, rowMonsters,
         7},
        {"a map without a battle stage: the encounter's own", 0, 0, {}, {}, 0, -1, 0, formation,
         rowMonsters, 1},
        {"no field map: the encounter's own", 0, 0, {}, {}, 0, -1, -1, formation, rowMonsters,
         1},
        {"no field map and the override", 0, 0, {}, {}, 0, 12, -1, formation, rowMonsters, 12},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries and placements are appended, so those of the previous case would otherwise stay
        // and use up the three places. Clearing also sets the row to -1, which is why the layout
        // is set after it.
        clearEventBattleSetup();
        for (const std::int32_t id : c.entries) addEventBattleEntry(id);
        for (const EventBattlePlacement& p : c.placements)
            addEventBattlePlacement(p.id, p.x, p.y, p.flag);
        setEventBattleLayout(c.row);
        scriptedBattleUseParty = c.useParty;
        scriptedBattleUseMonsters = c.useMonsters;
        // The battle field is chosen in steps: a stage override of 7 wins over map 20, which alone
        // would give 2. With -1 the map decides, and if the map has no stage or there is no map,
        // the encounter keeps its own 1.
        setEncounterValue(c.stage);
        if (c.map >= 0) {
            setCurrentFieldMap(c.map, table.getAreaKind(c.map));
        } else {
            // The map of an earlier case would still be current, and its battle stage would then
            // be used in the cases that expect none.
            clearCurrentFieldMap();
        }
        // The recorder's destructor frees just what is still listed, so the previous case's
        // encounter is released before the list is emptied. Doing one without the other would leak
        // it or release it twice.
        for (const RecordingRequests::Request& r : requests.requests)
            Encounter::release(r.encounter);
        requests.requests.clear();

        startEventBattle(true, true);
        // Both checks are fatal because the lines below read the request and dereference its
        // encounter. The list was emptied above, so exactly one entry belongs to this case.
        ASSERT_EQ(requests.requests.size(), 1u);
        ASSERT_NE(requests.requests[0].encounter, nullptr);
        const Encounter& e = *requests.requests[0].encounter;
        EXPECT_EQ(e.partyList, c.party);
        std::vector<Monster> monsters;
        for (const EncounterMonster& m : e.monsterList) {
            // The placement's flag ends up in the monster's formation value: {30, 1.5, -0.25,
            // true} is expected as {30, 1}.
            monsters.push_back({m.monsterId, m.formation});
            // A negative second coordinate is expected for monsters of a row and of a placement
            // alike, even for the placement at x 0 and y 2. A placement's coordinates are
            // therefore not what the encounter carries.
            EXPECT_LT(m.position[1], 0.0f) << "the battle places it";
        }
        EXPECT_EQ(monsters, c.monsters);
        EXPECT_EQ(e.battleFieldNumber, c.field);
        // A row fills the rest of the encounter too; placements leave it.
        const bool fromRow = c.useMonsters == 0 && c.row == 0;
        // Key 7 and music kind 4 are kRow's own values. Row 5 lies outside the one-row table, so
        // that case keeps the -1 and 0 of a new encounter, just as the placement cases do.
        EXPECT_EQ(e.key, fromRow ? 7 : -1);
        EXPECT_EQ(e.musicKind, fromRow ? 4 : 0);
    }
}

TEST_F(EventBattleTest, WithoutAManagerTheEncounterGoesAndTheGlobalsStay) {
    // The recorder now refuses like a missing manager: it notes the request and returns false, so
    // the encounter stays with startEventBattle.
    requests.accept = false;
    // 2 and 4 differ from the -1 that a successful start would write into both, so finding them
    // unchanged shows that the start stopped before the globals.
    scriptedBattleResult = 2;
    battleScriptPhase = 4;
    startEventBattle(false, false);
    // The group is flagged before the answer to the request is known, so a refused start still
    // leaves that call behind.
    EXPECT_EQ(requests.calls, (std::vector<std::string>{"flag", "request"}));
    EXPECT_TRUE(requests.requests.empty()) << "the encounter was freed";
    EXPECT_FALSE(scriptedBattleActive);
    EXPECT_EQ(scriptedBattleResult, 2);
    EXPECT_EQ(battleScriptPhase, 4);
    EXPECT_EQ(getLastBattleOutcome(), 0);

    // The neutral services queue nothing either.
    {
        // A null service selects the neutral one for this block. The recorder's call count stays
        // at the 2 from the first start, which shows that the second start did not reach it.
        const ScopedBattleRequestServices neutral(nullptr);
        startEventBattle(true, true);
    }
    EXPECT_FALSE(scriptedBattleActive);
    EXPECT_EQ(requests.calls.size(), 2u);
}

TEST_F(EventBattleTest, TheNeutralServicesTouchNothing) {
    { const ScopedEventBattleServices installed(&battleEventServices()); }
    EventBattleServices& neutral = eventBattleServices();
    EXPECT_NE(&neutral, &battleEventServices());
    // 8 serves as a marker: after the calls below it must still be there, as must the outcome 0
    // from clearAll.
    setEncounterValue(8);
    neutral.addEventBattleEntry(3);
    neutral.addEventBattlePlacement(3, 1.0f, 1.0f, true);
    neutral.setEventBattleLayout(2);
    neutral.startEventBattle(true, true);
    EXPECT_TRUE(eventBattleSetup().entries.empty());
    EXPECT_TRUE(eventBattleSetup().placements.empty());
    EXPECT_EQ(scriptedBattleEncounterId, -1);
    // The recorder is still installed in this test, so an empty call list means that the neutral
    // start did not even flag the group.
    EXPECT_TRUE(requests.calls.empty());
    EXPECT_FALSE(scriptedBattleActive);
    EXPECT_EQ(getEncounterValue(), 8);
    EXPECT_EQ(getLastBattleOutcome(), 0);
}

// The field's encounters: none for a row outside the table, the row's key as the entry word,
// the words it writes, and the row's monsters for the wand test, from ours or a content set.
TEST(EncounterServicesTest, AnEncounterForARowOfTheTableAndNoneOutsideIt) {
    // The battle's services are called directly and need no installation here. With no content set
    // in place, the rows come from the built-in table.
    EventBattleServices& services = battleEventServices();
    // One row below the table, the first one past its end (447 is still a valid row) and one far
    // beyond it.
    for (const std::int32_t outside : {-1, 448, 100000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(services.createEncounter(outside), nullptr);
        // A new record for each pass starts with id -1, so a failed look-up that wrote into it
        // would show.
        EventBattleServices::EncounterMonsters monsters;
        EXPECT_FALSE(services.encounterMonsters(outside, monsters));
        EXPECT_EQ(monsters.ids[0], -1) << "untouched";
    }
    // Null is accepted by both calls: releasing it does nothing, and its words read as 0.
    services.releaseEncounter(nullptr);
    EXPECT_EQ(services.encounterWords(nullptr).entryFirst, 0);
    // The result is a row index. In the built-in table key 173 stands at row 173, and a key that
    // is not found gives -1.
    EXPECT_EQ(services.findEncounterByKey(173), 173);
    EXPECT_EQ(services.findEncounterByKey(448), -1);

    void* encounter = services.createEncounter(290);
    ASSERT_NE(encounter, nullptr);
    EventBattleServices::EncounterWords words = services.encounterWords(encounter);
    EXPECT_EQ(words.battleField, 1) << "the encounter's default battle field";
    EXPECT_EQ(words.firstStrike, 0);
    EXPECT_EQ(words.entryFirst, 290);
    // The five words are, in order, first strike, gather level, stage, battle field and entry. The
    // last one, 999, is not taken over, so the encounter keeps key 290.
    services.setEncounterWords(encounter, {1, 4, 7, 12, 999});
    // The services hand encounters out as untyped pointers. The cast back to Encounter lets the
    // test check the fields themselves before it reads them again through encounterWords.
    const auto* record = static_cast<const Encounter*>(encounter);
    EXPECT_EQ(record->startKind, 1);
    EXPECT_EQ(record->gatheringLevel, 4);
    EXPECT_EQ(record->presetIndex, 7);
    EXPECT_EQ(record->battleFieldNumber, 12);
    EXPECT_EQ(record->key, 290) << "the entry's word is the row's, not the caller's";
    words = services.encounterWords(encounter);
    EXPECT_EQ(words.firstStrike, 1);
    EXPECT_EQ(words.gatherLevel, 4);
    EXPECT_EQ(words.stage, 7);
    EXPECT_EQ(words.battleField, 12);
    EXPECT_EQ(words.entryFirst, 290);
    // Whoever creates an encounter through the services has to release it; this one was not handed
    // to a battle.
    services.releaseEncounter(encounter);

    EventBattleServices::EncounterMonsters monsters;
    ASSERT_TRUE(services.encounterMonsters(290, monsters));
    // Ids and counts run in parallel: two of monster 26 and two of monster 1. The first unused
    // slot has id -1 and count 0.
    EXPECT_EQ(monsters.ids[0], 26);
    EXPECT_EQ(monsters.counts[0], 2);
    EXPECT_EQ(monsters.ids[1], 1);
    EXPECT_EQ(monsters.counts[1], 2);
    EXPECT_EQ(monsters.ids[2], -1);
    EXPECT_EQ(monsters.counts[2], 0);
    EXPECT_EQ(monsters.countMin, 3);
    EXPECT_EQ(monsters.countMax, 4);
}

TEST(EncounterServicesTest, AContentSetReplacesTheTableWhole) {
    // The row's monster slots are 5 twice, an empty one, and 9 three times, with a total between 2
    // and 4.
    static constexpr std::array<EncounterRow, 1> kSet = {
        {{77, 1, 0, 2, 4, 5, 2, -1, 0, 9, 3, -1, -1, -1, -1, 0, 0, 1, 2, 5, -1, 0, 0}}};
    setEncounterRows(kSet);
    EventBattleServices& services = battleEventServices();
    EXPECT_EQ(services.createEncounter(1), nullptr) << "ours are gone";
    // Key 77 is now found at row 0, the set's single row. Once the built-in table is back, the
    // same key gives row 77.
    EXPECT_EQ(services.findEncounterByKey(77), 0);
    void* encounter = services.createEncounter(0);
    ASSERT_NE(encounter, nullptr);
    EXPECT_EQ(services.encounterWords(encounter).entryFirst, 77);
    services.releaseEncounter(encounter);
    EventBattleServices::EncounterMonsters monsters;
    ASSERT_TRUE(services.encounterMonsters(0, monsters));
    // The empty second slot is kept, so 9 stays at index 2: a reader has to skip -1 and not stop
    // at it.
    EXPECT_EQ(monsters.ids[2], 9);
    EXPECT_EQ(monsters.counts[2], 3);
    // The highest total is the row's own value and not the sum of the slot counts, which would be
    // 2 + 3 = 5.
    EXPECT_EQ(monsters.countMax, 4);
    // The rows are global, so the built-in table is put back here for whichever test runs next.
    setEncounterRows({});
    EXPECT_TRUE(services.encounterMonsters(447, monsters)) << "ours back";
    EXPECT_EQ(services.findEncounterByKey(77), 77);
}

}  // namespace
}  // namespace event_battle_test
