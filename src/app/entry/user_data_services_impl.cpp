// The framework's, field's, event scripts', encyclopedia's and synthesis's implementation of the
// user data's services.
#include "app/entry/user_data_services_impl.h"

#include "app/framework/framework.h"
#include "event/screen/event_management_data.h"
#include "field/data/rumor_table.h"
#include "library/recipe/library_recipe_data.h"
#include "mix/recipeidea/recipe_idea_progress.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/recipe_idea_copy.h"

namespace {

// Answers the user data's questions by copying rows from the live tables into the caller's
// structs, and moves recipe-idea state between synthesis and the copy that userDataRecipeIdea()
// returns. Store and load mirror each other, so a field added to one needs its counterpart in the
// other. A single object serves the process, and its address is how the install functions
// recognise their own services.
UserDataWorldServicesImpl g_userDataWorldServices;

// Idea states outside the learning states restore as 0.
std::int32_t restoredIdeaState(std::int16_t value) {
    // The upper bound is exclusive: -1 and kRecipeLearnStates both give 0, while
    // kRecipeLearnStates - 1 passes unchanged.
    return value >= 0 && value < kRecipeLearnStates ? value : 0;
}

}  // namespace

bool UserDataWorldServicesImpl::isLoadingFinished() {
    const vantor::VNFramework* framework = vantor::getFramework();
    // Without a framework the answer is "not finished", so asking early is allowed.
    return framework != nullptr && framework->loaded.load() != 0;
}

bool UserDataWorldServicesImpl::rumorRow(std::int32_t id, RumorTableRow& out) {
    const RumorRow* row = RumorTable::instance().row(id);
    // On false, out keeps its old contents; the other row lookups here behave the same way.
    if (row == nullptr) return false;
    // Filled by position, so this order must follow the members of RumorTableRow.
    out = RumorTableRow{row->count, row->deadline, row->interval, row->redo, row->registered};
    return true;
}

bool UserDataWorldServicesImpl::eventManagementEntry(std::int32_t i, EventManagementEvents& out) {
    const EventManagementEntry* row = EventManagementData::instance().entry(i);
    if (row == nullptr) return false;
    out.startEvent = row->startEvent;
    for (std::int32_t e = 0; e < 3; ++e) out.endEvents[e] = row->endEvents[e];
    return true;
}

std::int32_t UserDataWorldServicesImpl::libraryRecipeRowCount() {
    return LibraryRecipeData::instance().rowCount();
}

bool UserDataWorldServicesImpl::libraryRecipeRow(std::int32_t i, LibraryRecipeRow& out) {
    const LibraryRecipeIdeaRow* row = LibraryRecipeData::instance().row(i);
    if (row == nullptr) return false;
    out = LibraryRecipeRow{row->item, row->startFlag1, row->startFlag2, row->group};
    return true;
}

void UserDataWorldServicesImpl::storeRecipeIdeaState() {
    RecipeIdeaCopy& copy = userDataRecipeIdea();
    for (std::int32_t g = 0; g < kRecipeIdeaGroups; ++g) {
        copy.groupStates[g] = static_cast<std::int16_t>(recipeIdeaGroupState(g));
    }
    for (std::int32_t i = 0; i < kRecipeIdeaRows; ++i) {
        // The copy holds 16-bit values, so a live state must fit that range to come back
        // unchanged.
        copy.ideaStates[i] = static_cast<std::int16_t>(recipeIdeaState(i));
    }
    for (std::int32_t i = 0; i < kRecipeIdeaBonuses; ++i) {
        copy.bonusStates[i] = static_cast<std::int16_t>(recipeIdeaBonusState(i));
    }
    copy.bonusParam[0] = static_cast<std::int16_t>(recipeIdeaBonusParam());
    for (std::int32_t i = 0; i < kRecipeIdeaProgressFlags; ++i) {
        copy.progress[i] = recipeIdeaProgress(i) ? 1 : 0;
    }
}

void UserDataWorldServicesImpl::loadRecipeIdeaState() {
    const RecipeIdeaCopy& copy = userDataRecipeIdea();
    for (std::int32_t g = 0; g < kRecipeIdeaGroups; ++g) {
        setRecipeIdeaGroupState(g, copy.groupStates[g]);
    }
    for (std::int32_t i = 0; i < kRecipeIdeaRows; ++i) {
        // Idea states alone are filtered on the way back; group and bonus states are handed on as
        // stored.
        setRecipeIdeaState(i, restoredIdeaState(copy.ideaStates[i]));
    }
    for (std::int32_t i = 0; i < kRecipeIdeaBonuses; ++i) {
        setRecipeIdeaBonusState(i, copy.bonusStates[i]);
    }
    setRecipeIdeaBonusParam(copy.bonusParam[0]);
    for (std::int32_t i = 0; i < kRecipeIdeaProgressFlags; ++i) {
        // Store writes 1 or 0, but any non-zero value counts as set here.
        setRecipeIdeaProgress(i, copy.progress[i] != 0);
    }
}

void UserDataWorldServicesImpl::resetRecipeIdeaState() {
    resetRecipeIdeaProgress();
    // Runs after the reset so that the copy's progress flags have the last word.
    loadRecipeIdeaState();
}

void installUserDataWorldServices() { setUserDataWorldServices(&g_userDataWorldServices); }

void uninstallUserDataWorldServices() {
    // Services that someone else installed in the meantime stay in place.
    if (userDataWorldServicesInstalled()) setUserDataWorldServices(nullptr);
}

bool userDataWorldServicesInstalled() {
    return &userDataWorldServices() == &g_userDataWorldServices;
}
