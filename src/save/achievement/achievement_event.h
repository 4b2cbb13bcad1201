// The achievement event record: a kind and four parameters, filled by one setter per kind and
// handed to AchievementManager::dispatchEvent. A parameter is an int or a pointer to an object
// the raiser owns for the duration of the dispatch (an item unit, a list); pointer parameters are
// pointer-wide. Listeners read the parameters only during the dispatch.
#pragma once

#include <cstdint>

namespace vantor {
struct ItemInstance;
}

// The sold items of a sale (kind 29): count units, each with its item id and quantity.
struct AchievementSoldItems {
    const vantor::ItemInstance* const* items = nullptr;
    std::int32_t count = 0;
};

struct AchievementEvent {
    // Event kinds.
    static constexpr std::int32_t kUnlocked = 0;
    static constexpr std::int32_t kChanged = 1;
    static constexpr std::int32_t kMonsterDefeated = 2;
    static constexpr std::int32_t kBattleEnd = 3;
    static constexpr std::int32_t kSkillUsed = 4;
    static constexpr std::int32_t kBreak = 5;
    static constexpr std::int32_t kBurst = 6;
    static constexpr std::int32_t kWeakHit = 7;
    static constexpr std::int32_t kDamage = 8;
    static constexpr std::int32_t kItemUsed = 9;
    static constexpr std::int32_t kItemAdded = 10;
    static constexpr std::int32_t kMixFinished = 11;
    static constexpr std::int32_t kMixSkillUsed = 12;
    static constexpr std::int32_t kFieldEntered = 13;
    static constexpr std::int32_t kGimmickAccessed = 14;
    static constexpr std::int32_t kItemObtained = 15;
    static constexpr std::int32_t kCollectiblesTaken = 16;
    static constexpr std::int32_t kAllSymbolsDefeated = 17;
    static constexpr std::int32_t kFirstAttack = 18;
    static constexpr std::int32_t kJump = 19;
    static constexpr std::int32_t kCollectLevel = 20;
    static constexpr std::int32_t kSkyChanged = 21;
    static constexpr std::int32_t kFieldEvent = 22;
    static constexpr std::int32_t kNpcMessage = 23;
    static constexpr std::int32_t kWorldPointerChanged = 24;
    static constexpr std::int32_t kEventExecuted = 25;
    static constexpr std::int32_t kEventFlagChanged = 26;
    static constexpr std::int32_t kQuestEnded = 27;
    static constexpr std::int32_t kItemBought = 28;
    static constexpr std::int32_t kItemsSold = 29;
    static constexpr std::int32_t kEquipExp = 30;
    static constexpr std::int32_t kPartyParamChanged = 31;
    static constexpr std::int32_t kRumorBought = 32;
    static constexpr std::int32_t kLifeTask = 33;
    static constexpr std::int32_t kMoneyChanged = 34;
    static constexpr std::int32_t kDaysPassed = 35;
    static constexpr std::int32_t kRecipeIdeas = 37;

    std::int32_t kind = -1;
    std::intptr_t p1 = 0;
    std::intptr_t p2 = 0;
    std::intptr_t p3 = 0;
    std::intptr_t p4 = 0;

    // The parameters as ints.
    std::int32_t i1() const { return static_cast<std::int32_t>(p1); }
    std::int32_t i2() const { return static_cast<std::int32_t>(p2); }
    std::int32_t i3() const { return static_cast<std::int32_t>(p3); }
    std::int32_t i4() const { return static_cast<std::int32_t>(p4); }
    // p1 as an item unit (kinds 9, 11, 15, 28), null when none was given.
    const vantor::ItemInstance* item() const;
    // p2 of kind 9: the target characters' ids ended by -1 (null when none was given).
    const std::int32_t* targets() const;
    // p1 of kind 29: the sold items (null when none was given).
    const AchievementSoldItems* soldItems() const;

    // Kinds 0 and 1 (p1 0).
    void setUnlocked();
    void setChanged();
    // Kind 2: monster, its race, the battle set-up flag.
    void setMonsterDefeated(std::int32_t monster, std::int32_t race, std::int32_t flag);
    // Kind 3: result (0 won, 2 lost, 3 escaped), pinch 0/1, encounter id.
    void setBattleEnd(std::int32_t result, std::int32_t pinch, std::int32_t encounter);
    // Kind 4: skill and the action's second key (-1 unless the actor is a party character).
    void setSkillUsed(std::int32_t skill, std::int32_t key);
    void setBreak();
    void setBurst();
    void setWeakHit();
    // Kind 8: amount and the attacker's side (0 party, 1 monster).
    void setDamage(std::int32_t amount, std::int32_t side);
    // Kind 9: the item used and its targets (ids ended by -1).
    void setItemUsed(const vantor::ItemInstance* item, const std::int32_t* targets);
    // Kind 10: item id and count.
    void setItemAdded(std::int32_t itemId, std::int32_t count);
    // Kind 11: the product.
    void setMixFinished(const vantor::ItemInstance* product);
    void setMixSkillUsed(std::int32_t skill);
    void setFieldEntered();
    // Kind 14: gimmick enum, type and effect.
    void setGimmickAccessed(std::int32_t gimmickEnum, std::int32_t type, std::int32_t effect);
    // Kind 15: the item gathered or obtained.
    void setItemObtained(const vantor::ItemInstance* item);
    void setCollectiblesTaken();
    void setAllSymbolsDefeated();
    void setFirstAttack();
    void setJump();
    void setCollectLevel(std::int32_t level);
    void setSkyChanged(std::int32_t sky);
    void setFieldEvent();
    // Kind 23: speaker key and message index; also marks the message shown.
    void setNpcMessageShown(std::int32_t speaker, std::int32_t message);
    void setWorldPointerChanged();
    void setEventExecuted(std::int32_t event);
    void setEventFlagChanged(std::int32_t flag);
    // Kind 27: cleared 1 or failed 0, quest id (-1 on failure), money (0 on failure).
    void setQuestEnded(std::int32_t cleared, std::int32_t quest, std::int32_t money);
    // Kind 28: the unit bought, count, total price, shop.
    void setItemBought(const vantor::ItemInstance* item, std::int32_t count, std::int32_t price,
                       std::int32_t shop);
    // Kind 29: the sold items, money received, shop.
    void setItemsSold(const AchievementSoldItems* sold, std::int32_t money, std::int32_t shop);
    void setEquipExp();
    // Kind 31: member, parameter (2, LP), old and new value.
    void setPartyParamChanged(std::int32_t member, std::int32_t param, std::int32_t oldValue,
                              std::int32_t newValue);
    // Kind 32: rumor 0..493 and its price.
    void setRumorBought(std::int32_t rumor, std::int32_t price);
    void setLifeTask();
    void setMoneyChanged();
    // Kind 35: days passed (at least 1).
    void setDaysPassed(std::int32_t days);
    void setRecipeIdeasAnnounced();

private:
    void set(std::int32_t k, std::intptr_t a = 0, std::intptr_t b = 0, std::intptr_t c = 0,
             std::intptr_t d = 0);
};
