// Fuzz target of the saved 56-byte item record. The first input byte picks the saved byte order
// (even: the 16-bit big-endian units of old saves, odd: the per-field order of current ones); the
// rest is cut into 56-byte records. Each record is converted from its saved order, then its names,
// size, shape, uses, values and tests run against a full-size store of made-up rows, its order is
// converted back (which must give the saved bytes again), and the records go through a small box:
// adds, finds, lists, count changes, compaction and removal, with the box's invariants checked.
// Each record also builds its use effects, equipment parameters, use target, keyed sums and
// attribute lists.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_use_effects.h"
#include "data/items/item_values.h"
#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_item_records {

namespace {

using vantor::ItemBox;
using vantor::ItemData;
using vantor::ItemInstance;
using vantor::ItemRef;
using z64test::fuzzCheck;

constexpr std::size_t kMaxRecords = 64;
constexpr std::int32_t kBoxSlots = 24;

// Rows by simple rules, so that in-range ids meet every kind of row: categories 0..29 (29 the
// Important one), shapes, name types, effects with category and colour actions, traits with
// size, use, price, last-use, granted-effect, attribute, blessing and parameter sub-entries.
void fillStore() {
    ItemData& store = vantor::itemData();
    store.items.resize(ItemData::kItems);
    for (std::int32_t i = 0; i < ItemData::kItems; ++i) {
        vantor::ItemRecord& item = store.items[static_cast<std::size_t>(i)];
        item.ItemName = "Item" + std::to_string(i);
        item.cost = (i % 7) * 40 - 20;
        item.base = i % 14;
        item.shapeType = i % 31 - 1;
        item.baseSize = i % 10;
        item.qualityName = i % 19 - 1;
        item.sizeName = i % 3 - 1;
        item.color = i % 6 - 1;
        item.category_00 = i % 30;
        item.category_01 = (i * 7) % 31 - 1;
        item.reasonable_00 = i % 50;
        item.reasonable_01 = -(i % 9);
    }
    store.defaultTraitRows.resize(ItemData::kItems);
    store.effects.resize(ItemData::kEffects);
    for (std::int32_t e = 0; e < ItemData::kEffects; ++e) {
        vantor::ItemEffectRecord& effect = store.effects[static_cast<std::size_t>(e)];
        effect.ItemEffectName = "Effect" + std::to_string(e);
        effect.HitSE = e % 5 - 1;
        effect.actTag = 336 + e % 6;
        effect.min_1 = e % 31 - 1;
        effect.max_1 = (e * 3) % 31 - 1;
        effect.min_2 = -e % 100;
        effect.max_2 = e % 100;
        effect.actTag2 = e % 3 == 0 ? -1 : e % 341;
        effect.min_3 = e;
        effect.max_3 = -e;
    }
    store.traits.resize(ItemData::kTraits);
    constexpr std::int32_t kSubKinds[] = {6, 7, 8, 9, 30, 42, -1, 17, 36, 39, 12};
    for (std::int32_t t = 0; t < ItemData::kTraits; ++t) {
        vantor::ItemTraitRecord& trait = store.traits[static_cast<std::size_t>(t)];
        trait.PotName = "Trait" + std::to_string(t);
        trait.potLv = t % 61 - 10;
        trait.PotBase = kSubKinds[t % 11];
        trait.min = t % 5 - 2;
        trait.max = t % 1500;
        trait.PotBase2 = kSubKinds[(t / 11) % 11];
        trait.min2 = -(t % 4);
        trait.max2 = t % 9;
        trait.changeGraphicsTag = t % 9 - 1;
    }
    store.qualityNameTypeRows.resize(ItemData::kQualityNameTypes);
    for (std::int32_t q = 0; q < ItemData::kQualityNameTypes; ++q) {
        vantor::ItemQualityNameType& type = store.qualityNameTypeRows[static_cast<std::size_t>(q)];
        type.ptn00 = "Q0";
        type.ptn04 = "Q4";
        type.Th1 = q * 20;
        type.Th2 = 500 - q * 10;
        type.Th4 = q % 2 == 0 ? 999 : -5;
    }
    store.sizeNameTypeRows.resize(ItemData::kSizeNameTypes);
    store.sizeNameTypeRows[0].size8 = "Huge";
    store.nameConventionRows.resize(ItemData::kNameConventions);
}

struct ItemRecordsSetup {
    ItemRecordsSetup() {
        ItemData::destroy();
        ItemData::create();
        fillStore();
    }
    z64test::ScopedEngineHeaps* heaps = new z64test::ScopedEngineHeaps(32u << 20);
};

void ensureSetup() {
    static ItemRecordsSetup setup;
    (void)setup;
}

// Names, size, shape, uses, values and tests of one record; none may read outside its tables.
void exerciseRecord(ItemInstance& item) {
    ItemInstance copy = item;
    fuzzCheck(std::strlen(item.getQualityName()) < 64);
    fuzzCheck(std::strlen(item.getSizeName()) < 64);
    fuzzCheck(std::strlen(item.getNamePrefix()) < 64);
    fuzzCheck(std::strlen(item.getNameSuffix()) < 64);
    const std::int32_t size = item.getSize();
    fuzzCheck(size >= 0 && size <= 8);
    copy.updateShape();
    fuzzCheck((copy.shapeMask & 0x7f) == 0);
    copy.recalcUses();
    fuzzCheck(copy.baseUses >= 1);
    (void)item.getColor();
    (void)item.equipCost();
    (void)item.sumTraitLevels();
    (void)item.sumTraitRange(42, true);
    (void)item.hitSound();
    (void)item.hasTraitAction(30);
    (void)item.hasEffectAction(338);
    (void)item.isInCategory(29);
    (void)item.countForCapacity();
    (void)item.nthEffect(2);
    std::vector<std::int32_t> list;
    item.collectCategories(list);
    item.collectChangeGraphics(list);
    (void)item.price();
    const std::int32_t rank = item.rank();
    fuzzCheck(rank >= 0 && rank <= 5);
    (void)item.categoryValue(item.itemId % 30);
    (void)item.sumEffectParam(338, 0);
    (void)vantor::effectActionSelectSum(item, 339, 1);
    const float factor = vantor::qualityFactor(item.quality);
    fuzzCheck(std::isnan(item.quality) || std::isnan(factor) || factor >= 0.0f ||
              item.quality < 0.0f);
    copy.consumeUse();
    copy.setRecipeEffects();
    copy.setItem(item.itemId);
    fuzzCheck(copy.serial == item.serial && copy.bonusUses == item.bonusUses);
}

// Use effects, parameters, target and attribute lists of one record; counts stay bounded.
void exerciseUseEffects(const ItemInstance& item) {
    std::vector<vantor::UseEffectRecord> records;
    for (std::int32_t variant = 0; variant <= 2; ++variant) {
        records.clear();
        item.buildUseEffects(records, variant);
        fuzzCheck(!records.empty() && records.size() <= 20);
    }
    std::int32_t out1 = 0;
    std::int32_t out2 = 0;
    item.readUseParam(164, out1, out2);
    item.readUseParam(records.front().action, out1, out2);
    for (std::int32_t parameter = 0; parameter <= 34; ++parameter) {
        (void)item.equipParam(parameter, 1000);
    }
    std::int32_t target[2] = {0, 0};
    std::int32_t count = 0;
    item.getTargetSpec(target, count, item.itemId & 3);
    fuzzCheck(count == 2);
    vantor::ActionValueMap map;
    item.applyEffectsTo(map, records.front().action);
    fuzzCheck(map.size() <= 20);
    std::vector<std::int32_t> attributes;
    item.collectAttributes(attributes);
    fuzzCheck(attributes.size() <= 28);
    std::vector<std::int32_t> defences;
    item.collectDefenceAttributes(defences);
    for (const std::int32_t d : defences) fuzzCheck(d >= 18 && d <= 53);
    std::vector<std::int32_t> resists;
    defences.clear();
    item.collectAttributesAndResists(defences, resists);
    for (const std::int32_t r : resists) fuzzCheck(vantor::autoResistIndex(r) >= 18);
    fuzzCheck(resists.size() <= 6);
    records.clear();
    item.collectGrantedEffects(records);
    fuzzCheck(records.size() <= 12);
    for (const vantor::UseEffectRecord& r : records) fuzzCheck(r.action >= 0 && r.strength == 0);
}

// Adds, finds, lists, count changes, compaction and removal in a small box.
void exerciseBox(std::vector<ItemInstance>& records) {
    static ItemInstance slots[kBoxSlots];
    ItemBox box;
    box.init(5, kBoxSlots, slots);
    for (const ItemInstance& record : records) {
        std::int32_t stored = -1;
        const std::int32_t slot = box.add(record, record.count & 3, false, &stored);
        fuzzCheck(stored >= 0 && stored <= 3);
        fuzzCheck((slot == -1) == (stored == 0));
        fuzzCheck(box.usedCount() <= kBoxSlots);
    }
    const std::int32_t used = box.usedCount();
    for (std::int32_t i = 0; i < used; ++i) fuzzCheck(slots[i].itemId >= 0);
    for (std::int32_t i = used; i < kBoxSlots; ++i) fuzzCheck(slots[i].itemId < 0);
    if (used > 0) fuzzCheck(box.find(slots[used - 1]) >= 0 || std::isnan(slots[used - 1].quality));
    std::vector<ItemRef> refs;
    box.collectFiltered(refs, -1, -1, -1, 0.0f, 999.0f);
    box.collectAll(refs);
    box.collectNew(refs);
    for (const ItemRef& ref : refs) fuzzCheck(ref.slot >= 0 && ref.slot < used);
    std::vector<std::pair<std::int32_t, std::int32_t>> changes;
    for (std::int32_t i = 0; i < used; i += 2) changes.emplace_back(i, -(i % 3));
    box.applyCountChanges(changes);
    box.compact();
    const std::int32_t after = box.usedCount();
    for (std::int32_t i = 0; i < after; ++i) fuzzCheck(slots[i].itemId >= 0 && slots[i].count >= 1);
    refs.clear();
    box.collectAll(refs);
    if (refs.size() > 1) refs.resize(refs.size() / 2);
    box.removeRefs(refs);
    fuzzCheck(box.usedCount() <= after);
    box.refillUses();
    box.loseFraction(0.6f, 1);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(item_records)(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ensureSetup();
    win32::srand(static_cast<unsigned>(size));
    const std::int32_t width = (data[0] & 1) != 0 ? 1 : 2;
    std::vector<ItemInstance> records;
    for (std::size_t at = 1; at + ItemInstance::kSavedSize <= size && records.size() < kMaxRecords;
         at += ItemInstance::kSavedSize) {
        ItemInstance item;
        std::memcpy(static_cast<void*>(&item), data + at, ItemInstance::kSavedSize);
        item.fixSavedByteOrder(width);
        ItemInstance back = item;
        back.fixSavedByteOrder(width);
        fuzzCheck(std::memcmp(&back, data + at, ItemInstance::kSavedSize) == 0);
        exerciseRecord(item);
        exerciseUseEffects(item);
        records.push_back(item);
    }
    exerciseBox(records);
    return 0;
}

// A valid input decodes to its records in memory order, one after another.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    out.clear();
    if (size < 1 || (size - 1) % ItemInstance::kSavedSize != 0) return false;
    const std::int32_t width = (data[0] & 1) != 0 ? 1 : 2;
    for (std::size_t at = 1; at < size; at += ItemInstance::kSavedSize) {
        ItemInstance item;
        std::memcpy(static_cast<void*>(&item), data + at, ItemInstance::kSavedSize);
        item.fixSavedByteOrder(width);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&item);
        out.insert(out.end(), bytes, bytes + ItemInstance::kSavedSize);
    }
    return true;
}

}  // namespace z64fuzz_item_records
