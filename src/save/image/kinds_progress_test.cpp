// The event, calendar, clock, play-time, global, money, unlock, reward, achievement and
// music-selection kinds: a round trip of every group, the bytes they write, and what they make of
// missing, short and refused data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "save/achievement/achievement_records.h"
#include "save/image/kinds_test_support.h"
#include "save/image/music_pack_services.h"
#include "save/image/save_image.h"
#include "save/image/system_data.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/state/bonus_state.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/music_selection.h"
#include "save/state/unlock_sets.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "testing/engine_heaps.h"
#include "testing/platform_hooks.h"

namespace {

// Music packs installed for the test.
class ProgressKindsPacks : public MusicPackServices {
public:
    // The count comes from the same set that hasPack searches, so the two answers cannot disagree.
    std::int32_t packCount() override { return static_cast<std::int32_t>(packs.size()); }
    bool hasPack(std::int32_t number) override { return packs.count(number) != 0; }
    std::set<std::int32_t> packs;
};

// Records what the calendar display is shown and the music cache resets.
class ProgressKindsWorld : public ClockWorldServices {
public:
    // Each call is stored as one line of text, for example "date 417 18:45". Numbers are not
    // padded, so 9:05 would be recorded as "9:5".
    void showCalendarDateTime(std::int32_t d, std::int32_t h, std::int32_t m) override {
        calls.push_back("date " + std::to_string(d) + " " + std::to_string(h) + ":" +
                        std::to_string(m));
    }
    void showTimeOfDayIcon(std::int32_t p) override {
        calls.push_back("icon " + std::to_string(p));
    }
    void resetFieldMusicCache() override { calls.push_back("music cache"); }
    // All three overrides append here, so one comparison checks the kind, the order and the number
    // of the calls.
    std::vector<std::string> calls;
};

// Global rather than a fixture member: the case table holds plain function pointers, so its
// lambdas capture nothing and can reach only globals.
ProgressKindsPacks g_progressKindsPacks;

// Gives every test and every table case the same starting point. A new piece of state that a kind
// reads or writes has to be reset here too, or one case leaks into the next.
void progressKindsResetAll() {
    resetEventProgress();
    eventProgress().isDoneToday = 0;
    clearEventCheck();
    resetCalendar();
    setPlaySeconds(0);
    resetGlobalBlock();
    resetMoney();
    std::memset(&unlockSetsBlock(), 0, sizeof(UnlockSetsBlock));
    resetBonus();
    std::memset(&achievementBlock(), 0, sizeof(AchievementBlock));
    clearAllMusicSelections();
    setClearDataSaved(false);
    // Without packs, loaded music selections are emptied, so a test that wants to keep some must
    // install their packs first.
    g_progressKindsPacks.packs.clear();
}

// The offset of the first item of the first block named 'key' (searched as text); 0 when absent.
std::uint32_t progressKindsItemsOf(const ByteBuffer& image, const char* key) {
    // The terminator is part of the search text, so "date" does not match the start of a longer
    // key such as "dates". A key that merely ends in the text would still match.
    const std::string name = std::string(key) + '\0';
    const auto* data = image.getData();
    const auto* end = data + image.getLength();
    const auto* at = std::search(data, end, name.begin(), name.end());
    // The result points just past the key's terminator. It is at least name.size() on a hit, so 0
    // is free to mean absent.
    return at == end ? 0 : static_cast<std::uint32_t>(at - data + name.size());
}

// The caller must keep at + n within the image, as the range is not checked here.
std::vector<std::uint8_t> progressKindsBytes(const ByteBuffer& image, std::uint32_t at,
                                             std::uint32_t n) {
    return std::vector<std::uint8_t>(image.getData() + at, image.getData() + at + n);
}

// A function without parameters for each kind, in the form that ProgressKindsCase::make stores as
// a pointer.
template <class Kind>
UserDataKindPtr progressKindsMake() {
    return makeUserDataKind<Kind>();
}

class ProgressKindsTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the address of world is valid.
    ProgressKindsTest() {
        setClockWorldServices(&world);
        setMusicPackServices(&g_progressKindsPacks);
        progressKindsResetAll();
    }
    // The state is reset while the services are still installed. They are then unhooked before
    // world is destroyed, so no pointer to a dead fixture member stays behind.
    ~ProgressKindsTest() override {
        progressKindsResetAll();
        setMusicPackServices(nullptr);
        setClockWorldServices(nullptr);
    }

