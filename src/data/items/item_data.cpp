// The item data store: its one instance, the table loader, the getters and the five item
// enumerations.
#include "data/items/item_data.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "data/tables/tag_tables.h"

namespace vantor {

namespace {

// The store and the heap it came from (null heap: the C runtime).
ItemData* g_itemDataStore = nullptr;
mgfx::IMemoryAllocator* g_itemDataHeap = nullptr;
// While null, loadAll runs through its tables without asking whether to quit.
ItemDataQuitQuery g_itemDataQuitQuery = nullptr;

// Every table emptied, later tables first.
void releaseItemTables(ItemData& store) {
    // Swapping with an empty temporary also gives up the vector's storage, which clear() alone
    // would keep. The old rows die with the temporary at the end of the statement.
    std::vector<ItemSizeNameType>().swap(store.sizeNameTypeRows);
    std::vector<ItemQualityNameType>().swap(store.qualityNameTypeRows);
    std::vector<ItemNameConvention>().swap(store.nameConventionRows);
    std::vector<ItemMixName>().swap(store.mixNameRows);
    std::vector<ItemBookRecord>().swap(store.books);
    std::vector<ItemEspRecord>().swap(store.espRows);
    std::vector<ItemTraitRecord>().swap(store.traits);
    std::vector<ItemEffectRecord>().swap(store.effects);
    std::vector<ItemDefaultTraits>().swap(store.defaultTraitRows);
    std::vector<ItemRecord>().swap(store.items);
}

// The store, made when missing; null only when it cannot be allocated.
ItemData* itemDataStore() {
    // Returns at once when the store exists, so every lookup can call this without losing loaded
    // rows.
    ItemData::create();
    return g_itemDataStore;
}

// Row id of the table, or null past the rows read.
template <class Record>
const Record* itemDataRow(const std::vector<Record>& rows, std::int32_t id) {
    // The sign is tested before the cast, because a negative id would turn into a huge unsigned
    // value.
    if (id < 0 || static_cast<std::size_t>(id) >= rows.size()) return nullptr;
    // Points into the vector, so it stays valid only until the table is resized, cleared or
    // destroyed.
    return &rows[static_cast<std::size_t>(id)];
}

// Row id of the store's table, or null outside 0..limit-1 or past the rows read.
template <class Record>
const Record* itemDataGet(std::vector<Record> ItemData::*table, std::int32_t limit,
                          std::int32_t id) {
    // Checked before the store is touched, so an id outside the limit does not create one.
    if (id < 0 || id >= limit) return nullptr;
    const ItemData* store = itemDataStore();
    return store != nullptr ? itemDataRow(store->*table, id) : nullptr;
}

// The first row in 0..limit-1 whose name (the member) equals the text exactly, or -1.
template <class Record>
std::int32_t itemDataFindName(const std::vector<Record>& rows, std::int32_t limit,
                              std::string Record::*member, const char* name) {
    // A string_view cannot be built from a null pointer.
    if (name == nullptr) return -1;
    const std::string_view wanted(name);
    // The smaller of the rows read and the limit, so a found index is always one that the matching
    // getter accepts.
    const std::size_t count = rows.size() < static_cast<std::size_t>(limit)
                                  ? rows.size()
                                  : static_cast<std::size_t>(limit);
    for (std::size_t i = 0; i < count; ++i) {
        // Names may repeat; the lowest row wins.
        if (rows[i].*member == wanted) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// The order lines up with the built-in category names: index 4 is ore in both tables. An entry
// moved or inserted here would renumber those after it and put the two out of step.
const char* const kItemCategoryTags[] = {
    "ITEM_CATEGORY_PLANT",        "ITEM_CATEGORY_FOODSTUFF",    "ITEM_CATEGORY_ANIMAL",
    "ITEM_CATEGORY_LOAM",         "ITEM_CATEGORY_ORE",          "ITEM_CATEGORY_LIQUID",
    "ITEM_CATEGORY_PAPER",        "ITEM_CATEGORY_FUEL",         "ITEM_CATEGORY_POWDER",
    "ITEM_CATEGORY_WOOD",         "ITEM_CATEGORY_JEWEL",        "ITEM_CATEGORY_THREAD",
    "ITEM_CATEGORY_MEDICAL",      "ITEM_CATEGORY_POISON",       "ITEM_CATEGORY_MAGICITEM",
    "ITEM_CATEGORY_MYSTIC",       "ITEM_CATEGORY_VANTOL",       "ITEM_CATEGORY_NEUTRALIZE",
    "ITEM_CATEGORY_CLOTH",        "ITEM_CATEGORY_BOMB",         "ITEM_CATEGORY_MEDICINE",
    "ITEM_CATEGORY_METAL",        "ITEM_CATEGORY_CAKE",         "ITEM_CATEGORY_FOOD",
    "ITEM_CATEGORY_WEAPON_INGOT", "ITEM_CATEGORY_WEAPON_CLOTH", "ITEM_CATEGORY_WEAPON",
    "ITEM_CATEGORY_ARMOR",        "ITEM_CATEGORY_ACCESSORY",    "ITEM_CATEGORY_KEY",
};
// Catches a lost or added entry, but not two entries that changed places.
static_assert(std::size(kItemCategoryTags) == 30);

// "ITEM_USE_NONE" is deliberately absent: it reads as no use.
const char* const kItemUseTags[] = {
    "ITEM_USE_BATTLE",  "ITEM_USE_ALWAYS", "ITEM_USE_EQUIP",    "ITEM_USE_FIELD",
    "ITEM_USE_MENU",    "ITEM_USE_PARTY",  "ITEM_USE_NONE_02",  "ITEM_USE_SELF",
    "ITEM_USE_MACHINE", "ITEM_USE_KETTLE", "ITEM_USE_CATALYST",
};
// ITEM_USE_NONE_02 is an ordinary entry, counted here at index 6, unlike the tag left out above.
static_assert(std::size(kItemUseTags) == 11);

const char* const kItemEspTypeTags[] = {
    "ITEM_ESP_TYPE_ATTLIBUTE", "ITEM_ESP_TYPE_QUALITY", "ITEM_ESP_TYPE_ATTACK",
    "ITEM_ESP_TYPE_HEAL",      "ITEM_ESP_TYPE_SUPPORT", "ITEM_ESP_TYPE_FOOD",
};
static_assert(std::size(kItemEspTypeTags) == 6);

const char* const kItemRevClassTags[] = {
    "ITEM_REV_CLASS_MIX",       "ITEM_REV_CLASS_ATTACK",    "ITEM_REV_CLASS_HEAL",
    "ITEM_REV_CLASS_ASS_ENEMY", "ITEM_REV_CLASS_ASS_PARTY", "ITEM_REV_CLASS_WEAPON",
    "ITEM_REV_CLASS_ARMOR",     "ITEM_REV_CLASS_ACCESSORY", "ITEM_REV_CLASS_MATERIAL",
    "ITEM_REV_CLASS_ETC",
};
static_assert(std::size(kItemRevClassTags) == 10);

// The length is deduced from the array itself, so the count passed on cannot differ from the
// table.
template <std::size_t N>
std::int32_t itemDataFindTag(const char* const (&tags)[N], const char* tag) {
    return findTagRow(tags, static_cast<std::int32_t>(N), tag);
}

}  // namespace

void ItemData::create() {
    // Makes repeated calls harmless: an existing store keeps its rows.
    if (g_itemDataStore != nullptr) return;
    mgfx::IMemoryAllocator* heap = nullptr;
    ItemData* store = defaultHeapNew<ItemData>(heap);
    if (store == nullptr) return;  // out of memory: getters answer null, loads fail
    store->clear();
    // Published only once it is cleared, and together with its heap, which destroy needs to give
    // the memory back to the same place.
    g_itemDataStore = store;
    g_itemDataHeap = heap;
}

void ItemData::destroy() {
    ItemData* store = g_itemDataStore;
    if (store == nullptr) return;
    // Unhooked before the release starts, so no lookup can reach a store that is being emptied.
    // The next lookup after destroy makes a new, empty store.
    g_itemDataStore = nullptr;
    releaseItemTables(*store);
    // Needs the saved heap, which is why that pointer is reset only afterwards.
    defaultHeapDestroy(store, g_itemDataHeap);
    g_itemDataHeap = nullptr;
}

// The store itself stays in place, but row pointers handed out earlier become invalid.
void ItemData::clear() { releaseItemTables(*this); }

void setItemDataQuitQuery(ItemDataQuitQuery query) { g_itemDataQuitQuery = query; }

ItemData& itemData() {
    // The reference returned is never null, so callers need no check, but after destroy it refers
    // to a dead object and must be fetched again.
    if (ItemData* store = itemDataStore()) return *store;
    // Only when the store cannot be allocated: an empty stand-in that no loader fills.
    static ItemData emptyItemData;
    return emptyItemData;
}

bool ItemData::loadAll() {
    if (itemDataStore() == nullptr) return false;
    for (std::int32_t n = 0; n < kTables; ++n) {
        // Asked before each table, so a quit that arrives during table 3 takes effect before table
        // 4. It returns true because quitting is not a load failure; true therefore does not prove
        // that all tables were read.
        if (g_itemDataQuitQuery != nullptr && g_itemDataQuitQuery()) return true;
        // The first failure ends the run. Tables read earlier stay loaded, and later ones are not
        // attempted.
        if (!loadTable(n)) return false;
    }
    return true;
}

bool ItemData::loadTable(std::int32_t n) {
    ItemData* store = itemDataStore();
    if (store == nullptr) return false;
    // The numbers are also the load order used by loadAll, which counts from 0 to kTables - 1. A
    // number without a case here fails, and would make the whole load fail with it.
    switch (n) {
        case 0:
            return store->readItems();
        case 1:
            return store->readDefaultTraits();
        case 2:
            return store->readEffects();
        case 3:
            return store->readTraits();
        case 4:
            return store->readEsp();
        case 5:
            return store->readBooks();
        case 6:
            return store->readMixNames();
        case 7:
            return store->readNameConventions();
        case 8:
            return store->readQualityNameTypes();
        case 9:
            return store->readSizeNameTypes();
        default:
            return false;
    }
}

const ItemRecord* ItemData::getItem(std::int32_t id) {
    return itemDataGet(&ItemData::items, kItems, id);
}

const ItemDefaultTraits* ItemData::getDefaultTraits(std::int32_t id) {
    // Uses the item limit, because these rows are indexed by item id and run parallel to the item
    // table.
    return itemDataGet(&ItemData::defaultTraitRows, kItems, id);
}

const ItemEffectRecord* ItemData::getEffect(std::int32_t id) {
    return itemDataGet(&ItemData::effects, kEffects, id);
}

const ItemTraitRecord* ItemData::getTrait(std::int32_t id) {
    return itemDataGet(&ItemData::traits, kTraits, id);
}

const ItemEspRecord* ItemData::getEsp(std::int32_t row) {
    return itemDataGet(&ItemData::espRows, kEsps, row);
}

const ItemBookRecord* ItemData::getBook(std::int32_t row) {
    return itemDataGet(&ItemData::books, kBooks, row);
}

const ItemNameConvention* ItemData::getNameConvention(std::int32_t row) {
    return itemDataGet(&ItemData::nameConventionRows, kNameConventions, row);
}

const ItemQualityNameType* ItemData::getQualityNameType(std::int32_t row) {
    return itemDataGet(&ItemData::qualityNameTypeRows, kQualityNameTypes, row);
}

const ItemSizeNameType* ItemData::getSizeNameType(std::int32_t row) {
    return itemDataGet(&ItemData::sizeNameTypeRows, kSizeNameTypes, row);
}

const ItemMixName* ItemData::findMixName(std::int32_t item) {
    // Rows with an unknown item tag hold -1 and are never found.
    if (item < 0 || item >= kItems) return nullptr;
    const ItemData* store = itemDataStore();
    if (store == nullptr) return nullptr;
    // These rows are not indexed by item id, so each search walks the table and returns the first
    // row whose tag matches.
    for (const ItemMixName& row : store->mixNameRows) {
        if (row.itemTag == item) return &row;
    }
    return nullptr;
}

std::int32_t ItemData::findItemByName(const char* name) {
    const ItemData* store = itemDataStore();
    if (store == nullptr) return -1;
    // A result of -1 can mean a null name, no match or no store; the caller cannot tell them
    // apart.
    return itemDataFindName(store->items, kItems, &ItemRecord::ItemName, name);
}

std::int32_t ItemData::findEffectByName(const char* name) {
    const ItemData* store = itemDataStore();
    if (store == nullptr) return -1;
    return itemDataFindName(store->effects, kEffects, &ItemEffectRecord::ItemEffectName, name);
}

const char* effectName(std::int32_t id) {
    // Ids come from saves unchecked: one past the table answers an empty name.
    return id < 0 ? "None" : ItemData::getEffectName(id);
}

std::int32_t ItemData::findItemTag(const char* tag) {
    const TagEnumeration* ids = contentTags(TagList::Item);
    // Item tags come from the content's tag list, not from an array in this code, so the list may
    // be absent and is checked first.
    return ids != nullptr ? findTag(*ids, tag) : -1;
}

// This span and the three below view static arrays, so they stay valid for the whole run and their
// positions are the indexes of the enumeration.
std::span<const char* const> ItemData::categoryTags() { return kItemCategoryTags; }
std::span<const char* const> ItemData::useTags() { return kItemUseTags; }
std::span<const char* const> ItemData::espTypeTags() { return kItemEspTypeTags; }
std::span<const char* const> ItemData::revClassTags() { return kItemRevClassTags; }

std::int32_t ItemData::findCategoryTag(const char* tag) {
    return itemDataFindTag(kItemCategoryTags, tag);
}

std::int32_t ItemData::findEspTypeTag(const char* tag) {
    return itemDataFindTag(kItemEspTypeTags, tag);
}

std::int32_t ItemData::findRevClassTag(const char* tag) {
    return itemDataFindTag(kItemRevClassTags, tag);
}

std::int32_t ItemData::findUseTag(const char* tag) { return itemDataFindTag(kItemUseTags, tag); }

}  // namespace vantor
