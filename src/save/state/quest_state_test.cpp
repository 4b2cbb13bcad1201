// The quest group: the reputation caps by story progress, the quest random generator against a
// reference written here, the counters, clearing and the recent quests, and the new-game reset.
#include "save/state/quest_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"

namespace {

// Checks the quest group through its public functions and, where a test needs a particular state,
// by writing the shared block directly. Quest state, event progress and the calendar are globals,
// so the fixture resets quests and events before each test. It does so again afterwards, together
// with the calendar, which the clearing test changes. The generator is compared with a second
// implementation in this file, and the other expectations are written out as literal values.
class QuestStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEventProgress();
        resetQuests();
    }
    void TearDown() override {
        resetEventProgress();
        resetQuests();
        resetCalendar();
    }
};

// The generator's step written independently: the sign of the second word is spread by a mask.
struct QuestReferenceGenerator {
    std::uint32_t a, b;

    std::int32_t next() {
        // The mask changes nothing on a 32-bit word; it spells out that the left shift drops the
        // bits above 31.
        const std::uint32_t t = (a ^ (a << 11)) & 0xFFFFFFFFu;
        std::uint32_t spread = b >> 19;
        // After the shift by 19 only bits 0 to 12 can be set, so the mask fills bits 13 to 31, as
        // a sign-extending shift would.
        if ((b & 0x80000000u) != 0) spread |= 0xFFFFE000u;
        const std::uint32_t r = b ^ spread ^ t ^ (t >> 8);
        a = b;
        b = r;
        // For an unsigned value the remainder by 0x80000000 drops just the top bit, while b keeps
        // all 32 bits for the next step.
        return static_cast<std::int32_t>(r % 0x80000000u);
    }
};

TEST_F(QuestStateTest, ReputationIsCappedByTheStoryEvents) {
    struct Case {
        float start, add;
        std::vector<std::int32_t> events;
        float want;
    };
    // The sums and limits used here are exactly representable as floats, so the results can be
    // compared for equality.
    const Case cases[] = {
        {0.0f, 30.0f, {}, 20.0f},
        {0.0f, 30.0f, {556}, 30.0f},
        {30.0f, 30.0f, {556}, 45.0f},
        {0.0f, 30.0f, {556, 558}, 30.0f},
        {60.0f, 30.0f, {556, 558}, 65.0f},
        {0.0f, 200.0f, {556, 558, 560}, 100.0f},
        {0.0f, 30.0f, {558, 560}, 20.0f},  // the first cap holds until 556 has run
        {10.0f, -30.0f, {}, 0.0f},
        {50.0f, 0.0f, {}, 20.0f},  // a value above the cap comes down
        {12.5f, 2.25f, {}, 14.75f},
    };
    for (const Case& c : cases) {
        // Events set by the previous case would otherwise raise the cap of this one.
        resetEventProgress();
        for (std::int32_t event : c.events) eventProgress().execFlag[event] = 1;
        // The setter applies no cap, which lets a case start above its limit, as with 50 before
        // any event has run.
        setQuestPoint(c.start);
        EXPECT_EQ(addQuestPoint(c.add), c.want) << c.start << " + " << c.add;
        // The stored value has to match the returned one, so the cap must reach the block and not
        // just the result.
        EXPECT_EQ(getQuestPoint(), c.want);
    }
}

TEST_F(QuestStateTest, TheGeneratorMatchesItsReference) {
    // A step small enough to follow by hand: 1 ^ 0x800 is 0x801, its shift by 8 is 8, and 2 ^
    // 0x801 ^ 8 is 0x80B.
    questBlock().questSeed[0] = 1;
    questBlock().questSeed[1] = 2;
    EXPECT_EQ(questRandom(), 0x80B);
    EXPECT_EQ(questBlock().questSeed[0], 2u);
    EXPECT_EQ(questBlock().questSeed[1], 0x80Bu);

    // The pairs cover small seeds, mixed bits, a second word with just the sign bit set, and the
    // all-zero state that never leaves zero.
    const std::uint32_t seedPairs[][2] = {
        {1u, 2u}, {0x12345678u, 0x9ABCDEF0u}, {0xFFFFFFFFu, 0x80000000u}, {0u, 0u}};
    for (const auto& pair : seedPairs) {
        questBlock().questSeed[0] = pair[0];
        questBlock().questSeed[1] = pair[1];
        QuestReferenceGenerator reference{pair[0], pair[1]};
        bool sawHighBit = false;
        for (std::int32_t n = 0; n < 64; ++n) {
            const std::int32_t value = questRandom();
            EXPECT_EQ(value, reference.next()) << pair[0] << " step " << n;
            EXPECT_GE(value, 0);
            // The seed word is examined because the returned value has lost its top bit. Seeing
            // that bit set shows that the run reached the sign-extending case.
            if ((questBlock().questSeed[1] & 0x80000000u) != 0) sawHighBit = true;
        }
        EXPECT_EQ(questBlock().questSeed[0], reference.a);
        EXPECT_EQ(questBlock().questSeed[1], reference.b);
        // The zero pair is left out, since it produces nothing but zeros.
        if (pair[0] != 0 || pair[1] != 0) {
            EXPECT_TRUE(sawHighBit) << pair[0];
        }
    }
}

TEST_F(QuestStateTest, ReseedingTakesTwoValuesOfTheRuntimeGenerator) {
    win32::srand(77);
    const auto first = static_cast<std::uint32_t>(win32::rand());
    const auto second = static_cast<std::uint32_t>(win32::rand());
    // Seeding again with the same number replays the sequence, so reseeding must draw the two
    // values just noted, in the same order.
    win32::srand(77);
    reseedQuestRandom();
    EXPECT_EQ(questBlock().questSeed[0], first);
    EXPECT_EQ(questBlock().questSeed[1], second);
    win32::srand(77);
    // The full reset has to draw the same two values, so it may not take another number from the
    // runtime generator before them.
    resetQuests();
    EXPECT_EQ(questBlock().questSeed[0], first);
    EXPECT_EQ(questBlock().questSeed[1], second);
}

