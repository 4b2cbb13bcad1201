// The people of the visited map: the window rule, selection by time zone, character and
// weather, the per-marker collection from the store, map entry, quest messages and call menus.
#include "field/data/fm_data_npc_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"
#include "save/state/event_state.h"

namespace fm_data_npc_manager_test {

using People = std::vector<const FieldNpcData*>;

// Runs the people manager against a store filled by hand. The fixture gets store and manager
// through their singletons and resets event progress and the current field before and after each
// test, since these are shared by the whole program. enter() writes placements under map 0,
// weekday 2 and then calls setMap, so the tests go through the real copy step. Results are mostly
// compared as marker names in order. This helper sets marker, character and time zone and leaves
// the other fields at their defaults.
FieldNpcData placement(const char* marker, std::int32_t chara, std::int32_t zone = 1) {
    FieldNpcData p;
    p.markerName = marker;
    p.charaTag = chara;
    p.timeZone = zone;
    return p;
}

// Dereferences each pointer, so the null placeholders some tests start with must have been cleared
// from the list by then.
std::vector<std::string> markersOf(const People& people) {
    std::vector<std::string> names;
    for (const FieldNpcData* p : people) names.push_back(p->markerName);
    return names;
}

class NpcManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEventProgress();
        clearCurrentFieldMap();
        store = FMDataNpcXml::instance();
        ASSERT_NE(store, nullptr);
        manager = FMDataNpcManager::instance();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        // Some tests register an environment that lives on their own stack and is gone by now, so
        // the pointer is dropped before anything else.
        setCurrentFieldEnvironment(nullptr);
        clearCurrentFieldMap();
        FMDataNpcManager::destroy();  // frees the store with it
        // Still needed when SetUp stopped before there was a manager to free the store.
        FMDataNpcXml::destroy();
        resetEventProgress();
    }
    // The placements as map 0's on weekday 2, entered.
    void enter(const std::vector<FieldNpcData>& placements) {
        // The store hands out a reference, so this writes into the store itself. The manager sees
        // it only after the setMap that follows.
        store->placementsOf(0, 2) = placements;
        ASSERT_TRUE(manager->setMap(0, 2));
    }

    FMDataNpcXml* store = nullptr;
    FMDataNpcManager* manager = nullptr;
};

TEST_F(NpcManagerTest, TheWindowRuleOpensMainWindowsAndClosesOpenExceptionWindows) {
    struct Case {
        const char* what;
        std::int32_t start, end, ex1Start, ex1End, ex2Start, ex2End;
        bool passes;
    };
    // Executed: 10, 11, 30. Not executed: 20, 21.
    const Case cases[] = {
        {"all -1", -1, -1, -1, -1, -1, -1, true},
        {"start executed", 10, 20, -1, -1, -1, -1, true},
        {"start not executed", 20, -1, -1, -1, -1, -1, false},
        {"end executed", -1, 11, -1, -1, -1, -1, false},
        {"first exception open", -1, -1, 10, 20, -1, -1, false},
        {"first exception over", -1, -1, 10, 11, -1, -1, true},
        {"second exception open", -1, -1, -1, -1, 30, -1, false},
        {"exception start -1 never applies", -1, -1, -1, 20, -1, -1, true},
        {"exception not begun", -1, -1, 20, 21, -1, -1, true},
    };
    // Set once for all cases. A window is open when its start has been executed and its end has
    // not: 10 to 20 is open, 10 to 11 is over, 20 to 21 has not begun.
    for (std::int32_t e : {10, 11, 30}) setEventExecuted(e, true);
    for (const Case& c : cases) {
        FieldNpcData p = placement("m", 1);
        p.startEv = c.start;
        p.endEv = c.end;
        p.firstExceptEvSt = c.ex1Start;
        p.firstExceptEvEd = c.ex1End;
        p.secondExceptEvSt = c.ex2Start;
        p.secondExceptEvEd = c.ex2End;
        EXPECT_EQ(FMDataNpcManager::passesWindowRule(p), c.passes) << c.what;
        enter({p});
        People out;
        // The same outcome is expected through the selection. The manager has one placement here,
        // so a failing rule gives a cleared list and not an untouched one.
        manager->selectPeople(out, 1);
        EXPECT_EQ(out.size(), c.passes ? 1u : 0u) << c.what;
    }
}

