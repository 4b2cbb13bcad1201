// The user data's party state and the party rules' save services.
#include "save/state/user_data_party.h"

#include <cstring>

#include "save/achievement/achievement_bridge.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"

namespace {

// Keeps the party records and the growth, bonus and doll-making values in two function-local
// statics, and hands out pointers and references into them. SavePartyServices holds no state: its
// methods forward to these getters and to the event, item, friendship, knowledge and clock
// functions, so the party rules and direct callers see the same storage. The rules reach it only
// while installPartySaveServices is in effect.
SavePartyServices g_savePartyServices;

bool partyStateIndexValid(std::int32_t i, std::int32_t count) { return i >= 0 && i < count; }

}  // namespace

PartyStateBlock::PartyStateBlock() {
    // Index 0 is a real member, so zeroed words would name member 0 in every slot; -1 marks empty.
    for (std::int32_t& slot : words.roster) slot = -1;
    for (std::int32_t& slot : words.formation) slot = -1;
}

PartyStateBlock& userDataParty() {
    static PartyStateBlock block;
    return block;
}

PartyValuesBlock& userDataPartyValues() {
    static PartyValuesBlock values{};
    return values;
}

vantor::PartyMember* getPartyData(std::int32_t i) {
    if (!partyStateIndexValid(i, vantor::kPartyMembers)) return nullptr;
    // The pointer leads into static storage, so it stays valid for the process and writes through
    // it change the saved record. Index 8 gives the last record, 9 null.
    return &userDataParty().members[i];
}

vantor::ItemInstance* getSharedItemSlot(std::int32_t s) { return getExploreUnit(s); }

std::int32_t getBonusValue(std::int32_t i) {
    return partyStateIndexValid(i, kBonusValues) ? userDataPartyValues().bonus[i] : 0;
}

std::int32_t getDollmakeSelection(std::int32_t i) {
    return partyStateIndexValid(i, kDollmakeValues) ? userDataPartyValues().dollmake[i] : 0;
}

void resetPartyState() {
    PartyValuesBlock& values = userDataPartyValues();
    // Clears the growth, bonus and doll-making values in one go, so the 10 earned points have to
    // be written after it.
    std::memset(&values, 0, sizeof values);
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) values.grow.earnedPoints[i] = 10;
    resetParty();
}

vantor::PartyMember* SavePartyServices::partyData(std::int32_t i) { return getPartyData(i); }

std::int32_t SavePartyServices::playerCharaId() { return getPlayerCharaId(); }

std::int32_t SavePartyServices::bonusValue(std::int32_t i) { return getBonusValue(i); }

std::int32_t SavePartyServices::dollmakeSelection(std::int32_t i) {
    return getDollmakeSelection(i);
}

// The leading :: picks the global function; without it the name would find this method and recurse
// without end.
bool SavePartyServices::isEventExecuted(std::int32_t e) { return ::isEventExecuted(e); }

void SavePartyServices::setEventExecuted(std::int32_t e, bool b) { ::setEventExecuted(e, b); }

void SavePartyServices::setMemberJoined(std::int32_t i, bool b) { setMemberInParty(i, b); }

vantor::ItemInstance* SavePartyServices::sharedItemSlot(std::int32_t s) {
    return getSharedItemSlot(s);
}

vantor::GrowthWords* SavePartyServices::growthWords() { return &userDataPartyValues().grow; }

vantor::RosterWords* SavePartyServices::rosterWords() { return &userDataParty().words; }

void SavePartyServices::unlockAchievement(std::int32_t n) { AchievementBridge::unlock(n); }

bool SavePartyServices::eventConditionMet(std::int32_t e, std::int32_t f, bool flag) {
    return isEventWindowOpen(e, f, flag);
}

std::int32_t SavePartyServices::monsterKnowledge(std::int32_t m) { return getMonsterKnowledge(m); }

float SavePartyServices::friendshipPoint(std::int32_t f) { return getFriendshipPoint(f); }

bool SavePartyServices::isFriendGiftPresented(std::int32_t f) { return ::isFriendGiftPresented(f); }

std::int32_t SavePartyServices::friendGiftDay(std::int32_t f) { return getFriendGiftDay(f); }

std::int32_t SavePartyServices::returnGiftDay() { return getReturnGiftDay(); }

std::int32_t SavePartyServices::calendarDay() { return getCalendarDay(); }

std::int32_t SavePartyServices::timeZone() { return getTimeZone(); }

void installPartySaveServices() { vantor::setPartySaveServices(&g_savePartyServices); }

void uninstallPartySaveServices() {
    // Leaves services that someone else installed in place; a second call does nothing.
    if (partySaveServicesInstalled()) vantor::setPartySaveServices(nullptr);
}

// Compares addresses, so another SavePartyServices object would not count as installed.
bool partySaveServicesInstalled() { return &vantor::partySaveServices() == &g_savePartyServices; }
