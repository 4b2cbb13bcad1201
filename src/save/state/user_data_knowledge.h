// The user data's knowledge levels (items, recipes, recipe books, monsters, traits, effects), the
// recipes' found effect positions and the two alchemy levels. Setters raise only: with an index
// in range and a level above the stored one (or force) the level is stored and true returned;
// anything else changes nothing and returns false. Getters answer 0 outside their range.
// The book and recipe cascades read the item store's book table and the recipe table. Game
// thread only.
#pragma once

#include <cstdint>

namespace vantor {
struct ItemInstance;
}

constexpr std::int32_t kKnowledgeItems = 947;
constexpr std::int32_t kKnowledgeRecipes = 738;
constexpr std::int32_t kKnowledgeBooks = 99;
constexpr std::int32_t kKnowledgeMonsters = 177;
constexpr std::int32_t kKnowledgeTraits = 733;
constexpr std::int32_t kKnowledgeEffects = 1481;
constexpr std::int32_t kRecipeEffectPositions = 10;
constexpr std::int32_t kMixLevels = 2;

bool setItemKnowledge(std::int32_t item, std::int32_t level, bool force);
bool setRecipeKnowledge(std::int32_t recipe, std::int32_t level, bool force);
bool setMonsterKnowledge(std::int32_t monster, std::int32_t level, bool force);
bool setPotentialKnowledge(std::int32_t trait, std::int32_t level, bool force);
bool setEffectKnowledge(std::int32_t effect, std::int32_t level, bool force);
// On the recipe that makes the item; false when none does.
bool setRecipeKnowledgeOfItem(std::int32_t item, std::int32_t level, bool force);
// Raise-only on the book's level; when a level of 3 or more is stored, each of the book's six
// listed items gets item knowledge at least 1 and its recipe knowledge at least 3.
bool setBookKnowledge(std::int32_t book, std::int32_t level, bool force);

std::int32_t getItemKnowledge(std::int32_t item);
std::int32_t getRecipeKnowledge(std::int32_t recipe);
std::int32_t getBookKnowledge(std::int32_t book);
std::int32_t getMonsterKnowledge(std::int32_t monster);
std::int32_t getPotentialKnowledge(std::int32_t trait);
std::int32_t getEffectKnowledge(std::int32_t effect);

// The first book whose book item the item is goes to level 3 (with the cascade) unless it is
// there already; the book, or -1 when the item is no book's item.
std::int32_t learnBookOfItem(std::int32_t item);
// For an item id 0..946: the item, its four effects and its three traits raised to at least the
// level (negative slots skipped); nothing for any other id.
void recordItemKnowledge(const vantor::ItemInstance& item, std::int32_t level);

// Position 0..9 of recipe 0..737: its count becomes 1 when it was 0, and the effect at that
// position gets knowledge at least 10. Nothing outside the ranges.
void markMixRecipeEffectFound(std::int32_t recipe, std::int32_t position);
// Whether the position of the effect in the recipe has been found; false when the recipe has no
// such effect.
bool isMixRecipeEffectFound(std::int32_t recipe, std::int32_t effect);
// The found count of a position; 0 outside the ranges.
std::int32_t mixRecipeEffectCount(std::int32_t recipe, std::int32_t position);

// Alchemy level i (0..1); 0 outside. Level 0 is the player's alchemy level.
std::int32_t getMixLevel(std::int32_t i);
void setMixLevel(std::int32_t i, std::int32_t level);

// New game: every knowledge level, found count and alchemy level 0.
void resetKnowledge();
