// Knowledge levels, the recipe book and recipe cascades, found recipe effects and alchemy levels.
#include "save/state/user_data_knowledge.h"

#include <cstddef>
#include <cstring>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/recipe_table.h"

namespace {

struct KnowledgeBlock {
    std::int32_t items[kKnowledgeItems];
    std::int32_t recipes[kKnowledgeRecipes];
    std::int32_t books[kKnowledgeBooks];
    std::int32_t monsters[kKnowledgeMonsters];
    std::int32_t traits[kKnowledgeTraits];
    std::int32_t effects[kKnowledgeEffects];
    std::uint8_t recipeEffectCounts[kKnowledgeRecipes][kRecipeEffectPositions];
    std::int32_t mixLevels[kMixLevels];
};

KnowledgeBlock g_knowledge{};

constexpr std::int32_t kBookLearnedLevel = 3;
constexpr std::int32_t kBookItemLevel = 1;
constexpr std::int32_t kBookRecipeLevel = 3;
constexpr std::int32_t kFoundEffectLevel = 10;
constexpr std::int32_t kBookListedItems = 6;

template <std::size_t N>
bool knowledgeRaise(std::int32_t (&levels)[N], std::int32_t index, std::int32_t level, bool force) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return false;
    if (!force && levels[index] >= level) return false;
    levels[index] = level;
    return true;
}

template <std::size_t N>
std::int32_t knowledgeGet(const std::int32_t (&levels)[N], std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return 0;
    return levels[index];
}

}  // namespace

bool setItemKnowledge(std::int32_t item, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.items, item, level, force);
}

bool setRecipeKnowledge(std::int32_t recipe, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.recipes, recipe, level, force);
}

bool setMonsterKnowledge(std::int32_t monster, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.monsters, monster, level, force);
}

bool setPotentialKnowledge(std::int32_t trait, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.traits, trait, level, force);
}

bool setEffectKnowledge(std::int32_t effect, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.effects, effect, level, force);
}

bool setRecipeKnowledgeOfItem(std::int32_t item, std::int32_t level, bool force) {
    if (item < 0 || item >= kKnowledgeItems) return false;
    return setRecipeKnowledge(vantor::recipeIndexOfItem(item), level, force);
}

bool setBookKnowledge(std::int32_t book, std::int32_t level, bool force) {
    if (!knowledgeRaise(g_knowledge.books, book, level, force)) return false;
    if (level < kBookLearnedLevel) return true;
    if (const vantor::ItemBookRecord* record = vantor::ItemData::getBook(book)) {
        for (std::int32_t slot = 0; slot < kBookListedItems; ++slot) {
            const std::int32_t item = record->item(slot);
            if (item < 0 || item >= kKnowledgeItems) continue;
            setItemKnowledge(item, kBookItemLevel, false);
            setRecipeKnowledgeOfItem(item, kBookRecipeLevel, false);
        }
    }
    return true;
}

std::int32_t getItemKnowledge(std::int32_t item) { return knowledgeGet(g_knowledge.items, item); }

std::int32_t getRecipeKnowledge(std::int32_t recipe) {
    return knowledgeGet(g_knowledge.recipes, recipe);
}

std::int32_t getBookKnowledge(std::int32_t book) { return knowledgeGet(g_knowledge.books, book); }

std::int32_t getMonsterKnowledge(std::int32_t monster) {
    return knowledgeGet(g_knowledge.monsters, monster);
}

std::int32_t getPotentialKnowledge(std::int32_t trait) {
    return knowledgeGet(g_knowledge.traits, trait);
}

std::int32_t getEffectKnowledge(std::int32_t effect) {
    return knowledgeGet(g_knowledge.effects, effect);
}

std::int32_t learnBookOfItem(std::int32_t item) {
    const std::int32_t book = vantor::ItemData::findBookByItem(item);
    if (book < 0) return -1;
    if (getBookKnowledge(book) < kBookLearnedLevel)
        setBookKnowledge(book, kBookLearnedLevel, false);
    return book;
}

void recordItemKnowledge(const vantor::ItemInstance& item, std::int32_t level) {
    if (item.itemId < 0 || item.itemId >= kKnowledgeItems) return;
    setItemKnowledge(item.itemId, level, false);
    for (const std::int16_t effect : item.effects) setEffectKnowledge(effect, level, false);
    for (const std::int16_t trait : item.traits) setPotentialKnowledge(trait, level, false);
}

void markMixRecipeEffectFound(std::int32_t recipe, std::int32_t position) {
    if (recipe < 0 || recipe >= kKnowledgeRecipes) return;
    if (position < 0 || position >= kRecipeEffectPositions) return;
    std::uint8_t& count = g_knowledge.recipeEffectCounts[recipe][position];
    if (count == 0) count = 1;
    setEffectKnowledge(vantor::recipeEffectAt(recipe, position), kFoundEffectLevel, false);
}

bool isMixRecipeEffectFound(std::int32_t recipe, std::int32_t effect) {
    if (recipe < 0 || recipe >= kKnowledgeRecipes) return false;
    const std::int32_t position = vantor::recipeEffectIndex(recipe, effect);
    if (position < 0 || position >= kRecipeEffectPositions) return false;
    return g_knowledge.recipeEffectCounts[recipe][position] != 0;
}

std::int32_t mixRecipeEffectCount(std::int32_t recipe, std::int32_t position) {
    if (recipe < 0 || recipe >= kKnowledgeRecipes) return 0;
    if (position < 0 || position >= kRecipeEffectPositions) return 0;
    return g_knowledge.recipeEffectCounts[recipe][position];
}

std::int32_t getMixLevel(std::int32_t i) { return knowledgeGet(g_knowledge.mixLevels, i); }

void setMixLevel(std::int32_t i, std::int32_t level) {
    if (i < 0 || i >= kMixLevels) return;
    g_knowledge.mixLevels[i] = level;
}

void resetKnowledge() { std::memset(&g_knowledge, 0, sizeof(g_knowledge)); }
