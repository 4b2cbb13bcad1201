// The battle character manager's group operations, event commands, per-action reset, party
// bonuses, reactions and selection markers.
#include "battle/chara/btl_chara_mgr.h"

#include <algorithm>
#include <vector>

#include "battle/btl_context.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "camera/effect/effect_manager.h"
#include "data/party/monster_data.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "event/chara/event_exec_chara.h"
#include "scene/manager/scene_manager.h"

namespace {

// Both colours share the same white, so a fade from one to the other changes the opacity alone:
// resetColours ends at alpha 1 and fadeOut at alpha 0.
constexpr Vector4 kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vector4 kClearWhite{1.0f, 1.0f, 1.0f, 0.0f};
constexpr std::uint32_t kAliveOnly = kBtlTargetAlive;
// These three are target types as targetsOf numbers them. With P0 acting and E, M0 and P1 in the
// target list, type 3 leaves M1, M2 and W out of seven characters, while type 8 gives all seven
// and type 7 the three monsters, a fallen one included.
constexpr std::int32_t kEveryone = 8;
constexpr std::int32_t kAllButActorAndList = 3;
constexpr std::int32_t kMonsters = 7;
// The reference point of the head.
constexpr std::int32_t kHeadPoint = 4;
constexpr float kMarkerDrop = 0.3f;
constexpr float kMarkerScale = 2.0f;
constexpr float kMarkerSpeed = 1.5f;

constexpr std::int32_t kHitRecordCommand = 0x78000008;
// Counted from the code at word 0, so a command needs at least five words before this one may be
// read or replaced.
constexpr std::size_t kHitRecordTargetWord = 4;

// The commands whose word 1 names a character by special id: the waits and the character group.
bool namesCharaInWord1(std::int32_t code) {
    // Both ends of the range belong to it: 0x73000000 and 0x73000092 match, 0x73000093 and
    // 0x72000010 do not and go through the list with word 1 as it came.
    return code == 0x70000003 || code == 0x70000004 || (code >= 0x73000000 && code <= 0x73000092);
}

bool isActive(const BtlChara& chara) { return chara.getStateFlag(kBtlFlagActive); }

}  // namespace

// ---- Group operations -----------------------------------------------------------------------

void BtlCharaMgr::setColour(const Vector4& colour, float time, std::int32_t mode,
                            std::int32_t targetType) {
    // Flags of 0 filter nobody by life, so the fallen change colour too. A character without a
    // scene character, such as a refraction effect, has nothing to tint and is passed over.
    for (BtlChara* chara : targetsOf(targetType, 0)) {
        if (chara->sceneChara == nullptr) continue;
        // A fade of no time takes the colour at once and drops a running fade.
        chara->sceneChara->fadeColor(colour, isActive(*chara) ? time : 0.0f, mode);
    }
}

void BtlCharaMgr::resetColours() { setColour(kOpaqueWhite, 0.0f, 0, kEveryone); }

// The actor and the current target list stay opaque, so they remain in view while the rest go
// clear. An inactive character goes clear at once whatever the time, because setColour hands it 0.
void BtlCharaMgr::fadeOut(float time) { setColour(kClearWhite, time, 0, kAllButActorAndList); }

void BtlCharaMgr::setVisible(bool visible, std::int32_t targetType) {
    for (BtlChara* chara : targetsOf(targetType, 0)) {
        // The exception works in one direction: hiding reaches the whole set, but showing leaves
        // out a monster that is down or gone. Such a monster is not merely skipped, it is told
        // false, so it ends up hidden even if it was visible before.
        const bool staysHidden = visible && chara->getKind() == kBtlCharaMonster &&
                                 (!chara->alive() || chara->getStateFlag(kBtlFlagGone));
        chara->setVisible(visible && !staysHidden);
    }
}

void BtlCharaMgr::playMotion(std::int32_t motion, std::int32_t subMotion, float blend,
                             std::int32_t targetType) {
    for (BtlChara* chara : targetsOf(targetType, 0)) {
        if (chara->sceneChara != nullptr) chara->sceneChara->playMotion(motion, subMotion, blend);
    }
}

void BtlCharaMgr::setNodeTransform(std::int32_t transform, const Vector4& value, std::int32_t node,
                                   std::int32_t targetType) {
    for (BtlChara* chara : targetsOf(targetType, 0)) {
        // The number picks which part of the node the value replaces. A number other than 0, 1 or
        // 2 reaches the default and changes no node.
        switch (transform) {
            case 0:
                chara->setNodePosition(node, value);
                break;
            case 1:
                chara->setNodeRotation(node, value);
                break;
            case 2:
                chara->setNodeScale(node, value);
                break;
            default:
                break;
        }
    }
}

