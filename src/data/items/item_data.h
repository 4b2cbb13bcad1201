// The store of the static item data: ten tables read once at start-up from coded XML files under
// "Saves/item/" and then only read, reached through getters by number that answer null outside
// their fixed ranges or past the rows read. One store per process, made on first use from the
// default heap. Its five item enumerations (item ids, categories, uses, ESP types, REV classes)
// are looked up here for the tag converters.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_records.h"

namespace vantor {

class ItemData {
public:
    static constexpr std::int32_t kItems = 947;
    static constexpr std::int32_t kEffects = 1481;
    static constexpr std::int32_t kTables = 10;

    // Makes the store when there is none (default heap, tag 45, emptied).
    static void create();
    // Destroys the store (its tables in reverse order); the next user makes a new one.
    static void destroy();
    // Empties every table.
    void clear();

    // Runs reader n (0..9) alone; false outside 0..9, for a table not read yet, or when the
    // file cannot be loaded, decoded or parsed (the table is then empty).
    static bool loadTable(std::int32_t n);
    bool readItems();
    bool readEffects();

    // Record n, or null outside the range or past the rows read.
    static const ItemRecord* getItem(std::int32_t id);
    static const ItemEffectRecord* getEffect(std::int32_t id);

    // The first item / effect whose name equals the text exactly, or -1.
    static std::int32_t findItemByName(const char* name);
    static std::int32_t findEffectByName(const char* name);

    // The five item enumerations: the tag's value, or -1.
    static std::int32_t findItemTag(const char* tag);
    static std::int32_t findCategoryTag(const char* tag);
    static std::int32_t findEspTypeTag(const char* tag);
    static std::int32_t findRevClassTag(const char* tag);
    static std::int32_t findUseTag(const char* tag);

    std::vector<ItemRecord> items;
    std::vector<ItemEffectRecord> effects;
};

// The store, made on first use.
ItemData& itemData();

// "None" for a negative id; the effect's name for a row that was read; empty otherwise.
const char* effectName(std::int32_t id);

}  // namespace vantor
