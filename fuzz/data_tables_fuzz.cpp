// Fuzz target of the item data store and the tag converters. The input splits at its NUL bytes:
// the first part is the item table's XML text and the second the effect table's (each written as
// a coded file and read by the store; a missing part leaves no file), every later part a text
// fed to the generic converter, to all converters and to the store's lookups. Then every getter
// is walked over its range and past it.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/items/item_data.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 15;
constexpr std::size_t kMaxTexts = 64;
constexpr std::int32_t kProbeEnd = 2000;
constexpr const char* kItemFile = "Saves/item/itemData.xml";
constexpr const char* kEffectFile = "Saves/item/item_effect.xml";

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
constexpr std::int32_t kFuzzConverterCount = static_cast<std::int32_t>(TagList::Count);
static_assert(sizeof(kFuzzConverters) / sizeof(kFuzzConverters[0]) == kFuzzConverterCount);

// A heap-backed "ROOT:" folder for the coded files; it lives as long as the process and only the
// folder is removed at exit.
struct DataTablesSetup {
    DataTablesSetup() { fuzzCheck(root->ok()); }
    ~DataTablesSetup() {
        std::error_code ignored;
        std::filesystem::remove_all(root->folder(), ignored);
    }
    z64test::MountedFolder* root = new z64test::MountedFolder("ROOT:", 8);
    z64test::ScopedEngineHeaps* heaps = new z64test::ScopedEngineHeaps(8u << 20);
};

DataTablesSetup& dataTablesSetup() {
    static DataTablesSetup setup;
    return setup;
}

// The input's parts between NUL bytes (the last part runs to the end).
std::vector<std::string_view> splitParts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> parts;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\0') {
            parts.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return parts;
}

void placeTableFile(const char* name, const std::vector<std::string_view>& parts,
                    std::size_t index) {
    const std::filesystem::path& folder = dataTablesSetup().root->folder();
    if (index >= parts.size()) {
        std::error_code ignored;
        std::filesystem::remove(folder / (std::string(name) + ".e"), ignored);
        return;
    }
    const std::string_view part = parts[index];
    z64test::writeCodedFile(folder, name,
                            std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
}

// The part last read into one table and its reader's result; reading the same part again into
// the same store is skipped (reading a coded file is most of an input's time).
struct LoadedTable {
    bool valid = false;
    bool present = false;
    std::string text;
    bool result = false;
};
LoadedTable g_dataTablesLoaded[2];

bool loadOneTable(const char* name, std::int32_t table, LoadedTable& last,
                  const std::vector<std::string_view>& parts, std::size_t index) {
    const bool present = index < parts.size();
    const std::string_view text = present ? parts[index] : std::string_view();
    if (last.valid && last.present == present && last.text == text) return last.result;
    placeTableFile(name, parts, index);
    last.result = ItemData::loadTable(table);
    last.valid = true;
    last.present = present;
    last.text.assign(text);
    return last.result;
}

// Reads both tables from the input's first two parts; answers the two readers' results.
std::pair<bool, bool> loadTables(const std::vector<std::string_view>& parts) {
    dataTablesSetup();
    const bool items = loadOneTable(kItemFile, 0, g_dataTablesLoaded[0], parts, 0);
    const bool effects = loadOneTable(kEffectFile, 2, g_dataTablesLoaded[1], parts, 1);
    return {items, effects};
}

std::int32_t listRows(TagList list) { return vantor::kTagListInfo[static_cast<int>(list)].rows; }

// A converted column: -1 or a row value of its list.
void checkColumn(std::int32_t value, TagList list) {
    fuzzCheck(value >= -1 && value < listRows(list));
}

// The highest value any row of the list gives (rows - 1 for a list without tables).
std::int32_t highestValue(TagList list) {
    const vantor::TagEnumeration& enumeration = vantor::tagEnumeration(list);
    std::int32_t high = listRows(list) - 1;
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const vantor::TagTable& table = enumeration.tables[t];
        if (table.base + table.count - 1 > high) high = table.base + table.count - 1;
    }
    return high;
}

