// The announcement of the recipe ideas conceived since the last one. Provisional: the least form
// the field's announcement state needs; the news flag lives with the field, which clears it and
// shows the ideas in its marquee. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::int32_t kRecipeIdeaConceived = 3;
constexpr std::int32_t kRecipeIdeaAnnounced = 4;

// Every idea in the conceived state, in index order, goes to the announced state; then one
// achievement event of the recipe-idea kind is reported (also when no idea was conceived).
// Answers the ideas announced, in index order.
std::vector<std::int32_t> announceNewRecipeIdeas();
