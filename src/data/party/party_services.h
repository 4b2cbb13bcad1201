// What the party, monster, friendship and navigator rules ask of the areas above the data
// tables: the save data's party records, roster, formation and growth words, bonus values, the
// player character, doll-making values, event flags, achievements, monster knowledge,
// friendship and the calendar; and the event area's follower rebuild and enemy groups, the
// field's enemy placements and current map, the options' difficulty and synthesis's recipe
// ideas. Installed like the item services (item_services.h): the save data's part by the
// application's initialise, the world part by the program's entry; tests install their own. The
// neutral services have no records and no words (null), know no events, unlock nothing and
// answer 0 or false. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace vantor {

class PartyMember;
struct ItemInstance;

constexpr std::int32_t kPartyMembers = 9;
constexpr std::int32_t kGrowthPositions = 480;
constexpr std::int32_t kRosterSlots = 12;
constexpr std::int32_t kFormationSlots = 4;

// The saved growth words.
struct GrowthWords {
    std::int16_t usedPoints[kPartyMembers];
    std::int16_t earnedPoints[kPartyMembers];
    std::int16_t accumulator[kPartyMembers];  // growth experience, normally 0..2499
    std::int8_t entryLevel[kGrowthPositions];
    std::uint8_t entryMark[kGrowthPositions];
};

// The saved roster and formation words (party index 0..8, -1 empty).
struct RosterWords {
    std::int32_t roster[kRosterSlots];
    std::int32_t formation[kFormationSlots];
};

class PartySaveServices {
public:
    virtual ~PartySaveServices() = default;
    // The record of party index 0..8; null outside (and here).
    virtual PartyMember* partyData(std::int32_t) { return nullptr; }
    // The player character's party index; -1 here.
    virtual std::int32_t playerCharaId() { return -1; }
    // Bonus value 0..127 (2: level-cap bonus; 4..38 the player character's stat bonuses; 16 also
    // its skill MP reduction); 0 here.
    virtual std::int32_t bonusValue(std::int32_t) { return 0; }
    // Doll-making value 0..6; 0 here.
    virtual std::int32_t dollmakeSelection(std::int32_t) { return 0; }
    virtual bool isEventExecuted(std::int32_t) { return false; }
    virtual void setEventExecuted(std::int32_t, bool) {}
    // Sets member i's joined mark (the player character's is never cleared).
    virtual void setMemberJoined(std::int32_t, bool) {}
    // Shared item slot 0..4 (party index 0's slots 9..13); null outside (and here).
    virtual ItemInstance* sharedItemSlot(std::int32_t) { return nullptr; }
    virtual GrowthWords* growthWords() { return nullptr; }
    virtual RosterWords* rosterWords() { return nullptr; }
    // Unlocks store achievement n (at most once per run).
    virtual void unlockAchievement(std::int32_t) {}
    // True when event e has run (or e is -1 and flag is false) and event f has not (or f is -1
    // or outside 0..1314).
    virtual bool eventConditionMet(std::int32_t, std::int32_t, bool) { return false; }
    // The player's knowledge level of monster 0..176; 0 here.
    virtual std::int32_t monsterKnowledge(std::int32_t) { return 0; }
    // Friendship of friend 0..13: points, presented mark, calendar day of the last present;
    // and the calendar day of the last return gift. 0 here.
    virtual float friendshipPoint(std::int32_t) { return 0.0f; }
    virtual bool isFriendGiftPresented(std::int32_t) { return false; }
    virtual std::int32_t friendGiftDay(std::int32_t) { return 0; }
    virtual std::int32_t returnGiftDay() { return 0; }
    // The in-game calendar's day number and time-of-day period 0..3; 0 here.
    virtual std::int32_t calendarDay() { return 0; }
    virtual std::int32_t timeZone() { return 0; }
};

// One enemy placement of the field (words as the field keeps them: 5..8 the four enemy groups,
// 12 the required event, 15 and 16 further conditions, 18 the field map; -1 none).
struct EnemyPlacement {
    std::int32_t words[23];
};
constexpr std::int32_t kEnemyPlacements = 685;

class PartyWorldServices {
public:
    virtual ~PartyWorldServices() = default;
    // Rebuilds the field's follower characters.
    virtual void prepareCharaRegistry(std::int32_t, std::int32_t, std::int32_t) {}
    // The options' difficulty 0..4; 0 here.
    virtual std::int32_t difficulty() { return 0; }
    // Whether the enemy group table has a row with group g and monster m; false here.
    virtual bool enemyGroupHasMonster(std::int32_t, std::int32_t) { return false; }
    // Enemy placement 0..684; null outside (and here).
    virtual const EnemyPlacement* enemyPlacement(std::int32_t) { return nullptr; }
    // Appends the ids of the placements whose map is m.
    virtual void enemyPlacementsOfMap(std::int32_t, std::vector<std::int32_t>&) {}
    // The learning state 0..7 of recipe idea 0..555; 0 here.
    virtual std::int32_t recipeIdeaState(std::int32_t) { return 0; }
    // True when a field world exists and its current map index is 0; false here.
    virtual bool isCurrentFieldMapZero() { return false; }
};

PartySaveServices& partySaveServices();
PartyWorldServices& partyWorldServices();
// Installs services that outlive their use; null restores the neutral ones.
void setPartySaveServices(PartySaveServices* services);
void setPartyWorldServices(PartyWorldServices* services);

}  // namespace vantor
