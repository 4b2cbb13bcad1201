// The game's start-up data loader steps and their release in one fixed order.
#include "app/main/game_data_table.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "app/framework/chara_shader_params.h"
#include "app/framework/framework_services.h"
#include "app/framework/game_data_loaders.h"
#include "data/items/item_data.h"
#include "data/items/item_use_effects.h"
#include "data/party/friendship.h"
#include "data/party/growth.h"
#include "data/tables/book_navigator.h"
#include "data/tables/dynamics_validity.h"
#include "data/tables/skill_data.h"
#include "data/tables/system_messages.h"
#include "data/tables/tag_content.h"
#include "dollmake/doll/dollmake_data.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/screen/event_management_data.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/data/fm_sound_table.h"
#include "field/data/footstep_table.h"
#include "field/data/marquee_table.h"
#include "field/data/rumor_table.h"
#include "field/env/weather_table.h"
#include "library/data/library_data.h"
#include "library/recipe/library_recipe_data.h"
#include "mix/data/mix_data.h"
#include "quest/quest_data_store.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_table.h"
#include "save/achievement/reward_bundles.h"
#include "save/options/system_option_holder.h"
#include "scene/curve/curve_file.h"
#include "shop/shop_data_tables.h"
#include "system/files/file_faults.h"
#include "worldmap/townmap/town_map_tables.h"

