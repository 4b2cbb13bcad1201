// The new-game reset of the user data.
#include "save/state/new_game_reset.h"

#include <array>
#include <cstddef>

#include "save/achievement/achievement_records.h"
#include "save/state/bonus_state.h"
#include "save/state/event_state.h"
#include "save/state/field_effects.h"
#include "save/state/field_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/grow_state.h"
#include "save/state/library_state.h"
#include "save/state/mix_state.h"
#include "save/state/music_selection.h"
#include "save/state/party_accessors.h"
#include "save/state/play_go_flag.h"
#include "save/state/quest_state.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/shop_state.h"
#include "save/state/unlock_sets.h"
#include "save/state/user_data_dollmake.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_rumor.h"
#include "save/state/user_data_services.h"
#include "save/state/world_state.h"

namespace {

// Fixed storage: the reset runs during start-up, when a vector would sit in the engine's heap.
std::array<const char*, 32> g_newGameResetLog{};
// Number of valid names at the front of the log. Names left from an earlier, longer run may lie
// behind it and stay out of newGameResetLog().
std::size_t g_newGameResetCount = 0;

// Tells when a step is skipped: afterLoading needs the world services to report loading as
// finished, withExtra needs the caller's argument to be true.
enum class NewGameStepRule { always, afterLoading, withExtra };

// The log stores name as a bare pointer, so it must stay valid after the reset; the table uses
// string literals, which last for the whole run.
struct NewGameStep {
    const char* name;
    void (*reset)();
    NewGameStepRule rule;
};

// A step is a function without parameters, so this wraps the call that needs the argument 0.
void newGameClearPlayGo() { setPlayGoFlag(0); }

// Steps run from top to bottom and are logged in that order. The 29 entries fit the log's 32
// places; a table grown past 32 would need a larger log to be recorded in full.
constexpr NewGameStep kNewGameSteps[] = {
    {"resetBonus", resetBonus, NewGameStepRule::always},
    {"resetEventProgress", resetEventProgress, NewGameStepRule::always},
    {"resetKnowledge", resetKnowledge, NewGameStepRule::always},
    {"resetItemBoxes", resetItemBoxes, NewGameStepRule::always},
    {"resetMoney", resetMoney, NewGameStepRule::always},
    {"resetParty", resetParty, NewGameStepRule::afterLoading},
    {"resetFieldMap", resetFieldMap, NewGameStepRule::always},
    {"resetFriends", resetFriends, NewGameStepRule::always},
    {"resetLibrary", resetLibrary, NewGameStepRule::always},
    {"resetPlayTime", resetPlayTime, NewGameStepRule::withExtra},
    {"resetFieldEffects", resetFieldEffects, NewGameStepRule::always},
    {"clearEventCheck", clearEventCheck, NewGameStepRule::always},
    {"resetCalendar", resetCalendar, NewGameStepRule::always},
    {"resetGlobalBlock", resetGlobalBlock, NewGameStepRule::always},
    {"resetWorldMap", resetWorldMap, NewGameStepRule::always},
    {"resetMixRecipes", resetMixRecipes, NewGameStepRule::always},
    {"resetMixLevels", resetMixLevels, NewGameStepRule::always},
    {"resetShops", resetShops, NewGameStepRule::always},
    {"resetUnlockSets", resetUnlockSets, NewGameStepRule::always},
    {"resetExploreEquipment", resetExploreEquipment, NewGameStepRule::always},
    {"clearAllMusicSelections", clearAllMusicSelections, NewGameStepRule::always},
    {"resetQuests", resetQuests, NewGameStepRule::always},
    {"clearAchievementRecords", clearAchievementRecords, NewGameStepRule::always},
    {"resetGrow", resetGrow, NewGameStepRule::always},
    {"resetRecipeIdeas", resetRecipeIdeas, NewGameStepRule::always},
    {"resetRumors", resetRumors, NewGameStepRule::always},
    {"resetEventManagement", resetEventManagement, NewGameStepRule::always},
    {"resetDollmake", resetDollmake, NewGameStepRule::always},
    {"clearPlayGo", newGameClearPlayGo, NewGameStepRule::always},
};

}  // namespace

void clearAllUserData(bool withExtra) {
    g_newGameResetCount = 0;
    // Read once before the first step, so a step that affects loading cannot change which later
    // steps run.
    const bool loaded = userDataWorldServices().isLoadingFinished();
    for (const NewGameStep& step : kNewGameSteps) {
        if (step.rule == NewGameStepRule::afterLoading && !loaded) continue;
        if (step.rule == NewGameStepRule::withExtra && !withExtra) continue;
        // The bound protects only the log: when it is full the name is dropped and the reset still
        // runs. The name is stored before the call, so the log already includes the step under
        // way.
        if (g_newGameResetCount < g_newGameResetLog.size())
            g_newGameResetLog[g_newGameResetCount++] = step.name;
        step.reset();
    }
}

// The span views the fixed array and count as they are now. The next clearAllUserData() overwrites
// the names behind it, so copy them to compare two runs.
std::span<const char* const> newGameResetLog() {
    return {g_newGameResetLog.data(), g_newGameResetCount};
}
