// The event, calendar, clock, play-time, global, money, unlock, reward, achievement and
// music-selection kinds.
#include <cstdint>
#include <cstring>
#include <limits>

#include "save/achievement/achievement_records.h"
#include "save/image/item_unit_convert.h"
#include "save/image/music_pack_services.h"
#include "save/image/system_data.h"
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

namespace {

// Music slots from this one on hold choices only once clear data was saved.
constexpr std::int32_t kProgressFreeMusicSlots = 20;
// Bits of the last message byte that lie inside the message set.
constexpr std::uint8_t kProgressLastMessageMask =
    static_cast<std::uint8_t>((1u << (kAchievementMessages % 8)) - 1u);

// An array at the cursor by the common rule; 'refused' is set when its length word was there and
// held 0x100000 or more.
std::uint32_t progressReadArray(SaveImageCursor& cursor, void* dest, std::uint32_t capacity,
                                std::uint32_t elementSize, bool& refused) {
    constexpr std::uint32_t kNoLength = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t length = kNoLength;
    const std::uint32_t start = cursor.position();
    const std::uint32_t copied = readArrayCounted(cursor, dest, capacity, elementSize, &length);
    refused = length == kNoLength && cursor.position() - start == 4;
    return copied;
}

// One raw 32-bit value; false (value untouched) when the block ends before its four bytes.
bool progressReadWord(SaveImageCursor& cursor, std::int32_t& value) {
    std::int32_t word = 0;
    if (!cursor.readRaw(&word, 4, 4)) return false;
    value = word;
    return true;
}

}  // namespace

// "event": the records, executed flags, dates and work flags of the events and the done-today
// marker.

void UserDataEvent::write() {
    const EventProgress& p = eventProgress();
    writeNamedArray("short", p.eventRecords, sizeof p.eventRecords, 2);
    writeNamedArray("execFlag", p.execFlag, sizeof p.execFlag, 1);
    writeNamedArray("date", p.eventDates, sizeof p.eventDates, 4);
    writeNamedArray("eventFlag", p.eventFlag, sizeof p.eventFlag, 4);
    writeNamedRaw("isDoneToday", &p.isDoneToday, 1, 1);
}

bool UserDataEvent::read() {
    EventProgress& p = eventProgress();
    readNamedArray("short", p.eventRecords, sizeof p.eventRecords, 2);
    if (findBlock("execFlag")) {
        readArray(p.execFlag, sizeof p.execFlag, 1);
        leaveBlock();
    } else {
        // Absent: nothing has run.
        std::memset(p.execFlag, 0, sizeof p.execFlag);
    }
    std::uint32_t datesRead = 0;
    if (findBlock("date")) {
        datesRead = readArrayCounted(*this, p.eventDates, sizeof p.eventDates, 4);
        leaveBlock();
    }
    for (std::int32_t e = static_cast<std::int32_t>(datesRead / sizeof(GameDate)); e < kEventCount;
         ++e)
        p.eventDates[e].setFromYmd(1, 1, 1, true);
    readNamedArray("eventFlag", p.eventFlag, sizeof p.eventFlag, 4);
    if (findBlock("isDoneToday")) {
        readRaw(&p.isDoneToday, 1, 1);
        leaveBlock();
    }
    p.eventFlag[kEventFlagPlayGo1] = 1;
    return true;
}

// "event_check": the pending event-check marker.

void UserDataEventCheck::write() {
    const EventCheckBlock& b = eventCheckBlock();
    writeArray(&b.eventCheck, 1, 1);
}

bool UserDataEventCheck::read() {
    bool refused = false;
    progressReadArray(*this, &eventCheckBlock().eventCheck, 1, 1, refused);
    return !refused;
}

// "date": day, weekday, hour, minute and period as raw words.

void UserDataDate::write() {
    const GameDate date = getCalendarDate();
    const TimeOfDay time = getClockTime();
    const std::int32_t words[5] = {date.day, date.weekday, time.hour, time.minute, getTimeZone()};
    writeRaw(words, sizeof words, 4);
}

bool UserDataDate::read() {
    std::int32_t day = getCalendarDay();
    std::int32_t weekday = 0;  // recomputed from the day
    TimeOfDay time = getClockTime();
    std::int32_t period = getTimeZone();
    if (progressReadWord(*this, day)) {
        // The day number is never negative (a negative one would give a negative weekday).
        setCalendarDay(day < 0 ? 0 : day);
    }
    progressReadWord(*this, weekday);
    if (progressReadWord(*this, time.hour)) setClockTime(time.hour, time.minute);
    if (progressReadWord(*this, time.minute)) setClockTime(time.hour, time.minute);
    if (progressReadWord(*this, period)) setTimeZone(period);
    // The calendar display takes the loaded clock.
    ClockWorldServices& world = clockWorldServices();
    const TimeOfDay now = getClockTime();
    world.showCalendarDateTime(getCalendarDay(), now.hour, now.minute);
    world.showTimeOfDayIcon(getTimeZone());
    return true;
}

// "time": the play time in seconds.

void UserDataTime::write() {
    updatePlayTime();
    const std::int32_t seconds = getPlaySeconds();
    writeArray(&seconds, 4, 4);
}

bool UserDataTime::read() {
    std::int32_t seconds = getPlaySeconds();
    readArray(&seconds, 4, 4);
    setPlaySeconds(seconds);
    restartPlayClock();
    return true;
}

// "global": the 21 global words.

void UserDataGlobal::write() {
    const GlobalBlock& g = globalBlock();
    writeArray(g.globalWords, sizeof g.globalWords, 4);
}

