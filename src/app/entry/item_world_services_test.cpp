// The item rules' field and quest-board services: they answer from the gathering level, the
// current field map and the quest board; the party rules' follower rebuild reaches the event
// area; the process entry installs them for the run.
#include "app/entry/item_world_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/entry/entry.h"
#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "data/items/item_services.h"
#include "data/party/party_roster.h"
#include "data/party/party_services_test_support.h"
#include "event/chara/player_chara_list.h"
#include "event/enemy_group.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/collect_level.h"
#include "field/data/fm_data_collect_services.h"
#include "field/data/fm_data_enemy.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"
#include "field/world/field_event_services.h"
#include "field/world/field_log.h"
#include "field/world/field_time.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "menu/calendar/calendar_hud.h"
#include "menu/options/difficulty.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "platform/steam/steam.h"
#include "platform/win32/win32.h"
#include "quest/quest_board.h"
#include "quest/rumor_manager.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "sound/calls/sound_calls.h"
#include "testing/platform_hooks.h"
#include "worldmap/world_map_time.h"

namespace {

TEST(ItemWorldServices, AnswerFromTheFieldAndTheQuestBoard) {
    // The level manager, the current map and the quest board's counts are shared by the whole
    // process, so leftovers of other tests are removed before anything is compared.
    FMCollectLevelManager::destroy();
    clearCurrentFieldMap();
    QuestBoard::clearRefreshes();
    {
        // The inner block ends the installation early, so that the neutral services can be checked
        // after it.
        const ScopedItemWorldServices installed;
        ASSERT_TRUE(itemWorldServicesInstalled());
        vantor::ItemWorldServices& world = vantor::itemWorldServices();

        EXPECT_FALSE(world.collectLevelExists());
        EXPECT_EQ(world.getCollectLevel(), 0);
        // The manager is created after the installation and is still seen, which shows that the
        // services ask the field on each call and keep no answer of their own.
        FMCollectLevelManager::create()->setLevel(3);
        EXPECT_TRUE(world.collectLevelExists());
        EXPECT_EQ(world.getCollectLevel(), 3);
        FMCollectLevelManager::destroy();

        EXPECT_FALSE(world.isCurrentFieldMapKind19to21());
        setCurrentFieldMap(3, 19);
        EXPECT_TRUE(world.isCurrentFieldMapKind19to21());
        // The second argument is the kind. Map 20 with kind 18 must fail although 20 lies between
        // 19 and 21, which proves that the map number is not what is tested.
        setCurrentFieldMap(20, 18);
        EXPECT_FALSE(world.isCurrentFieldMapKind19to21());
        clearCurrentFieldMap();

        // Fifth 4 of 40..70 (the neutral services answer the low bound).
        win32::srand(5);
        // The range is 30 wide, so a fifth is 6, and with fifths counted from 0 number 4 starts at
        // 40 + 4 * 6 = 64. Only the bounds are checked, not the exact draw.
        const std::int32_t x = world.randomInFifth(40, 70, 4);
        EXPECT_GE(x, 64);
        EXPECT_LE(x, 70);
        // Fifths run from 0 to 4, so 5 names none and gives -1.
        EXPECT_EQ(world.randomInFifth(40, 70, 5), -1);

        world.refreshQuestCompletionMarks(77);
        EXPECT_EQ(QuestBoard::refreshCount(), 1);
        EXPECT_EQ(QuestBoard::lastRefreshedItem(), 77);
    }
    EXPECT_FALSE(itemWorldServicesInstalled());
    EXPECT_EQ(vantor::itemWorldServices().randomInFifth(40, 70, 4), 40);
    QuestBoard::clearRefreshes();
}

TEST(ItemWorldServices, TheGatheringRumorBonusComesFromTheRumors) {
    RumorManager::clearActiveArrangements();
    RumorManager::setActiveArrangement(20, 3);
    // The bonus is already set at this point. The 0 therefore comes from the neutral services and
    // not from missing rumors.
    EXPECT_EQ(fmDataCollectServices().sumActiveArrangement(20), 0);
    {
        const ScopedItemWorldServices installed;
        EXPECT_EQ(fmDataCollectServices().sumActiveArrangement(20), 3);
        // Map 21 has no arrangement, so the bonus is looked up per map and not handed out for
        // every one.
        EXPECT_EQ(fmDataCollectServices().sumActiveArrangement(21), 0);
    }
    EXPECT_EQ(fmDataCollectServices().sumActiveArrangement(20), 0);
    RumorManager::clearActiveArrangements();
}

TEST(PartyWorldServices, JoiningRebuildsTheFollowersThroughTheEventArea) {
    clearCharaRegistryLog();
    vantor::testing_support::RecordingPartyServices save;
    save.members[3].items[0].itemId = 591;  // already set up
    vantor::setPartySaveServices(&save);
    {
        const ScopedPartyWorldServices installed;
        ASSERT_TRUE(partyWorldServicesInstalled());
        ASSERT_TRUE(vantor::partyRosterAdd(3));
        // The entry shows the list and the defer value, both 1. One entry means that a single join
        // rebuilds the followers once.
        EXPECT_EQ(charaRegistryLog(), (std::vector<std::string>{"prepare 1 1"}));
    }
    EXPECT_FALSE(partyWorldServicesInstalled());
    // After the uninstall the same call ends in the neutral services, so the event area's log
    // stays at its one entry.
    vantor::partyWorldServices().prepareCharaRegistry(1, 1, 0);
    EXPECT_EQ(charaRegistryLog().size(), 1u);
    // The rebuild must go through the world services alone; the recording save services would have
    // noted a call that reached them.
    EXPECT_TRUE(save.registryCalls.empty());
    // The recorder is a local, so its address has to be withdrawn before the test returns.
    vantor::setPartySaveServices(nullptr);
    clearCharaRegistryLog();
}

TEST(PartyWorldServices, AnswerFromTheOptionsEventsFieldAndSynthesis) {
    setDifficulty(3);
    setEnemyGroupRows({makeEnemyGroupRow(40, 120)});
    // Held by pointer so that the table can be destroyed in the middle of the test while the
    // services stay installed.
    auto enemies = std::make_unique<FMDataEnemy>();
    enemies->load();
    resetRecipeIdeaStates();
    setRecipeIdeaState(555, 6);
    setCurrentFieldMap(0, 3);
    {
        const ScopedPartyWorldServices installed;
        vantor::PartyWorldServices& world = vantor::partyWorldServices();
        EXPECT_EQ(world.difficulty(), 3);
        EXPECT_TRUE(world.enemyGroupHasMonster(40, 120));
        EXPECT_FALSE(world.enemyGroupHasMonster(40, 121));
        // The field's rows as words: map 18, groups 5..8, start event 12, rumors 15 and 16.
        const vantor::EnemyPlacement* row62 = world.enemyPlacement(62);
        // Both rows are held at once on purpose. If the answers shared one view, asking for row 4
        // would overwrite row 62, and its word 8 would read 52 instead of 61 below.
        const vantor::EnemyPlacement* row4 = world.enemyPlacement(4);
        ASSERT_NE(row62, nullptr);
        ASSERT_NE(row4, nullptr);
        EXPECT_EQ(row62->words[18], 25);
        EXPECT_EQ(row62->words[8], 61);
        EXPECT_EQ(row62->words[12], 184);
        EXPECT_EQ(row4->words[8], 52);
        EXPECT_EQ(world.enemyPlacement(19)->words[15], 311);
        // An id past the rows and a negative one both have to answer null.
        EXPECT_EQ(world.enemyPlacement(685), nullptr);
        EXPECT_EQ(world.enemyPlacement(-1), nullptr);
        // The list starts with a 7 to show that the ids are appended: map 138 adds 684 and the 7
        // stays in front.
        std::vector<std::int32_t> ids{7};
        world.enemyPlacementsOfMap(138, ids);
        EXPECT_EQ(ids, (std::vector<std::int32_t>{7, 684}));
        // With the table gone, a placement that was found before now gives null, and the list
        // keeps its two entries.
        enemies.reset();
        EXPECT_EQ(world.enemyPlacement(62), nullptr);
        world.enemyPlacementsOfMap(138, ids);
        EXPECT_EQ(ids.size(), 2u);
        EXPECT_EQ(world.recipeIdeaState(555), 6);
        EXPECT_TRUE(world.isCurrentFieldMapZero());
        // Only the map number changes and the kind stays 3, so the answer has to follow the
        // number.
        setCurrentFieldMap(1, 3);
        EXPECT_FALSE(world.isCurrentFieldMapZero());
    }
    // The neutral services answer nothing.
    EXPECT_EQ(vantor::partyWorldServices().difficulty(), 0);
    EXPECT_FALSE(vantor::partyWorldServices().enemyGroupHasMonster(40, 120));
    EXPECT_EQ(vantor::partyWorldServices().enemyPlacement(0), nullptr);
    // Everything from here on puts process-wide state back for the tests that follow.
    setDifficulty(1);  // the option record's default
    resetEnemyGroupRows();
    resetRecipeIdeaStates();
    clearCurrentFieldMap();
}

// Covers the areas the clock services write to, which outlive a single test. The clock tests call
// it at their start, so that counters begin at zero, and again at their end.
void resetClockWorldAreas() {
    resetFieldTimeState();
    resetFieldLogCalls();
    resetWorldMapTime();
    QuestBoard::clearRefreshes();
    RumorManager::clearUpdates();
    CalendarHud::instance().reset();
    clearLastLocation();
    clearCurrentFieldMap();
    resetCalendar();
}

TEST(ClockWorldServices, TheClockReachesTheFieldWorldMapQuestsAndCalendarDisplay) {
    resetClockWorldAreas();
    {
        const ScopedClockWorldServices installed;
        ASSERT_TRUE(clockWorldServicesInstalled());
        setCurrentFieldMap(0, 3);
        FieldTimeState& field = fieldTimeState();
        // Cloudy for its 240 minutes; the map has no weather row, so the next weather is clear.
        EnvironmentManager environment;
        environment.setWeatherState(1);
        field.weatherHandlerChanges = true;
        field.remarkLogExists = true;
        setWorldMapActive(true);
        // A location without zeros, so that the three zeros expected further down can only come
        // from the reset at the new day.
        setLastLocation(2, 9, 1);

        // Day 0 at 19:00 (period 2), one day and two hours on: day 1 at 21:00 (period 3).
        setClockTime(19, 0);
        setTimeZone(2);
        // Moves from 19:00 to 21:00 on the next day, so one call crosses both a day and a period
        // border and sets off the new-day work and the period work together.
        advanceClock(1, 2, 0, 0);

        EXPECT_EQ(CalendarHud::instance().day(), 1);
        EXPECT_EQ(CalendarHud::instance().hour(), 21);
        EXPECT_EQ(CalendarHud::instance().minute(), 0);
        EXPECT_EQ(CalendarHud::instance().timeOfDayIcon(), 3);
        EXPECT_EQ(RumorManager::newDayUpdateCount(), 1);  // day 1 is odd
        // Day 1 updates the rumors and leaves the board alone. The later step to day 2 does the
        // reverse, so both counts end at 1.
        EXPECT_EQ(QuestBoard::newDayRefreshCount(), 0);
        EXPECT_EQ(field.period, 3);
        EXPECT_TRUE(field.periodAppliedAtOnce);
        EXPECT_EQ(field.timeOfDayObjectRefreshes, 1);
        EXPECT_TRUE(field.environmentChanged);
        EXPECT_EQ(field.bgmSelections, 1);
        EXPECT_EQ(field.bgmFlushes, 1);
        EXPECT_EQ(field.musicObjectRefreshes, 1);
        EXPECT_EQ(field.remarkPicks, 1);
        EXPECT_EQ(field.lastRemarkKind, 7);
        EXPECT_EQ(field.lastRemarkPeriod, 3);
        // Was (2, 9, 1) before the clock moved.
        EXPECT_EQ(lastLocation().kind, 0);
        EXPECT_EQ(lastLocation().id, 0);
        EXPECT_EQ(lastLocation().flag, 0);
        EXPECT_EQ(field.environmentAdvances, 1);
        // The environment receives the amounts passed, one day and two hours, and not the
        // resulting time of 21:00.
        EXPECT_EQ(field.lastAdvance[1], 1);
        EXPECT_EQ(field.lastAdvance[2], 2);
        EXPECT_EQ(worldMapTimeRefreshes(), 1);
        EXPECT_EQ(field.enemySymbolRefreshes, 1);
        EXPECT_EQ(field.weatherChanges, 1);
        // The three values are the map, the old weather and the new one: on map 0 the weather goes
        // from 1 to 0.
        EXPECT_EQ(field.lastWeatherChange[0], 0);
        EXPECT_EQ(field.lastWeatherChange[1], 1);
        EXPECT_EQ(field.lastWeatherChange[2], 0);
        EXPECT_EQ(environment.weatherKind(), 0);
        EXPECT_EQ(environment.skyPreset(), 18) << "night, clear";
        EXPECT_EQ(field.minimapRefreshes, 1);

        // Another day: day 2 is even and refreshes the quest board.
        advanceClock(1, 0, 0, 1);
        EXPECT_EQ(QuestBoard::newDayRefreshCount(), 1);
        EXPECT_EQ(RumorManager::newDayUpdateCount(), 1);

        // An executed event reaches the field log.
        resetEventProgress();
        // Marking the event is a call on the event state, which passes it on to the field log
        // through the installed clock services.
        setEventExecuted(77, true);
        EXPECT_EQ(fieldLogCalls().eventsExecuted, 1);
        EXPECT_EQ(fieldLogCalls().lastEvent, 77);
        resetEventProgress();
    }
    EXPECT_FALSE(clockWorldServicesInstalled());
    resetClockWorldAreas();
}

// The sound hook is a plain function that receives only the line, so the lines have to be
// collected in static storage.
std::vector<std::string>& clockSoundLines() {
    static std::vector<std::string> lines;
    return lines;
}
void keepClockSoundLine(const char* line) { clockSoundLines().emplace_back(line); }

TEST(ClockWorldServices, ThePeriodChangeReachesTheFieldWorldsMusicAndLoop) {
    resetClockWorldAreas();
    // The map table has to be loaded before the clock moves, because map 20's night music is
    // chosen from it.
    FMDataInfomation table;
    table.load();
    {
        const ScopedClockWorldServices installed;
        // Locals are destroyed in reverse order, so the world goes before the sound core, and both
        // go while the services are still installed.
        FMSoundCore sound;
        FMWorld world;
        // The current-map record was cleared above, so the answers 20 and 18 below can only come
        // from the world object.
        world.currentMap = 20;
        world.currentAreaKind = 18;
        world.environmentLoop = 796;
        EXPECT_TRUE(clockWorldServices().fieldWorldExists());
        EXPECT_EQ(clockWorldServices().currentFieldMapId(), 20);
        EXPECT_EQ(clockWorldServices().currentFieldAreaIndex(), 18);
        EXPECT_FALSE(clockWorldServices().isEventRunning());

        // 19:30 in period 2, one hour on: the environment takes the night's sky and the world
        // its night loop; period 3 chooses map 20's night music, starts it, and the loop fades
        // out for the world's one-second wait.
        setClockTime(19, 30);
        setTimeZone(2);
        // The hook is set for the one advance only. Sounds from the setup are not collected, and
        // no later test is left with the hook.
        clockSoundLines().clear();
        setSoundCallHook(&keepClockSoundLine);
        advanceClock(0, 1, 0, 0);
        setSoundCallHook(nullptr);
        EXPECT_EQ(fieldTimeState().bgmSelections, 1);
        // Comparing the whole list checks the order as well: the old loop 796 stops before 797
        // starts, and the music starts before the loop's fade.
        EXPECT_EQ(clockSoundLines(),
                  (std::vector<std::string>{"stopSe 796", "setEnvStartVolume 0.3", "playSe 797",
                                            "playBgm 17 0", "setEnvVolume 0 1"}));
        EXPECT_EQ(world.environment()->skyPreset(), 18) << "night, clear";
        // Nothing is left waiting, since the chosen music was already started within the same
        // advance.
        EXPECT_EQ(world.pendingMusic, -1);
        EXPECT_TRUE(world.environmentWait);
        EXPECT_FALSE(sound.environmentChange) << "taken by the fade";
        EXPECT_EQ(world.environmentLoop, 797);
    }
    // The world was destroyed with the block, and the services were uninstalled after it.
    EXPECT_FALSE(clockWorldServices().fieldWorldExists());
    resetClockWorldAreas();
}

TEST(ClockWorldServices, TheRecordTheFieldServicesAndTheClockAnswerAsTheAccessors) {
    resetClockWorldAreas();
    FMDataInfomation table;
    table.load();
    const ScopedClockWorldServices installed;
    FieldEventServices field;
    ClockWorldServices& clock = clockWorldServices();
    // These first comparisons run before any world exists, so the record alone answers. The loop
    // below repeats them with a living world.
    EXPECT_EQ(clock.currentFieldMapId(), getCurrentFieldMapId());
    EXPECT_EQ(clock.isCurrentFieldMapZero(), isCurrentFieldMapZero());
    EXPECT_EQ(clock.fieldWorldExists(), field.hasFieldWorld());
    FMWorld world;
    // Includes -1 for no map and 0 for the zero test. The area kind is taken from the table for
    // each map, so number and kind always belong together.
    for (std::int32_t map : {-1, 0, 20, 100, 228, 336}) {
        SCOPED_TRACE(map);
        world.currentMap = map;
        world.currentAreaKind = table.getAreaKind(map);
        EXPECT_EQ(clock.currentFieldMapId(), getCurrentFieldMapId());
        EXPECT_EQ(field.currentFieldMapId(), getCurrentFieldMapId());
        EXPECT_EQ(clock.isCurrentFieldMapZero(), isCurrentFieldMapZero());
        EXPECT_EQ(clock.isCurrentFieldMapKind19to21(), isCurrentFieldMapKind19to21());
        EXPECT_EQ(clock.currentFieldAreaIndex(), field.fieldAreaId());
        EXPECT_EQ(clock.currentFieldAreaIndex(), getCurrentFieldAreaKind());
        EXPECT_TRUE(clock.fieldWorldExists());
    }
}

// A framework that notes whether the services were installed while it ran.
class ItemWorldRunFramework : public vantor::VNFramework {
public:
    int initialize(int, int) override { return 0; }
    int finalize() override { return 0; }
    int onUpdate(float) override {
        // The flag needs all three service sets at once, so one that the entry did not install
        // makes the test fail.
        installedWhileRunning = itemWorldServicesInstalled() && partyWorldServicesInstalled() &&
                                clockWorldServicesInstalled();
        // Asks for the exit on the first update, so that winMain comes back after a short run.
        vantor::requestExit();
        return 0;
    }
    // Atomic, so that the test can read it no matter which thread ran the update.
    std::atomic<bool> installedWhileRunning{false};
};

TEST(ItemWorldServices, TheEntryInstallsThemForTheRun) {
    // Kept in a string because mkdtemp replaces the X characters in place and needs writable
    // memory.
    std::string folder =
        (std::filesystem::temp_directory_path() / "z64-item-world-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // A folder of its own keeps the instance lock of this run apart from other processes on the
    // machine.
    win32::setInstanceLockFolder(folder.c_str());
    resetProcessFlags();
    steam::resetSteam();
    steam::setAbsent(false);
    {
        // The clock and the sleep are replaced for this block only, so the run does not depend on
        // real time passing.
        z64test::ManualClock clock;
        z64test::InstantSleep sleep;
        ItemWorldRunFramework framework;
        EXPECT_EQ(winMain(framework), 0);
        EXPECT_TRUE(framework.installedWhileRunning.load());
    }
    // The test installs nothing itself, so these checks show that the entry also removes what it
    // installed before it returns.
    EXPECT_FALSE(itemWorldServicesInstalled());
    EXPECT_FALSE(partyWorldServicesInstalled());
    EXPECT_FALSE(clockWorldServicesInstalled());
    steam::resetSteam();
    win32::resetWindowSystem();
    // The lock folder was set from this string's memory, so it is withdrawn before the directory
    // is deleted and the string goes away.
    win32::setInstanceLockFolder(nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
