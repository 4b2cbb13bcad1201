// The quest group and its accessors.
#include "save/state/quest_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"

namespace {

// Keeps the quest part of the play-through in one static block, which the accessors below read and
// write and which questBlock hands out whole. Quest numbers are checked before they index an
// array, so a bad number changes nothing. Clearing a quest ties the parts together: it takes the
// day from the game clock and moves the recent pair on. The zeroed start is not the new-game
// state, since a zero group word counts as an open counter; resetQuests puts the -1 markers in
// place.
QuestBlock g_quests{};

bool questValid(std::int32_t quest) { return quest >= 0 && quest < kQuests; }

}  // namespace

std::int32_t QuestCounterEntry::value() const {
    // Both halves are widened to unsigned before the shift, because a 16-bit value would promote
    // to int and a high half from 0x8000 up would overflow it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(valueLow) |
                                     static_cast<std::uint32_t>(valueHigh) << 16);
}

// Splitting works on the bit pattern, so negative values survive: -2 is stored as low 0xFFFE and
// high 0xFFFF, and value() joins them to -2 again.
void QuestCounterEntry::setValue(std::int32_t v) {
    const auto bits = static_cast<std::uint32_t>(v);
    valueLow = static_cast<std::uint16_t>(bits & 0xFFFFu);
    valueHigh = static_cast<std::uint16_t>(bits >> 16);
}

QuestBlock& questBlock() { return g_quests; }

float getQuestPoint() { return g_quests.questPoint; }

// Stores the value as given, with neither the 0..100 clamp nor the story cap; the next
// addQuestPoint applies both.
void setQuestPoint(float point) { g_quests.questPoint = point; }

float addQuestPoint(float x) {
    float point = std::clamp(g_quests.questPoint + x, 0.0f, 100.0f);
    // The first event that has not run decides the cap, so a later event has no effect before the
    // earlier ones. With only 556 run, 30 + 30 gives 60 and is cut to 45. A stored value above the
    // cap comes down even when x is 0.
    if (!isEventExecuted(kQuestPointEvent1)) {
        point = std::min(point, 20.0f);
    } else if (!isEventExecuted(kQuestPointEvent2)) {
        point = std::min(point, 45.0f);
    } else if (!isEventExecuted(kQuestPointEvent3)) {
        point = std::min(point, 65.0f);
    }
    g_quests.questPoint = point;
    return point;
}

std::int32_t questRandom() {
    const std::uint32_t s0 = g_quests.questSeed[0];
    const std::uint32_t s1 = g_quests.questSeed[1];
    const std::uint32_t t = s0 ^ (s0 << 11);
    // The signed shift copies the top bit downwards, so a second word from 0x80000000 up also
    // changes the upper bits of the result.
    const auto s1Shifted = static_cast<std::uint32_t>(static_cast<std::int32_t>(s1) >> 19);
    const std::uint32_t r = s1 ^ s1Shifted ^ t ^ (t >> 8);
    // The second word moves to the first place and the full 32-bit result follows it; only the
    // returned value loses its top bit. Seeds (1, 2) give t = 0x801 and r = 0x80B, leaving (2,
    // 0x80B). Two zero words stay zero.
    g_quests.questSeed[0] = s1;
    g_quests.questSeed[1] = r;
    return static_cast<std::int32_t>(r & 0x7FFFFFFFu);
}

void reseedQuestRandom() {
    g_quests.questSeed[0] = static_cast<std::uint32_t>(win32::rand());
    g_quests.questSeed[1] = static_cast<std::uint32_t>(win32::rand());
}

QuestCounter* findQuestCounter(std::int32_t key) {
    const std::int32_t i = questCounterIndex(key);
    return i >= 0 ? &g_quests.questCounter[i] : nullptr;
}

// Unused counters hold key -1, so searching for -1 yields the first unused one.
std::int32_t questCounterIndex(std::int32_t key) {
    for (std::int32_t i = 0; i < kQuestCounters; ++i) {
        if (g_quests.questCounter[i].key == key) return i;
    }
    return -1;
}

// The list is not emptied first; keys are added in array order.
void collectQuestCounters(std::vector<std::int32_t>& list, std::int32_t group) {
    for (const QuestCounter& counter : g_quests.questCounter) {
        if (counter.key == -1) continue;
        if (group != -1 && counter.group != group) continue;
        list.push_back(counter.key);
    }
}

bool hasOpenQuestCounter() {
    // Looks at the group word alone, not at the key, which is why a reset counter needs group -1
    // and not 0.
    return std::any_of(
        std::begin(g_quests.questCounter), std::end(g_quests.questCounter),
        [](const QuestCounter& counter) { return counter.group == 0 || counter.group == 1; });
}

std::int32_t getQuestAccept(std::int32_t quest) {
    return questValid(quest) ? g_quests.questAccept[quest] : 0;
}

void setQuestAccept(std::int32_t quest, std::int32_t state) {
    if (questValid(quest)) g_quests.questAccept[quest] = state;
}

std::int32_t getQuestClearDay(std::int32_t quest) {
    return questValid(quest) ? g_quests.questClear[quest] : 0;
}

void setQuestClearDay(std::int32_t quest, std::int32_t day) {
    if (questValid(quest)) g_quests.questClear[quest] = day;
}

// Leaves the accepted state and the count of cleared quests alone; those have their own setters.
void clearQuest(std::int32_t quest) {
    if (!questValid(quest)) return;
    g_quests.questClear[quest] = getCalendarDay();
    pushNearQuest(quest);
}

void pushNearQuest(std::int32_t quest) {
    if (!questValid(quest)) return;
    g_quests.questNear[0] = g_quests.questNear[1];
    g_quests.questNear[1] = quest;
}

bool isNearQuest(std::int32_t quest) {
    // The range check also keeps -1 from matching an empty place in the pair.
    return questValid(quest) && (g_quests.questNear[0] == quest || g_quests.questNear[1] == quest);
}

std::int32_t getNearQuest(std::int32_t i) { return i == 0 || i == 1 ? g_quests.questNear[i] : -1; }

std::int32_t getNumOfTickets() { return g_quests.numOfTickets; }
void setNumOfTickets(std::int32_t n) { g_quests.numOfTickets = n; }
std::int32_t getCarryOverOfTickets() { return g_quests.carryOverOfTickets; }
void setCarryOverOfTickets(std::int32_t n) { g_quests.carryOverOfTickets = n; }
std::int32_t getQuestPenaltyCount() { return g_quests.penaltyCount; }
void setQuestPenaltyCount(std::int32_t n) { g_quests.penaltyCount = n; }
std::int32_t getCountOfCleared() { return g_quests.countOfCleared; }
void setCountOfCleared(std::int32_t n) { g_quests.countOfCleared = n; }

void resetQuests() {
    // Must come first: it zeroes what the loop does not set, such as value10 and the per-quest
    // arrays, and would wipe the -1 markers if it ran later.
    std::memset(&g_quests, 0, sizeof g_quests);
    for (QuestCounter& counter : g_quests.questCounter) {
        counter.key = -1;
        counter.value2 = 0;
        counter.value4 = -1;
        counter.group = -1;
        counter.flags = 0xFF00;
        for (QuestCounterEntry& entry : counter.entries) {
            entry.key = -1;
            entry.setValue(0);
            entry.value6 = -1;
            entry.value8 = 0;
            entry.value12 = 0;
        }
    }
    // Quest 0 is a valid number, so an empty place has to be -1.
    g_quests.questNear[0] = -1;
    g_quests.questNear[1] = -1;
    reseedQuestRandom();
}
