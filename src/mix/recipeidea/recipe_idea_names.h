// The recipe ideas' names and groups, and the sentence the field's ticker shows when an idea can
// be synthesised. Provisional: the names are rows that tests (and later the recipe data) set;
// the recipe tables keep none yet. Game thread only.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int32_t kRecipeIdeaGroups = 5;

// The title of group 0..4; null for any other group.
const char* recipeIdeaGroupTitle(std::int32_t group);
// Gives idea 0..555 its group and name; other ideas are ignored.
void setRecipeIdeaName(std::int32_t idea, std::int32_t group, const std::string& name);
// Every idea without a name.
void clearRecipeIdeaNames();
// The group title, a blank, the name and " can be Synthesized."; for an idea outside 0..555 or
// without a name row, " can be Synthesized." alone (a group outside 0..4 gives no title).
std::string recipeIdeaSentence(std::int32_t idea);