TEST_F(NpcManagerTest, SelectionKeepsTheFirstPlacementPerCharacterInItsTimeZone) {
    enter({placement("a", 5), placement("b", 6), placement("c", 5), placement("a", 7),
           placement("d", -1), placement("e", -1), placement("f", 8, 2), placement("g", 9, -1)});
    // Starts with two null entries to show that the selection replaces the list and does not
    // append to it.
    People out{nullptr, nullptr};
    manager->selectPeople(out, 1);
    // Character 5 once, at its first marker; two at marker "a" kept; -1 is one character.
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"a", "b", "a", "d"}));
    // The result points into the manager's own copy, not into the store.
    EXPECT_EQ(out[0], &manager->placements()[0]);
    manager->selectPeople(out, 2);
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"f"}));
    manager->selectPeople(out, -1);  // an unknown time zone is no time zone asked for
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"g"}));
}

TEST_F(NpcManagerTest, WeatherExcludesByItsBitOnlyWhenASkyPresetIsSet) {
    FieldNpcData rainShy = placement("rain", 1);
    // Bit value 4 is 1 << 2 and excludes weather 2; the 1 given to the other person is 1 << 0 and
    // excludes weather 0.
    rainShy.exceptWeather = 4;
    FieldNpcData clearShy = placement("clear", 2);
    clearShy.exceptWeather = 1;
    enter({rainShy, clearShy});
    People out;
    // Without an environment the weather is -1 and the masks are not looked at, so both people
    // stay.
    manager->selectPeople(out, 1);  // no field environment
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"rain", "clear"}));

    EnvironmentManager environment;
    setCurrentFieldEnvironment(&environment);
    manager->selectPeople(out, 1);  // no sky preset yet
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"rain", "clear"}));
    environment.setSkyImmediate(8);  // group 1, weather 2: rain
    manager->selectPeople(out, 1);
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"clear"}));
    // Weather 0 now hits the other mask, so the result is the reverse of the one before.
    environment.setSkyImmediate(6);  // clear
    manager->selectPeople(out, 1);
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"rain"}));
}

TEST_F(NpcManagerTest, AMapWithoutPeopleLeavesTheManagerEmptyAndTheCallersListAlone) {
    enter({placement("a", 1)});
    // Adds a message to the store only; the manager's copy gets it through the next setMap.
    store->messagesOf(0, 2)[4].mesTag = 4;
    ASSERT_TRUE(manager->setMap(0, 2));
    EXPECT_EQ(manager->messages().size(), 1u);
    // The store has no map 1, so the call fails, and the people of map 0 must be gone as well.
    EXPECT_FALSE(manager->setMap(1, 2));
    EXPECT_TRUE(manager->placements().empty());
    EXPECT_TRUE(manager->messages().empty());
    const FieldNpcData outside = placement("x", 1);
    // A pointer to a local placement makes an untouched list distinguishable from a cleared or
    // refilled one.
    People out{&outside};
    manager->selectPeople(out, 1);
    EXPECT_EQ(out, People{&outside});
    // A map the store holds, on a weekday it lacks: entered, empty.
    EXPECT_TRUE(manager->setMap(0, 4));
    EXPECT_TRUE(manager->placements().empty());
}

TEST_F(NpcManagerTest, CollectionTakesOnePersonPerMarkerFromTheStoreWithoutWeather) {
    FieldNpcData rainShy = placement("a", 1);
    rainShy.exceptWeather = 4;
    FieldNpcData closed = placement("b", 2);
    closed.startEv = 20;  // not executed
    // Asked for time zone 1: the first "a" is taken and the second finds its marker used, the
    // closed "b" is passed over and the next one taken, "c" is taken, and "d" belongs to time zone
    // 0.
    store->placementsOf(3, 1) = {rainShy,           placement("a", 3), closed,
                                 placement("b", 4), placement("c", 1), placement("d", 5, 0)};
    EnvironmentManager environment;
    // Weather 2 would exclude the first person in selectPeople; collectPeople does not look at the
    // weather.
    environment.setSkyImmediate(8);
    setCurrentFieldEnvironment(&environment);
    People out{nullptr};
    FMDataNpcManager::collectPeople(out, 1, 1, 3);
    // The rain-shy person stays; the closed one leaves marker "b" free; character 1 twice.
    EXPECT_EQ(markersOf(out), (std::vector<std::string>{"a", "b", "c"}));
    // Character 4 shows that the second placement at "b" was chosen, not the closed one of
    // character 2.
    EXPECT_EQ(out[1]->charaTag, 4);

    // One step outside each end of 0..335; the list must keep its single null entry.
    const std::vector<std::int32_t> maps = {-1, 336};
    for (std::int32_t map : maps) {
        People kept{nullptr};
        FMDataNpcManager::collectPeople(kept, 1, 1, map);
        EXPECT_EQ(kept.size(), 1u) << map;
    }
    FMDataNpcManager::collectPeople(out, 1, 1, 1);  // in range, no data
    EXPECT_TRUE(out.empty());
    // The collection asks hasMap before placementsOf, so looking at a map without data does not
    // create it in the store.
    EXPECT_FALSE(store->hasMap(1));
}

