// Fuzz target of the item data store and the tag converters. The input splits at its NUL bytes:
// the first ten parts are the XML texts of the store's tables - items, effects, then default
// traits, traits, material properties, books, mix names, name conventions, quality names and
// size names (each written as a coded file and read by the store; a missing part leaves no
// file) - and every later part a text fed to the generic converter, to all converters and to the
// store's lookups. Then every getter is walked over its range and past it, and the lookups and
// name compositions over the tables are checked.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_names.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "fuzz_decode.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_data_tables {

namespace {

// Longer inputs are turned away before any table is touched: the fuzz entry returns at once and
// decodeForReplay reports false.
constexpr std::size_t kMaxInput = 1 << 15;
// Limits how many of the text parts after the ten tables the fuzz entry checks, since each one
// runs through the whole converter list. decodeForReplay has no such limit and prints them all.
constexpr std::size_t kMaxTexts = 64;
// The last id the getter walks try, inclusive: they run from -1 to 2000, so both a negative id and
// ids past a short table are probed.
constexpr std::int32_t kProbeEnd = 2000;
// Input parts 0 to 9 are tables. Part 10 is the first text part, so this number is also the offset
// at which both entry points start reading texts.
constexpr std::size_t kTableParts = 10;

// The table files in input order and the store's table number of each.
struct FuzzTableFile {
    const char* file;
    // The number passed to ItemData::loadTable and the index into TableResults::read. It is not
    // the position in the input.
    std::int32_t table;
};
// The position here is the input part and differs from the table number in the second and third
// rows: input part 1 holds the effects, table 2, and input part 2 the default traits, table 1.
// Reordering the rows changes what every saved input means.
constexpr FuzzTableFile kFuzzTableFiles[kTableParts] = {
    {"Saves/item/itemData.xml", 0},
    {"Saves/item/item_effect.xml", 2},
    {"Saves/item/item_status.xml", 1},
    {"Saves/item/item_potential.xml", 3},
    {"Saves/item/item_mat_pot.xml", 4},
    {"Saves/item/item_book.xml", 5},
    {"Saves/item/item_mixname.xml", 6},
    {"Saves/item/nameConvention.xml", 7},
    {"Saves/item/item_quality_name_type.xml", 8},
    {"Saves/item/item_size_name_type.xml", 9},
};

using vantor::ItemData;
using vantor::TagList;
using z64test::fuzzCheck;

using TagConverterFn = std::int32_t (*)(const char*);

// Every converter, in the order of TagList.
constexpr TagConverterFn kFuzzConverters[] = {
    &vantor::achievementTagToIndex,
    &vantor::achievementWorkCondTagToIndex,
    &vantor::actTagToIndex,
    &vantor::attributeTagToIndex,
    &vantor::balloonModeTagToIndex,
    &vantor::bgmTagToIndex,
    &vantor::bonusTagToIndex,
    &vantor::bucTagToIndex,
    &vantor::bonusEntryTagToIndex,
    &vantor::charaBaseTagToIndex,
    &vantor::motionTagToIndex,
    &vantor::charaTagToIndex,
    &vantor::dollMakeMessageTagToIndex,
    &vantor::dollMakeReactionTagToIndex,
    &vantor::dollKindTagToIndex,
    &vantor::elementTagToIndex,
    &vantor::emEventTagToIndex,
    &vantor::emGroupTagToIndex,
    &vantor::encountGroupTagToIndex,
    &vantor::eventFlagTagToIndex,
    &vantor::eventTagToIndex,
    &vantor::feJudgeTagToIndex,
    &vantor::fieldAreaTagToIndex,
    &vantor::collectGroupTagToIndex,
    &vantor::gimmickEffectTagToIndex,
    &vantor::gimmickEnumTagToIndex,
    &vantor::gimmickTypeTagToIndex,
    &vantor::npcMessageTagToIndex,
    &vantor::fieldMapTagToIndex,
    &vantor::callMenuTagToIndex,
    &vantor::marqueeTagToIndex,
    &vantor::skyTagToIndex,
    &vantor::friendTagToIndex,
    &vantor::giftTagToIndex,
    &vantor::growBaseTagToIndex,
    &vantor::growDataTagToIndex,
    &vantor::itemBookTagToIndex,
    &vantor::itemCategoryTagToIndex,
    &vantor::itemEffectGroupTagToIndex,
    &vantor::itemEffectTagToIndex,
    &vantor::changeGraphicsTagToIndex,
    &vantor::espTypeTagToIndex,
    &vantor::itemKindTagToIndex,
    &vantor::matColorTagToIndex,
    &vantor::mixPotTagToIndex,
    &vantor::nameConventionTagToIndex,
    &vantor::traitTagToIndex,
    &vantor::propCondTagToIndex,
    &vantor::propResultTagToIndex,
    &vantor::qualityNameTypeTagToIndex,
    &vantor::rarityTagToIndex,
    &vantor::revClassTagToIndex,
    &vantor::shapeTypeTagToIndex,
    &vantor::sizeNameTypeTagToIndex,
    &vantor::stackTypeTagToIndex,
    &vantor::itemSubTagToIndex,
    &vantor::itemTagToIndex,
    &vantor::itemUseTagToIndex,
    &vantor::mixBonusTagToIndex,
    &vantor::recipeCategoryTagToIndex,
    &vantor::mixRuleBaseTagToIndex,
    &vantor::mixRuleTagToIndex,
    &vantor::mixSkillTagToIndex,
    &vantor::mixSkillBaseTypeTagToIndex,
    &vantor::monsterTagToIndex,
    &vantor::nameTagToIndex,
    &vantor::paramTagToIndex,
    &vantor::partyParamTagToIndex,
    &vantor::partyTagToIndex,
    &vantor::questGroupTagToIndex,
    &vantor::questPropertyTableTagToIndex,
    &vantor::questTagToIndex,
    &vantor::raceTagToIndex,
    &vantor::rangeTagToIndex,
    &vantor::recipeBasisBonusTagToIndex,
    &vantor::recipeBonusTagToIndex,
    &vantor::recipeConnectStateTagToIndex,
    &vantor::recipeConnectorTagToIndex,
    &vantor::recipeIdeaTagToIndex,
    &vantor::recipeLearnCondTagToIndex,
    &vantor::recipeLearnStateTagToIndex,
    &vantor::reverseTagToIndex,
    &vantor::rumorTagToIndex,
    &vantor::rumorTypeTagToIndex,
    &vantor::seTagToIndex,
    &vantor::shopCmdTagToIndex,
    &vantor::shopIconTagToIndex,
    &vantor::shopRandomSpaceTagToIndex,
    &vantor::shopTagToIndex,
    &vantor::skillTagToIndex,
    &vantor::systemMessageTagToIndex,
    &vantor::timeZoneTagToIndex,
    &vantor::townMapTagToIndex,
    &vantor::wmGimmickKindTagToIndex,
    &vantor::wmPointerTagToIndex,
};
// Follows the TagList enumeration, so adding a list there without adding its converter above stops
// the build at the next line.
constexpr std::int32_t kFuzzConverterCount = static_cast<std::int32_t>(TagList::Count);
// This catches a wrong length but not a wrong order. checkText turns an index into a TagList value
// by a cast, so two swapped converters would compile and then be checked against each other's
// lists.
static_assert(sizeof(kFuzzConverters) / sizeof(kFuzzConverters[0]) == kFuzzConverterCount);

// The part last read into one table and its reader's result; reading the same part again into
// the same store is skipped (reading a coded file is most of an input's time).
struct LoadedTable {
    // False until the first read and again after the store is destroyed; while it is false the
    // part is read whatever its text.
    bool valid = false;
    // Tells a missing part from an empty one. Both have empty text, but one leaves no file and the
    // other is a file to read.
    bool present = false;
    std::string text;
    bool result = false;
};
// Indexed by input part, not by table number, and kept from one input to the next. It must
// describe what the store holds at the moment, so code that empties the store has to clear the
// valid flags too.
LoadedTable g_dataTablesLoaded[kTableParts];

// Brings one table of the store in line with one input part and returns the reader's result, taken
// from the memory of the last read when the part has not changed.
bool loadOneTable(const char* name, std::int32_t table, LoadedTable& last,
                  const std::vector<std::string_view>& parts, std::size_t index) {
    const bool present = index < parts.size();
    const std::string_view text = present ? parts[index] : std::string_view();
    // Skipping is right only because the store keeps its rows between inputs. Both presence and
    // text must match: comparing the text alone would treat a missing part as an empty one.
    if (last.valid && last.present == present && last.text == text) return last.result;
    // The file has to be in place before loadTable runs, since the reader takes its data from
    // there.
    z64test::placeCodedPart(name, parts, index);
    last.result = ItemData::loadTable(table);
    last.valid = true;
    last.present = present;
    // Copies the bytes. The view points into the current input, which is gone by the time the next
    // input is compared with it.
    last.text.assign(text);
    return last.result;
}

// The readers' results, by store table number.
struct TableResults {
    // Indexed by the store's table number, so read[2] is the effects although they are the second
    // input part.
    bool read[vantor::ItemData::kTables] = {};
};

// Reads the ten tables from the input's first ten parts.
TableResults loadTables(const std::vector<std::string_view>& parts) {
    // Sets up the data root and the engine heaps, which the file writes and table reads below
    // need, so it comes first.
    z64test::fuzzDataRoot();
    TableResults results;
    for (std::size_t i = 0; i < kTableParts; ++i) {
        const FuzzTableFile& t = kFuzzTableFiles[i];
        // Two different indexes meet here: the result goes under the table number, while the
        // remembered part and the input part go by i.
        results.read[t.table] = loadOneTable(t.file, t.table, g_dataTablesLoaded[i], parts, i);
    }
    return results;
}

std::int32_t listRows(TagList list) { return vantor::kTagListInfo[static_cast<int>(list)].rows; }

// A converted column: -1 or a row value of its list.
void checkColumn(std::int32_t value, TagList list) {
    // Used for columns that hold a converted tag, where -1 means that no row matched. With a list
    // of 12 rows the values -1 to 11 pass and 12 fails.
    fuzzCheck(value >= -1 && value < listRows(list));
}

// The highest value any row of the list gives (rows - 1 for a list without tables).
std::int32_t highestValue(TagList list) {
    const vantor::TagEnumeration& enumeration = vantor::tagEnumeration(list);
    // Starts from the row count and is raised by tables whose values begin at a higher base. With
    // 30 rows and a table of base 100 and count 20 the answer is 119, not 29.
    std::int32_t high = listRows(list) - 1;
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const vantor::TagTable& table = enumeration.tables[t];
        if (table.base + table.count - 1 > high) high = table.base + table.count - 1;
    }
    return high;
}