    // An image holding the kinds' blocks.
    void writeKinds(const UserDataKindList& kinds) {
        // ASSERT_TRUE needs a function that returns void. A failure leaves this helper and is
        // recorded, but does not by itself stop the calling test.
        ASSERT_TRUE(kinds_test::writeKindsImage(image, kinds));
    }

    // An image holding one hand-made block.
    template <class Content>
    void handBlock(const char* key, Content content) {
        ASSERT_TRUE(kinds_test::writeHandBlock(image, key, content));
    }

    // Declared first, so it is destroyed last: image gives up its memory while the heaps still
    // exist. The size is 4 * 2^20 = 4194304 bytes.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    // The clock moves only by advance(). Its unit is a ten-millionth of a second, so 25'000'000 is
    // 2.5 s and the start value is 1 s.
    z64test::ManualClock clock{10'000'000};
    ProgressKindsWorld world;
    ByteBuffer image;
};

// The order here is the order in which the round trip writes the blocks and later reads them back.
UserDataKindList progressKindsList() {
    UserDataKindList kinds;
    kinds.push_back(makeUserDataKind<UserDataEvent>());
    kinds.push_back(makeUserDataKind<UserDataMoney>());
    kinds.push_back(makeUserDataKind<UserDataTime>());
    kinds.push_back(makeUserDataKind<UserDataEventCheck>());
    kinds.push_back(makeUserDataKind<UserDataDate>());
    kinds.push_back(makeUserDataKind<UserDataGlobal>());
    kinds.push_back(makeUserDataKind<UserDataBonus>());
    kinds.push_back(makeUserDataKind<UserDataSystem>());
    kinds.push_back(makeUserDataKind<UserDataDLCBgm>());
    kinds.push_back(makeUserDataKind<UserDataAchievement>());
    return kinds;
}

