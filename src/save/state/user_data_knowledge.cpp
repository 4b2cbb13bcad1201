// Knowledge levels with the recipe book and recipe cascades.
#include "save/state/user_data_knowledge.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/recipe_table.h"

namespace {

// Keeps one table of integer levels per kind of thing the player can know, and zero means unknown.
// Writes through the setters pass one shared helper that checks the index and refuses to lower a
// level unless forced; the single-entry getters share a matching reader. Learning a book builds on
// these setters to raise the listed items and their recipes. The category and area queries scan
// whole tables instead, asking the item store or the installed world services which entries
// belong.
KnowledgeBlock g_knowledge{};
KnowledgeWorldServices g_neutralKnowledgeWorld;
// Never null: it starts at the neutral object and the setter swaps null for it, so callers use it
// without a check.
KnowledgeWorldServices* g_knowledgeWorld = &g_neutralKnowledgeWorld;

constexpr std::int32_t kBookLearnedLevel = 3;
constexpr std::int32_t kBookItemLevel = 1;
constexpr std::int32_t kBookRecipeLevel = 3;
constexpr std::int32_t kKnowledgeSearchStop = 10;
constexpr std::int32_t kBookListedItems = 6;

// Taking the array by reference lets N come from the table itself, so each table is checked
// against its own size. The result says whether a store took place, and a forced write of an equal
// level also counts as one.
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

// Hands out the live block; writes made through it bypass both the range check and the raise-only
// rule.
KnowledgeBlock& userDataKnowledge() { return g_knowledge; }

KnowledgeWorldServices& knowledgeWorldServices() { return *g_knowledgeWorld; }

void setKnowledgeWorldServices(KnowledgeWorldServices* services) {
    g_knowledgeWorld = services != nullptr ? services : &g_neutralKnowledgeWorld;
}

bool setItemKnowledge(std::int32_t item, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.item, item, level, force);
}

bool setRecipeKnowledge(std::int32_t recipe, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.recipe, recipe, level, force);
}

bool setFieldMapKnowledge(std::int32_t map, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.fieldMap, map, level, force);
}

bool setMonsterKnowledge(std::int32_t monster, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.monster, monster, level, force);
}

bool setPotentialKnowledge(std::int32_t trait, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.potential, trait, level, force);
}

bool setEffectKnowledge(std::int32_t effect, std::int32_t level, bool force) {
    return knowledgeRaise(g_knowledge.eff, effect, level, force);
}

bool setRecipeKnowledgeOfItem(std::int32_t item, std::int32_t level, bool force) {
    if (item < 0 || item >= kKnowledgeItems) return false;
    // When no recipe makes the item, the index is refused by the range check behind this call and
    // the result is false.
    return setRecipeKnowledge(vantor::recipeIndexOfItem(item), level, force);
}

bool setBookKnowledge(std::int32_t book, std::int32_t level, bool force) {
    // A refused raise ends here, so setting a book from 3 to 3 without force does not teach its
    // items again.
    if (!knowledgeRaise(g_knowledge.book, book, level, force)) return false;
    if (level < kBookLearnedLevel) return true;
    // The level is already stored at this point; a book without a row in the table just has
    // nothing to pass on.
    if (const vantor::ItemBookRecord* record = vantor::ItemData::getBook(book)) {
        for (std::int32_t slot = 0; slot < kBookListedItems; ++slot) {
            const std::int32_t item = record->item(slot);
            if (item < 0 || item >= kKnowledgeItems) continue;
            // Force applies to the book alone. An item already at 6 stays at 6 even when the book
            // was forced.
            setItemKnowledge(item, kBookItemLevel, false);
            setRecipeKnowledgeOfItem(item, kBookRecipeLevel, false);
        }
    }
    return true;
}

std::int32_t getItemKnowledge(std::int32_t item) { return knowledgeGet(g_knowledge.item, item); }

std::int32_t getRecipeKnowledge(std::int32_t recipe) {
    return knowledgeGet(g_knowledge.recipe, recipe);
}

std::int32_t getBookKnowledge(std::int32_t book) { return knowledgeGet(g_knowledge.book, book); }

std::int32_t getFieldMapKnowledge(std::int32_t map) {
    return knowledgeGet(g_knowledge.fieldMap, map);
}

std::int32_t getMonsterKnowledge(std::int32_t monster) {
    return knowledgeGet(g_knowledge.monster, monster);
}

std::int32_t getPotentialKnowledge(std::int32_t trait) {
    return knowledgeGet(g_knowledge.potential, trait);
}

std::int32_t getEffectKnowledge(std::int32_t effect) {
    return knowledgeGet(g_knowledge.eff, effect);
}

std::int32_t getRecipeKnowledgeOfItem(std::int32_t item) {
    if (item < 0 || item >= kKnowledgeItems) return 0;
    return getRecipeKnowledge(vantor::recipeIndexOfItem(item));
}

std::int32_t getMaxItemKnowledgeInCategory(std::int32_t category) {
    std::int32_t best = 0;
    // The scan ends once a level of 10 or more is found, so the result is a true maximum only
    // below 10: levels 10 and then 12 give 10.
    for (std::int32_t item = 0; item < kKnowledgeItems && best < kKnowledgeSearchStop; ++item) {
        std::int32_t slot = 0;
        if (vantor::ItemData::findItemCategory(item, category, slot))
            best = std::max(best, g_knowledge.item[item]);
    }
    return best;
}

std::int32_t getAreaKnowledgeMax(std::int32_t area) {
    // Without this check, area -1 would match the maps that belong to no area, since the services
    // answer -1 for those.
    if (area < 0 || area >= kKnowledgeAreas) return 0;
    std::int32_t best = 0;
    for (std::int32_t map = 0; map < kKnowledgeFieldMaps; ++map) {
        if (g_knowledgeWorld->fieldMapArea(map) == area)
            best = std::max(best, g_knowledge.fieldMap[map]);
    }
    return best;
}

std::int32_t learnBookOfItem(std::int32_t item) {
    const std::int32_t book = vantor::ItemData::findBookByItem(item);
    if (book < 0) return -1;
    // A book at 3 or above is left alone, yet its index is still returned, so the result does not
    // tell whether anything new was learned.
    if (getBookKnowledge(book) < kBookLearnedLevel)
        setBookKnowledge(book, kBookLearnedLevel, false);
    return book;
}

void recordItemKnowledge(const vantor::ItemInstance& item, std::int32_t level) {
    if (item.itemId < 0 || item.itemId >= kKnowledgeItems) return;
    setItemKnowledge(item.itemId, level, false);
    // Empty slots hold negative ids, which the setters refuse, so no check is needed here.
    for (const std::int16_t effect : item.effects) setEffectKnowledge(effect, level, false);
    for (const std::int16_t trait : item.traits) setPotentialKnowledge(trait, level, false);
}

// Zeroing bytes is enough because the block is nothing but integer arrays. The installed world
// services stay as they are.
void resetKnowledge() { std::memset(&g_knowledge, 0, sizeof(g_knowledge)); }
