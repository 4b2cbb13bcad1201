// Fixed presentation pieces: the attack and item-use choices, the built command lists and the
// operations that play them.
#include "battle/btl_presentation.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "battle/btl_action_script.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/btl_lookups.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"

namespace {

// Indexes into battleStateBlock. presentItemUse reads the item flag once, before it starts
// anything, and writes both words only after the events have settled: the item flag back to 0, the
// pair flag to -1.
constexpr std::int32_t kItemFlagWord = 24;
constexpr std::int32_t kItemPairFlagWord = 26;
constexpr std::int32_t kPoseSlot = 59;
constexpr std::int32_t kPosePlaceholder = 10063;
constexpr std::int32_t kActorPlaceholder = 10000;
constexpr std::int32_t kTargetPlaceholder = 10001;
constexpr std::int32_t kActionTag282 = 282;
constexpr std::int32_t kRevivedMembers = 3;

// ---- Normal attack ------------------------------------------------------------------------

struct Family {
    std::int32_t first;
    std::int32_t last;
};
// Both ends are included, and the ranges run without gap or overlap from 0 to 74, so at most one
// family matches an id.
constexpr Family kFamilies[] = {{0, 7},   {8, 13},  {14, 19}, {20, 25}, {26, 31},
                                {32, 37}, {38, 43}, {44, 49}, {50, 55}, {56, 61},
                                {62, 65}, {66, 68}, {69, 70}, {71, 72}, {73, 74}};

// These ids change only the action number, not the row: attackScripts still looks them up under
// their family base, so monster 7 with one hit gives row 0 and number 32.
bool hasOwnMonsterAttack(std::int32_t id) { return id == 7 || id == 31 || id == 48 || id == 49; }

// Kind is the party member's index. Kind 1 has a single script for zero or one hit, but from two
// hits on it shares the general list. Kind 7 differs only below two hits: {60, 0, 64} for none and
// {60, 1, 64} for one.
std::vector<std::int32_t> partyAttackNumbers(std::int32_t kind, std::int32_t hits) {
    if (hits <= 0) {
        if (kind == 1) return {0};
        return {60, kind == 7 ? 0 : 61, 64};
    }
    if (hits == 1) {
        if (kind == 1) return {1};
        if (kind == 7) return {60, 1, 64};
        return {60, 61, 63, 64};
    }
    std::vector<std::int32_t> numbers{60, 61};
    // Hit 0 is script 61; the further hits count from 1.
    const std::int32_t last = std::min(hits, kBtlMaxAttackHits);
    // Starts at 1 because 61 already stands for hit 0, and the cap counts that hit too: 250 hits
    // add 99 numbers here. Kind 0 alternates, so its 4 hits give 60, 61, 65, 62, 65, 63, 64; the
    // other kinds repeat 62.
    for (std::int32_t hit = 1; hit < last; ++hit)
        numbers.push_back(kind == 0 && (hit & 1) != 0 ? 65 : 62);
    numbers.push_back(63);
    numbers.push_back(64);
    return numbers;
}

// ---- Item use -----------------------------------------------------------------------------

// The user's own scripts S0..S5 stand in the table as these.
enum UserScript : std::int32_t { kS0 = -1000, kS1, kS2, kS3, kS4, kS5 };

// One row of an item's script list. A negative script is a UserScript marker, to be replaced by
// the user's own number, so a plain "no script" -1 must not get in here. The two flags are tested
// in itemUseCommonScripts, not where the rows are built.
struct Step {
    std::int32_t script;
    bool notWithItemFlag = false;  // (i)
    bool notOnRepeat = false;      // (r)
};

// Users 1 to 8 have four consecutive scripts each, following on from user 0's six: user 1 gets
// 92..95, user 8 gets 120..123. Their S4 and S5 repeat S1. Any other user gets -1 throughout,
// which itemUseCommonScripts drops.
std::array<std::int32_t, 6> userScripts(std::int32_t user) {
    if (user == 0) return {86, 87, 88, 89, 90, 91};
    if (user >= 1 && user <= 8) {
        const std::int32_t b = 4 * user;
        return {88 + b, 89 + b, 90 + b, 91 + b, 89 + b, 89 + b};
    }
    return {-1, -1, -1, -1, -1, -1};
}

bool isIn(std::int32_t id, std::initializer_list<std::int32_t> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The script paired with the first of the effects that the item has; -1 for none.
std::int32_t firstEffectScript(const vantor::ItemInstance& item,
                               std::initializer_list<std::int32_t> effects, std::int32_t first) {
    // Effects and scripts are paired by position, so the order of the list matters, also when an
    // item has several of the effects. With effects {40, 41, 42, 43} and first 24, an item whose
    // first match is 42 gives 26.
    std::int32_t script = first;
    for (const std::int32_t effect : effects) {
        if (item.hasEffect(effect)) return script;
        ++script;
    }
    return -1;
}

// The rows come back in playing order, still with markers and flags unresolved. An id without a
// branch gives an empty list, and so no common scripts.
std::vector<Step> itemSteps(const vantor::ItemInstance& item, std::int32_t user, bool onSelf,
                            bool itemFlag) {
    const std::int32_t id = item.itemId;
    const bool tag282 = item.hasEffectAction(kActionTag282);
    // Neither row carries a flag, so both stay in with the item flag set and on repeats.
    auto pair = [](std::int32_t own, std::int32_t second) {
        return std::vector<Step>{{own}, {second}};
    };
    // Drops the -1 that firstEffectScript gives for no match. Pushed as a row it would be taken
    // for a user marker and index far past the six own scripts (-1 + 1000 = 999).
    auto also = [](std::vector<Step> steps, std::int32_t script) {
        if (script >= 0) steps.push_back({script});
        return steps;
    };
    // Left out on repeats, but kept when the item flag is set.
    const Step s1r{kS1, false, true};
    if (isIn(id, {142, 154})) return pair(kS0, 17);
    if (id == 143) return pair(kS0, 2);
    if (id == 144) return pair(kS0, tag282 ? 8 : 7);
    if (id == 145) return pair(kS0, 11);
    if (id == 146) return pair(kS0, 0);
    if (id == 147) return pair(kS1, tag282 ? 6 : 4);
    if (id == 148) return pair(kS0, 9);
    if (id == 149) return {s1r, {tag282 ? 14 : 13}};
    if (id == 150) return itemFlag ? std::vector<Step>{{21}} : pair(kS3, 20);
    if (id == 151) return also({s1r}, firstEffectScript(item, {40, 41, 42, 43}, 24));
    if (id == 152) return {{36}};
    if (id == 153) return also({}, firstEffectScript(item, {48, 49, 50}, 38));
    if (id == 155) return pair(kS0, 3);
    if (id == 156) return pair(kS0, 8);
    if (id == 157) return pair(kS1, 12);
    if (id == 158) return pair(kS0, 1);
    if (id == 159) return pair(kS1, 5);
    if (id == 160) return pair(kS1, 10);
    if (id == 161) return pair(kS1, 15);
    if (id == 162) return pair(kS3, 22);
    if (id == 163) return also({s1r}, firstEffectScript(item, {44, 45, 46, 47}, 28));
    if (id == 164) return {{37}};
    if (id == 165) return also({}, firstEffectScript(item, {51, 52, 53}, 41));
    if (isIn(id, {216, 217, 219, 229, 239})) return {{kS2, true}, {50}};
    // With both flags on the first row, S2 plays only when the item flag is clear and this is the
    // first pass; 51 plays each time.
    if (id == 218) return {{kS2, true, true}, {51}};
    if (id == 220) return {{kS2, true, true}, {54}};
    // The only branch that reads user and onSelf. With the item flag clear, user 3 gets S5 and 50
    // (101, 50), while user 0 gets a single script without 50: 90 on itself, 91 on another target.
    if (isIn(id, {221, 234})) {
        if (itemFlag) return {{50}};
        if (user != 0) return pair(kS5, 50);
        return {{onSelf ? kS4 : kS5}};
    }
    if (isIn(id, {222, 225, 227, 228, 236, 237, 238})) return {{kS1, true}, {50}};
    if (id == 223) return {{kS1, true, true}, {50}};
    if (id == 224) return {{kS1, true}, {52}};
    if (isIn(id, {226, 235})) return {{kS1, true}, {56}};
    if (isIn(id, {230, 231, 232})) return {{kS2, true}, {56}};
    if (id == 233) return {{kS2, true}, {52}};
    if (isIn(id, {290, 294, 297})) return pair(kS2, 56);
    if (isIn(id, {291, 293})) return pair(kS2, 55);
    if (id == 292) return pair(kS2, 35);
    if (id == 295) return {{44}};
    if (id == 296) return pair(kS2, 34);
    if ((id >= 298 && id <= 302) || id == 304 || id == 305) return {{kS2}};
    if (id == 303) return pair(kS2, 45);
    return {};
}

// The character id the item table reads: a party member's index, none for the other kinds.
std::int32_t partyIndexOf(const BtlChara& chara) {
    return chara.getKind() == kBtlCharaParty ? chara.kindId : -1;
}

}  // namespace

std::int32_t monsterFamilyBase(std::int32_t monsterId) {
    for (const Family& family : kFamilies) {
        if (monsterId >= family.first && monsterId <= family.last) return family.first;
    }
    return monsterId;
}

// The flag matters for party members only. A monster gets exactly one number however many hits
// there are: monster 48 with three hits gives row 44 and number 33.
BtlAttackScripts attackScripts(std::int32_t kind, std::int32_t kindId, std::int32_t hitCount,
                               bool flag) {
    BtlAttackScripts scripts;
    if (kind == kBtlCharaMonster) {
        scripts.row = monsterFamilyBase(kindId);
        const bool own = hasOwnMonsterAttack(kindId);
        const std::int32_t number = hitCount < 1   ? (own ? 10 : 0)
                                    : hitCount == 1 ? (own ? 32 : 30)
                                                    : (own ? 33 : 31);
        scripts.numbers = {number};
    } else if (kind == kBtlCharaParty && !flag) {
        scripts.row = kindId;
        scripts.numbers = partyAttackNumbers(kindId, hitCount);
    }
    return scripts;
}

std::vector<std::int32_t> itemUseCommonScripts(const vantor::ItemInstance& item,
                                               std::int32_t user, bool onSelf, bool itemFlag,
                                               std::int32_t repeat) {
    const std::array<std::int32_t, 6> own = userScripts(user);
    std::vector<std::int32_t> scripts;
    // Rows are filtered first, then markers resolved by their distance from kS0: kS3 is -997 and
    // picks own[3]. For user 2, item 147 without tag 282 gives S1 and 4, that is 97 and 4.
    for (const Step& step : itemSteps(item, user, onSelf, itemFlag)) {
        if ((step.notWithItemFlag && itemFlag) || (step.notOnRepeat && repeat > 0)) continue;
        const std::int32_t script =
            step.script < 0 ? own[static_cast<std::size_t>(step.script - kS0)] : step.script;
        // A user without own scripts has -1 here; only that row is lost, and the shared scripts of
        // the item still play.
        if (script >= 0) scripts.push_back(script);
    }
    return scripts;
}

std::vector<std::int32_t> presentAttack(BtlContext* battle, std::int32_t hitCount, bool flag) {
    std::vector<std::int32_t> started;
    const BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
    // A target is required even though it is not used below.
    if (charas == nullptr || charas->actor == nullptr || charas->target == nullptr) return started;
    BtlChara& actor = *charas->actor;
    const BtlAttackScripts scripts = attackScripts(actor.getKind(), actor.kindId, hitCount, flag);
    for (const std::int32_t number : scripts.numbers) {
        if (battle->startSkillScript(actor.getKind(), scripts.row, number, actor.getLevelRow(),
                                     nullptr))
            started.push_back(number);
    }
    // Set even when no script started, so the mark does not tell whether anything was shown; the
    // returned list does.
    actor.setStateFlag(kBtlFlagAttackPlayed, true);
    return started;
}

bool presentItemUse(BtlContext* battle, const vantor::ItemInstance& item, std::int32_t repeat) {
    BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
    // Leaving here changes nothing: the pending entry and both state words keep their values.
    if (charas == nullptr || charas->actor == nullptr || charas->target == nullptr) return false;
    BtlChara& user = *charas->actor;
    const std::int32_t u = partyIndexOf(user);
    // Two characters outside the party both give -1 and compare equal. This has no effect, as
    // itemSteps looks at onSelf only for user 0.
    const bool onSelf = u == partyIndexOf(*charas->target);
    const bool itemFlag = battleStateBlock[kItemFlagWord] != 0;

    BtlChara* effect = nullptr;
    const std::int32_t skill = itemSkillOf(item.itemId);
    // The effect is created on the first pass only, and only for an item with a skill. Otherwise
    // effect stays null and the common scripts are started without one.
    if (repeat == 0 && skill >= 0) {
        const std::int32_t id = charas->createEffect(skill, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
        if (id >= 0) effect = charas->findById(id);
    }
    // The counter is an index into battleItems and also the action number of the script. -1 means
    // no entry, since 0 is a valid index; the upper bound keeps out an index past the end of the
    // list.
    const std::int32_t pending = user.counters[kBtlCountItemSlot];
    if (pending >= 0 && static_cast<std::size_t>(pending) < user.battleItems.size())
        battle->startSkillScript(user.getKind(), user.kindId, pending, user.getLevelRow(), nullptr);
    for (const std::int32_t script : itemUseCommonScripts(item, u, onSelf, itemFlag, repeat))
        startCommonScript(battle, script, effect, false);
    startCommandList(battle, {kBtlRemoveFinishedEffects, ECT_END}, false);
    battle->runEventsUntilSettled(0.0f);

    // Cleared only after the run, so events played in it still see the old values.
    user.counters[kBtlCountItemSlot] = -1;
    battleStateBlock[kItemPairFlagWord] = -1;
    battleStateBlock[kItemFlagWord] = 0;
    return false;
}

namespace {

using Command = std::initializer_list<std::int32_t>;

// Copies the words out, because a Command only refers to its array and the braced ones in the
// calls die with the full expression.
std::vector<std::int32_t> joined(std::initializer_list<Command> commands) {
    std::vector<std::int32_t> words;
    for (const Command& command : commands)
        words.insert(words.end(), command.begin(), command.end());
    return words;
}

}  // namespace

// The bind has to come first: the commands after it name the character by the placeholder, not by
// its battle id.
std::vector<std::int32_t> resetActorPoseList(std::int32_t battleId) {
    constexpr std::int32_t p = kPosePlaceholder;
    return joined({{kBtlBindSlot, kPoseSlot, battleId},
                   {ECT_CHARA_POS_SET, p, 1, p, 0, 0, 0, 0},
                   {0x73000069, p},
                   {ECT_CHARA_SCALE_SET, p, 100, 100, 100},
                   {ECT_CAMERA_ROT_MOVE_SET, 0, 0, 0, 0},
                   {ECT_END}});
}

// The slot is unbound (-1) only after the waits, because every command between that names a
// character does so through the placeholder.
std::vector<std::int32_t> partyMemberMotionList(std::int32_t battleId) {
    constexpr std::int32_t p = kPosePlaceholder;
    return joined({{kBtlBindSlot, kPoseSlot, battleId},
                   {ECT_CAMERA_C_TYPE_SET, 1},
                   {ECT_CAMERA_AT_POS_SET, 5, p, 2, 0, 0, 0},
                   {ECT_CAMERA_EYE_POS_SET, 5, p, 2, 200, 200, 200},
                   {ECT_CHARA_MOTION_SET, p, 7, 0, 20},
                   {ECT_CHARA_MOTION_WAIT, p},
                   {0x73000051, p},
                   {ECT_MACRO_CHARA_WAIT, p},
                   {kBtlBindSlot, kPoseSlot, -1},
                   {ECT_END}});
}

std::vector<std::int32_t> hitCameraList(std::int32_t kind, std::int32_t value) {
    // Each named Command keeps its braced array alive until the function returns, so the lists can
    // be combined in any order below. Do not return or store one.
    const Command type{ECT_CAMERA_C_TYPE_SET, 1};
    const Command eye{ECT_CAMERA_EYE_POS_SET, 5, kActorPlaceholder, 1, 200, 150, 200};
    const Command at{ECT_CAMERA_AT_POS_SET, 5, kTargetPlaceholder, 1, 0, 0, 0};
    const Command roll{ECT_CAMERA_ROT_MOVE_SET, 0, value, 30, 0};
    const Command end{ECT_END};
    switch (kind) {
        case 0:
            return joined({type, eye, at, roll, end});
        case 1:
        case 3:
            return joined({type, at, eye, roll, end});
        case 2:
        // The fixed shot uses neither placeholder and ignores value.
        case 4:
            return joined({type,
                           {ECT_CAMERA_EYE_POS_SET, 0, 0, 0, -100, 250, 950},
                           {ECT_CAMERA_AT_POS_SET, 0, 0, 0, 0, 50, 0},
                           end});
        default:
            return {};
    }
}

void resetActorPose(BtlContext* battle, BtlChara& chara) {
    runCommandListNow(battle, resetActorPoseList(chara.id), 0.0f, true);
}

// The kind is returned for every character, also when nothing was queued.
std::int32_t showPartyMemberMotion(BtlContext* battle, BtlChara& chara) {
    const std::int32_t kind = chara.getKind();
    if (kind == kBtlCharaParty) startCommandList(battle, partyMemberMotionList(chara.id), false);
    return kind;
}

void showHitCamera(BtlContext* battle, std::int32_t kind, std::int32_t value) {
    const BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
    if (charas == nullptr || charas->actor == nullptr) return;
    // An unknown kind gives an empty list, which is not started at all.
    const std::vector<std::int32_t> words = hitCameraList(kind, value);
    if (!words.empty()) startCommandList(battle, words, false);
}

void reviveFallenMembers(BtlContext* battle) {
    // Only this part depends on the battle; the formation members below are revived even when
    // battle or its manager is null.
    if (BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr) {
        charas->showAllParts();
        charas->endBattleWork();
    }
    vantor::PartyMember* members[vantor::kFormationSlots] = {};
    vantor::getFormationMembers(members);
    // Bounded by both counts, so the loop stays inside members if the formation has fewer than
    // three slots. Empty slots are skipped, and a member with HP above 0 keeps it.
    for (std::int32_t slot = 0; slot < kRevivedMembers && slot < vantor::kFormationSlots; ++slot) {
        vantor::PartyMember* member = members[slot];
        if (member != nullptr && member->getParam(0) <= 0) member->setParam(0, 1);
    }
}

// A character without a receiver counts as idle. Only the chosen receiver is looked at, so the
// other may still have events queued.
bool isCharaEventIdle(const BtlChara& chara) {
    EventExecBtlChara* receiver = chara.eventReceivers[chara.useSecondReceiver ? 1 : 0];
    return receiver == nullptr || receiver->rootQueue().isEmpty();
}
