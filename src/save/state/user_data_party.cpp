// The user data's party state and the party rules' save services.
#include "save/state/user_data_party.h"

#include <cstring>

#include "save/state/game_clock.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_knowledge.h"
#include "save/store/achievement_bridge.h"

namespace {

SavePartyServices g_savePartyServices;

bool partyStateIndexValid(std::int32_t i, std::int32_t count) { return i >= 0 && i < count; }

}  // namespace

PartyStateBlock::PartyStateBlock() {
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
    return &userDataParty().members[i];
}

std::int32_t getPlayerCharaId() { return userDataParty().playerCharaId; }

void setMemberJoined(std::int32_t i, bool b) {
    vantor::PartyMember* member = getPartyData(i);
    if (member == nullptr) return;
    if (!b && i == getPlayerCharaId()) return;
    if ((member->joined != 0) == b) return;
    member->setJoined(b);
}

vantor::ItemInstance* getSharedItemSlot(std::int32_t s) {
    if (!partyStateIndexValid(s, kSharedItemSlots)) return nullptr;
    return &userDataParty().shared[s];
}

vantor::ItemInstance swapSharedItemSlot(std::int32_t s, const vantor::ItemInstance* newItem) {
    vantor::ItemInstance* slot = getSharedItemSlot(s);
    if (slot == nullptr) return vantor::ItemInstance();
    const vantor::ItemInstance old = *slot;
    if (newItem != nullptr) {
        *slot = *newItem;
    } else {
        slot->clear();
    }
    return old;
}

std::int32_t getBonusValue(std::int32_t i) {
    return partyStateIndexValid(i, kBonusValues) ? userDataPartyValues().bonus[i] : 0;
}

std::int32_t getDollmakeSelection(std::int32_t i) {
    return partyStateIndexValid(i, kDollmakeValues) ? userDataPartyValues().dollmake[i] : 0;
}

bool isEventExecuted(std::int32_t e) {
    return partyStateIndexValid(e, kEventFlags) && userDataPartyValues().eventExecuted[e] != 0;
}

void setEventExecuted(std::int32_t e, bool b) {
    if (!partyStateIndexValid(e, kEventFlags)) return;
    userDataPartyValues().eventExecuted[e] = b ? 1 : 0;
}

bool eventConditionMet(std::int32_t e, std::int32_t f, bool flag) {
    const bool before = isEventExecuted(e) || (e == -1 && !flag);
    // Any number outside 0..1314, -1 included, has never run.
    return before && !isEventExecuted(f);
}

void resetPartyState() {
    PartyValuesBlock& values = userDataPartyValues();
    std::memset(&values, 0, sizeof values);
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) values.grow.earnedPoints[i] = 10;

    PartyStateBlock& party = userDataParty();
    party.playerCharaId = 0;
    for (vantor::ItemInstance& slot : party.shared) slot.clear();
    for (std::int32_t& slot : party.words.roster) slot = -1;
    for (std::int32_t& slot : party.words.formation) slot = -1;
    party.words.formation[0] = 0;
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) party.members[i].initMember(i);
}

vantor::PartyMember* SavePartyServices::partyData(std::int32_t i) { return getPartyData(i); }

std::int32_t SavePartyServices::playerCharaId() { return getPlayerCharaId(); }

std::int32_t SavePartyServices::bonusValue(std::int32_t i) { return getBonusValue(i); }

std::int32_t SavePartyServices::dollmakeSelection(std::int32_t i) {
    return getDollmakeSelection(i);
}

bool SavePartyServices::isEventExecuted(std::int32_t e) { return ::isEventExecuted(e); }

void SavePartyServices::setEventExecuted(std::int32_t e, bool b) { ::setEventExecuted(e, b); }

void SavePartyServices::setMemberJoined(std::int32_t i, bool b) { ::setMemberJoined(i, b); }

vantor::ItemInstance* SavePartyServices::sharedItemSlot(std::int32_t s) {
    return getSharedItemSlot(s);
}

vantor::GrowthWords* SavePartyServices::growthWords() { return &userDataPartyValues().grow; }

vantor::RosterWords* SavePartyServices::rosterWords() { return &userDataParty().words; }

void SavePartyServices::unlockAchievement(std::int32_t n) { AchievementBridge::unlock(n); }

bool SavePartyServices::eventConditionMet(std::int32_t e, std::int32_t f, bool flag) {
    return ::eventConditionMet(e, f, flag);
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
    if (partySaveServicesInstalled()) vantor::setPartySaveServices(nullptr);
}

bool partySaveServicesInstalled() { return &vantor::partySaveServices() == &g_savePartyServices; }