TEST_F(QuestStateTest, NewGameCountersAndLists) {
    setQuestAccept(3, 2);
    // 1299 is the last valid quest, so this checks that the reset reaches the end of the array.
    setQuestClearDay(1299, 40);
    setNumOfTickets(4);
    setCountOfCleared(9);
    pushNearQuest(6);
    setQuestPoint(30.0f);
    resetQuests();
    EXPECT_EQ(getQuestAccept(3), 0);
    EXPECT_EQ(getQuestClearDay(1299), 0);
    EXPECT_EQ(getNumOfTickets(), 0);
    EXPECT_EQ(getCountOfCleared(), 0);
    EXPECT_EQ(getQuestPoint(), 0.0f);
    EXPECT_EQ(getNearQuest(0), -1);
    EXPECT_EQ(getNearQuest(1), -1);
    for (const QuestCounter& counter : questBlock().questCounter) {
        EXPECT_EQ(counter.key, -1);
        EXPECT_EQ(counter.value2, 0);
        EXPECT_EQ(counter.value4, -1);
        EXPECT_EQ(counter.group, -1);
        EXPECT_EQ(counter.flags, 0xFF00);
        // No statement of the reset names this field; its zero comes from clearing the whole
        // block.
        EXPECT_EQ(counter.value10, 0);
        for (const QuestCounterEntry& entry : counter.entries) {
            EXPECT_EQ(entry.key, -1);
            EXPECT_EQ(entry.value(), 0);
            EXPECT_EQ(entry.value6, -1);
            EXPECT_EQ(entry.value8, 0);
            EXPECT_EQ(entry.value12, 0);
        }
    }
    EXPECT_FALSE(hasOpenQuestCounter());
}

TEST_F(QuestStateTest, CountersAreFoundByKeyAndCollectedByGroup) {
    QuestCounter* counters = questBlock().questCounter;
    // Counters 0, 2 and 5 keep key -1, so the collected lists also show that unused counters are
    // skipped between used ones.
    counters[1].key = 40;
    counters[1].group = 2;
    counters[3].key = 41;
    counters[3].group = 1;
    counters[4].key = 42;
    counters[4].group = 2;
    EXPECT_EQ(questCounterIndex(41), 3);
    EXPECT_EQ(findQuestCounter(42), &counters[4]);
    EXPECT_EQ(questCounterIndex(43), -1);
    EXPECT_EQ(findQuestCounter(43), nullptr);

    std::vector<std::int32_t> keys;
    collectQuestCounters(keys, 2);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{40, 42}));
    // Collecting appends, so without this the first two keys would appear twice.
    keys.clear();
    collectQuestCounters(keys, -1);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{40, 41, 42}));
    EXPECT_TRUE(hasOpenQuestCounter());  // group 1
    counters[3].group = 2;
    EXPECT_FALSE(hasOpenQuestCounter());
    // Counter 5 still has key -1; its group word alone makes it count as open.
    counters[5].group = 0;
    EXPECT_TRUE(hasOpenQuestCounter());
}

TEST_F(QuestStateTest, AnEntryValueKeepsItsSavedHalves) {
    QuestCounterEntry& entry = questBlock().questCounter[2].entries[4];
    entry.setValue(0x00010002);
    EXPECT_EQ(entry.value(), 0x00010002);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&entry);
    // The low half 2 comes first and then the high half 1, each with its low byte first.
    const std::uint8_t want[4] = {0x02, 0x00, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(bytes + 2, want, 4), 0);
    entry.setValue(-2);
    EXPECT_EQ(entry.value(), -2);
    const auto* record = reinterpret_cast<const std::uint8_t*>(&questBlock().questCounter[2]);
    // Entry 4 starts at byte 76 of its counter: 12 bytes of header and four entries of 16.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&entry) - record, 12 + 4 * 16);
}

TEST_F(QuestStateTest, ClearingRecordsTheDayAndTheRecentQuests) {
    setCalendarDay(321);
    clearQuest(10);
    EXPECT_EQ(getQuestClearDay(10), 321);
    EXPECT_EQ(getNearQuest(0), -1);
    EXPECT_EQ(getNearQuest(1), 10);
    // Pushing alone moves the recent pair from (-1, 10) to (10, 11) and records no day, so quest
    // 11 keeps 0.
    pushNearQuest(11);
    EXPECT_EQ(getQuestClearDay(11), 0);
    EXPECT_EQ(getNearQuest(0), 10);
    EXPECT_EQ(getNearQuest(1), 11);
    // The pair becomes (11, 12), and quest 10 drops out.
    clearQuest(12);
    EXPECT_TRUE(isNearQuest(11));
    EXPECT_TRUE(isNearQuest(12));
    EXPECT_FALSE(isNearQuest(10));
    EXPECT_FALSE(isNearQuest(-1));

    // 1300 is the first number past the end; neither this call nor the push of -1 may move the
    // pair.
    clearQuest(1300);  // ignored
    pushNearQuest(-1);
    EXPECT_EQ(getNearQuest(0), 11);
    EXPECT_EQ(getNearQuest(1), 12);
    EXPECT_EQ(getNearQuest(2), -1);
    setQuestAccept(1300, 5);
    EXPECT_EQ(getQuestAccept(1300), 0);
}

}  // namespace
