// The user data's knowledge levels of items, recipes, recipe books, field maps, monsters, traits
// and item effects. Setters raise only: with an index in range and a level above the stored one
// (or force) the level is stored and true returned; anything else changes nothing and returns
// false. Getters answer 0 outside their range. The book and recipe cascades read the item
// store's book table and the recipe table; the areas of the field maps come from the field
// through KnowledgeWorldServices. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {
struct ItemInstance;
}

constexpr std::int32_t kKnowledgeItems = 947;
constexpr std::int32_t kKnowledgeRecipes = 738;
constexpr std::int32_t kKnowledgeBooks = 99;
constexpr std::int32_t kKnowledgeFieldMaps = 336;
constexpr std::int32_t kKnowledgeMonsters = 177;
constexpr std::int32_t kKnowledgeTraits = 733;
constexpr std::int32_t kKnowledgeEffects = 1481;
constexpr std::int32_t kKnowledgeAreas = 25;

struct KnowledgeBlock {
    std::int32_t item[kKnowledgeItems];
    std::int32_t recipe[kKnowledgeRecipes];
    std::int32_t book[kKnowledgeBooks];
    std::int32_t fieldMap[kKnowledgeFieldMaps];
    std::int32_t monster[kKnowledgeMonsters];
    std::int32_t potential[kKnowledgeTraits];
    std::int32_t eff[kKnowledgeEffects];
};

KnowledgeBlock& userDataKnowledge();

// What the knowledge asks of the field: the area 0..24 of a field map (-1 none). The neutral
// services know no areas; the program's entry installs the field's.
class KnowledgeWorldServices {
public:
    virtual ~KnowledgeWorldServices() = default;
    virtual std::int32_t fieldMapArea(std::int32_t) { return -1; }
};
KnowledgeWorldServices& knowledgeWorldServices();
// Installs services that outlive their use; null restores the neutral ones.
void setKnowledgeWorldServices(KnowledgeWorldServices* services);

bool setItemKnowledge(std::int32_t item, std::int32_t level, bool force);
bool setRecipeKnowledge(std::int32_t recipe, std::int32_t level, bool force);
bool setFieldMapKnowledge(std::int32_t map, std::int32_t level, bool force);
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
std::int32_t getFieldMapKnowledge(std::int32_t map);
std::int32_t getMonsterKnowledge(std::int32_t monster);
std::int32_t getPotentialKnowledge(std::int32_t trait);
std::int32_t getEffectKnowledge(std::int32_t effect);
// The knowledge of the recipe that makes item 0..946; 0 when none does.
std::int32_t getRecipeKnowledgeOfItem(std::int32_t item);
// The highest item knowledge among the items of the category (the search stops at 10).
std::int32_t getMaxItemKnowledgeInCategory(std::int32_t category);
// The highest field-map knowledge among the maps of area 0..24; 0 outside.
std::int32_t getAreaKnowledgeMax(std::int32_t area);

// The first book whose book item the item is goes to level 3 (with the cascade) unless it is
// there already; the book, or -1 when the item is no book's item.
std::int32_t learnBookOfItem(std::int32_t item);
// For an item id 0..946: the item, its four effects and its three traits raised to at least the
// level (negative slots skipped); nothing for any other id.
void recordItemKnowledge(const vantor::ItemInstance& item, std::int32_t level);

// New game: every knowledge level 0.
void resetKnowledge();
