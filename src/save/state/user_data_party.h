// The user data's party state: the nine member records, the roster and formation words, the
// growth words, the bonus values and the doll-making values; and the party
// rules' save services that answer from it and from the knowledge, friendship, calendar and
// event state (the player character is event work flag 5, getPlayerCharaId). One block per
// process in static storage. Game thread only.
#pragma once

#include <cstdint>

#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/state/event_state.h"

constexpr std::int32_t kBonusValues = 128;
constexpr std::int32_t kDollmakeValues = 7;

struct PartyStateBlock {
    // Empty roster and formation.
    PartyStateBlock();

    vantor::PartyMember members[vantor::kPartyMembers];
    vantor::RosterWords words;  // roster and formation, -1 empty
};

struct PartyValuesBlock {
    vantor::GrowthWords grow;
    std::int32_t bonus[kBonusValues];
    std::int32_t dollmake[kDollmakeValues];
};

PartyStateBlock& userDataParty();
PartyValuesBlock& userDataPartyValues();

// The record of party index 0..8; null outside.
vantor::PartyMember* getPartyData(std::int32_t i);
// Member 0's slots 9..13: the explore-equipment units 0..4; null outside.
vantor::ItemInstance* getSharedItemSlot(std::int32_t s);
// Bonus value 0..127; 0 outside.
std::int32_t getBonusValue(std::int32_t i);
// Doll-making value 0..6; 0 outside (7 included).
std::int32_t getDollmakeSelection(std::int32_t i);

// New game: growth words 0 but every member's (used, earned) pair (0, 10); bonus and doll-making
// values 0; then resetParty (every member from its initial row, roster empty, formation (0, -1,
// -1, -1)).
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
