// The field-map, field-effect, world-map, shop and quest kinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "data/items/item_instance.h"
#include "save/image/item_unit_convert.h"
#include "save/image/user_data_kinds.h"
#include "save/state/field_effects.h"
#include "save/state/field_state.h"
#include "save/state/quest_state.h"
#include "save/state/retail_shelf.h"
#include "save/state/shop_state.h"
#include "save/state/world_state.h"

namespace {

// Entries a field-map counted list is written with.
constexpr std::uint32_t kWorldFieldMapCount = kFieldMaps;
constexpr std::uint32_t kWorldGimmickBytes = sizeof(FieldGimmickRecord) * kFieldGimmicksPerMap;
constexpr std::int16_t kWorldShopVersion = 2;
constexpr std::int32_t kWorldMapVersion = 1;

// Bytes left in the innermost open block from the position.
std::uint32_t worldBytesLeft(const SaveImageCursor& cursor) {
    if (cursor.openBlocks().empty() || cursor.buffer() == nullptr) return 0;
    const std::uint64_t end = std::uint64_t{cursor.openBlocks().back()} + cursor.blockSize();
    const std::uint64_t limit = std::min<std::uint64_t>(end, cursor.buffer()->getLength());
    return cursor.position() < limit ? static_cast<std::uint32_t>(limit - cursor.position()) : 0;
}

void worldReverse4(std::uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

std::uint32_t worldLoadBe32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// A counted list of 'count' arrays in the sub-block 'key'.
template <class Entry>
void worldWriteCountedList(SaveImageCursor& cursor, const char* key, const Entry* entries,
                           std::uint32_t count, std::uint32_t elementSize) {
    cursor.beginBlock(key);
    cursor.writeRaw(&count, 4, 4);
    for (std::uint32_t i = 0; i < count; ++i)
        cursor.writeArray(&entries[i], sizeof(Entry), elementSize);
    cursor.endBlock();
}

// Reads the counted list of the sub-block 'key' into 'count' entries: the entries stored are
// read by the common rule and 'fill'(entry, bytes copied) completes each; surplus arrays are
// skipped up to the end of the sub-block only; entries not stored get fill(entry, 0). A missing
// sub-block changes nothing.
template <class Entry, class Fill>
void worldReadCountedList(SaveImageCursor& cursor, const char* key, Entry* entries,
                          std::uint32_t count, std::uint32_t elementSize, Fill fill) {
    if (!cursor.findBlock(key)) return;
    std::uint32_t stored = 0;
    if (!cursor.readRaw(&stored, 4, 4)) stored = 0;
    const std::uint32_t read = std::min(stored, count);
    for (std::uint32_t i = 0; i < read; ++i)
        fill(entries[i], readArrayCounted(cursor, &entries[i], sizeof(Entry), elementSize));
    // Each skip consumes at least one byte, so a stored count cannot drive it past the block.
    for (std::uint32_t i = read; i < stored && worldBytesLeft(cursor) > 0; ++i) cursor.skipArray();
    for (std::uint32_t i = read; i < count; ++i) fill(entries[i], 0);
    cursor.leaveBlock();
}

// The shop record between memory and the save: every 32-bit value reversed; the flag bytes and
// each goods' bytes 56..59 stay as they lie. Its own inverse.
void worldConvertShopRecord(std::uint8_t* record) {
    for (std::size_t g = 0; g < kShopGoods; ++g) {
        std::uint8_t* goods = record + offsetof(ShopRecord, goods) + g * sizeof(ShopGoods);
        for (std::size_t at = 0; at < offsetof(ShopGoods, hasItemList); at += 4)
            worldReverse4(goods + at);
        worldReverse4(goods + offsetof(ShopGoods, itemId));
    }
    worldReverse4(record + offsetof(ShopRecord, savedValue));
}

// The retail shelf between memory and the save: each slot's unit field by field and its
// quantity, the day counter and the point total; the four flag bytes stay. Its own inverse.
void worldConvertRetailShelf(std::uint8_t* shelf) {
    for (std::size_t s = 0; s < kRetailSlots; ++s) {
        std::uint8_t* slot = shelf + s * sizeof(RetailSlot);
        vantor::ItemInstance unit;
        std::memcpy(&unit, slot + offsetof(RetailSlot, item), sizeof unit);
        convertItemUnit(unit, 1);
        std::memcpy(slot + offsetof(RetailSlot, item), &unit, sizeof unit);
        worldReverse4(slot + offsetof(RetailSlot, quantity));
    }
    worldReverse4(shelf + offsetof(RetailShelf, dayCounter));
    worldReverse4(shelf + offsetof(RetailShelf, pointTotal));
}

// The 32-bit values at entry offsets 8 and 12 of every quest counter entry with their two 16-bit
// halves exchanged, so that an array of width 2 stores them as whole big-endian values.
void worldExchangeQuestHalves(QuestCounter* counters) {
    for (std::int32_t c = 0; c < kQuestCounters; ++c) {
        for (QuestCounterEntry& entry : counters[c].entries) {
            for (std::int32_t* value : {&entry.value8, &entry.value12}) {
                const auto v = static_cast<std::uint32_t>(*value);
                *value = static_cast<std::int32_t>((v << 16) | (v >> 16));
            }
        }
    }
}

}  // namespace

// "fieldmap": the field-map words, the gimmick records and flags of every map, the gathering
// count and the music-intro flags.

void UserDataFMap::write() {
    const FieldMapBlock& f = fieldMapBlock();
    writeNamedArray("m_userDataFMData", f.fieldMapData, sizeof f.fieldMapData, 4);
    worldWriteCountedList(*this, "m_userDataFMGimmick", f.fieldGimmicks, kWorldFieldMapCount, 4);
    worldWriteCountedList(*this, "m_userDataFMMap", f.fieldMapBits, kWorldFieldMapCount, 1);
    writeNamedArray("m_userDataFMCollect", &f.collectCount, sizeof f.collectCount, 4);
    writeNamedArray("m_userDataFMBgmIntroPlayedFlag", f.bgmIntroPlayed, sizeof f.bgmIntroPlayed, 1);
}

bool UserDataFMap::read() {
    FieldMapBlock& f = fieldMapBlock();
    readNamedArray("m_userDataFMData", f.fieldMapData, sizeof f.fieldMapData, 4);
    using GimmickMap = FieldGimmickRecord[kFieldGimmicksPerMap];
    worldReadCountedList(*this, "m_userDataFMGimmick", f.fieldGimmicks, kWorldFieldMapCount, 4,
                         [](GimmickMap& map, std::uint32_t copied) {
                             // From the first incomplete record on: the new-game record.
                             for (std::size_t g = copied / sizeof(FieldGimmickRecord);
                                  g < kFieldGimmicksPerMap; ++g)
                                 map[g] = FieldGimmickRecord{{1, 0, 1, 0}};
                         });
    using FlagMap = std::uint8_t[kFieldMapBitBytes];
    worldReadCountedList(*this, "m_userDataFMMap", f.fieldMapBits, kWorldFieldMapCount, 1,
                         [](FlagMap& map, std::uint32_t copied) {
                             std::fill(map + std::min<std::uint32_t>(copied, kFieldMapBitBytes),
                                       map + kFieldMapBitBytes, 0);
                         });
    readNamedArray("m_userDataFMCollect", &f.collectCount, sizeof f.collectCount, 4);
    readNamedArray("m_userDataFMBgmIntroPlayedFlag", f.bgmIntroPlayed, sizeof f.bgmIntroPlayed, 1);
    static_assert(sizeof(GimmickMap) == kWorldGimmickBytes);
    return true;
}

// "fieldmap_effect": the visibility records and the animation record.

void UserDataFMapEffect::write() {
    const FieldEffectBlock& e = fieldEffectBlock();
    std::uint8_t visible[sizeof e.effectVisible];
    std::memcpy(visible, e.effectVisible, sizeof visible);
    for (std::size_t r = 0; r < kFieldEffects; ++r)
        worldReverse4(visible + r * sizeof(FieldEffectVisibility) +
                      offsetof(FieldEffectVisibility, value));
    writeNamedArray("m_visibleData", visible, sizeof visible, 1);

    std::uint8_t animation[sizeof e.effectAnimation];
    std::memcpy(animation, &e.effectAnimation, sizeof animation);
    for (std::size_t at = offsetof(FieldEffectAnimation, position); at < sizeof animation; at += 4)
        worldReverse4(animation + at);
    writeNamedArray("m_animationData", animation, sizeof animation, 1);
}

bool UserDataFMapEffect::read() {
    FieldEffectBlock& e = fieldEffectBlock();
    if (findBlock("m_visibleData")) {
        std::uint8_t visible[sizeof e.effectVisible];
        std::memcpy(visible, e.effectVisible, sizeof visible);
        const std::uint32_t copied = readArrayCounted(*this, visible, sizeof visible, 1);
        leaveBlock();
        std::memcpy(e.effectVisible, visible, sizeof visible);
        const std::size_t covered = copied / sizeof(FieldEffectVisibility);
        for (std::size_t r = 0; r < kFieldEffects; ++r) {
            FieldEffectVisibility& record = e.effectVisible[r];
            if (r < covered) {
                record.value = static_cast<std::int32_t>(worldLoadBe32(
                    visible + r * sizeof record + offsetof(FieldEffectVisibility, value)));
            } else {
                record.visible = initialEffectVisibility(static_cast<std::int32_t>(r));
            }
        }
    }

    std::uint8_t animation[sizeof e.effectAnimation];
    std::memcpy(animation, &e.effectAnimation, sizeof animation);
    std::uint32_t copied = 0;
    if (findBlock("m_animationData")) {
        copied = readArrayCounted(*this, animation, sizeof animation, 1);
        leaveBlock();
    }
    if (copied >= sizeof animation) {
        for (std::size_t at = offsetof(FieldEffectAnimation, position); at < sizeof animation;
             at += 4)
            worldReverse4(animation + at);
    } else {
        // No whole record: cleared but for the two bytes kept as they lie.
        animation[0] = 0;
        animation[1] = 0;
        std::memset(animation + offsetof(FieldEffectAnimation, position), 0,
                    sizeof animation - offsetof(FieldEffectAnimation, position));
    }
    std::memcpy(&e.effectAnimation, animation, sizeof animation);
    return true;
}

// "worldmap": routes, points, the marker, spawned gimmicks, the world gimmick flag and the
// respawn days.

void UserDataWMap::write() {
    const WorldMapBlock& w = worldMapBlock();
    writeNamedRaw("version", &kWorldMapVersion, 4, 4);
    writeNamedArray("knowledgeRoute", w.knowledgeRoute, sizeof w.knowledgeRoute, 4);
    writeNamedArray("knowledgePointer", w.knowledgePointer, sizeof w.knowledgePointer, 4);
    writeNamedArray("routeSpawnGimmicks", w.routeSpawnGimmicks, sizeof w.routeSpawnGimmicks, 4);
    const std::int32_t chara[2] = {w.charaPoint, w.charaRoute};
    writeNamedRaw("chara", chara, sizeof chara, 4);
    writeNamedRaw("gimmick", &w.worldGimmick, 1, 1);
    writeNamedRaw("respawnGimmickDateTbl", w.respawnGimmickDateTbl, sizeof w.respawnGimmickDateTbl,
                  4);
}

bool UserDataWMap::read() {
    WorldMapBlock& w = worldMapBlock();
    bool versioned = false;
    if (findBlock("version")) {
        std::int32_t version = 0;
        readRaw(&version, 4, 4);
        leaveBlock();
        versioned = true;
    }
    readNamedArray("knowledgeRoute", w.knowledgeRoute, sizeof w.knowledgeRoute, 4);
    readNamedArray("knowledgePointer", w.knowledgePointer, sizeof w.knowledgePointer, 4);
    readNamedArray("routeSpawnGimmicks", w.routeSpawnGimmicks, sizeof w.routeSpawnGimmicks, 4);
    if (findBlock("chara")) {
        std::int32_t value = 0;
        if (readRaw(&value, 4, 4)) w.charaPoint = value;
        if (readRaw(&value, 4, 4)) w.charaRoute = value;
        leaveBlock();
    }
    if (findBlock("gimmick")) {
        readRaw(&w.worldGimmick, 1, 1);
        leaveBlock();
    }
    if (findBlock("respawnGimmickDateTbl")) {
        // Only whole values are taken over.
        const std::uint32_t words =
            std::min<std::uint32_t>(worldBytesLeft(*this), sizeof w.respawnGimmickDateTbl) / 4;
        readRaw(w.respawnGimmickDateTbl, words * 4, 4);
        leaveBlock();
    }
    if (!versioned) {
        // The older layout's spawn and respawn tables are not taken over.
        std::memset(w.routeSpawnGimmicks, 0, sizeof w.routeSpawnGimmicks);
        std::memset(w.respawnGimmickDateTbl, 0, sizeof w.respawnGimmickDateTbl);
    }
    return true;
}

// "shop": the seven shop records and the retail shelf.

void UserDataShop::write() {
    writeNamedRaw("version", &kWorldShopVersion, 2, 2);

    const ShopBlock& shops = shopBlock();
    std::vector<std::uint8_t> records(sizeof shops.shopData);
    std::memcpy(records.data(), shops.shopData, records.size());
    for (std::size_t s = 0; s < kShops; ++s)
        worldConvertShopRecord(records.data() + s * sizeof(ShopRecord));
    writeNamedArray("shop_data", records.data(), static_cast<std::uint32_t>(records.size()), 1);

    std::uint8_t shelf[sizeof(RetailShelf)];
    std::memcpy(shelf, &retailShelf(), sizeof shelf);
    worldConvertRetailShelf(shelf);
    writeNamedArray("shop_retail_data", shelf, sizeof shelf, 1);
}

bool UserDataShop::read() {
    std::int32_t version = 1;
    if (findBlock("version")) {
        std::int16_t stored = 0;
        if (readRaw(&stored, 2, 2)) version = stored;
        leaveBlock();
    }
    // The first layout stored every 32-bit value by an array of width 4.
    const bool fieldByField = version >= 2;
    const std::uint32_t width = fieldByField ? 1 : 4;

    ShopBlock& shops = shopBlock();
    std::vector<std::uint8_t> records(sizeof shops.shopData);
    std::uint32_t copied = 0;
    if (findBlock("shop_data")) {
        copied = readArrayCounted(*this, records.data(), static_cast<std::uint32_t>(records.size()),
                                  width);
        leaveBlock();
    }
    const std::size_t read = copied / sizeof(ShopRecord);
    for (std::size_t s = 0; s < kShops; ++s) {
        if (s < read) {
            std::uint8_t* record = records.data() + s * sizeof(ShopRecord);
            if (fieldByField) worldConvertShopRecord(record);
            std::memcpy(&shops.shopData[s], record, sizeof(ShopRecord));
        } else {
            resetShopStock(static_cast<std::int32_t>(s));
        }
    }

    if (findBlock("shop_retail_data")) {
        // Bytes not stored keep their values: the shelf goes through the save form and back.
        std::uint8_t shelf[sizeof(RetailShelf)];
        std::memcpy(shelf, &retailShelf(), sizeof shelf);
        if (fieldByField) worldConvertRetailShelf(shelf);
        readArrayCounted(*this, shelf, sizeof shelf, width);
        leaveBlock();
        if (fieldByField) worldConvertRetailShelf(shelf);
        std::memcpy(&retailShelf(), shelf, sizeof shelf);
    }
    return true;
}

// "quest": the counters, the quest generator, reputation, tickets, accepted and cleared quests,
// the recent quests and the counts.

void UserDataQuest::write() {
    const QuestBlock& q = questBlock();
    QuestCounter counters[kQuestCounters];
    std::memcpy(counters, q.questCounter, sizeof counters);
    worldExchangeQuestHalves(counters);
    writeNamedArray("counter", counters, sizeof counters, 2);
    writeNamedArray("seed", q.questSeed, sizeof q.questSeed, 4);
    writeNamedArray("point", &q.questPoint, sizeof q.questPoint, 4);
    writeNamedArray("numOfTickets", &q.numOfTickets, sizeof q.numOfTickets, 4);
    writeNamedArray("carryOverOfTickets", &q.carryOverOfTickets, sizeof q.carryOverOfTickets, 4);
    writeNamedArray("accept", q.questAccept, sizeof q.questAccept, 4);
    writeNamedArray("clear", q.questClear, sizeof q.questClear, 4);
    writeNamedArray("near", q.questNear, sizeof q.questNear, 4);
    writeNamedArray("penaltyCount", &q.penaltyCount, sizeof q.penaltyCount, 4);
    writeNamedArray("countOfCleared", &q.countOfCleared, sizeof q.countOfCleared, 4);
}

bool UserDataQuest::read() {
    resetQuests();
    QuestBlock& q = questBlock();
    if (findBlock("counter")) {
        // In the stored form while reading, so that bytes not stored keep their values.
        worldExchangeQuestHalves(q.questCounter);
        readArray(q.questCounter, sizeof q.questCounter, 2);
        leaveBlock();
        worldExchangeQuestHalves(q.questCounter);
    }
    readNamedArray("seed", q.questSeed, sizeof q.questSeed, 4);
    readNamedArray("point", &q.questPoint, sizeof q.questPoint, 4);
    readNamedArray("numOfTickets", &q.numOfTickets, sizeof q.numOfTickets, 4);
    readNamedArray("carryOverOfTickets", &q.carryOverOfTickets, sizeof q.carryOverOfTickets, 4);
    readNamedArray("accept", q.questAccept, sizeof q.questAccept, 4);
    readNamedArray("clear", q.questClear, sizeof q.questClear, 4);
    readNamedArray("near", q.questNear, sizeof q.questNear, 4);
    readNamedArray("penaltyCount", &q.penaltyCount, sizeof q.penaltyCount, 4);
    readNamedArray("countOfCleared", &q.countOfCleared, sizeof q.countOfCleared, 4);
    return true;
}