// The row text that gives the value, or null.
const char* rowOfValue(TagList list, std::int32_t value) {
    const vantor::TagEnumeration& enumeration = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const vantor::TagTable& table = enumeration.tables[t];
        if (value >= table.base && value - table.base < table.count)
            return table.rows[value - table.base];
    }
    return nullptr;
}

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
void checkStore(bool itemsRead, bool effectsRead) {
    ItemData& store = vantor::itemData();
    const std::int32_t items = static_cast<std::int32_t>(store.items.size());
    const std::int32_t effects = static_cast<std::int32_t>(store.effects.size());
    if (!itemsRead) fuzzCheck(items == 0);
    if (!effectsRead) fuzzCheck(effects == 0);
    for (std::int32_t id = -1; id <= kProbeEnd; ++id) {
        const vantor::ItemRecord* item = ItemData::getItem(id);
        fuzzCheck(item ==
                  (id >= 0 && id < items && id < ItemData::kItems ? &store.items[id] : nullptr));
        const vantor::ItemEffectRecord* effect = ItemData::getEffect(id);
        const bool effectRow = id >= 0 && id < effects && id < ItemData::kEffects;
        fuzzCheck(effect == (effectRow ? &store.effects[id] : nullptr));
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
            if (slot < 0 || slot > 3) {
                fuzzCheck(item.category(slot) == -1 && item.reasonable(slot) == 0);
            } else {
                checkColumn(item.category(slot), TagList::ItemCategory);
            }
        }
        fuzzCheck(!item.equippableBy(-1) && !item.equippableBy(9));
        const std::int32_t found = ItemData::findItemByName(item.ItemName.c_str());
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
        fuzzCheck(effect.line(0).act == effect.actTag && effect.line(1).act == effect.actTag2);
        fuzzCheck(effect.line(-1).act == -1 && effect.line(2).act == -1);
        const std::int32_t found = ItemData::findEffectByName(effect.ItemEffectName.c_str());
        fuzzCheck(found >= 0 && found <= id &&
                  store.effects[found].ItemEffectName == effect.ItemEffectName);
    }
}

// One text through the generic converter, every converter, the store's lookups and the two
// reverse lookups.
void checkText(const std::string& text) {
    const char* tag = text.c_str();
    std::int32_t results[kFuzzConverterCount];
    for (std::int32_t k = 0; k < kFuzzConverterCount; ++k) {
        const TagList list = static_cast<TagList>(k);
        const std::int32_t value = kFuzzConverters[k](tag);
        results[k] = value;
        if (text.empty()) fuzzCheck(value == -1);
        fuzzCheck(value >= -1 && value <= highestValue(list));
        const vantor::TagListInfo& info = vantor::kTagListInfo[k];
        if (info.itemStore) {
            fuzzCheck(value == (text.empty() ? -1 : itemStoreLookup(list, tag)));
        } else if (value >= 0) {
            const char* row = rowOfValue(list, value);
            fuzzCheck(row != nullptr && std::strcmp(row, tag) == 0);
        }
    }
    const std::int32_t generic = vantor::tagValueFromString(tag);
    const char first = text.empty() ? '\0' : text[0];
    if (text.empty()) {
        fuzzCheck(generic == -1);
    } else if ((first < '0' || first > '9') && first != '-' && generic != -1) {
        // A tag's value comes from a converter whose prefix the text begins with.
        bool matched = false;
        for (std::int32_t k = 0; k < kFuzzConverterCount && !matched; ++k) {
            const char* prefix = vantor::kTagListInfo[k].prefix;
            matched = results[k] == generic && text.starts_with(prefix);
        }
        fuzzCheck(matched);
    }
    ItemData::findItemByName(tag);
    ItemData::findEffectByName(tag);

    const std::int32_t npc = results[static_cast<int>(TagList::NpcMessage)];
    const char* npcName = vantor::npcMessageTagName(npc);
    fuzzCheck(npcName != nullptr);
    if (npc >= 0) fuzzCheck(text == npcName);
    const std::int32_t group = results[static_cast<int>(TagList::QuestGroup)];
    const char* groupName = vantor::questGroupTagName(group);
    fuzzCheck(groupName != nullptr);
    if (group >= 0) fuzzCheck(text == groupName);
    std::uint32_t hashed = 0;
    for (char c : text) hashed = hashed * 31 + static_cast<unsigned char>(c);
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
        if (!line.empty()) line += ' ';
        line += std::to_string(v);
    }
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::string_view> parts = splitParts(data, size);
    const auto [itemsRead, effectsRead] = loadTables(parts);
    checkStore(itemsRead, effectsRead);
    for (std::size_t i = 2; i < parts.size() && i < 2 + kMaxTexts; ++i) {
        checkText(std::string(parts[i]));
    }
    // One input in eight drops the store: the next user makes an empty one.
    if (size % 8 == 7) {
        ItemData::destroy();
        g_dataTablesLoaded[0].valid = false;
        g_dataTablesLoaded[1].valid = false;
        fuzzCheck(ItemData::getItem(0) == nullptr && ItemData::getEffect(0) == nullptr);
        fuzzCheck(vantor::itemData().items.empty() && vantor::itemData().effects.empty());
    }
    return 0;
}

// The text form of what an input reads: the two readers' results and row counts, every item
// row's numbers, every effect row's numbers, and each later part's generic value.
bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::string_view> parts = splitParts(data, size);
    const auto [itemsRead, effectsRead] = loadTables(parts);
    const ItemData& store = vantor::itemData();
    out.clear();
    appendLine(out,
               "items " + std::to_string(itemsRead) + " " + std::to_string(store.items.size()));
    for (const vantor::ItemRecord& r : store.items) {
        std::int32_t pcs = 0;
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
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const std::string text(parts[i]);
        appendLine(out, text + " " + std::to_string(vantor::tagValueFromString(text.c_str())));
    }
    return true;
}
