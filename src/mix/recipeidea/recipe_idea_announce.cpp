// The conceived recipe ideas announced.
#include "mix/recipeidea/recipe_idea_announce.h"

#include "mix/recipeidea/recipe_idea_state.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"

// Scans the idea states from index 0 upward and moves each conceived idea on as it is found, so a
// second call does not collect it again. The event is dispatched after the loop, once per call, so
// a reader of the states during the dispatch finds them all updated.
std::vector<std::int32_t> announceNewRecipeIdeas() {
    std::vector<std::int32_t> announced;
    for (std::int32_t idea = 0; idea < kRecipeIdeas; ++idea) {
        if (recipeIdeaState(idea) != kRecipeIdeaConceived) continue;
        setRecipeIdeaState(idea, kRecipeIdeaAnnounced);
        announced.push_back(idea);
    }
    AchievementEvent event;
    event.setRecipeIdeasAnnounced();
    AchievementManager::instance().dispatchEvent(event);
    return announced;
}