namespace vantor {

namespace {

constexpr const char kCurveDataFile[] = "Saves/curve/curve_data.xml";
constexpr const char kCurveDataPath[] = "ROOT:Saves/curve/curve_data.xml";
// Curve ids from this one on name the built-in easing functions.
constexpr std::int32_t kCurveEasingBase = 72;

std::atomic<void (*)(const char*)> g_gameDataReleaseTrace{nullptr};

// Step 2: the curve table.
bool loadCurveDataStep() {
    if (loadCurveFile(kCurveDataFile, kCurveEasingBase)) return true;
    // A document that parses, yet whose curves do not read, is refused by its check.
    reportUnreadableFile("curve file", kCurveDataPath, FileFault::refused);
    return false;
}

// Step 24, the last: the field people, then the dynamics validity lists of the character bases,
// which have no step of their own and load whatever the people gave. The step answers the
// people's result.
bool loadFieldPeopleAndDynamicsStep() {
    const bool people = loadFieldPeopleStep();
    if (DynamicsValidityXml* lists = DynamicsValidityXml::create()) lists->load();
    return people;
}

// Step 3: the item data store.
bool loadItemDataStep() {
    ItemData::create();
    return ItemData::loadAll();
}

// Step 4: the system message tables.
bool loadSystemMessagesStep() {
    SystemMessageTables::create();
    return SystemMessageTables::loadAll();
}

// Step 7: the friendship tables (their holder is made on first use).
bool loadFriendshipStep() { return loadFriendshipTables(); }

// Step 10: the field sounds; without them the field plays no placed sounds, and the
// achievements of step 11 load all the same.
bool loadFieldSoundsStep() {
    loadFieldSoundTables();
    return true;
}

// Step 12: the growth table (its holder is made on first use).
bool loadGrowthTableStep() {
    getGrowthTable();
    return loadGrowthTable();
}

// The growth table's rows go back; its holder lives for the run.
void releaseGrowthRows() {
    GrowthTable& table = getGrowthTable();
    std::vector<GrowEntry>().swap(table.entries);
    for (std::vector<std::int32_t>& list : table.memberEntries)
        std::vector<std::int32_t>().swap(list);
}

// The 25 steps, each at its fixed index.
constexpr GameDataStepTable makeGameDataSteps() {
    GameDataStepTable steps{};
    steps[0] = &loadCharaShaderParams;
    steps[1] = &loadCharaDataStep;
    steps[2] = &loadCurveDataStep;
    steps[3] = &loadItemDataStep;
    steps[4] = &loadSystemMessagesStep;
    steps[5] = &loadShopTablesStep;
    steps[6] = &loadFootstepTableStep;
    steps[7] = &loadFriendshipStep;
    steps[8] = &loadQuestDataStep;
    steps[9] = &loadBonusTable;
    steps[10] = &loadFieldSoundsStep;
    steps[11] = &loadAchievementTableStep;
    steps[12] = &loadGrowthTableStep;
    steps[13] = &loadSystemDataOptionStep;
    steps[14] = &loadMarqueeTable;
    steps[15] = &MixData::load;
    steps[16] = &loadEventManagementData;
    steps[17] = &loadRecipeIdeaTables;
    steps[18] = &loadTownMapTables;
    steps[19] = &loadWeatherTable;
    steps[20] = &loadLibraryData;
    steps[21] = &loadRumorTable;
    steps[22] = &loadDollMakeData;
    steps[23] = &BookNavigator::loadAll;
    steps[24] = &loadFieldPeopleAndDynamicsStep;
    return steps;
}

constexpr GameDataStepTable kGameDataSteps = makeGameDataSteps();

// The achievements read their rows from the table: they go first.
void releaseAchievements() {
    AchievementManager::destroy();
    AchievementTable::destroy();
}

// The content tag lists the loaders built.
void releaseContentTagLists() {
    releaseContentTags();
    releaseSkillContent();
    releaseItemUseTables();
}

// One table's release, under the name the release trace gives.
struct GameDataRelease {
    const char* name;
    void (*release)();
};

// Every table's release in the fixed order, each beside the number of its loader step. The
// textures of step 0 stay.
constexpr GameDataRelease kGameDataReleases[] = {
    {"character data", &CharaDataTable::destroy},               // 1
    {"curve data", &releaseCurveFile},                          // 2
    {"item data", &ItemData::destroy},                          // 3
    {"system messages", &SystemMessageTables::destroy},         // 4
    {"shop data", &releaseShopTablesStep},                      // 5
    {"marquee", &MarqueeTable::destroy},                        // 14
    {"friendship", &FriendshipData::destroy},                   // 7
    {"field people", &releaseFieldPeople},                      // 24
    {"footsteps", &FootstepTable::destroy},                     // 6
    {"quests", &QuestDataStore::destroy},                       // 8
    {"achievement rewards", &releaseBonusTable},                // 9
    {"achievements", &releaseAchievements},                     // 11
    {"field sounds", &FMSoundTable::destroy},                   // 10
    {"growth", &releaseGrowthRows},                             // 12
    {"system-data options", &SystemDataOptionHolder::destroy},  // 13
    {"synthesis", &MixData::destroy},                           // 15
    {"event management", &EventManagementData::destroy},        // 16
    {"recipe pages", &LibraryRecipeData::destroy},              // 17
    {"town maps", &TownMapTables::destroy},                     // 18
    {"weather", &WeatherTable::destroy},                        // 19
    {"encyclopedia", &LibraryData::destroy},                    // 20
    {"rumors", &RumorTable::destroy},                           // 21
    {"doll making", &DollMakeData::destroy},                    // 22
    {"book navigator", &BookNavigator::destroy},                // 23
    // Loaded with step 24, released where they always were.
    {"dynamics validity lists", &DynamicsValidityXml::destroy},
    {"character factory list", &CharaFactoryList::destroy},
    {"event actor curves", &EventActorCurveStore::destroy},
    {"content tags", &releaseContentTagLists},
};

}  // namespace

const GameDataStepTable& gameDataSteps() { return kGameDataSteps; }

bool loadGameData() {
    GameDataRunHooks hooks;
    hooks.pause = gameDataPause();
    hooks.quitting = &gameDataExitRequested;
    return runGameDataSteps(kGameDataSteps, hooks);
}

bool unloadGameData() {
    void (*trace)(const char*) = g_gameDataReleaseTrace.load();
    for (const GameDataRelease& release : kGameDataReleases) {
        if (trace != nullptr) trace(release.name);
        release.release();
    }
    return true;
}

void setGameDataReleaseTrace(void (*trace)(const char* name)) {
    g_gameDataReleaseTrace.store(trace);
}

}  // namespace vantor
