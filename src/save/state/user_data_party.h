// The user data's party state: the nine member records, the roster and formation words, the
// shared item slots, the player character's index, the growth words, the bonus values, the
// doll-making values and the event executed flags; and the party rules' save services that
// answer from it and from the knowledge, friendship and calendar state. One block per process in
// static storage. Game thread only.
#pragma once

#include <cstdint>

#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"

constexpr std::int32_t kSharedItemSlots = 5;
constexpr std::int32_t kBonusValues = 128;
constexpr std::int32_t kDollmakeValues = 7;
constexpr std::int32_t kEventFlags = 1315;

struct PartyStateBlock {
    // Empty roster and formation, empty shared slots, player index 0.
    PartyStateBlock();

    vantor::PartyMember members[vantor::kPartyMembers];
    vantor::RosterWords words;  // roster and formation, -1 empty
    vantor::ItemInstance shared[kSharedItemSlots];
    std::int32_t playerCharaId = 0;
};

struct PartyValuesBlock {
    vantor::GrowthWords grow;
    std::int32_t bonus[kBonusValues];
    std::int32_t dollmake[kDollmakeValues];
    std::uint8_t eventExecuted[kEventFlags];
};

PartyStateBlock& userDataParty();
PartyValuesBlock& userDataPartyValues();

// The record of party index 0..8; null outside.
vantor::PartyMember* getPartyData(std::int32_t i);
std::int32_t getPlayerCharaId();
// Member i's joined mark through setJoined; the player character's mark is never cleared and an
// unchanged mark is left alone.
void setMemberJoined(std::int32_t i, bool b);
// Shared slot 0..4; null outside.
vantor::ItemInstance* getSharedItemSlot(std::int32_t s);
// Stores newItem in slot s (null empties it) and returns the old record; outside 0..4 nothing is
// stored and an empty record is returned.
vantor::ItemInstance swapSharedItemSlot(std::int32_t s, const vantor::ItemInstance* newItem);
// Bonus value 0..127; 0 outside.
std::int32_t getBonusValue(std::int32_t i);
// Doll-making value 0..6; 0 outside (7 included).
std::int32_t getDollmakeSelection(std::int32_t i);
// Event e 0..1314; false for any other number.
bool isEventExecuted(std::int32_t e);
void setEventExecuted(std::int32_t e, bool b);
// True when event e has run (or e is -1 and flag is false) and event f has not (or f is -1 or
// outside 0..1314).
bool eventConditionMet(std::int32_t e, std::int32_t f, bool flag);

// New game: growth words 0 but every member's (used, earned) pair (0, 10); bonus, doll-making
// and event values 0; shared slots empty; player index 0; roster empty, formation (0, -1, -1,
// -1); every member set up from its initial row.
void resetPartyState();

class SavePartyServices : public vantor::PartySaveServices {
public:
    vantor::PartyMember* partyData(std::int32_t i) override;
    std::int32_t playerCharaId() override;
    std::int32_t bonusValue(std::int32_t i) override;
    std::int32_t dollmakeSelection(std::int32_t i) override;
    bool isEventExecuted(std::int32_t e) override;
    void setEventExecuted(std::int32_t e, bool b) override;
    void setMemberJoined(std::int32_t i, bool b) override;
    vantor::ItemInstance* sharedItemSlot(std::int32_t s) override;
    vantor::GrowthWords* growthWords() override;
    vantor::RosterWords* rosterWords() override;
    void unlockAchievement(std::int32_t n) override;
    bool eventConditionMet(std::int32_t e, std::int32_t f, bool flag) override;
    std::int32_t monsterKnowledge(std::int32_t m) override;
    float friendshipPoint(std::int32_t f) override;
    bool isFriendGiftPresented(std::int32_t f) override;
    std::int32_t friendGiftDay(std::int32_t f) override;
    std::int32_t returnGiftDay() override;
    std::int32_t calendarDay() override;
    std::int32_t timeZone() override;
};

// Installs the process's SavePartyServices as the party rules' save services; uninstall restores
// the neutral ones.
void installPartySaveServices();
void uninstallPartySaveServices();
bool partySaveServicesInstalled();