void BtlCharaMgr::setStateFlag(std::int32_t index, bool value, std::int32_t targetType) {
    for (BtlChara* chara : targetsOf(targetType, 0)) chara->setStateFlag(index, value);
}

void BtlCharaMgr::returnAllToIdle(std::int32_t targetType) {
    // The alive filter leaves the fallen as they are; refreshIdle further down filters nobody and
    // reaches them too.
    for (BtlChara* chara : targetsOf(targetType, kAliveOnly)) chara->returnToIdle(true);
}

void BtlCharaMgr::restoreHomePositions(std::int32_t targetType) {
    for (BtlChara* chara : targetsOf(targetType, kAliveOnly)) chara->moveHome();
}

void BtlCharaMgr::killAll(std::int32_t targetType) {
    // Somebody already down is filtered out, so nobody dies twice. HP and the alive flag are
    // cleared before die is called, which therefore runs on a character that already counts as
    // fallen.
    for (BtlChara* chara : targetsOf(targetType, kAliveOnly)) {
        chara->setParam(BtlChara::kHp, 0);
        chara->stateFlags[kBtlFlagAlive] = 0;
        chara->die(false);
    }
}

void BtlCharaMgr::refreshIdle(std::int32_t targetType) {
    for (BtlChara* chara : targetsOf(targetType, 0)) {
        // The purge comes before the idle motion is requested, so playIdleMotion works on a
        // controller that has already dropped its released motions.
        if (chara->sceneChara != nullptr)
            chara->sceneChara->motionController.purgeReleasedMotions();
        chara->playIdleMotion();
    }
}

bool BtlCharaMgr::isAnyBusy(std::int32_t targetType) const {
    for (const BtlChara* chara : targetsOf(targetType, 0)) {
        const Chara* scene = chara->sceneChara;
        if (scene == nullptr || scene->motionController.motions().empty()) continue;
        // The controller's motion list was checked for emptiness above, because current() needs an
        // entry to refer to. A one-shot motion counts until its finished flag is set; a negative
        // motion number counts as nothing playing.
        const vantor::MotionPlayState& play = scene->motionController.current();
        // A looping motion (the idle ones) never ends: it keeps nobody waiting.
        if (play.motion >= 0 && !play.finished && !play.loop) return true;
    }
    return false;
}

bool BtlCharaMgr::isAnyEffectBusy(std::int32_t targetType) const {
    // Here the call hands back the effect manager. Without one no handle can be looked up, so
    // nobody is reported busy.
    EffectManager* effects = runEventCommandQuery();
    if (effects == nullptr) return false;
    for (const BtlChara* chara : targetsOf(targetType, 0)) {
        if (chara->sceneChara == nullptr) continue;
        for (const CharaAttachedEffect* effect : chara->sceneChara->attachedEffects) {
            // An attached effect counts while the manager still finds something under its handle.
            // A negative handle is never looked up.
            if (effect != nullptr && effect->handle >= 0 && effects->getEffect(effect->handle))
                return true;
        }
    }
    return false;
}

// ---- Event commands -------------------------------------------------------------------------

bool BtlCharaMgr::offerCommand(BtlChara& chara, const EventCommand& command, const float* dt) {
    // A null dt means the command starts and a given one means it continues, so both dispatches
    // share one order of receivers. An absent receiver counts as a refusal.
    auto offer = [&](EventExec* exec) {
        if (exec == nullptr) return false;
        return dt != nullptr ? exec->dispatchContinue(*dt, command) : exec->dispatchStart(command);
    };
    // One of the character's own two receivers is asked, never both, and after it the current
    // receiver of the scene character. The first to accept ends the offer, so at most one receiver
    // takes a command.
    if (offer(chara.eventReceivers[chara.useSecondReceiver ? 1 : 0])) return true;
    return chara.sceneChara != nullptr && offer(chara.sceneChara->currentEventExec());
}

// Special ids are replaced in the caller's command itself, and stay replaced even when nobody
// accepts. The named character is asked first and, after a refusal, again in its turn in the list:
// 10001 naming M0, number 21, is offered as 21 to M0, P0, P1 and M0.
bool BtlCharaMgr::dispatchTo(EventCommand& command, const float* dt) {
    if (!command.empty() && command[0] == kHitRecordCommand) {
        // The actor's number and the target's id stand in for their special ids; the actor is
        // asked first.
        if (command.size() > 1 && command[1] == kActorId && listed(actor))
            command[1] = actor->charaNo();
        // This word receives the target's battle id, whereas word 1 received a character number;
        // the two count differently and must not be swapped. Shorter commands skip the
        // replacement.
        if (command.size() > kHitRecordTargetWord && command[kHitRecordTargetWord] == kTargetId &&
            listed(target)) {
            command[kHitRecordTargetWord] = target->id;
        }
        if (listed(actor) && offerCommand(*actor, command, dt)) return true;
    } else if (command.size() >= 2 && namesCharaInWord1(command[0])) {
        // When the id names nobody, word 1 keeps its value and the list below sees it unchanged:
        // 10002 without a third character is still offered as 10002.
        if (BtlChara* named = resolveSpecialId(command[1])) {
            command[1] = named->charaNo();
            if (offerCommand(*named, command, dt)) return true;
        }
    }
    // The index and the fresh size() on each pass keep the loop valid when a receiver makes the
    // list grow during an offer.
    for (std::size_t i = 0; i < m_charas.size(); ++i) {
        if (offerCommand(*m_charas[i], command, dt)) return true;
    }
    return false;
}

