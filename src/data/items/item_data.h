// The store of the static item data: ten tables read once at start-up from coded XML files under
// "Saves/item/" and then only read, reached through getters by number that answer null outside
// their fixed ranges or past the rows read. One store per process, made on first use from the
// default heap. Its five item enumerations (item ids, categories, uses, ESP types, REV classes)
// are looked up here for the tag converters. Threading: loaded on one thread (the loading
// thread) before any other reads it; no lock.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/items/item_records.h"

namespace vantor {

class ItemData {
public:
    static constexpr std::int32_t kItems = 947;
    static constexpr std::int32_t kEffects = 1481;
    static constexpr std::int32_t kTraits = 733;
    static constexpr std::int32_t kEsps = 90;
    static constexpr std::int32_t kBooks = 99;
    static constexpr std::int32_t kNameConventions = 456;
    static constexpr std::int32_t kQualityNameTypes = 18;
    static constexpr std::int32_t kSizeNameTypes = 2;
    static constexpr std::int32_t kTables = 10;
    // Extra output room every table read asks of the coded-file decoder.
    static constexpr std::uint32_t kTableDecodeSlack = 0x40000;

    // Makes the store when there is none (default heap, tag 45, emptied).
    static void create();
    // Destroys the store (its tables in reverse order); the next user makes a new one.
    static void destroy();
    // Empties every table.
    void clear();

    // Reads the ten tables in order, asking the quit query (setItemDataQuitQuery) before each:
    // a quit answers true at once, reading no later table. A reader that fails answers false at
    // once (earlier tables kept, later ones unread: empty on a fresh store); so does a store that
    // cannot be allocated.
    static bool loadAll();
    // Runs reader n (0..9) alone; false outside 0..9 or when the file cannot be loaded, decoded
    // or parsed (the table is then empty).
    static bool loadTable(std::int32_t n);
    bool readItems();
    bool readDefaultTraits();
    bool readEffects();
    bool readTraits();
    bool readEsp();
    bool readBooks();
    bool readMixNames();
    bool readNameConventions();
    bool readQualityNameTypes();
    bool readSizeNameTypes();

    // Record n, or null outside the range or past the rows read.
    static const ItemRecord* getItem(std::int32_t id);
    static const ItemDefaultTraits* getDefaultTraits(std::int32_t id);
    static const ItemEffectRecord* getEffect(std::int32_t id);
    static const ItemTraitRecord* getTrait(std::int32_t id);
    static const ItemEspRecord* getEsp(std::int32_t row);
    static const ItemBookRecord* getBook(std::int32_t row);
    static const ItemNameConvention* getNameConvention(std::int32_t row);
    static const ItemQualityNameType* getQualityNameType(std::int32_t row);
    static const ItemSizeNameType* getSizeNameType(std::int32_t row);
    // The first mix-name row of the item (0..946) in file order, or null.
    static const ItemMixName* findMixName(std::int32_t item);

    // The first book 0..98 whose own item is the item, or -1 (also for ids outside 0..946).
    static std::int32_t findBookByItem(std::int32_t item);
    // The first book 0..98 that lists the item (0..946) in one of its six slots, or -1.
    static std::int32_t findBookTeachingItem(std::int32_t item);

    // The first item / effect whose name equals the text exactly, or -1.
    static std::int32_t findItemByName(const char* name);
    static std::int32_t findEffectByName(const char* name);

    // The five item enumerations: the tag's value, or -1.
    static std::int32_t findItemTag(const char* tag);
    static std::int32_t findCategoryTag(const char* tag);
    static std::int32_t findEspTypeTag(const char* tag);
    static std::int32_t findRevClassTag(const char* tag);
    // The rows of four of them, in value order (the item ids are a content list).
    static std::span<const char* const> categoryTags();
    static std::span<const char* const> useTags();
    static std::span<const char* const> espTypeTags();
    static std::span<const char* const> revClassTags();
    static std::int32_t findUseTag(const char* tag);

    // The whole tables, for callers that walk them.
    const std::vector<ItemDefaultTraits>& defaultTraitTable() const { return defaultTraitRows; }
    const std::vector<ItemMixName>& mixNames() const { return mixNameRows; }
    const std::vector<ItemNameConvention>& nameConventions() const { return nameConventionRows; }
    const std::vector<ItemQualityNameType>& qualityNameTypes() const { return qualityNameTypeRows; }
    const std::vector<ItemSizeNameType>& sizeNameTypes() const { return sizeNameTypeRows; }

