// The system data: what the game keeps across playthroughs (pictures, music, movies and events
// ever seen, the best knowledge reached, whether clear data was saved, the costumes owned and
// worn). One process-wide record for the whole run, saved as the "system_data" block of the
// system file by the SystemData kind. Accessors never fail: getters answer 0 (false) and setters
// do nothing for indices outside their arrays. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kSystemEventCount = 1315;
constexpr std::int32_t kSystemEventFlagCount = 151;
constexpr std::int32_t kSystemItemCount = 947;
constexpr std::int32_t kSystemRecipeCount = 738;
constexpr std::int32_t kSystemBookCount = 99;
constexpr std::int32_t kSystemMonsterCount = 177;
constexpr std::int32_t kSystemFieldMapCount = 336;
constexpr std::int32_t kSystemTraitCount = 733;
constexpr std::int32_t kSystemEffectCount = 1481;
constexpr std::int32_t kSystemIdeaGroupCount = 5;
constexpr std::int32_t kSystemIdeaRecipeCount = 556;
constexpr std::int32_t kSystemIdeaBonusCount = 505;
constexpr std::int32_t kSystemIdeaParamCount = 1;
constexpr std::int32_t kSystemPartyCount = 9;
constexpr std::int32_t kSystemRecipeEffectSlots = 10;
constexpr std::int32_t kSystemCostumeCount = 64;
constexpr std::int32_t kSystemAccHeadCount = 64;
constexpr std::int32_t kSystemAccFaceCount = 32;
constexpr std::int32_t kSystemCostumeSlotCount = 8;

// The packed bit sets (bit n is bit n % 8 of byte n / 8; bits past the set's size stay 0).
constexpr std::int32_t kSystemIpuBits = 197;
constexpr std::int32_t kSystemBgmBits = 213;
constexpr std::int32_t kSystemMovieBits = 11;
constexpr std::int32_t kSystemBucBits = 1;
constexpr std::int32_t kSystemIpuBytes = 25;
constexpr std::int32_t kSystemBgmBytes = 27;
constexpr std::int32_t kSystemMovieBytes = 2;
constexpr std::int32_t kSystemBucBytes = 1;

struct SystemDataRecord {
    std::uint8_t ipu[kSystemIpuBytes];
    std::uint8_t bgm[kSystemBgmBytes];
    std::uint8_t movie[kSystemMovieBytes];
    std::uint8_t buc[kSystemBucBytes];
    std::int32_t eventData[kSystemEventCount];
    std::int32_t eventFlag[kSystemEventFlagCount];
    std::int32_t item[kSystemItemCount];
    std::int32_t recipe[kSystemRecipeCount];
    std::int32_t book[kSystemBookCount];
    std::int32_t monster[kSystemMonsterCount];
    std::int32_t fieldMap[kSystemFieldMapCount];
    std::int32_t potential[kSystemTraitCount];
    std::int32_t eff[kSystemEffectCount];
    std::int16_t ideaGroupState[kSystemIdeaGroupCount];
    std::int16_t ideaRecipeState[kSystemIdeaRecipeCount];
    std::int16_t ideaBonusState[kSystemIdeaBonusCount];
    std::int16_t ideaBonusParam[kSystemIdeaParamCount];
    std::int32_t party[kSystemPartyCount];
    std::uint8_t clearDataSaved;
    std::uint8_t flagReserved;
    std::uint8_t clearReserved[2];
    std::uint8_t recipeEffectFound[kSystemRecipeCount][kSystemRecipeEffectSlots];
    std::uint8_t costumeFlag[kSystemCostumeCount];
    std::uint8_t accHeadFlag[kSystemAccHeadCount];
    std::uint8_t accFaceFlag[kSystemAccFaceCount];
    std::uint8_t newCostumeFlag;
    std::int32_t currentCostume[kSystemCostumeSlotCount];
    std::int32_t currentAccHead[kSystemCostumeSlotCount];
    std::int32_t currentAccFace[kSystemCostumeSlotCount];
    std::uint8_t openCostume;
};

// The process-wide record (the extras read the unlock sets from it).
SystemDataRecord& systemDataRecord();

// Every value 0, then party member 0 known and the owned and worn costumes of the costume
// tables (the installed system-data services).
void setSystemDataDefaults();
// setSystemDataDefaults once per run (the SystemData kind's first construction).
void ensureSystemDataDefaults();

bool isClearDataSaved();
void setClearDataSaved(bool saved);
// True when clear data was saved and the event ran in some playthrough (false outside the
// event range).
bool wasEventEverExecuted(std::int32_t event);

// The portrait kinds seen (the "buc" bit set): kind 0..kSystemBucBits - 1; false and nothing
// for any other kind.
bool isPortraitKindSeen(std::int32_t kind);
void setPortraitKindSeen(std::int32_t kind);

// The movies seen: movie 0..kSystemMovieBits - 1; other numbers answer false and change
// nothing.
inline bool isMovieSeen(std::int32_t number) {
    if (number < 0 || number >= kSystemMovieBits) return false;
    return (systemDataRecord().movie[number / 8] >> (number % 8) & 1u) != 0;
}
inline void setMovieSeen(std::int32_t number, bool on) {
    if (number < 0 || number >= kSystemMovieBits) return;
    std::uint8_t& byte = systemDataRecord().movie[number / 8];
    const auto bit = static_cast<std::uint8_t>(1u << (number % 8));
    byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
}

// Owned flags by index (0..63, 0..63, 0..31).
std::uint8_t getCostumeFlag(std::int32_t index);
void setCostumeFlag(std::int32_t index, std::uint8_t value);
std::uint8_t getAccHeadFlag(std::int32_t index);
void setAccHeadFlag(std::int32_t index, std::uint8_t value);
std::uint8_t getAccFaceFlag(std::int32_t index);
void setAccFaceFlag(std::int32_t index, std::uint8_t value);

// What a character wears, through the character's costume slot; 0 (get) or nothing (set) for a
// character without a slot.
std::int32_t getCurrentCostume(std::int32_t character);
void setCurrentCostume(std::int32_t character, std::int32_t value);
std::int32_t getCurrentAccHead(std::int32_t character);
void setCurrentAccHead(std::int32_t character, std::int32_t value);
std::int32_t getCurrentAccFace(std::int32_t character);
void setCurrentAccFace(std::int32_t character, std::int32_t value);
// The same by costume slot index (0..7).
std::int32_t getSlotCostume(std::int32_t slot);
void setSlotCostume(std::int32_t slot, std::int32_t value);
std::int32_t getSlotAccHead(std::int32_t slot);
void setSlotAccHead(std::int32_t slot, std::int32_t value);
std::int32_t getSlotAccFace(std::int32_t slot);
void setSlotAccFace(std::int32_t slot, std::int32_t value);

std::uint8_t getNewCostumeFlag();
std::uint8_t isCostumeOpen();
void setCostumeOpen(std::uint8_t value);

// Raises the system data to what the current playthrough has reached, never lowering anything;
// true when at least one value changed.
bool mergeUnlocksIntoSystemData();
