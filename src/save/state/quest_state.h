// The quest group of the play-through: the six quest counters, the quest random generator, the
// quest reputation with its caps by story progress, the tickets, each quest's accepted state and
// day of clearing, the two most recently cleared quests and the penalty and clear counts, with
// their accessors and the new-game reset. Quests outside 0..1299 are ignored by setters and
// answered with 0 or false. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::int32_t kQuestCounters = 6;
constexpr std::int32_t kQuestCounterEntries = 5;
constexpr std::int32_t kQuests = 1300;
// The reputation stays at or below 20 until event 556 has run, 45 until 558, 65 until 560.
constexpr std::int32_t kQuestPointEvent1 = 556;
constexpr std::int32_t kQuestPointEvent2 = 558;
constexpr std::int32_t kQuestPointEvent3 = 560;

// One entry of a quest counter (16 bytes); the 32-bit value at offset 2 is kept as two 16-bit
// halves, low half first, so that the record keeps its saved layout.
struct QuestCounterEntry {
    std::int16_t key;         // +0
    std::uint16_t valueLow;   // +2
    std::uint16_t valueHigh;  // +4
    std::int16_t value6;      // +6
    std::int32_t value8;      // +8
    std::int32_t value12;     // +12

    std::int32_t value() const;
    void setValue(std::int32_t v);
};
static_assert(sizeof(QuestCounterEntry) == 16);

struct QuestCounter {
    std::int16_t key;                                 // +0, -1: unused
    std::int16_t value2;                              // +2
    std::int16_t value4;                              // +4
    std::int16_t group;                               // +6; 0 or 1 while open
    std::uint16_t flags;                              // +8
    std::int16_t value10;                             // +10
    QuestCounterEntry entries[kQuestCounterEntries];  // +12
};
static_assert(sizeof(QuestCounter) == 92);
static_assert(offsetof(QuestCounter, entries) == 12);

// The "quest" group as the save kind writes and reads it.
struct QuestBlock {
    QuestCounter questCounter[kQuestCounters];
    std::uint32_t questSeed[2];
    float questPoint;
    std::int32_t numOfTickets;
    std::int32_t carryOverOfTickets;
    std::int32_t questAccept[kQuests];
    std::int32_t questClear[kQuests];
    std::int32_t questNear[2];
    std::int32_t penaltyCount;
    std::int32_t countOfCleared;
};

QuestBlock& questBlock();

// Quest reputation 0..100.
float getQuestPoint();
void setQuestPoint(float point);
// Adds, clamps to 0..100, then applies the cap of the story progress; the new value.
float addQuestPoint(float x);

// The next value of the quest generator, 0..0x7FFFFFFF; both seed words move on.
std::int32_t questRandom();
// Both seed words from the C runtime generator.
void reseedQuestRandom();

// The first counter with the key; null (-1) when none.
QuestCounter* findQuestCounter(std::int32_t key);
std::int32_t questCounterIndex(std::int32_t key);
// Appends the keys of the used counters (of the group, unless it is -1).
void collectQuestCounters(std::vector<std::int32_t>& list, std::int32_t group);
// Whether some counter's group word is 0 or 1.
bool hasOpenQuestCounter();

std::int32_t getQuestAccept(std::int32_t quest);
void setQuestAccept(std::int32_t quest, std::int32_t state);
// The day the quest was cleared.
std::int32_t getQuestClearDay(std::int32_t quest);
void setQuestClearDay(std::int32_t quest, std::int32_t day);
// Today as the quest's clearing day, and the quest pushed as the most recent.
void clearQuest(std::int32_t quest);
// The two recent quests become (old second, quest).
void pushNearQuest(std::int32_t quest);
bool isNearQuest(std::int32_t quest);
// Recent quest 0 (older) or 1; -1 outside.
std::int32_t getNearQuest(std::int32_t i);

std::int32_t getNumOfTickets();
void setNumOfTickets(std::int32_t n);
std::int32_t getCarryOverOfTickets();
void setCarryOverOfTickets(std::int32_t n);
std::int32_t getQuestPenaltyCount();
void setQuestPenaltyCount(std::int32_t n);
std::int32_t getCountOfCleared();
void setCountOfCleared(std::int32_t n);

// New game: everything 0; every counter key -1, value 2 0, value 4 -1, group -1, flags 0xFF00,
// entries (-1, 0, -1, 0, 0); no recent quests; the generator seeded from the C runtime.
void resetQuests();
