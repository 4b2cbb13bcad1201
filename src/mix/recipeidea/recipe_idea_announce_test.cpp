// The announcement of conceived recipe ideas: index order, the announced state, ideas in other
// states left alone, and the achievement event of each announcement.
#include "mix/recipeidea/recipe_idea_announce.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "mix/recipeidea/recipe_idea_state.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"

namespace recipe_idea_announce_test {
namespace {

using Ideas = std::vector<std::int32_t>;

class RecipeIdeaAnnounce : public ::testing::Test {
protected:
    void SetUp() override {
        resetRecipeIdeaStates();
        AchievementManager& achievements = AchievementManager::instance();
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;  // counted and kept, no achievement runs
        achievements.clearEvents();
    }
    void TearDown() override {
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        resetRecipeIdeaStates();
    }
    bool wasSuppressed = false;
};

TEST_F(RecipeIdeaAnnounce, ConceivedIdeasGoToAnnouncedInIndexOrderOnce) {
    // Set out of order; every state but 3 is left as it is.
    const std::map<std::int32_t, std::int32_t> states{{555, 3}, {7, 3}, {0, 3}, {5, 4},
                                                      {6, 2},   {8, 5}, {9, 7}, {10, 1}};
    for (const auto& [idea, state] : states) setRecipeIdeaState(idea, state);
    EXPECT_EQ(announceNewRecipeIdeas(), (Ideas{0, 7, 555}));
    for (const auto& [idea, state] : states) {
        SCOPED_TRACE(idea);
        EXPECT_EQ(recipeIdeaState(idea), state == 3 ? 4 : state);
    }
    const AchievementManager& achievements = AchievementManager::instance();
    EXPECT_EQ(achievements.dispatchedCount(), 1);
    EXPECT_EQ(achievements.lastEvent().kind, AchievementEvent::kRecipeIdeas);

    // Announced ideas are not announced again; the event is still reported.
    EXPECT_TRUE(announceNewRecipeIdeas().empty());
    EXPECT_EQ(recipeIdeaState(0), 4);
    EXPECT_EQ(achievements.dispatchedCount(), 2);
    EXPECT_EQ(achievements.lastEvent().kind, AchievementEvent::kRecipeIdeas);

    setRecipeIdeaState(6, 3);
    EXPECT_EQ(announceNewRecipeIdeas(), (Ideas{6}));
}

}  // namespace
}  // namespace recipe_idea_announce_test