// Fills every group with recognisable values, copies the state, writes it, wipes it as a new game
// would, loads it and compares. Values differ between entries where the format allows, so a
// shifted index shows up as a difference.
TEST_F(ProgressKindsTest, EveryGroupComesBackAfterANewGame) {
    // A changed state in every group.
    EventProgress& events = eventProgress();
    for (std::int32_t e = 0; e < kEventCount; ++e) {
        events.eventRecords[e] = EventRecord{static_cast<std::uint16_t>(e), 0xBEEF,
                                             static_cast<std::uint16_t>(e % 101), 7};
        events.execFlag[e] = static_cast<std::uint8_t>(e % 3 == 0);
        events.eventDates[e].setFromYmd(2, 5, 1 + e % 30, true);
    }
    // Flag 0 becomes -70000, which does not fit in 16 bits, so both a lost sign and a cut word
    // would be noticed.
    for (std::int32_t f = 0; f < kEventWorkFlags; ++f) events.eventFlag[f] = f * 1000 - 70000;
    // Loading events leaves this flag at 1 whatever the data held, as the first case of the table
    // below shows. It must be 1 before the save too, or the whole-block comparison would fail.
    events.eventFlag[kEventFlagPlayGo1] = 1;
    events.isDoneToday = 1;
    setEventCheck();
    // The weekday follows from the day number modulo 5: 417 = 83 * 5 + 2, hence the weekday 2
    // expected after the load.
    setCalendarDay(417);
    setClockTime(18, 45);
    // The period is set on its own because setClockTime does not change it: a later case sets
    // 21:10 and still finds period 1.
    setTimeZone(2);
    setPlaySeconds(3600);
    // Counting must start from the present clock value before the advance, so that exactly 2.5 s
    // are added to the 3600.
    restartPlayClock();
    clock.advance(25'000'000);  // 2.5 s of play before the save
    // Negative values check that the sign survives: word 20 holds -1540.
    for (std::int32_t w = 0; w < kGlobalWords; ++w) setGlobalWord(w, -w * 77);
    setMoneyBoth(1234, 99);
    UnlockSetsBlock& unlocks = unlockSetsBlock();
    // Bit n of a set lies in byte n / 8 at position n % 8, so 0x81 in byte 3 marks items 24 and
    // 31.
    unlocks.ipu[3] = 0x81;
    unlocks.bgm[26] = 0x1F;
    unlocks.movie[1] = 0x04;
    unlocks.buc[0] = 1;
    BonusBlock& bonus = userDataBonus();
    bonus.bonusSkill = 3;
    // All entries are equal on purpose. Loading spreads the first stored byte over the whole
    // array, so differing values could not come back.
    std::fill(std::begin(bonus.collectTimeBonus), std::end(bonus.collectTimeBonus), 6);
    bonus.battleExpBonus = 4321;
    bonus.mixExpBonus = -5;
    // These values live in the party block, not in BonusBlock, although the bonus kind saves them.
    // The first one is -9.
    for (std::int32_t i = 0; i < kBonusValues; ++i) userDataPartyValues().bonus[i] = i * i - 9;
    for (std::int32_t id = 0; id < kAchievementCount; ++id)
        for (std::int32_t v = 0; v < 5; ++v) setAchievementValue(id, v, id * 5 + v - 3);
    // Messages 0 and 632 are the first and the last that exist, so both ends of the bit set are
    // covered.
    setAchievementMessageShown(0);
    setAchievementMessageShown(632);
    // The installed packs and the clear-data flag decide which selections survive a load: pack 2
    // or 5 must be present, and slot 99 needs clear data because it is not below 20. Both
    // therefore stay set until after the load.
    g_progressKindsPacks.packs = {2, 5};
    setClearDataSaved(true);
    addMusicSelection(0, 2, 1);
    addMusicSelection(0, 5, 0);
    addMusicSelection(99, 5, 9);

    // These must be copies by value. events, unlocks and bonus are references to the live blocks,
    // which are wiped and reloaded before the comparison.
    const EventProgress savedEvents = events;
    const GlobalBlock savedGlobals = globalBlock();
    const UnlockSetsBlock savedUnlocks = unlocks;
    const BonusBlock savedBonus = bonus;
    const PartyValuesBlock savedValues = userDataPartyValues();
    const AchievementBlock savedAchievements = achievementBlock();
    const MusicSelectionBlock savedMusic = musicSelectionBlock();

    const UserDataKindList kinds = progressKindsList();
    writeKinds(kinds);
    // 3600 s plus 2.5 s gives 3602 whole seconds, so writing has updated the counter without an
    // explicit updatePlayTime call.
    EXPECT_EQ(getPlaySeconds(), 3602);  // the play time was brought up to date first

    // A new game, then the load.
    resetEventProgress();
    clearEventCheck();
    resetCalendar();
    resetPlayTime();
    resetGlobalBlock();
    resetMoney();
    std::memset(&unlocks, 0, sizeof unlocks);
    resetBonus();
    clearAchievementRecords();
    clearAllMusicSelections();
    // Drops the calls made while setting up and resetting, so that the final check sees those of
    // the load alone.
    world.calls.clear();
    // These 60 s would turn 3602 into 3662 if loading did not restart the play clock.
    clock.advance(600'000'000);  // time passing before the load is not play time
    for (const UserDataKindPtr& kind : kinds)
        EXPECT_EQ(readKindBlock(*kind, image), KindReadResult::read) << kind->keyName();

    EXPECT_EQ(std::memcmp(&events, &savedEvents, sizeof events), 0);
    EXPECT_EQ(getEventCheck(), 1);
    EXPECT_EQ(getCalendarDay(), 417);
    EXPECT_EQ(getCalendarDate().weekday, 2);
    EXPECT_EQ(getClockTime().hour, 18);
    EXPECT_EQ(getClockTime().minute, 45);
    EXPECT_EQ(getTimeZone(), 2);
    EXPECT_EQ(getPlaySeconds(), 3602);
    // One more second after the load must be counted, which shows that the clock is running again
    // and not merely stopped.
    clock.advance(10'000'000);
    updatePlayTime();
    EXPECT_EQ(getPlaySeconds(), 3603);  // counted from the load on
    EXPECT_EQ(std::memcmp(&globalBlock(), &savedGlobals, sizeof savedGlobals), 0);
    EXPECT_EQ(getMoneyEntry(0), 1234);
    EXPECT_EQ(getMoneyEntry(1), 99);
    EXPECT_EQ(std::memcmp(&unlocks, &savedUnlocks, sizeof unlocks), 0);
    EXPECT_EQ(std::memcmp(&bonus, &savedBonus, sizeof bonus), 0);
    // Only the bonus member is compared, as the party block also holds values that belong to other
    // kinds.
    EXPECT_EQ(std::memcmp(userDataPartyValues().bonus, savedValues.bonus, sizeof savedValues.bonus),
              0);
    EXPECT_EQ(std::memcmp(&achievementBlock(), &savedAchievements, sizeof savedAchievements), 0);
    EXPECT_EQ(std::memcmp(&musicSelectionBlock(), &savedMusic, sizeof savedMusic), 0);
    EXPECT_TRUE(hasMusicSelection(99, 5, 9));
    // The calendar display takes the loaded clock; the field's music cache is reset.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"date 417 18:45", "icon 2", "music cache"}));
}