    // The tables in load order.
    std::vector<ItemRecord> items;
    std::vector<ItemDefaultTraits> defaultTraitRows;
    std::vector<ItemEffectRecord> effects;
    std::vector<ItemTraitRecord> traits;
    std::vector<ItemEspRecord> espRows;
    std::vector<ItemBookRecord> books;
    std::vector<ItemMixName> mixNameRows;
    std::vector<ItemNameConvention> nameConventionRows;
    std::vector<ItemQualityNameType> qualityNameTypeRows;
    std::vector<ItemSizeNameType> sizeNameTypeRows;

    // Queries over the rows read (item_queries.cpp). An id outside its range or past the rows
    // read gives the neutral answer: empty text, -1, 0 or false as each says.
    // The item's name; empty.
    static const char* getItemName(std::int32_t item);
    // base (item kind 0..13), level, cost, UseType (2 equipment); -1, 0, 0, -1.
    static std::int32_t getItemBase(std::int32_t item);
    static std::int32_t getItemLevel(std::int32_t item);
    static std::int32_t getItemCost(std::int32_t item);
    static std::int32_t getItemUseType(std::int32_t item);
    // The category in slot 0..3; -1.
    static std::int32_t getItemCategory(std::int32_t item, std::int32_t slot);
    // Whether one of the four slots holds the category (a negative one matches none); slot is
    // set to the first that does, 4 when none.
    static bool findItemCategory(std::int32_t item, std::int32_t category, std::int32_t& slot);
    // The value at the first slot holding the category; 0 when none.
    static std::int32_t getCategoryReasonable(std::int32_t item, std::int32_t category);
    // HP, MP, LP, ATK, DEF, SPD, DamageMin, DamageMax for parameter 0..7; -1 for another
    // parameter, 0 for an unknown item.
    static std::int32_t getItemParam(std::int32_t item, std::int32_t param);
    // Doll tendency 0..3 (wise, cute, brave, fool); 0.
    static std::int32_t getDollTendency(std::int32_t item, std::int32_t tendency);
    // Member 0..8's equip flag, for equipment only; false.
    static bool canCharaEquip(std::int32_t item, std::int32_t member);
    // The effect's / trait's name; empty.
    static const char* getEffectName(std::int32_t effect);
    static const char* getTraitName(std::int32_t trait);
    // The absolute trait level; 0.
    static std::int32_t getTraitLevel(std::int32_t trait);
    // Over the trait's sub-entries of the kind (0 or more), the sum of a random value in each
    // one's min..max, sub-entry 0 drawn first; 0.
    static std::int32_t sumTraitParam(std::int32_t trait, std::int32_t kind);
    // Whether sub-entry 0..1 has the kind (0 or more); false.
    static bool traitHasParam(std::int32_t trait, std::int32_t kind, std::int32_t entry);
    // Replaces the list with the traits (in id order) whose level lies in low..high, low clamped
    // to 0..254 and high to low..255; with the filter set and an item other than -1, only those
    // allowed on the item; with a limit of 0 or more, only those whose knowledge level is
    // below it.
    static void collectTraitsByLevel(std::vector<std::int32_t>& list, std::int32_t item,
                                     std::int32_t low, std::int32_t high, bool filter,
                                     std::int32_t limit = -1);
    // The book row's name; null outside 0..98 or past the rows read.
    static const char* getBookName(std::int32_t book);
};

// The query ItemData::loadAll asks before each table; true ends loading. Null (the default):
// never quit.
using ItemDataQuitQuery = bool (*)();
void setItemDataQuitQuery(ItemDataQuitQuery query);

// The store, made on first use.
ItemData& itemData();

// "None" for a negative id; the effect's name for a row that was read; empty otherwise.
const char* effectName(std::int32_t id);

// True when one of the trait's (0..732) set kind flags stands for the item's (0..946) kind.
bool traitAllowedForItem(std::int32_t trait, std::int32_t item);

// The material property's name; empty outside 0..89 or past the rows read.
const char* espName(std::int32_t row);
// Whether the property's (0..89) condition holds for the item (0..946): condition 0 always,
// condition 1 when one of the item's categories equals prm or prm2 (-1 matches nothing); any
// other condition never.
bool espAppliesToItem(std::int32_t row, std::int32_t item);

}  // namespace vantor