TEST_F(NpcManagerTest, QuestMessagesAndClosedCallMenusFollowTheWindowOnlyWithACallMenu) {
    FieldNpcMessage quest;
    quest.mesTag = 7;
    quest.questGroupTag = 2;
    FieldNpcMessage plain;
    plain.mesTag = 8;
    // Written before enter(), whose setMap copies messages and placements together. The map key
    // and the record's mesTag are kept equal.
    store->messagesOf(0, 2) = {{7, quest}, {8, plain}};
    enter({});
    ASSERT_TRUE(manager->setMap(0, 2));

    struct Case {
        const char* what;
        std::int32_t callMenu, startEv, message;
        std::int32_t questTag;
        bool closed;
    };
    const Case cases[] = {
        {"no menu, window closed", -1, 20, 7, 7, false}, {"no menu, open", -1, -1, 7, 7, false},
        {"menu, window closed", 3, 20, 7, -1, true},     {"menu, open", 3, -1, 7, 7, false},
        {"no quest group", -1, -1, 8, -1, false},        {"message -1", -1, -1, -1, -1, false},
        {"message missing", -1, -1, 9, -1, false},
    };
    // Event 20 is not executed, so a start of 20 closes the window. With call menu 3 that gives no
    // quest tag and a closed menu; without a menu the same window still gives tag 7.
    for (const Case& c : cases) {
        FieldNpcData p = placement("m", 1);
        p.eCallTag = c.callMenu;
        p.startEv = c.startEv;
        p.message.mesTag = c.message;
        // The placement was never entered. Only its message tag is looked up in the manager's
        // copy, so a placement from elsewhere can be asked about too.
        EXPECT_EQ(manager->questMessageOf(p), c.questTag) << c.what;
        EXPECT_EQ(manager->isCallMenuClosed(p), c.closed) << c.what;
    }
    EXPECT_EQ(manager->findRecord(-1), nullptr);
    EXPECT_EQ(manager->findRecord(9), nullptr);
    ASSERT_NE(manager->findRecord(7), nullptr);
    EXPECT_EQ(manager->findRecord(7)->questGroupTag, 2);
}

TEST_F(NpcManagerTest, LookupsMakeEmptyEntriesAndTheStoreIsFreedOnceByEitherOwner) {
    EXPECT_FALSE(store->hasMap(12));
    EXPECT_TRUE(store->messagesOf(12, 3).empty());
    // The lookup just above created the entry, so a mere read turns hasMap from false to true.
    EXPECT_TRUE(store->hasMap(12));
    EXPECT_TRUE(store->placementsOf(13, 0).empty());
    // The weekday's entry is created along with the map's, even though it is empty.
    EXPECT_EQ(store->maps.at(13).count(0), 1u);

    // The manager goes first: the store with it; the release then finds nothing.
    FMDataNpcManager::destroy();
    // The fixture's store and manager pointers are stale from here on, so the rest of the test
    // uses the static functions.
    EXPECT_EQ(FMDataNpcXml::existing(), nullptr);
    releaseFieldPeople();
    // The store goes first: the manager's destruction then finds none.
    ASSERT_NE(FMDataNpcXml::instance(), nullptr);
    ASSERT_NE(FMDataNpcManager::instance(), nullptr);
    // With the store gone first, the manager's destructor calls the store's destroy() a second
    // time, which must do no harm.
    FMDataNpcXml::destroy();
    FMDataNpcManager::destroy();
    EXPECT_EQ(FMDataNpcXml::existing(), nullptr);
    EXPECT_EQ(FMDataNpcManager::existing(), nullptr);
}

}  // namespace fm_data_npc_manager_test