bool BtlCharaMgr::dispatchEventCommand(EventCommand& command) { return dispatchTo(command, nullptr); }

// The value is cut to one byte, so 256 would arrive as 0. Both receivers' waits are set, whichever
// of them is in use; inactive characters keep theirs.
void BtlCharaMgr::notifyReceivers(std::int32_t value) {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (!isActive(*chara) || chara->sceneChara == nullptr) continue;
        for (std::int32_t receiver = 0; receiver < 2; ++receiver)
            chara->sceneChara->setEventWait(receiver, static_cast<std::uint8_t>(value));
    }
}

// ---- Other operations -----------------------------------------------------------------------

void BtlCharaMgr::showAllAndWriteBack() {
    // Unlike the group setVisible, this makes no exception for monsters that are down or gone, so
    // a fallen monster becomes visible again.
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        chara->setVisible(true);
        chara->writeBack();
    }
}

// The per-action group of the counters: critical bonus and its companion (9, 10), the guts
// overrides (12, 13), the hit penalty (14) and two sums (17, 18) to 0; command kind (0), item
// slot (2) and the attack attributes (6, 7) to -1; the ten sums 19..28 to 0. Of the active
// character also 31..36, one of the pair 29 / 30 and the skill override (3).
void BtlCharaMgr::resetForAction() {
    BtlBattleValues& values = m_battle->values();
    values.forcedTargetId = -1;
    values.mpSufficiency = 100;
    values.actionFlags[0] = values.actionFlags[1] = 0;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        // This loop does not look at the excluded character, so an excluded party member loses
        // these two state bytes although it keeps its counters below.
        if (chara->getKind() != kBtlCharaParty) continue;
        chara->stateFlags[13] = 0;
        chara->stateFlags[15] = 0;
    }
    for (const std::unique_ptr<BtlChara>& owned : m_charas) {
        BtlChara& chara = *owned;
        // The exclusion covers the shared counters alone. Should the excluded character also be
        // the active one, the block after the loop still resets its own group.
        if (&chara == excluded) continue;
        auto& c = chara.counters;
        for (std::int32_t i :
             {kBtlCountCriticalBonus, kBtlCountCriticalBonus2, kBtlCountGutsOverride,
              kBtlCountGutsOverride2, kBtlCountHitPenalty, kBtlCountSum0, kBtlCountSum1}) {
            c[static_cast<std::size_t>(i)] = 0;
        }
        for (std::int32_t i : {kBtlCountCommandKind, kBtlCountItemSlot, kBtlCountAttackAttr0,
                               kBtlCountAttackAttr1}) {
            c[static_cast<std::size_t>(i)] = -1;
        }
        std::fill_n(c.begin() + kBtlCountPerAction, 10, 0);
    }
    if (activeChara == nullptr) return;
    auto& c = activeChara->counters;
    activeChara->stateFlags[15] = 0;
    activeChara->stateFlags[16] = 0;
    std::fill_n(c.begin() + kBtlCountActiveFirst, 6, 0);
    // One of the pair goes per call: 7 and 7 become 0 and 7 at the first reset and 0 and 0 at the
    // next, so the second value lasts one action longer.
    if (c[kBtlCountActivePair0] != 0) {
        c[kBtlCountActivePair0] = 0;
    } else {
        c[kBtlCountActivePair1] = 0;
    }
    c[kBtlCountSkillOverride] = -1;
}

void BtlCharaMgr::collectPartyBonuses() {
    // Starting from 0 makes 0 the least result, also for a battle without party members. The
    // bonuses do not add up: 5 and 3 give 5, and each of the three maxima may come from a
    // different member.
    std::int32_t best39 = 0;
    std::int32_t best38 = 0;
    std::int32_t best37 = 0;
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() != kBtlCharaParty) continue;
        best39 = std::max(best39, chara->getParam(BtlChara::kBonus39));
        best38 = std::max(best38, chara->getParam(BtlChara::kBonus38));
        best37 = std::max(best37, chara->getParam(BtlChara::kBonus37));
    }
    BtlBattleValues& values = m_battle->values();
    values.dropRateBonus = best39;
    values.partyBonus38 = best38;
    values.partyBonus37 = best37;
}

