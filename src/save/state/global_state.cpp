// The global block and its accessors.
#include "save/state/global_state.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Static storage starts as all zeros, which is not the new-game state: the save-point kind reads
// 0, a field save, until resetGlobalBlock writes -1.
GlobalBlock g_globalBlock{};

bool globalWordValid(std::int32_t word) { return word >= 0 && word < kGlobalWords; }

void storeSavePoint(std::int32_t kind, const SavePointPosition& position) {
    std::int32_t* w = g_globalBlock.globalWords;
    w[kGlobalSavePointKind] = kind;
    // Position word i goes to global word i + 1, so words 0..4 land in 1..5.
    for (std::int32_t i = 0; i < 5; ++i) w[kGlobalSavePointMap + i] = position.words[i];
    // Global word 6 (position word 5) keeps its value.
    w[kGlobalSavePointMap + 6] = position.words[6];
}

}  // namespace

// Hands out the block itself, so writes through this reference pass neither the range check nor
// the clamps.
GlobalBlock& globalBlock() { return g_globalBlock; }

std::int32_t getGlobalWord(std::int32_t word) {
    return globalWordValid(word) ? g_globalBlock.globalWords[word] : 0;
}

void setGlobalWord(std::int32_t word, std::int32_t value) {
    if (globalWordValid(word)) g_globalBlock.globalWords[word] = value;
}

void storeFieldSavePoint(const SavePointPosition& position) { storeSavePoint(0, position); }

void storeSavePointRecord(const SavePointPosition& position) { storeSavePoint(1, position); }

SavePoint loadSavePoint() {
    SavePoint point;
    // Copies the first eight words in one go. This relies on the kind being word 0 with the
    // position right behind it in words 1..7.
    std::memcpy(point.words, g_globalBlock.globalWords, sizeof point.words);
    return point;
}

void addGlobalTotal(std::int32_t word, std::int32_t delta) {
    if (word < kGlobalBattleCount || word > kGlobalBattleCount + 3) return;
    // Added in 64 bits, because two large 32-bit values can overflow before the clamp sees them:
    // 2147483647 + 1 must end as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(g_globalBlock.globalWords[word]) + delta;
    g_globalBlock.globalWords[word] = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t getBattleCount() { return g_globalBlock.globalWords[kGlobalBattleCount]; }

void addBattleCount(std::int32_t delta) { addGlobalTotal(kGlobalBattleCount, delta); }

void setAwayFromCorvell(bool away) {
    g_globalBlock.globalWords[kGlobalAwayFromCorvell] = away ? 1 : 0;
}

bool isAwayFromCorvell() { return g_globalBlock.globalWords[kGlobalAwayFromCorvell] != 0; }

void setFieldEntryParam(std::int32_t value) {
    g_globalBlock.globalWords[kGlobalFieldEntryParam] = value;
}

std::int32_t getFieldEntryParam() { return g_globalBlock.globalWords[kGlobalFieldEntryParam]; }

void setWorkshopDepartureDay(std::int32_t day) {
    g_globalBlock.globalWords[kGlobalWorkshopDepartureDay] = day;
}

std::int32_t getWorkshopDepartureDay() {
    return g_globalBlock.globalWords[kGlobalWorkshopDepartureDay];
}

void setLastFieldEntryDay(std::int32_t day) {
    g_globalBlock.globalWords[kGlobalLastFieldEntryDay] = day;
}

std::int32_t getLastFieldEntryDay() { return g_globalBlock.globalWords[kGlobalLastFieldEntryDay]; }

std::int32_t getFieldMixUses() { return g_globalBlock.globalWords[kGlobalFieldMixUses]; }

// Stores the value as given; the limit of 10 is applied by addFieldMixUses. After a set to 25,
// adding 0 brings it down to 10.
void setFieldMixUses(std::int32_t uses) { g_globalBlock.globalWords[kGlobalFieldMixUses] = uses; }

void addFieldMixUses(std::int32_t delta) {
    const std::int64_t sum =
        static_cast<std::int64_t>(g_globalBlock.globalWords[kGlobalFieldMixUses]) + delta;
    g_globalBlock.globalWords[kGlobalFieldMixUses] =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kFieldMixUsesMax));
}

void resetGlobalBlock() {
    // The clear has to come first, since it would wipe the four values set below.
    std::memset(g_globalBlock.globalWords, 0, sizeof g_globalBlock.globalWords);
    g_globalBlock.globalWords[kGlobalSavePointKind] = -1;
    g_globalBlock.globalWords[kGlobalSavePointMap] = -1;
    g_globalBlock.globalWords[kGlobalFieldMixUses] = kFieldMixUsesMax;
    g_globalBlock.globalWords[kGlobalBattleValue] = 1000;
}