// The row text that gives the value, or null.
const char* rowOfValue(TagList list, std::int32_t value) {
    // Looks for the first table whose range covers the value. For a table of base 100 and count
    // 20, value 105 gives its row 5, while 120 lies past it and the search goes on to the next
    // table.
    const vantor::TagEnumeration& enumeration = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const vantor::TagTable& table = enumeration.tables[t];
        if (value >= table.base && value - table.base < table.count)
            return table.rows[value - table.base];
    }
    return nullptr;
}

// Called only for lists marked itemStore, whose tags are resolved by the store and not by fixed
// tables. The default case answers for the use tags, so another list marked itemStore needs a case
// of its own or it would be compared with the wrong lookup.
std::int32_t itemStoreLookup(TagList list, const char* tag) {
    switch (list) {
        case TagList::Item:
            return ItemData::findItemTag(tag);
        case TagList::ItemCategory:
            return ItemData::findCategoryTag(tag);
        case TagList::EspType:
            return ItemData::findEspTypeTag(tag);
        case TagList::RevClass:
            return ItemData::findRevClassTag(tag);
        default:
            return ItemData::findUseTag(tag);
    }
}

// Every getter over its range and past it, and the name lookups of the rows read.
void checkStore(const TableResults& results) {
    ItemData& store = vantor::itemData();
    const std::int32_t items = static_cast<std::int32_t>(store.items.size());
    const std::int32_t effects = static_cast<std::int32_t>(store.effects.size());
    // A table that was not read must have no rows left from an earlier input. The reverse is not
    // demanded: a successful read may give zero rows.
    if (!results.read[0]) fuzzCheck(items == 0);
    if (!results.read[2]) fuzzCheck(effects == 0);
    for (std::int32_t id = -1; id <= kProbeEnd; ++id) {
        const vantor::ItemRecord* item = ItemData::getItem(id);
        // Compares addresses, so the getter must return the store's own row and not an equal copy.
        // The id has to pass two limits, the rows read and the fixed kItems range; a row beyond
        // kItems is not handed out even if the vector holds it.
        fuzzCheck(item ==
                  (id >= 0 && id < items && id < ItemData::kItems ? &store.items[id] : nullptr));
        const vantor::ItemEffectRecord* effect = ItemData::getEffect(id);
        const bool effectRow = id >= 0 && id < effects && id < ItemData::kEffects;
        fuzzCheck(effect == (effectRow ? &store.effects[id] : nullptr));
        // The name is never null and has three forms: "None" for a negative id, the row's own name
        // for a valid one, and an empty string for an id past the rows.
        const char* name = vantor::effectName(id);
        fuzzCheck(name != nullptr);
        if (id < 0) {
            fuzzCheck(std::strcmp(name, "None") == 0);
        } else if (effectRow) {
            fuzzCheck(std::strcmp(name, effect->ItemEffectName.c_str()) == 0);
        } else {
            fuzzCheck(name[0] == '\0');
        }
    }
    // Only the first 64 rows are examined, which bounds the name lookups done for one input.
    for (std::int32_t id = 0; id < items && id < 64; ++id) {
        const vantor::ItemRecord& item = store.items[id];
        checkColumn(item.UseType, TagList::ItemUse);
        checkColumn(item.base, TagList::ItemKind);
        checkColumn(item.rarity, TagList::Rarity);
        checkColumn(item.shapeType, TagList::ShapeType);
        checkColumn(item.qualityName, TagList::QualityNameType);
        checkColumn(item.sizeName, TagList::SizeNameType);
        checkColumn(item.nameConventionTag, TagList::NameConvention);
        checkColumn(item.color, TagList::MatColor);
        for (std::int32_t slot = -1; slot <= 4; ++slot) {
            // An item has four category slots, 0 to 3. Slots -1 and 4 must answer with the neutral
            // values -1 and 0 and not read a neighbouring field.
            if (slot < 0 || slot > 3) {
                fuzzCheck(item.category(slot) == -1 && item.reasonable(slot) == 0);
            } else {
                checkColumn(item.category(slot), TagList::ItemCategory);
            }
        }
        // Valid arguments run from 0 to 8, the range decodeForReplay packs into a mask; the values
        // just outside must answer false.
        fuzzCheck(!item.equippableBy(-1) && !item.equippableBy(9));
        const std::int32_t found = ItemData::findItemByName(item.ItemName.c_str());
        // Names may repeat, so the lookup need not return this very row, but it may not return a
        // later one. If rows 3 and 7 share a name, searching for row 7's name may give 3.
        fuzzCheck(found >= 0 && found <= id && store.items[found].ItemName == item.ItemName);
    }
    for (std::int32_t id = 0; id < effects && id < 64; ++id) {
        const vantor::ItemEffectRecord& effect = store.effects[id];
        checkColumn(effect.HitSE, TagList::Se);
        checkColumn(effect.g_tag, TagList::ItemEffectGroup);
        checkColumn(effect.actTag, TagList::Act);
        checkColumn(effect.actTag2, TagList::Act);
        checkColumn(effect.attributeTag, TagList::Attribute);
        checkColumn(effect.attributeTag2, TagList::Attribute);
        fuzzCheck(effect.line(0).kind == effect.actTag && effect.line(1).kind == effect.actTag2);
        fuzzCheck(effect.line(-1).kind == -1 && effect.line(2).kind == -1);
        const std::int32_t found = ItemData::findEffectByName(effect.ItemEffectName.c_str());
        // As with items, a repeated effect name may resolve to an earlier row but not to a later
        // one.
        fuzzCheck(found >= 0 && found <= id &&
                  store.effects[found].ItemEffectName == effect.ItemEffectName);
    }
}

