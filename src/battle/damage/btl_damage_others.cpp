// The applications on one character: escapes, summons, mode shifts, gifts and the assists.
#include "battle/btl_context.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_damage.h"

namespace btl_damage_others_detail {

// Each summon kind is paired with the battle event run for it: 253 with 364, 378 with 381.
constexpr std::int32_t kSummonFirst = 253;
constexpr std::int32_t kSummonSecond = 378;
constexpr std::int32_t kEventFirst = 364;
constexpr std::int32_t kEventSecond = 381;
constexpr std::int32_t kTagEscaped = 55;
constexpr std::int32_t kTagCalled = 53;
constexpr std::int32_t kTagModeShift = 54;

// With no manager or no HUD the tag is dropped; the apply() methods do their work regardless.
void tag(BtlDamageMgr* manager, std::int32_t number, BtlChara* chara) {
    if (manager != nullptr && manager->hud != nullptr) manager->hud->showTag(number, chara);
}

}  // namespace btl_damage_others_detail

namespace bdod = btl_damage_others_detail;

void BtlDamageEscape::apply() {
    chara->marks.leftBattle = true;
    BtlCharaMgr* charas = chara->manager();
    // Only an unmarked monster leaves by itself. A marked monster or a party member takes the
    // other path, which sets the manager's escape flag and removes nobody here.
    if (chara->getKind() == kBtlCharaMonster && !chara->getStateFlag(kBtlFlagMarked)) {
        // Off the turn order now; the manager deletes it at its next update, since the hit that
        // ran this still holds it.
        if (BtlTimeline* timeline = chara->battle()->parts().timeline) timeline->removeChara(chara);
        if (charas != nullptr) charas->queueRemoval(chara);
        return;
    }
    if (charas != nullptr) charas->setEscapeFlag(true);
}

void BtlDamageEscape::show() { bdod::tag(manager, bdod::kTagEscaped, chara); }

// charas and timeline may be null: apply() does nothing without the first and skips the
// registration without the second.
BtlDamageCall::BtlDamageCall(BtlDamageMgr* manager, std::int32_t summonKind, std::int32_t summonId,
                             BtlCharaMgr* charas, BtlTimeline* timeline, BtlChara* caller)
    : BtlDamage(manager),
      summonKind(summonKind),
      summonId(summonId),
      charas(charas),
      timeline(timeline),
      caller(caller) {}

void BtlDamageCall::apply() {
    if (charas == nullptr) return;
    std::int32_t id = -1;
    if (summonKind == bdod::kSummonFirst) {
        id = charas->createMonster(summonId);
    } else if (summonKind == bdod::kSummonSecond) {
        id = charas->createSummonedMonster(summonId);
    } else {
        return;
    }
    // An id the manager cannot find ends the call here, before the state, the turn order, the
    // event and the count are touched.
    BtlChara* called = charas->findById(id);
    if (called == nullptr) return;
    state = id;
    // The newcomer joins the turn order before its event runs, so the event meets a registered
    // character.
    if (timeline != nullptr) timeline->registerCharacter(called);
    if (BtlContext* battle = charas->battle()) {
        battle->runBattleEvent(
            summonKind == bdod::kSummonFirst ? bdod::kEventFirst : bdod::kEventSecond, *called);
        ++battle->values().summonCount;
    }
}

// The tag goes to the character that called, not to the one that came.
void BtlDamageCall::show() { bdod::tag(manager, bdod::kTagCalled, caller); }

void BtlDamageModeShift::apply() { chara->modeShift(argument); }

void BtlDamageModeShift::show() { bdod::tag(manager, bdod::kTagModeShift, chara); }

void BtlDamagePresentGift::apply() { chara->presentGift(itemId, count); }

void BtlDamageAssistGuard::apply() {
    chara->marks.guardPercent = percent;
    // One actor id serves both assists, so a guard followed by a counter leaves the id of the
    // later one; the percentages stay on their own characters.
    chara->battle()->values().assistActorId = chara->id;
}

void BtlDamageAssistCounter::apply() {
    chara->marks.counterPercent = percent;
    chara->battle()->values().assistActorId = chara->id;
}
