// What the party rules ask of the areas above the data tables: the save data's party records,
// roster, formation and growth words, bonus values, the player character, doll-making values,
// event flags and achievements, and the event area's follower rebuild. Installed like the item
// services (item_services.h): the save data's part by the application's initialise, the event
// area's by the program's entry; tests install their own. The neutral services have no records
// and no words (null), know no events and unlock nothing. Game thread only.
#pragma once

#include <cstdint>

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
};

class PartyWorldServices {
public:
    virtual ~PartyWorldServices() = default;
    // Rebuilds the field's follower characters.
    virtual void prepareCharaRegistry(std::int32_t, std::int32_t, std::int32_t) {}
};

PartySaveServices& partySaveServices();
PartyWorldServices& partyWorldServices();
// Installs services that outlive their use; null restores the neutral ones.
void setPartySaveServices(PartySaveServices* services);
void setPartyWorldServices(PartyWorldServices* services);

}  // namespace vantor
