// What the item rules ask of the areas above the data tables: the save data's serials,
// knowledge, recipe books and achievement events, and the field's and quest board's state. Each
// owner derives its part and installs it at start-up (the save data from the application's
// initialise, the field and quest board from the program's entry); tests install their own.
// Until then, and after a null install, the neutral services answer: no serials counted,
// nothing known, no field world, nothing recorded. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {

struct ItemInstance;

class ItemSaveServices {
public:
    virtual ~ItemSaveServices() = default;
    // The next acquisition serial (the counter advances); 0 here.
    virtual std::int16_t nextItemSerial() { return 0; }
    // Items whose serial is at least this count as new; 0 here.
    virtual std::int16_t newItemThreshold() { return 0; }
    // The player's knowledge level of trait 0..732 (0 never met); 0 here.
    virtual std::int32_t traitKnowledge(std::int32_t) { return 0; }
    // Raises the trait's knowledge to the level (with force: sets it); true when changed.
    virtual bool setPotentialKnowledge(std::int32_t, std::int32_t, bool) { return false; }
    // Raises the item's knowledge, then its four effects' and three traits', to the level.
    virtual void recordItemKnowledge(const ItemInstance&, std::int32_t) {}
    // Learns the recipe book whose book item the item is; -1 when it is no book's item.
    virtual std::int32_t learnBookOfItem(std::int32_t) { return -1; }
    // Marks position 0..9 of the recipe found and raises that effect's knowledge.
    virtual void markMixRecipeEffectFound(std::int32_t, std::int32_t) {}
    // The player's alchemy level; 0 here.
    virtual std::int32_t alchemyLevel() { return 0; }
    // The item-added achievement event (kind 10) with the item id and the count.
    virtual void itemAdded(std::int32_t, std::int32_t) {}
};

class ItemWorldServices {
public:
    virtual ~ItemWorldServices() = default;
    // A random integer in fifth k (0..4) of a..b; a when a equals b, -1 when k is above 4.
    // Here, with no field, the low bound a.
    virtual std::int32_t randomInFifth(std::int32_t a, std::int32_t, std::int32_t) { return a; }
    // Whether the gathering-level keeper exists, and its level (0 when it does not).
    virtual bool collectLevelExists() { return false; }
    virtual std::int32_t getCollectLevel() { return 0; }
    // True when a field world exists and its current map's area kind is 19, 20 or 21.
    virtual bool isCurrentFieldMapKind19to21() { return false; }
    // The quest board re-checks its completion marks for the item id (-1: all).
    virtual void refreshQuestCompletionMarks(std::int32_t) {}
};

// The installed services (the neutral ones when none is installed).
ItemSaveServices& itemSaveServices();
ItemWorldServices& itemWorldServices();
// Installs services that outlive their use; null restores the neutral ones.
void setItemSaveServices(ItemSaveServices* services);
void setItemWorldServices(ItemWorldServices* services);

}  // namespace vantor
