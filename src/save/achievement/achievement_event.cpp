// The achievement event record's setters and parameter readers.
#include "save/achievement/achievement_event.h"

#include "save/achievement/achievement_records.h"

namespace {
// Only the address is stored in the slot, not a copy of the object, so whatever is passed here
// must stay alive until the dispatch is over.
std::intptr_t eventPointer(const void* p) { return reinterpret_cast<std::intptr_t>(p); }
}  // namespace

// Each setter goes through this method. It writes all five fields, and arguments left out become
// 0, so a record can be reused: after setItemBought, a call to setJump leaves no old item address,
// count, price or shop behind.
void AchievementEvent::set(std::int32_t k, std::intptr_t a, std::intptr_t b, std::intptr_t c,
                           std::intptr_t d) {
    kind = k;
    p1 = a;
    p2 = b;
    p3 = c;
    p4 = d;
}

// The cast does not look at kind. Check kind first: in a kind 2 record p1 is a monster id, and
// reading it as an address would be invalid.
const vantor::ItemInstance* AchievementEvent::item() const {
    return reinterpret_cast<const vantor::ItemInstance*>(p1);
}

// Only setItemUsed puts a pointer in p2. Other kinds keep a plain number or 0 there, and no length
// is stored with the list.
const std::int32_t* AchievementEvent::targets() const {
    return reinterpret_cast<const std::int32_t*>(p2);
}

// Reads the same slot as item(), so kind alone decides which of the two types p1 points to.
const AchievementSoldItems* AchievementEvent::soldItems() const {
    return reinterpret_cast<const AchievementSoldItems*>(p1);
}

// This kind is 0 while an unfilled record has kind -1, so a zeroed kind means an unlock, not an
// empty event.
void AchievementEvent::setUnlocked() { set(kUnlocked); }
void AchievementEvent::setChanged() { set(kChanged); }

// The ints widen to pointer width here and i1() to i3() narrow them again, so a negative value
// such as -1 comes back unchanged.
void AchievementEvent::setMonsterDefeated(std::int32_t monster, std::int32_t race,
                                          std::int32_t flag) {
    set(kMonsterDefeated, monster, race, flag);
}

void AchievementEvent::setBattleEnd(std::int32_t result, std::int32_t pinch,
                                    std::int32_t encounter) {
    set(kBattleEnd, result, pinch, encounter);
}

void AchievementEvent::setSkillUsed(std::int32_t skill, std::int32_t key) {
    set(kSkillUsed, skill, key);
}

void AchievementEvent::setBreak() { set(kBreak); }
void AchievementEvent::setBurst() { set(kBurst); }
void AchievementEvent::setWeakHit() { set(kWeakHit); }

void AchievementEvent::setDamage(std::int32_t amount, std::int32_t side) {
    set(kDamage, amount, side);
}

void AchievementEvent::setItemUsed(const vantor::ItemInstance* used,
                                   const std::int32_t* targetList) {
    set(kItemUsed, eventPointer(used), eventPointer(targetList));
}

void AchievementEvent::setItemAdded(std::int32_t itemId, std::int32_t count) {
    set(kItemAdded, itemId, count);
}

void AchievementEvent::setMixFinished(const vantor::ItemInstance* product) {
    set(kMixFinished, eventPointer(product));
}

void AchievementEvent::setMixSkillUsed(std::int32_t skill) { set(kMixSkillUsed, skill); }
void AchievementEvent::setFieldEntered() { set(kFieldEntered); }

void AchievementEvent::setGimmickAccessed(std::int32_t gimmickEnum, std::int32_t type,
                                          std::int32_t effect) {
    set(kGimmickAccessed, gimmickEnum, type, effect);
}

void AchievementEvent::setItemObtained(const vantor::ItemInstance* obtained) {
    set(kItemObtained, eventPointer(obtained));
}

void AchievementEvent::setCollectiblesTaken() { set(kCollectiblesTaken); }
void AchievementEvent::setAllSymbolsDefeated() { set(kAllSymbolsDefeated); }
void AchievementEvent::setFirstAttack() { set(kFirstAttack); }
void AchievementEvent::setJump() { set(kJump); }
void AchievementEvent::setCollectLevel(std::int32_t level) { set(kCollectLevel, level); }
void AchievementEvent::setSkyChanged(std::int32_t sky) { set(kSkyChanged, sky); }
void AchievementEvent::setFieldEvent() { set(kFieldEvent); }

void AchievementEvent::setNpcMessageShown(std::int32_t speaker, std::int32_t message) {
    set(kNpcMessage, speaker, message);
    // Runs while the record is being filled, so the mark is set before any listener handles the
    // event, and also if the event is dispatched while the manager is suppressed or is not
    // dispatched at all.
    setAchievementMessageShown(message);
}

void AchievementEvent::setWorldPointerChanged() { set(kWorldPointerChanged); }
void AchievementEvent::setEventExecuted(std::int32_t event) { set(kEventExecuted, event); }
void AchievementEvent::setEventFlagChanged(std::int32_t flag) { set(kEventFlagChanged, flag); }

void AchievementEvent::setQuestEnded(std::int32_t cleared, std::int32_t quest,
                                     std::int32_t money) {
    set(kQuestEnded, cleared, quest, money);
}

// One of the two setters that use all four slots, with setPartyParamChanged; a fifth value would
// need a new field.
void AchievementEvent::setItemBought(const vantor::ItemInstance* bought, std::int32_t count,
                                     std::int32_t price, std::int32_t shop) {
    set(kItemBought, eventPointer(bought), count, price, shop);
}

// Three levels must outlive the dispatch: the struct, the pointer array it refers to, and the item
// units.
void AchievementEvent::setItemsSold(const AchievementSoldItems* sold, std::int32_t money,
                                    std::int32_t shop) {
    set(kItemsSold, eventPointer(sold), money, shop);
}

void AchievementEvent::setEquipExp() { set(kEquipExp); }

// Old value goes before new, so the change is i4() - i3(): 40 to 55 gives 15.
void AchievementEvent::setPartyParamChanged(std::int32_t member, std::int32_t param,
                                            std::int32_t oldValue, std::int32_t newValue) {
    set(kPartyParamChanged, member, param, oldValue, newValue);
}

void AchievementEvent::setRumorBought(std::int32_t rumor, std::int32_t price) {
    set(kRumorBought, rumor, price);
}

void AchievementEvent::setLifeTask() { set(kLifeTask); }
void AchievementEvent::setMoneyChanged() { set(kMoneyChanged); }
// The value is stored as given, without a range check; keeping it at 1 or more is up to the
// caller.
void AchievementEvent::setDaysPassed(std::int32_t days) { set(kDaysPassed, days); }
// This kind is 37 and follows 35, so the kinds are not contiguous and their number cannot serve as
// an array size.
void AchievementEvent::setRecipeIdeasAnnounced() { set(kRecipeIdeas); }