bool BtlCharaMgr::takeRandomMonsterDrop(vantor::ItemInstance& out) {
    // Flags of 0 let a fallen monster be drawn as well. The caller's item is assigned only at the
    // very end, so it keeps its value whenever the answer is false.
    const BtlChara* monster = pickRandomTarget(kMonsters, 0);
    if (monster == nullptr) return false;
    std::vector<vantor::ItemInstance> items;
    std::vector<vantor::ItemInstance> groupItems;
    std::int32_t count = 0;
    if (!vantor::MonsterDataManager::monsterMakeDrop(monster->kindId, 0, items, groupItems, count,
                                                     m_battle->values().strengthLevel)) {
        return false;
    }
    // Group items are used only when there are no single items. Just the first entry is handed
    // out; the others vanish with the local lists.
    const std::vector<vantor::ItemInstance>& made = items.empty() ? groupItems : items;
    if (made.empty()) return false;
    out = made.front();
    return true;
}

void BtlCharaMgr::forgetChoices() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        if (chara->getKind() == kBtlCharaParty) chara->forgetChoice();
    }
}

void BtlCharaMgr::clearAllActionQueues() {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) chara->clearActionQueue();
}

bool BtlCharaMgr::cancelQueuedAction(std::int32_t scriptNo) {
    for (const std::unique_ptr<BtlChara>& chara : m_charas) {
        auto& queue = chara->actionQueue;
        // Null entries in the queue are passed over. The search ends with the first match in list
        // order, so if P0 and M0 both queued script 9, one call cancels P0's and a second call
        // M0's.
        const auto it = std::find_if(queue.begin(), queue.end(), [scriptNo](const auto& action) {
            return action != nullptr && action->scriptNo() == scriptNo;
        });
        if (it == queue.end()) continue;
        if (chara->getKind() == kBtlCharaMonster) chara->returnToIdle(true);
        queue.erase(it);
        return true;
    }
    return false;
}

bool BtlCharaMgr::runReactions(std::int32_t kind, BtlChara* actorChara, BtlChara* targetChara,
                               std::int32_t extra) {
    bool ran = false;
    // By index: a reaction may queue or create characters.
    for (std::size_t i = 0; i < m_charas.size(); ++i) {
        // Kind 0 ends with the first list that reacts. For the other kinds each list gets its
        // turn, and true means that at least one of them reacted.
        if (!m_charas[i]->reactions.run(kind, actorChara, targetChara, extra)) continue;
        ran = true;
        if (kind == 0) break;
    }
    return ran;
}

// ---- Selection markers ----------------------------------------------------------------------

void BtlCharaMgr::setMarker(std::int32_t slot, Chara* marker) {
    // The manager takes the marker over whatever the slot, so one for a slot that does not exist
    // is given back here instead of staying with the caller.
    if (slot < 0 || slot >= kSlotCount) {
        releaseChara(marker);
        return;
    }
    Chara*& held = m_markers[static_cast<std::size_t>(slot)];
    // Setting the marker already held must end here; going on would release it and then store it
    // again.
    if (held == marker) return;
    if (held != nullptr) {
        // The old marker leaves the scene before it is released, so the scene does not keep a
        // character that was given back.
        if (vantor::VNSceneManager* scene = m_battle->parts().scene) scene->removeObject(held);
        releaseChara(held);
    }
    held = marker;
}

void BtlCharaMgr::showMarker(BtlChara* chara) {
    if (chara == nullptr || chara->slotNo < 0 || chara->slotNo >= kSlotCount) return;
    Chara* marker = m_markers[static_cast<std::size_t>(chara->slotNo)];
    if (marker == nullptr) return;
    float* scale = marker->transforms[0].scale;
    scale[0] = scale[1] = scale[2] = kMarkerScale;
    Vector4 at = chara->getReferencePoint(kHeadPoint);
    // The marker sits a little under the head point: with the head at y 17.0 it goes to 16.7.
    at.y -= kMarkerDrop;
    at.w = 0.0f;
    marker->setPosition(at);
    vantor::VNMotionController& motion = marker->motionController;
    vantor::MotionPlayState& play = motion.current();
    // The motion is rewound by hand: a negative start frame is taken as 0, the finished flag is
    // cleared so it can run again, and the layers are then brought to the same frame.
    play.frame = play.start >= 0.0f ? play.start : 0.0f;
    play.finished = false;
    motion.syncLayerFrames(play.frame);
    motion.setSpeed(kMarkerSpeed);
    marker->setPartVisible(true, nullptr);
}