// Checks the format byte by byte, since a round trip alone would also pass if writing and reading
// shared the same mistake.
TEST_F(ProgressKindsTest, BlocksHoldTheirExactBytes) {
    // Picture 196 is bit 4 of byte 24 of the 32-byte "ipu" array; nothing else is set.
    unlockSetsBlock().ipu[196 / 8] |= 1u << (196 % 8);
    UserDataKindList system;
    system.push_back(makeUserDataKind<UserDataSystem>());
    writeKinds(system);
    const std::uint32_t ipu = progressKindsItemsOf(image, "ipu");
    ASSERT_NE(ipu, 0u);
    // An array starts with its byte length as a big-endian word, so 32 is stored as 0, 0, 0, 32
    // and the payload begins four bytes after the key.
    std::vector<std::uint8_t> expected = {0, 0, 0, 32};
    expected.resize(4 + 32, 0);
    expected[4 + 24] = 0x10;
    EXPECT_EQ(progressKindsBytes(image, ipu, 36), expected);
    // A fresh set: the 197 picture bits (25 bytes) all zero.
    resetUnlockSets();
    writeKinds(system);
    // The 4 skips the length word; 25 bytes are needed for 197 bits, since 24 bytes hold just 192.
    const std::vector<std::uint8_t> fresh = progressKindsBytes(image, ipu + 4, 25);
    EXPECT_EQ(fresh, std::vector<std::uint8_t>(25, 0));

    // "date": five big-endian raw words, no sub-block.
    setCalendarDay(738);
    setClockTime(9, 5);
    setTimeZone(0);
    UserDataKindList date;
    date.push_back(makeUserDataKind<UserDataDate>());
    writeKinds(date);
    const std::uint32_t raw = progressKindsItemsOf(image, "date");
    // Going back 9 passes the 5 bytes of "date" with its terminator and the 4 bytes of the block
    // length. That length counts itself: 4 + 5 + 20 = 29, and it is little-endian, unlike the
    // content.
    EXPECT_EQ(progressKindsBytes(image, raw - 9, 4), (std::vector<std::uint8_t>{29, 0, 0, 0}));
    // The words are day, weekday, hour, minute and period. Day 738 is 0x02E2, and its weekday is
    // 738 % 5 = 3.
    EXPECT_EQ(
        progressKindsBytes(image, raw, 20),
        (std::vector<std::uint8_t>{0, 0, 2, 0xE2, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 0}));

    // "money": two raw words in their sub-block; the message set's bits from 633 on stay 0.
    setMoneyBoth(0x01020304, 7);
    // Sets bits 632 to 639 directly in the block, which the setter for single messages would not
    // do for numbers that do not exist.
    achievementBlock().messages[79] = 0xFF;
    UserDataKindList two;
    two.push_back(makeUserDataKind<UserDataMoney>());
    two.push_back(makeUserDataKind<UserDataAchievement>());
    writeKinds(two);
    // The first hit is the key of the block itself. The sub-block then adds a 4-byte length and
    // its own key "money" of 6 bytes before the two words.
    const std::uint32_t money = progressKindsItemsOf(image, "money") + 4 + 6;
    EXPECT_EQ(progressKindsBytes(image, money, 8),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 7}));
    const std::uint32_t message = progressKindsItemsOf(image, "message");
    EXPECT_EQ(progressKindsBytes(image, message, 4), (std::vector<std::uint8_t>{0, 0, 0, 80}));
    // Skips the 4-byte length to reach the last of the 80 bytes. Of the 0xFF in memory only bit 0,
    // message 632, is written.
    EXPECT_EQ(image.getData()[message + 4 + 79], 0x01);
}