// The getter answers row id of the rows exactly when the id is in 0..range-1 and was read.
template <class Record, class Getter>
void checkTableGetter(const std::vector<Record>& rows, std::int32_t range, Getter get) {
    const std::int32_t count = static_cast<std::int32_t>(rows.size());
    for (std::int32_t id = -1; id <= kProbeEnd; ++id) {
        // The bounds are tested before the row's address is formed, so rows[id] is evaluated only
        // for an id inside the vector. As in checkStore it is the address that must match.
        fuzzCheck(get(id) == (id >= 0 && id < count && id < range ? &rows[id] : nullptr));
    }
}

// The eight tables after items and effects: getters, lookups and the names composed over them.
void checkMoreTables(const TableResults& results) {
    const ItemData& store = vantor::itemData();
    // Runs parallel to the tables array below: entry k here is the row count of table number
    // tables[k]. Both must be changed together.
    const std::vector<std::size_t> sizes = {
        store.defaultTraitRows.size(),
        store.traits.size(),
        store.espRows.size(),
        store.books.size(),
        store.mixNameRows.size(),
        store.nameConventionRows.size(),
        store.qualityNameTypeRows.size(),
        store.sizeNameTypeRows.size(),
    };
    // Tables 0 and 2 are absent because checkStore covers items and effects.
    const std::int32_t tables[] = {1, 3, 4, 5, 6, 7, 8, 9};
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (!results.read[tables[k]]) fuzzCheck(sizes[k] == 0);
    }
    // The mix names have no call in this group, because they are found by item tag and not by row;
    // their lookup is checked further down.
    checkTableGetter(store.defaultTraitRows, ItemData::kItems, &ItemData::getDefaultTraits);
    checkTableGetter(store.traits, ItemData::kTraits, &ItemData::getTrait);
    checkTableGetter(store.espRows, ItemData::kEsps, &ItemData::getEsp);
    checkTableGetter(store.books, ItemData::kBooks, &ItemData::getBook);
    checkTableGetter(store.nameConventionRows, ItemData::kNameConventions,
                     &ItemData::getNameConvention);
    checkTableGetter(store.qualityNameTypeRows, ItemData::kQualityNameTypes,
                     &ItemData::getQualityNameType);
    checkTableGetter(store.sizeNameTypeRows, ItemData::kSizeNameTypes, &ItemData::getSizeNameType);

    for (const vantor::ItemDefaultTraits& d : store.defaultTraitRows) {
        for (std::int32_t slot = 0; slot < 3; ++slot) checkColumn(d.trait(slot), TagList::Trait);
    }
    for (std::size_t id = 0; id < store.traits.size() && id < 64; ++id) {
        const vantor::ItemTraitRecord& t = store.traits[id];
        checkColumn(t.PotGrpTag, TagList::ItemEffectGroup);
        checkColumn(t.PotBase, TagList::ItemSub);
        checkColumn(t.PotBase2, TagList::ItemSub);
        checkColumn(t.changeGraphicsTag, TagList::ChangeGraphics);
        checkColumn(t.exerciseParam, TagList::Param);
        // The trait test agrees with the flags and the item's kind.
        for (std::int32_t item = -1; item < 8; ++item) {
            // A missing item gives a null record, for which no trait may be allowed. The null test
            // comes first, so the kind is read only from a real row.
            const vantor::ItemRecord* record = ItemData::getItem(item);
            const bool allowed = vantor::traitAllowedForItem(static_cast<std::int32_t>(id), item);
            fuzzCheck(allowed == (record != nullptr && t.allowsKind(record->base)));
            // Follows from allowsKind: an item whose kind did not convert has base -1, and no
            // trait may accept it.
            if (allowed) fuzzCheck(record->base >= 0);
        }
    }
    // Runs up to and including kEsps, one past the last valid row, so the name and the item test
    // are also tried without a record.
    for (std::int32_t row = -1; row <= ItemData::kEsps; ++row) {
        const vantor::ItemEspRecord* e = ItemData::getEsp(row);
        const char* name = vantor::espName(row);
        fuzzCheck(name != nullptr && (e != nullptr ? e->EspName == name : name[0] == '\0'));
        if (e != nullptr) {
            checkColumn(e->condTag, TagList::PropCond);
            for (std::int32_t k = 0; k < 5; ++k)
                checkColumn(e->result(k).kind, TagList::PropResult);
            // Results 0 to 4 exist; index 5 must come back as an empty result.
            fuzzCheck(e->result(5).kind == -1);
        }
        for (std::int32_t item = -1; item < 4; ++item) {
            const bool applies = vantor::espAppliesToItem(row, item);
            // The condition tag decides three ways. With 0 the property applies to whatever item
            // is given, even item -1; with 1 the answer depends on the item and is not checked
            // here; with anything else, including an unconverted -1, it never applies.
            if (e == nullptr || (e->condTag != 0 && e->condTag != 1)) fuzzCheck(!applies);
            if (e != nullptr && e->condTag == 0) fuzzCheck(applies);
        }
    }
    for (const vantor::ItemBookRecord& b : store.books) {
        checkColumn(b.BookTag, TagList::Item);
        for (std::int32_t slot = 0; slot < 6; ++slot) checkColumn(b.item(slot), TagList::Item);
        fuzzCheck(b.item(6) == -1);
        // A book whose tag did not convert has no item to search by.
        if (b.BookTag < 0) continue;
        const std::int32_t found = ItemData::findBookByItem(b.BookTag);
        // The lookup may land on another book with the same tag, so the tags are compared and not
        // the row numbers.
        fuzzCheck(found >= 0 && found < ItemData::kBooks &&
                  store.books[found].BookTag == b.BookTag);
    }
    for (const vantor::ItemMixName& m : store.mixNameRows) {
        checkColumn(m.itemTag, TagList::Item);
        const vantor::ItemMixName* found = ItemData::findMixName(m.itemTag);
        // Both pointers lie in the same vector, so found <= &m means the same row or an earlier
        // one, which allows for repeated tags. A row with tag -1 must not be found at all.
        fuzzCheck(m.itemTag < 0 ? found == nullptr
                                : (found != nullptr && found <= &m && found->itemTag == m.itemTag));
    }
    // Pairs each item with the next, from (-1, 0) to (7, 8), so the first pair always has an
    // invalid member.
    for (std::int32_t item = -1; item < 8; ++item) {
        std::string mixed;
        const bool named = vantor::mixNameOfPair(item, item + 1, mixed);
        // A mixed name needs an entry for both items. If either is missing, the call answers false
        // and must leave the output string untouched, here empty.
        fuzzCheck(named == (ItemData::findMixName(item) != nullptr &&
                            ItemData::findMixName(item + 1) != nullptr));
        if (!named) fuzzCheck(mixed.empty());
        // Gives qualities from -37.5 for item -1 up to 262.5 for item 7, so values below zero are
        // tried as well as large ones.
        const float quality = static_cast<float>(item) * 37.5f;
        fuzzCheck(vantor::itemQualityName(item, quality) != nullptr);
        fuzzCheck(vantor::itemSizeName(item, item) != nullptr);
        // The arguments are the convention for the prefix, the convention for the suffix and the
        // item. The lines below are built from the same three sources, which is what makes the two
        // results comparable.
        const std::string name = vantor::composedItemName(item, item + 1, item);
        const std::vector<std::string> lines = vantor::itemNameLines(
            vantor::nameConventionPrefix(item), vantor::nameConventionSuffix(item + 1),
            ItemData::getItem(item) != nullptr ? ItemData::getItem(item)->ItemName : std::string());
        fuzzCheck(!lines.empty() && lines.size() <= 3);
        std::string joinedLines;
        for (const std::string& line : lines) joinedLines += line;
        // Splitting a name into at most three lines may neither lose nor add a character: joined
        // without a separator, the lines must give the composed name again.
        fuzzCheck(joinedLines == name);
    }
    for (const vantor::ItemQualityNameType& q : store.qualityNameTypeRows) {
        for (const float quality : {-1.0f, 0.0f, 50.0f, 100.0f, 999.0f}) {
            const std::int32_t pair = vantor::qualityNamePair(q, quality);
            fuzzCheck(pair >= 0 && pair <= 4);
            // Pair 0 is the fallback and needs no threshold. Any other pair must have been
            // reached: if its threshold is 50, quality 50 may select it and 0 may not.
            fuzzCheck(pair == 0 || quality >= static_cast<float>(q.threshold(pair)));
        }
    }
}

