// The field-map group and its accessors.
#include "save/state/field_state.h"

#include <cstdint>
#include <cstring>

#include "save/state/day_change_seams.h"

namespace {

// Holds the whole field-map group in one static block, which the accessors read and write in place
// after checking their indices. Map flags are addressed by a group and bit pair that is first
// folded into one flag number, and music-intro flags by a key that is first looked up in a small
// table. resetFieldMap must run before new-game values can be relied on, because the block itself
// starts as all zeros.
FieldMapBlock g_fieldMap{};

constexpr std::int32_t kBgmIntroKeyTable[kBgmIntroKeys] = {0, 2, 4, 6, 8, 10, -1, -1, -1, -1};
constexpr std::int32_t kFieldMapFlags = kFieldMapBitBytes * 8;

bool fieldMapValid(std::int32_t map) { return map >= 0 && map < kFieldMaps; }

// The flag number of (group, bit), -1 unless 0..255.
std::int32_t fieldMapFlag(std::int32_t group, std::int32_t bit) {
    // Each part is bounded before the multiplication, so 16 * group cannot overflow. A bit above
    // 15 is accepted: (0, 35) and (2, 3) both give flag 35.
    if (group < 0 || bit < 0 || group >= kFieldMapFlags || bit >= kFieldMapFlags) return -1;
    const std::int32_t flag = 16 * group + bit;
    // Parts that are valid alone can still add up too high: (15, 16) gives 256 and is refused.
    return flag < kFieldMapFlags ? flag : -1;
}

}  // namespace

FieldMapBlock& fieldMapBlock() { return g_fieldMap; }

std::int32_t getFieldMapWord(std::int32_t word) {
    return word >= 0 && word < kFieldMapWords ? g_fieldMap.fieldMapData[word] : 0;
}

// The pointer leads into the live block, so writes through it change the group at once; only
// indices 0..3 belong to the record.
std::int32_t* fieldMapRecordWords() { return &g_fieldMap.fieldMapData[2]; }

void setFieldMapWord7(std::int32_t value) { g_fieldMap.fieldMapData[7] = value; }

void clearFieldMapWordIfMap(std::int32_t map) {
    if (map == kFieldStartMap) g_fieldMap.fieldMapData[0] = 0;
}

SavePointPosition getFieldStartRecord() {
    SavePointPosition record{};
    record.words[0] = kFieldStartMap;
    return record;
}

std::uint32_t getCollectCount() { return g_fieldMap.collectCount; }

void addCollectCount(std::uint32_t n) {
    if (g_fieldMap.collectCount >= kCollectCountLimit) return;
    // The sum is formed in 64 bits so that passing the 32-bit maximum can be seen and capped
    // instead of wrapping to a small count.
    const std::uint64_t sum = static_cast<std::uint64_t>(g_fieldMap.collectCount) + n;
    g_fieldMap.collectCount = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
}

FieldGimmickRecord* getFieldGimmick(std::int32_t map, std::int32_t gimmick) {
    if (!fieldMapValid(map) || gimmick < 0 || gimmick >= kFieldGimmicksPerMap) return nullptr;
    return &g_fieldMap.fieldGimmicks[map][gimmick];
}

void setFieldGimmick(std::int32_t map, std::int32_t gimmick, std::int32_t a, std::int32_t b,
                     std::int32_t c, std::int32_t d) {
    FieldGimmickRecord* record = getFieldGimmick(map, gimmick);
    if (record == nullptr) return;
    record->values[0] = a;
    // The two middle arguments trade places: a call with (1, 2, 3, 4) stores 1, 3, 2, 4.
    record->values[1] = c;
    record->values[2] = b;
    record->values[3] = d;
}

bool getFieldMapBit(std::int32_t map, std::int32_t group, std::int32_t bit) {
    const std::int32_t flag = fieldMapFlag(group, bit);
    if (!fieldMapValid(map) || flag < 0) return false;
    return (g_fieldMap.fieldMapBits[map][flag / 8] >> (flag % 8) & 1) != 0;
}

void setFieldMapBit(std::int32_t map, std::int32_t group, std::int32_t bit, bool value) {
    const std::int32_t flag = fieldMapFlag(group, bit);
    if (!fieldMapValid(map) || flag < 0) return;
    const auto mask = static_cast<std::uint8_t>(1u << (flag % 8));
    std::uint8_t& byte = g_fieldMap.fieldMapBits[map][flag / 8];
    byte = value ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

std::int32_t bgmIntroIndex(std::int32_t key) {
    // Without this early return, -1 would match the table's filler at index 6 and be treated as a
    // real key.
    if (key == -1) return -1;
    for (std::int32_t i = 0; i < kBgmIntroKeys; ++i) {
        if (kBgmIntroKeyTable[i] == key) return i;
    }
    return -1;
}

bool isBgmIntroPlayed(std::int32_t key) {
    const std::int32_t i = bgmIntroIndex(key);
    return i >= 0 && g_fieldMap.bgmIntroPlayed[i] != 0;
}

void setBgmIntroPlayed(std::int32_t key) {
    const std::int32_t i = bgmIntroIndex(key);
    if (i >= 0) g_fieldMap.bgmIntroPlayed[i] = 1;
}

void clearBgmIntroPlayed() {
    std::memset(g_fieldMap.bgmIntroPlayed, 0, sizeof g_fieldMap.bgmIntroPlayed);
    // The day-change log is told here only; resetFieldMap clears the same flags without noting a
    // step.
    noteDayChangeStep(DayChangeStep::bgmIntroClear, 0);
}

void resetFieldMap() {
    static constexpr std::int32_t kNewGameWords[kFieldMapWords] = {0, -1, 0, 0, 0, 0, 0, -1};
    std::memcpy(g_fieldMap.fieldMapData, kNewGameWords, sizeof kNewGameWords);
    g_fieldMap.collectCount = 0;
    for (auto& map : g_fieldMap.fieldGimmicks) {
        // The reset record is not all zeros, so the gimmicks need this loop where the flags below
        // can use memset.
        for (FieldGimmickRecord& record : map) record = FieldGimmickRecord{{1, 0, 1, 0}};
    }
    std::memset(g_fieldMap.fieldMapBits, 0, sizeof g_fieldMap.fieldMapBits);
    std::memset(g_fieldMap.bgmIntroPlayed, 0, sizeof g_fieldMap.bgmIntroPlayed);
}