// Writers of hand-made content.
void progressKindsArray(SaveImageCursor& c, const char* key, const std::vector<std::int32_t>& v) {
    // The length is in bytes, hence the factor 4. The final 4 is the element size, by which the
    // words get their byte order.
    c.writeNamedArray(key, v.data(), static_cast<std::uint32_t>(v.size() * 4), 4);
}

void progressKindsBytesArray(SaveImageCursor& c, const char* key,
                             const std::vector<std::uint8_t>& v) {
    // With an element size of 1 the bytes are stored in the order given.
    c.writeNamedArray(key, v.data(), static_cast<std::uint32_t>(v.size()), 1);
}

// A length word of 0x100000 followed by four bytes.
void progressKindsRefusedArray(SaveImageCursor& c) {
    // The limit itself is already refused, so this is the smallest length that makes an array read
    // fail for its size.
    const std::uint32_t length = kSaveArrayLengthLimit;
    c.writeRaw(&length, 4, 4);
    const std::uint32_t word = 0x55555555;
    c.writeRaw(&word, 4, 4);
}

// One row of the table. The loop runs prepare, make, content, the read and check in that order;
// the members are plain function pointers, so rows share state only through the global blocks.
struct ProgressKindsCase {
    const char* name;
    UserDataKindPtr (*make)();
    void (*prepare)();
    void (*content)(SaveImageCursor&);
    KindReadResult expected;
    void (*check)();
};