// One text through the generic converter, every converter, the store's lookups and the two
// reverse lookups.
void checkText(const std::string& text) {
    // Input texts were split at NUL bytes and hold none themselves, so the C string covers the
    // whole text and comparing it with the std::string is exact.
    const char* tag = text.c_str();
    // Kept for all lists, because the generic converter's answer and the two reverse lookups below
    // are checked against these values.
    std::int32_t results[kFuzzConverterCount];
    for (std::int32_t k = 0; k < kFuzzConverterCount; ++k) {
        const TagList list = static_cast<TagList>(k);
        const std::int32_t value = kFuzzConverters[k](tag);
        results[k] = value;
        if (text.empty()) fuzzCheck(value == -1);
        // The limit is the highest table value and not the row count, since a list whose tables
        // start at a higher base can give values beyond its number of rows.
        fuzzCheck(value >= -1 && value <= highestValue(list));
        const vantor::TagListInfo& info = vantor::kTagListInfo[k];
        if (info.itemStore) {
            // For these lists the valid answers depend on the tables this input loaded, so the
            // converter is compared with the store's lookup in its present state.
            fuzzCheck(value == (text.empty() ? -1 : itemStoreLookup(list, tag)));
        } else if (value >= 0) {
            const char* row = rowOfValue(list, value);
            // Converts the value back to its row text, which must equal the tag exactly; a match
            // on a mere prefix of the row would fail here.
            fuzzCheck(row != nullptr && std::strcmp(row, tag) == 0);
        }
    }
    // Texts that begin with a digit or a minus sign are left out of the prefix check below, as is
    // a result of -1.
    const std::int32_t generic = vantor::tagValueFromString(tag);
    const char first = text.empty() ? '\0' : text[0];
    if (text.empty()) {
        fuzzCheck(generic == -1);
    } else if ((first < '0' || first > '9') && first != '-' && generic != -1) {
        // A tag's value comes from a converter whose prefix the text begins with.
        bool matched = false;
        for (std::int32_t k = 0; k < kFuzzConverterCount && !matched; ++k) {
            const char* prefix = vantor::kTagListInfo[k].prefix;
            // Both conditions are needed. Small values occur in many lists, so an equal number
            // proves nothing unless that list's prefix also begins the text.
            matched = results[k] == generic && text.starts_with(prefix);
        }
        fuzzCheck(matched);
    }
    // The results are dropped: the point is that the lookups cope with arbitrary text, whether or
    // not a row has that name.
    ItemData::findItemByName(tag);
    ItemData::findEffectByName(tag);

    const std::int32_t npc = results[static_cast<int>(TagList::NpcMessage)];
    // The value may be -1 here, and the name must still not be null. For a converted value the
    // name has to give back the original text.
    const char* npcName = vantor::npcMessageTagName(npc);
    fuzzCheck(npcName != nullptr);
    if (npc >= 0) fuzzCheck(text == npcName);
    const std::int32_t group = results[static_cast<int>(TagList::QuestGroup)];
    const char* groupName = vantor::questGroupTagName(group);
    fuzzCheck(groupName != nullptr);
    if (group >= 0) fuzzCheck(text == groupName);
    std::uint32_t hashed = 0;
    // The cast keeps bytes above 127 from being added as negative numbers where char is signed;
    // the unsigned sum may wrap harmlessly.
    for (char c : text) hashed = hashed * 31 + static_cast<unsigned char>(c);
    // Derives an id from -1 to 2046 from the text itself, so the same input always probes the same
    // id. "AB" hashes to 65 * 31 + 66 = 2081, which leaves 33 and gives id 32.
    const std::int32_t probe = static_cast<std::int32_t>(hashed % 2048) - 1;
    fuzzCheck(vantor::npcMessageTagName(probe) != nullptr);
    fuzzCheck(vantor::questGroupTagName(probe) != nullptr);
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

std::string joined(std::initializer_list<std::int32_t> values) {
    std::string line;
    for (std::int32_t v : values) {
        // A number never prints as an empty string, so an empty line means the first value. The
        // values 3, -1 and 12 give "3 -1 12", with no space at either end.
        if (!line.empty()) line += ' ';
        line += std::to_string(v);
    }
    return line;
}

// The eight later tables' results, row counts and rows, in load order.
void appendMoreTables(std::vector<std::uint8_t>& out, const TableResults& results) {
    const ItemData& store = vantor::itemData();
    // Writes a table's name, its reader's result as 0 or 1, and its row count. A table read with
    // 12 rows gives "traits 1 12" and one that failed gives "traits 0 0".
    const auto header = [&](const char* name, std::int32_t table, std::size_t rows) {
        appendLine(out, std::string(name) + " " + std::to_string(results.read[table]) + " " +
                            std::to_string(rows));
    };
    header("defaultTraits", 1, store.defaultTraitRows.size());
    for (const vantor::ItemDefaultTraits& d : store.defaultTraitRows)
        appendLine(out, joined({d.POT_00, d.POT_01, d.POT_02}));
    header("traits", 3, store.traits.size());
    for (const vantor::ItemTraitRecord& t : store.traits) {
        std::int32_t flags = 0;
        // Packs the ten flags into one number, flag p as bit p: flags 0 and 3 alone give 1 + 8 =
        // 9.
        for (std::int32_t p = 0; p < 10; ++p) flags |= t.flag(p) ? 1 << p : 0;
        appendLine(out, t.PotName);
        appendLine(out, joined({t.potLv, flags, t.PotGrpTag, t.PotBase, t.min, t.max, t.PotBase2,
                                t.min2, t.max2, t.changeGraphicsTag, t.exerciseParam}) +
                            " " + std::to_string(t.exercisePower));
    }
    header("esp", 4, store.espRows.size());
    for (const vantor::ItemEspRecord& e : store.espRows) {
        std::int32_t flags = 0;
        for (std::int32_t p = 0; p < 10; ++p) flags |= e.flag(p) ? 1 << p : 0;
        appendLine(out, e.EspName);
        std::string results5;
        for (std::int32_t k = 0; k < 5; ++k) {
            const vantor::ItemEspResult r = e.result(k);
            // Each triple brings its own leading space, so the five can be appended directly to
            // the four numbers of the line below, 19 numbers in all.
            results5 += " " + joined({r.kind, r.value1, r.value2});
        }
        appendLine(out, joined({flags, e.condTag, e.prm, e.prm2}) + results5);
    }
    header("books", 5, store.books.size());
    for (const vantor::ItemBookRecord& b : store.books) {
        appendLine(out, b.BookName);
        appendLine(out, joined({b.BookTag, b.ItemTag, b.ItemTag2, b.ItemTag3, b.ItemTag4,
                                b.ItemTag5, b.ItemTag6}));
    }
    header("mixNames", 6, store.mixNameRows.size());
    // The bars keep empty names visible: item 5 with two empty names is written as "5||".
    for (const vantor::ItemMixName& m : store.mixNameRows)
        appendLine(out, std::to_string(m.itemTag) + "|" + m.name1 + "|" + m.name2);
    header("nameConventions", 7, store.nameConventionRows.size());
    for (const vantor::ItemNameConvention& n : store.nameConventionRows)
        appendLine(out, n.prefix + "|" + n.suffix);
    header("qualityNames", 8, store.qualityNameTypeRows.size());
    for (const vantor::ItemQualityNameType& q : store.qualityNameTypeRows) {
        // One line holds the five pairs as "text threshold", with a bar before each but the first.
        std::string line;
        for (std::int32_t p = 0; p < 5; ++p)
            line +=
                std::string(p > 0 ? "|" : "") + q.text(p) + " " + std::to_string(q.threshold(p));
        appendLine(out, line);
    }
    header("sizeNames", 9, store.sizeNameTypeRows.size());
    for (const vantor::ItemSizeNameType& z : store.sizeNameTypeRows) {
        std::string line;
        // Nine texts on one line, so eight bars even when the texts are empty.
        for (std::int32_t size = 0; size < 9; ++size)
            line += std::string(size > 0 ? "|" : "") + z.text(size);
        appendLine(out, line);
    }
}

}  // namespace