bool UserDataGlobal::read() {
    GlobalBlock& g = globalBlock();
    bool refused = false;
    progressReadArray(*this, g.globalWords, sizeof g.globalWords, 4, refused);
    return !refused;
}

// "money": both characters' money.

void UserDataMoney::write() {
    const std::int32_t money[kMoneyEntries] = {getMoneyEntry(0), getMoneyEntry(1)};
    writeNamedRaw("money", money, sizeof money, 4);
}

bool UserDataMoney::read() {
    if (!findBlock("money")) return true;
    std::int32_t first = getMoneyEntry(0);
    std::int32_t second = getMoneyEntry(1);
    progressReadWord(*this, first);
    progressReadWord(*this, second);
    setMoneyBoth(first, second);
    leaveBlock();
    return true;
}

// "system": the unlock sets.

void UserDataSystem::write() {
    const UnlockSetsBlock& u = unlockSetsBlock();
    writeNamedArray("ipu", u.ipu, sizeof u.ipu, 1);
    writeNamedArray("bgm", u.bgm, sizeof u.bgm, 1);
    writeNamedArray("movie", u.movie, sizeof u.movie, 1);
    writeNamedArray("buc", u.buc, sizeof u.buc, 1);
}

bool UserDataSystem::read() {
    UnlockSetsBlock& u = unlockSetsBlock();
    readNamedArray("ipu", u.ipu, sizeof u.ipu, 1);
    readNamedArray("bgm", u.bgm, sizeof u.bgm, 1);
    readNamedArray("movie", u.movie, sizeof u.movie, 1);
    readNamedArray("buc", u.buc, sizeof u.buc, 1);
    return true;
}

// "bonus": the bonus skill, the reward values, the gathering-time bonus and the pending bonus
// experience.

void UserDataBonus::write() {
    const BonusBlock& b = userDataBonus();
    const PartyValuesBlock& values = userDataPartyValues();
    writeNamedArray("skill", &b.bonusSkill, 1, 1);
    writeNamedArray("value", values.bonus, sizeof values.bonus, 4);
    writeNamedArray("collectTimeBonus", b.collectTimeBonus, sizeof b.collectTimeBonus, 1);
    writeNamedArray("battleExp", &b.battleExpBonus, 4, 4);
    writeNamedArray("mixExp", &b.mixExpBonus, 4, 4);
}

bool UserDataBonus::read() {
    BonusBlock& b = userDataBonus();
    PartyValuesBlock& values = userDataPartyValues();
    if (findBlock("skill")) {
        readArray(&b.bonusSkill, 1, 1);
        leaveBlock();
    } else {
        b.bonusSkill = 0;
    }
    if (findBlock("value")) {
        readArray(values.bonus, sizeof values.bonus, 4);
        leaveBlock();
    } else {
        std::memset(values.bonus, 0, sizeof values.bonus);
    }
    if (findBlock("collectTimeBonus")) {
        readArray(b.collectTimeBonus, sizeof b.collectTimeBonus, 1);
        leaveBlock();
    } else {
        std::memset(b.collectTimeBonus, 0, sizeof b.collectTimeBonus);
    }
    // One bonus for every gathering time.
    for (std::int32_t i = 1; i < kCollectTimeBonuses; ++i)
        b.collectTimeBonus[i] = b.collectTimeBonus[0];
    b.battleExpBonus = 0;
    b.mixExpBonus = 0;
    readNamedArray("battleExp", &b.battleExpBonus, 4, 4);
    readNamedArray("mixExp", &b.mixExpBonus, 4, 4);
    return true;
}

// "achievement": the per-achievement records and the messages shown.

void UserDataAchievement::write() {
    const AchievementBlock& a = achievementBlock();
    writeNamedArray("saveSpace", a.records, sizeof a.records, 4);
    std::uint8_t messages[kAchievementMessageBytes];
    std::memcpy(messages, a.messages, sizeof messages);
    messages[kAchievementMessageBytes - 1] &= kProgressLastMessageMask;
    writeNamedArray("message", messages, sizeof messages, 1);
}

bool UserDataAchievement::read() {
    AchievementBlock& a = achievementBlock();
    clearAchievementRecords();
    readNamedArray("saveSpace", a.records, sizeof a.records, 4);
    std::uint8_t messages[kAchievementMessageBytes] = {};
    readNamedArray("message", messages, sizeof messages, 1);
    messages[kAchievementMessageBytes - 1] &= kProgressLastMessageMask;
    std::memcpy(a.messages, messages, sizeof messages);
    return true;
}

// "dlcbgm": the music selections, kept only for installed music packs.

void UserDataDLCBgm::write() {
    const MusicSelectionBlock& m = musicSelectionBlock();
    writeNamedArray("m_dlcbgm_data", m.musicSelections, sizeof m.musicSelections, 4);
}

bool UserDataDLCBgm::read() {
    MusicSelectionBlock& m = musicSelectionBlock();
    readNamedArray("m_dlcbgm_data", m.musicSelections, sizeof m.musicSelections, 4);
    MusicPackServices& packs = musicPackServices();
    const bool clearDataSaved = isClearDataSaved();
    const bool anyPack = packs.packCount() > 0;
    for (std::int32_t slot = 0; slot < kMusicSlots; ++slot) {
        const bool slotOpen = slot < kProgressFreeMusicSlots || clearDataSaved;
        for (MusicPair& pair : m.musicSelections[slot]) {
            // The first value of a pair names its music pack.
            if (!slotOpen || !anyPack || !packs.hasPack(pair.track)) pair = MusicPair{-1, -1};
        }
    }
    clockWorldServices().resetFieldMusicCache();
    return true;
}