TEST_F(ProgressKindsTest, MissingShortAndRefusedDataAreFilledAsStated) {
    const ProgressKindsCase cases[] = {
        {"event without date or executed flags: Year 1 Month 1 Day 1 and nothing run",
         progressKindsMake<UserDataEvent>,
         [] {
             // Event 12 is marked as run with a date of its own, so the check can tell cleared
             // dates and flags from ones never touched.
             setEventExecutedAt(12, true, GameDate{500, 0}, 0);
             setEventFlagSilently(kEventFlagPlayGo1, 0);
         },
         [](SaveImageCursor& c) {
             progressKindsArray(c, "eventFlag", {4, 5});
         },
         KindReadResult::read,
         [] {
             for (std::int32_t e = 0; e < kEventCount; ++e) {
                 // Day number 360 is Year 1 Month 1 Day 1, the default for a date that the data
                 // does not supply.
                 ASSERT_EQ(eventProgress().eventDates[e].day, 360) << e;
                 ASSERT_EQ(eventProgress().eventDates[e].weekday, 0) << e;
                 ASSERT_FALSE(isEventExecuted(e)) << e;
             }
             EXPECT_EQ(getEventExecCount(12), 1);  // "short" absent: the records stay
             EXPECT_EQ(getEventFlag(0), 4);
             EXPECT_EQ(getEventFlag(1), 5);
             EXPECT_EQ(getEventFlag(2), 0);  // a short array is zero-filled
             EXPECT_EQ(getEventFlag(kEventFlagPlayGo1), 1);
         }},
        {"event dates of two records: the rest Year 1 Month 1 Day 1",
         progressKindsMake<UserDataEvent>, [] {},
         [](SaveImageCursor& c) {
             // A date record is two words, day and weekday: {100, 0} and {7, 2} are complete,
             // while the 55 has no partner.
             progressKindsArray(c, "date", {100, 0, 7, 2, 55});
         },
         KindReadResult::read,
         [] {
             EXPECT_EQ(eventProgress().eventDates[0].day, 100);
             EXPECT_EQ(eventProgress().eventDates[1].day, 7);
             EXPECT_EQ(eventProgress().eventDates[1].weekday, 2);
             EXPECT_EQ(eventProgress().eventDates[2].day, 360);  // half a record is not one
             EXPECT_EQ(eventProgress().eventDates[kEventCount - 1].day, 360);
         }},
        {"date: the stored weekday 3 of day 10 is recomputed", progressKindsMake<UserDataDate>,
         [] {},
         [](SaveImageCursor& c) {
             // Day 10 gives weekday 10 % 5 = 0, so the stored 3 must not survive.
             const std::int32_t words[5] = {10, 3, 6, 30, 0};
             c.writeRaw(words, sizeof words, 4);
         },
         KindReadResult::read,
         [] {
             EXPECT_EQ(getCalendarDay(), 10);
             EXPECT_EQ(getCalendarDate().weekday, 0);
             EXPECT_EQ(getClockTime().hour, 6);
             EXPECT_EQ(getClockTime().minute, 30);
             EXPECT_EQ(getTimeZone(), 0);
         }},
        {"date of day and weekday only: the clock stays; a negative day reads as 0",
         progressKindsMake<UserDataDate>, [] { setClockTime(21, 10); },
         [](SaveImageCursor& c) {
             // Two complete words, then two stray bytes: the hour cannot be formed, so hour,
             // minute and period keep the values they had.
             const std::int32_t words[2] = {-7, 1};
             c.writeRaw(words, sizeof words, 4);
             c.writeRaw("\x01\x02", 2, 1);  // half a word of the hour
         },
         KindReadResult::read,
         [] {
             EXPECT_EQ(getCalendarDay(), 0);
             EXPECT_EQ(getCalendarDate().weekday, 0);
             EXPECT_EQ(getClockTime().hour, 21);
             EXPECT_EQ(getClockTime().minute, 10);
             EXPECT_EQ(getTimeZone(), 1);  // the new game's period of 12:00
         }},
        {"bonus: one gathering-time byte for all, missing values cleared",
         progressKindsMake<UserDataBonus>,
         [] {
             userDataBonus().bonusSkill = 4;
             userDataPartyValues().bonus[127] = 8;
             userDataBonus().battleExpBonus = 50;
             userDataBonus().mixExpBonus = 60;
         },
         [](SaveImageCursor& c) {
             // Just the first byte counts: the 5 goes to every entry, and the 9 at index 3 must
             // have no effect.
             std::vector<std::uint8_t> collect(25, 0);
             collect[0] = 5;
             collect[3] = 9;
             progressKindsBytesArray(c, "collectTimeBonus", collect);
             progressKindsArray(c, "mixExp", {12});
         },
         KindReadResult::read,
         [] {
             for (std::uint8_t b : userDataBonus().collectTimeBonus) ASSERT_EQ(b, 5);
             EXPECT_EQ(userDataBonus().bonusSkill, 0);
             EXPECT_EQ(userDataPartyValues().bonus[127], 0);
             EXPECT_EQ(getBattleExpBonus(), 0);
             EXPECT_EQ(getMixExpBonus(), 12);
         }},
        {"global of 40 bytes: words 10..20 zero", progressKindsMake<UserDataGlobal>,
         [] { setGlobalWord(20, 99); },
         [](SaveImageCursor& c) {
             // Ten words are 40 bytes; the array has no key of its own and lies directly in the
             // block.
             std::vector<std::int32_t> words(10);
             for (std::int32_t i = 0; i < 10; ++i) words[i] = 100 + i;
             c.writeArray(words.data(), 40, 4);
         },
         KindReadResult::read,
         [] {
             for (std::int32_t w = 0; w < 10; ++w) ASSERT_EQ(getGlobalWord(w), 100 + w);
             for (std::int32_t w = 10; w < kGlobalWords; ++w) ASSERT_EQ(getGlobalWord(w), 0);
         }},
        {"global of a refused length fails and changes nothing", progressKindsMake<UserDataGlobal>,
         [] {}, progressKindsRefusedArray, KindReadResult::failed,
         [] {
             // The values -1 and 10 are those resetGlobalBlock sets, so finding them shows that
             // the failed read wrote nothing.
             EXPECT_EQ(getGlobalWord(0), -1);
             EXPECT_EQ(getGlobalWord(kGlobalFieldMixUses), 10);
         }},
        {"event check of length 0 reads 0", progressKindsMake<UserDataEventCheck>,
         [] { setEventCheck(); }, [](SaveImageCursor& c) { c.writeArray(nullptr, 0, 1); },
         KindReadResult::read, [] { EXPECT_EQ(getEventCheck(), 0); }},
        {"event check of a refused length fails", progressKindsMake<UserDataEventCheck>,
         [] { setEventCheck(); }, progressKindsRefusedArray, KindReadResult::failed,
         [] { EXPECT_EQ(getEventCheck(), 1); }},
        {"event check of a cut length word still reads", progressKindsMake<UserDataEventCheck>,
         [] { setEventCheck(); }, [](SaveImageCursor& c) { c.writeRaw("\0\0", 2, 1); },
         KindReadResult::read, [] { EXPECT_EQ(getEventCheck(), 1); }},
        {"money with one word: the second entry stays", progressKindsMake<UserDataMoney>,
         [] { setMoneyBoth(1, 2); },
         [](SaveImageCursor& c) {
             // Raw data has no length word, so the 4 bytes present are all there is: the first
             // entry is replaced and the second is left alone, not cleared.
             const std::int32_t first = 777;
             c.writeNamedRaw("money", &first, 4, 4);
         },
         KindReadResult::read,
         [] {
             EXPECT_EQ(getMoneyEntry(0), 777);
             EXPECT_EQ(getMoneyEntry(1), 2);
         }},
        {"achievement saveSpace of 100 bytes: 25 values, the rest zero",
         progressKindsMake<UserDataAchievement>,
         [] {
             // Fills value 4 of every achievement, because a short array must clear it as well,
             // unlike an absent one.
             for (std::int32_t id = 0; id < kAchievementCount; ++id) setAchievementValue(id, 4, 9);
             setAchievementMessageShown(10);
         },
         [](SaveImageCursor& c) {
             std::vector<std::int32_t> values(25);
             for (std::int32_t i = 0; i < 25; ++i) values[i] = i + 1;
             progressKindsArray(c, "saveSpace", values);
         },
         KindReadResult::read,
         [] {
             for (std::int32_t i = 0; i < 25; ++i)
                 ASSERT_EQ(getAchievementValue(i / 5, i % 5), i + 1) << i;
             for (std::int32_t id = 5; id < kAchievementCount; ++id)
                 for (std::int32_t v = 0; v < 5; ++v) ASSERT_EQ(getAchievementValue(id, v), 0);
             EXPECT_EQ(countAchievementMessages(), 0);  // no "message": none shown
         }},
        {"achievement without saveSpace: values 0..3 cleared, the event kind kept",
         progressKindsMake<UserDataAchievement>,
         [] {
             for (std::int32_t v = 0; v < 5; ++v) setAchievementValue(7, v, 3);
         },
         [](SaveImageCursor& c) {
             std::vector<std::uint8_t> messages(80, 0);
             messages[1] = 0x02;   // message 9
             messages[79] = 0xFF;  // bits 632..639: only 632 exists
             progressKindsBytesArray(c, "message", messages);
         },
         KindReadResult::read,
         [] {
             for (std::int32_t v = 0; v < 4; ++v) EXPECT_EQ(getAchievementValue(7, v), 0);
             // Value 4 is the event kind, which an absent "saveSpace" leaves alone while values 0
             // to 3 are cleared.
             EXPECT_EQ(getAchievementValue(7, 4), 3);
             EXPECT_TRUE(isAchievementMessageShown(9));
             EXPECT_TRUE(isAchievementMessageShown(632));
             EXPECT_EQ(countAchievementMessages(), 2);
             EXPECT_EQ(achievementBlock().messages[79], 0x01);
         }},
        {"dlcbgm before clear data: slots from 20 on and packs not installed are emptied",
         progressKindsMake<UserDataDLCBgm>, [] { g_progressKindsPacks.packs = {7}; },
         [](SaveImageCursor& c) {
             // 2000 words are 100 slots of 10 pairs, each pair a pack and a variant; -1 marks an
             // empty one. Pair p of slot s therefore starts at 20 * s + 2 * p.
             std::vector<std::int32_t> pairs(2000, -1);
             pairs[20 * 3] = 7;  // slot 3: pack 7, variant 0
             pairs[20 * 3 + 1] = 0;
             pairs[20 * 4] = 8;  // slot 4: pack 8 is not installed
             pairs[20 * 4 + 1] = 1;
             pairs[20 * 25] = 7;  // slot 25
             pairs[20 * 25 + 1] = 0;
             pairs[20 * 19] = 7;  // the last free slot
             pairs[20 * 19 + 1] = 2;
             pairs[20 * 20] = 7;  // the first slot that needs clear data
             pairs[20 * 20 + 1] = 3;
             progressKindsArray(c, "m_dlcbgm_data", pairs);
         },
         KindReadResult::read,
         [] {
             EXPECT_TRUE(hasMusicSelection(3, 7, 0));
             EXPECT_TRUE(hasMusicSelection(19, 7, 2));
             EXPECT_FALSE(musicSlotHasSelection(20));
             EXPECT_FALSE(musicSlotHasSelection(4));
             // Both halves of a refused pair become -1, so no variant is left without its pack.
             EXPECT_EQ(getMusicSlot(4)[0].track, -1);
             EXPECT_EQ(getMusicSlot(4)[0].variant, -1);
             EXPECT_EQ(getMusicSlot(25)[0].track, -1);
             EXPECT_EQ(getMusicSlot(25)[0].variant, -1);
         }},
        {"dlcbgm after clear data keeps slot 25 of an installed pack",
         progressKindsMake<UserDataDLCBgm>,
         [] {
             g_progressKindsPacks.packs = {7};
             setClearDataSaved(true);
         },
         [](SaveImageCursor& c) {
             std::vector<std::int32_t> pairs(2000, -1);
             // Index 502 is the second pair of slot 25. The first pair stays empty, which shows
             // that a gap before a selection is kept.
             pairs[20 * 25 + 2] = 7;  // slot 25, pair 1
             pairs[20 * 25 + 3] = 4;
             // Clear data opens slot 30, but pack 8 is not installed, so the selection is still
             // emptied.
             pairs[20 * 30] = 8;
             pairs[20 * 30 + 1] = 4;
             progressKindsArray(c, "m_dlcbgm_data", pairs);
         },
         KindReadResult::read,
         [] {
             EXPECT_EQ(getMusicSlot(25)[1].track, 7);
             EXPECT_EQ(getMusicSlot(25)[1].variant, 4);
             EXPECT_FALSE(musicSlotHasSelection(30));
         }},
        {"dlcbgm without any pack installed empties every slot", progressKindsMake<UserDataDLCBgm>,
         [] { setClearDataSaved(true); },
         [](SaveImageCursor& c) {
             // The reset before each case has removed all packs, so even pack 0 does not count as
             // installed.
             std::vector<std::int32_t> pairs(2000, 0);  // pack 0 everywhere
             progressKindsArray(c, "m_dlcbgm_data", pairs);
         },
         KindReadResult::read, [] { EXPECT_FALSE(anyMusicSelection()); }},
    };
    for (const ProgressKindsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before prepare, which relies on a fresh state and may install packs or set the
        // clear-data flag for its own case.
        progressKindsResetAll();
        c.prepare();
        UserDataKindPtr kind = c.make();
        // The block gets the key of the kind under test, so that readKindBlock finds it; the
        // content comes from the row.
        handBlock(kind->keyName(), c.content);
        EXPECT_EQ(readKindBlock(*kind, image), c.expected);
        // Holds for failed reads as well: each sub-block opened during the read must have been
        // closed again.
        EXPECT_TRUE(kind->openBlocks().empty());
        // An ASSERT inside check ends that lambda alone, so the remaining rows still run.
        c.check();
    }
}

}  // namespace