// The tables are loaded before anything else because the checks and the tag lookups of the text
// parts work on the store they fill. The return value carries nothing: a broken rule is reported
// through fuzzCheck.
extern "C" int Z64_FUZZ_ENTRY(data_tables)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    const TableResults results = loadTables(parts);
    checkStore(results);
    checkMoreTables(results);
    // Covers parts 10 to 73 at most. An input with ten parts or fewer has no texts, and the loop
    // does nothing.
    for (std::size_t i = kTableParts; i < parts.size() && i < kTableParts + kMaxTexts; ++i) {
        checkText(std::string(parts[i]));
    }
    // One input in eight drops the store: the next user makes an empty one.
    if (size % 8 == 7) {
        ItemData::destroy();
        // The remembered parts describe rows that are now gone. Without this reset, a following
        // input with the same texts would skip the reads and report successful results over an
        // empty store.
        for (LoadedTable& loaded : g_dataTablesLoaded) loaded.valid = false;
        // These calls come before itemData() below, so they are made while no store exists and
        // must answer null.
        fuzzCheck(ItemData::getItem(0) == nullptr && ItemData::getEffect(0) == nullptr);
        fuzzCheck(ItemData::getTrait(0) == nullptr && ItemData::findMixName(0) == nullptr);
        // itemData() builds a new store here, and it must start without rows from the destroyed
        // one.
        fuzzCheck(vantor::itemData().items.empty() && vantor::itemData().effects.empty());
    }
    return 0;
}

