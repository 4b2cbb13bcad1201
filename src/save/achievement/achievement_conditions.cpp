// The condition factory and the event kind of each condition type.
#include "save/achievement/achievement_conditions.h"

#include "app/memory/memory_allocator.h"
#include "save/achievement/achievement_base.h"
#include "save/achievement/conditions_achievement.h"
#include "save/achievement/conditions_battle.h"
#include "save/achievement/conditions_event.h"
#include "save/achievement/conditions_field.h"
#include "save/achievement/conditions_item.h"
#include "save/achievement/conditions_mix.h"
#include "save/achievement/conditions_trade.h"

namespace {
// The event kind of condition types 0..99.
constexpr std::int32_t kConditionEventKinds[kAchievementConditionTypes] = {
    0,  0,  1,  1,  1,  1,  1,  1,  1,  2,   // 0..9
    2,  2,  2,  3,  3,  3,  3,  3,  3,  3,   // 10..19
    3,  4,  5,  7,  6,  8,  8,  8,  3,  9,   // 20..29
    9,  10, 10, 10, 10, 30, 30, 11, 11, 11,  // 30..39
    11, 11, 11, 11, 11, 11, 11, 12, 12, 11,  // 40..49
    13, 13, 17, 14, 14, 14, 15, 16, 15, 22,  // 50..59
    22, 15, 15, 18, 19, 23, 23, 20, 21, 25,  // 60..69
    26, 26, 26, 26, 35, 27, 27, 27, 27, 27,  // 70..79
    28, 28, 28, 28, 29, 29, 29, 29, 34, 34,  // 80..89
    34, 34, 35, 32, 32, 33, 33, 37, 31, 31,  // 90..99
};

// T must derive from AchievementBase, since callers see only the base pointer. The heap stored in
// the object is what deleteAchievementCondition later reads to give the memory back, so every
// object it is handed must have gone through here. The arguments go on to T's constructor, which
// lets one class serve several types that differ only in a mode.
template <class T, class... Args>
AchievementBase* newCondition(Args&&... args) {
    mgfx::IMemoryAllocator* heap = nullptr;
    // The same variable is handed to the allocation and then stored in the object, which keeps the
    // heap of the creation and the heap of the destruction the same.
    T* object = vantor::defaultHeapNew<T>(heap, static_cast<Args&&>(args)...);
    // A failed allocation leaves no object to hold the heap. The null goes straight on through
    // createAchievementCondition, so its caller has to test for it.
    if (object != nullptr) object->setHeap(heap);
    return object;
}
}  // namespace

// The kind comes from the table and the class from the switch in createAchievementCondition, and
// nothing ties the two together, so they must be kept in step by hand. Type 87 shows the
// difference: its class is the plain count, yet its kind is 29, as for types 84 to 86.
std::int32_t eventKindOfCondition(std::int32_t type) {
    // The range is tested first because type becomes an array index. The result -1 is not among
    // the table's kinds, which run from 0 to 37, so it can't be mistaken for a real one.
    if (type < 0 || type >= kAchievementConditionTypes) return -1;
    // Several types can share a kind even when they lie far apart: 74 and 92 both give 35. A kind
    // therefore can't be turned back into a type.
    return kConditionEventKinds[type];
}

