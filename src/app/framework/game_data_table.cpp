// The game's start-up data loader steps and their release in one fixed order.
#include "app/framework/game_data_table.h"

#include <cstdint>
#include <vector>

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
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_table.h"
#include "save/achievement/reward_bundles.h"
#include "save/options/system_option_holder.h"

namespace vantor {

namespace {

// Step 24, the last: the dynamics validity lists of the character bases (a failure skips no
// other table).
bool loadDynamicsValidityStep() {
    DynamicsValidityXml* lists = DynamicsValidityXml::create();
    return lists != nullptr && lists->load();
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

// Only the steps whose tables exist so far; the other entries stay null until their tables
// are written, each at its fixed index.
constexpr GameDataStepTable makeGameDataSteps() {
    GameDataStepTable steps{};
    steps[3] = &loadItemDataStep;
    steps[4] = &loadSystemMessagesStep;
    steps[7] = &loadFriendshipStep;
    steps[9] = &loadBonusTable;
    steps[11] = &loadAchievementTableStep;
    steps[12] = &loadGrowthTableStep;
    steps[13] = &loadSystemDataOptionStep;
    steps[23] = &BookNavigator::loadAll;
    steps[24] = &loadDynamicsValidityStep;
    return steps;
}

constexpr GameDataStepTable kGameDataSteps = makeGameDataSteps();

}  // namespace

const GameDataStepTable& gameDataSteps() { return kGameDataSteps; }

bool loadGameData() {
    GameDataRunHooks hooks;
    hooks.pause = gameDataPause();
    hooks.quitting = &gameDataExitRequested;
    return runGameDataSteps(kGameDataSteps, hooks);
}

// The fixed release order; tables not written yet take their places in it when they come.
bool unloadGameData() {
    ItemData::destroy();             // step 3
    SystemMessageTables::destroy();  // step 4
    FriendshipData::destroy();       // step 7
    releaseBonusTable();             // step 9
    // The achievements read their rows from the table: they go first.
    AchievementManager::destroy();
    AchievementTable::destroy();        // step 11
    releaseGrowthRows();                // step 12
    SystemDataOptionHolder::destroy();  // step 13
    BookNavigator::destroy();           // step 23
    DynamicsValidityXml::destroy();     // step 24
    // The content tag lists the loaders built go last.
    releaseContentTags();
    releaseSkillContent();
    releaseItemUseTables();
    return true;
}

}  // namespace vantor