// The text form of what an input reads: each reader's result and row count with every row's
// values (items, effects, then the eight later tables in load order), and each text part's
// generic value.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    // Uses the same loader as the fuzz entry, including its memory of the last read, so a table is
    // reread only if its part changed.
    const TableResults results = loadTables(parts);
    const bool itemsRead = results.read[0];
    const bool effectsRead = results.read[2];
    const ItemData& store = vantor::itemData();
    // Drops whatever the caller's buffer held, as every later step only appends.
    out.clear();
    appendLine(out,
               "items " + std::to_string(itemsRead) + " " + std::to_string(store.items.size()));
    for (const vantor::ItemRecord& r : store.items) {
        std::int32_t pcs = 0;
        // One bit for each of the nine arguments 0 to 8: an item that only 0 and 8 can equip gives
        // 1 + 256 = 257.
        for (std::int32_t m = 0; m < 9; ++m) pcs |= r.equippableBy(m) ? 1 << m : 0;
        appendLine(out, r.ItemName + "|" + r.indeterminacyName);
        appendLine(out, joined({r.ImageNo, r.AbcOrder, r.cost, r.UseType, r.base, r.level,
                                r.equipCost, r.rarity, r.potentialCount, r.shapeType, r.baseSize,
                                r.qualityName, r.sizeName, r.nameConventionTag, r.color}));
        appendLine(out, joined({r.category_00, r.category_01, r.category_02, r.category_03,
                                r.reasonable_00, r.reasonable_01, r.reasonable_02, r.reasonable_03,
                                pcs, r.strengthening}));
        appendLine(out, joined({r.HP, r.MP, r.LP, r.ATK, r.DEF, r.SPD, r.DamageMin, r.DamageMax,
                                r.DOLL_TENDENCY_WISE, r.DOLL_TENDENCY_CUTE, r.DOLL_TENDENCY_BRAVE,
                                r.DOLL_TENDENCY_FOOL}));
    }
    appendLine(
        out, "effects " + std::to_string(effectsRead) + " " + std::to_string(store.effects.size()));
    for (const vantor::ItemEffectRecord& e : store.effects) {
        appendLine(out, e.ItemEffectName);
        appendLine(out, joined({e.HitSE, e.g_tag, e.value}));
        appendLine(out, joined({e.actTag, e.attributeTag, e.min_1, e.max_1, e.min_2, e.max_2}));
        appendLine(out, joined({e.actTag2, e.attributeTag2, e.min_3, e.max_3, e.min_4, e.max_4}));
    }
    appendMoreTables(out, results);
    // Each text is printed with its generic value after a space, so an empty text gives a line
    // with a space and -1.
    for (std::size_t i = kTableParts; i < parts.size(); ++i) {
        const std::string text(parts[i]);
        appendLine(out, text + " " + std::to_string(vantor::tagValueFromString(text.c_str())));
    }
    // Succeeds even when no table could be read; the failure then shows in the text itself, as in
    // "items 0 0".
    return true;
}

}  // namespace z64fuzz_data_tables