// A new type needs a case here, an entry in kConditionEventKinds and, past 99, a larger
// kAchievementConditionTypes. If the constant grows without the table, the code still compiles:
// the missing entries become 0 and the new types silently take kind 0.
AchievementBase* createAchievementCondition(std::int32_t type) {
    switch (type) {
        case 0:
            return newCondition<ACAchievementClear>();
        case 1:
            return newCondition<ACAchievementClearOr>();
        case 2:
            return newCondition<ACAchievementClearOr2>();
        case 3:
        case 4:
        case 5:
            // The argument is the compare mode: type 3 gives 0, type 4 gives 1 and type 5 gives 2.
            // The three cases must stay consecutive and in this order. Mode 1 holds when the count
            // equals the goal, mode 2 when it is below.
            return newCondition<ACAchievementValue>(type - 3);
        case 6:
        case 7:
        case 8:
            // The modes are the same, counted from 6, so type 8 gives 2. This class compares the
            // percent the other achievement has reached, where types 3 to 5 compare its raw count:
            // 7 of 20 is 35 here and 7 there.
            return newCondition<ACAchievementProgress>(type - 6);
        case 9:
            return newCondition<ACBattleMonsterKillCount>();
        case 10:
            return newCondition<ACBattleRaceKillCount>();
        case 11:
            return newCondition<ACBattleMonsterKillKind>();
        case 12:
            return newCondition<ACBattleRaceKillKind>();
        case 13:
            return newCondition<ACBattleCount>();
        case 14:
            return newCondition<ACBattleWinCount>();
        case 15:
            return newCondition<ACBattleLoseCount>();
        case 16:
            return newCondition<ACBattleEscapeCount>();
        case 17:
            return newCondition<ACBattleGEMasterAdvLv>();
        case 18:
            return newCondition<ACBattleGEPartyAdvLv>();
        case 19:
            return newCondition<ACBattleWinTargetEncount>();
        case 20:
            return newCondition<ACBattleUPMasterAdvLv>();
        case 21:
            return newCondition<ACBattleUseSkillCount>();
        case 22:
            return newCondition<ACBattleBreakCount>();
        case 23:
            return newCondition<ACBattleWeakCount>();
        case 24:
            return newCondition<ACBattleBurstCount>();
        case 25:
            return newCondition<ACBattleMaxDamage>();
        case 26:
            return newCondition<ACBattleDamageTotalCount>();
        case 27:
            return newCondition<ACBattleDamagePartyTotalCount>();
        case 28:
            // Although it follows the damage types 25 to 27, which have kind 8, type 28 has kind 3
            // like the battle types 13 to 20.
            return newCondition<ACBattlePinchCount>();
        case 29:
            return newCondition<ACItemUseItemExCount>();
        case 30:
            return newCondition<ACItemUseCategoryExCount>();
        case 31:
            return newCondition<ACItemGetItemCount>();
        case 32:
            return newCondition<ACItemGetCategoryCount>();
        case 33:
            return newCondition<ACItemHaveCheck>();
        case 34:
            return newCondition<ACItemCategoryHaveCheck>();
        case 35:
            return newCondition<ACExpEquiped>();
        case 36:
            return newCondition<ACExpEquipedNum>();
        case 37:
            return newCondition<ACMixCount>();
        case 38:
            return newCondition<ACMixItemCount>();
        case 39:
            return newCondition<ACMixCategoryCount>();
        case 40:
            return newCondition<ACMixItemKind>();
        case 41:
            return newCondition<ACMixEffectKind>();
        case 42:
            return newCondition<ACMixPotentialKind>();
        case 43:
            return newCondition<ACMixEffectItem>();
        case 44:
            return newCondition<ACMixPotentialItem>();
        case 45:
            return newCondition<ACMixGEMasterMixLv>();
        case 46:
            return newCondition<ACMixUPMasterMixLv>();
        case 47:
            return newCondition<ACMixUseSkillCount>();
        case 48:
            return newCondition<ACMixUseSkillTypeCount>();
        // Type 49 goes back to kind 11, while its neighbours 47 and 48 have kind 12.
        case 49:
            return newCondition<ACMixCategoryKindCount>();
        case 50:
            return newCondition<ACFieldEnter>();
        case 51:
            return newCondition<ACFieldEnterKind>();
        case 52:
            return newCondition<ACFieldKillAllSymbolCount>();
        case 53:
            return newCondition<ACFieldGimmickTypeCount>();
        case 54:
            return newCondition<ACFieldGimmickEnumCount>();
        case 55:
            return newCondition<ACFieldGimmickEffectCount>();
        case 56:
            return newCondition<ACFieldGatherItemKind>();
        case 57:
            return newCondition<ACFieldGatherAll>();
        case 58:
            return newCondition<ACFieldGatherCount>();
        case 59:
            return newCondition<ACFieldEventTotalCount>();
        case 60:
            return newCondition<ACFieldEventCount>();
        case 61:
            return newCondition<ACFieldGatherCategoryCount>();
        case 62:
            return newCondition<ACFieldGatherLevelCount>();
        case 63:
            return newCondition<ACFieldFirstAttack>();
        case 64:
            return newCondition<ACFieldJumpCount>();
        case 65:
            return newCondition<ACFieldNpcTalkKind>();
        case 66:
            return newCondition<ACFieldNpcTalkKindCountTotal>();
        case 67:
            return newCondition<ACFieldLevelUp>();
        case 68:
            return newCondition<ACFieldSkyChange>();
        case 69:
            return newCondition<ACEventExecKind>();
        case 70:
        case 71:
        case 72:
            // Types 70, 71 and 72 give the compare modes 0, 1 and 2.
            return newCondition<ACEventFlagValue>(type - 70);
        case 73:
            return newCondition<ACEventFlagValueCount>();
        case 74:
            return newCondition<ACEventClock>();
        case 75:
            return newCondition<ACQuestClearTotalCount>();
        case 76:
            return newCondition<ACQuestFailedTotalCount>();
        case 77:
            return newCondition<ACQuestClearKind>();
        case 78:
            return newCondition<ACQuestGetMoneyCount>();
        case 79:
            return newCondition<ACQuestVekPoint>();
        case 80:
            return newCondition<ACShopBuyKind>();
        case 81:
            return newCondition<ACShopBuyItemCount>();
        case 82:
            return newCondition<ACShopBoughtMoney>();
        case 83:
            return newCondition<ACShopBoughtMoneyShopKind>();
        case 84:
            return newCondition<ACShopSellKind>();
        case 85:
            return newCondition<ACShopSellItemCount>();
        case 86:
            return newCondition<ACShopSoldMoney>();
        // There is no case 87 before this one, so the modes of the money types are counted from
        // 88: type 90 gives 2.
        case 88:
        case 89:
        case 90:
            return newCondition<ACMoneyValue>(type - 88);
        case 91:
            return newCondition<ACMoneyPlus>();
        case 92:
            return newCondition<ACManaClockMove>();
        case 93:
            return newCondition<ACRumorBoughtMoneyCount>();
        case 94:
            return newCondition<ACRumorBuyKind>();
        case 97:
            return newCondition<ACRecipeLearnCount>();
        case 98:
            return newCondition<ACParamChangeLPUseCount>();
        case 99:
            return newCondition<ACParamChangeLPZeroCount>();
        // Unknown types get an object too, so a null result points to memory and not to a bad
        // type. Types 87, 95 and 96 keep their table kinds 29, 33 and 33, while a type such as
        // 1000 has kind -1.
        default:
            // 87, 95, 96 and every unknown type: a plain count (goal Prm1).
            return newCondition<AchievementNormalCount>();
    }
}

// Accepts the null of a failed creation. The pointer is dead afterwards, so the caller must drop
// its copies.
void deleteAchievementCondition(AchievementBase* achievement) {
    if (achievement == nullptr) return;
    // The heap pointer lives inside the object, so it is copied out before the object goes away.
    mgfx::IMemoryAllocator* heap = achievement->heap();
    vantor::defaultHeapDestroy(achievement, heap);
}
