// The battle character's base: life cycle, scene character, action queue, hits, target filter
// and idle motion.
#include "battle/chara/btl_chara.h"

#include <algorithm>
#include <numbers>

#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "field/world/field_trace.h"
#include "scene/manager/scene_manager.h"

namespace btl_chara_detail {

// Carries a battle character from construction to removal and keeps its game state and its scene
// character in step. loadSceneChara brings the scene character in, either at once or deferred; a
// deferred one waits until placeInScene finds it loaded and attaches it. Until placed is set,
// update() passes the character by. Launched effects and weapons are characters of the manager,
// joined to their launcher by an owner pointer on one side and a children list on the other, and
// both ends must be cleared together. Most methods accept a missing scene character: the state
// still changes and the visible part is skipped.
constexpr std::int32_t kLastReferencePoint = 25;
constexpr float kIdleWrap = 60.0f;
constexpr float kIdleBlend = 0.2f;
constexpr float kColourResetTime = 0.5f;
constexpr std::int32_t kSleepStatus = 17;
// Nodes 0 to 2 are the transforms that the node setters accept; other indices are ignored.
constexpr std::int32_t kNodeCount = 3;
constexpr Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vector4 kClearWhite{1.0f, 1.0f, 1.0f, 0.0f};
// The monster that stays in sight as the third character when it falls.
constexpr std::int32_t kDemonLordKind = 70;
// The manager's target type of the monsters.
constexpr std::int32_t kMonsterTargets = 7;

// Idle motions.
constexpr std::int32_t kMotionStand = 0;
constexpr std::int32_t kMotionPinch = 1;
constexpr std::int32_t kMotionStunned = 2;
constexpr std::int32_t kMotionDefend = 3;
constexpr std::int32_t kMotionDown = 6;
constexpr std::int32_t kDefendSubMotion = 11;

// Resets the root transform alone. Like the other direct writes to transforms here, it has to set
// moved as well.
void resetScale(Chara& chara) {
    for (std::int32_t i = 0; i < 3; ++i) chara.transforms[0].scale[i] = 1.0f;
    chara.moved = true;
}

}  // namespace btl_chara_detail

BtlChara::BtlChara(BtlContext* battle) : statuses(this), fieldStatuses(this), m_battle(battle) {
    // Read once, so the battle needs its damage manager before it makes characters; one set later
    // does not reach this record from here.
    hitRecord.manager = battle->parts().damage;
    for (std::int32_t i : {2, 17, 18, 20, 21, 22}) stateFlags[static_cast<std::size_t>(i)] = 1;
    for (std::int32_t i = 0; i < 6; ++i) counters[static_cast<std::size_t>(i)] = -1;
    BtlChara::createEventReceivers();
}

BtlChara::~BtlChara() {
    // Taken by reference, so that the slot in the array itself becomes null and not a copy.
    for (EventExecBtlChara*& receiver : eventReceivers) {
        delete receiver;
        receiver = nullptr;
    }
    // The manager deletes the children; a child that goes first leaves this list itself, so
    // every pointer here is a living character.
    BtlCharaMgr* charas = manager();
    // The owner pointer is cleared first: a child destroyed later would otherwise look for itself
    // in the list of a character that no longer exists. Children are queued, not deleted, because
    // the manager owns them.
    for (BtlChara* child : children) {
        child->owner = nullptr;
        if (charas != nullptr && !child->stateFlags[kBtlFlagKeepWithOwner])
            charas->queueRemoval(child);
    }
    children.clear();
    detachFromOwner();
    if (sceneChara != nullptr) {
        vantor::VNSceneManager* scene = m_battle->parts().scene;
        // Leaves the scene before it is released, so that the scene holds no pointer to it. A
        // deferred character that was never attached has not been added and needs no removal.
        if (placed && scene != nullptr) scene->removeObject(sceneChara);
        releaseChara(sceneChara);
    }
    actionQueue.clear();
    battleItems.clear();
    statuses.release();
    fieldStatuses.release();
    name.clear();
}

BtlCharaMgr* BtlChara::manager() const { return m_battle->parts().charas; }

bool BtlChara::update(float dt) {
    // Returns true on this early way out too, so the result does not tell whether anything was
    // updated.
    if (!placed || !stateFlags[kBtlFlagActive]) return true;
    idleTimer += dt;
    // The remainder is dropped: 60.2 becomes 0, not 0.2.
    if (idleTimer > btl_chara_detail::kIdleWrap) idleTimer = 0.0f;
    updateMark = false;
    if (sceneChara != nullptr) {
        sceneChara->advance(dt);
        vantor::VNSceneManager* scene = m_battle->parts().scene;
        sceneChara->update(scene != nullptr ? scene->scene : nullptr);
    }
    return true;
}

// Fills empty slots only, so a second call neither leaks nor replaces a receiver. The destructor
// deletes whatever the slots hold.
void BtlChara::createEventReceivers() {
    for (EventExecBtlChara*& receiver : eventReceivers) {
        if (receiver == nullptr) receiver = new EventExecBtlChara(this);
    }
}

// ---- Death and revival ----------------------------------------------------------------------

void BtlChara::die(bool fade) {
    BtlContext& battle = *m_battle;
    statuses.clear();
    clearActionQueue();
    // Stun at zero or below means stunned, so a full value keeps the fallen character from
    // matching as stunned.
    setParam(kStun, getParam(kMaxStun));
    stunTimer = 0;
    BtlTimeline* timeline = battle.parts().timeline;
    if (timeline != nullptr) timeline->setBreakRatio(this, 1.0f);
    clearActionQueue();
    if (getKind() == kBtlCharaParty) forgetChoice();
    if (timeline != nullptr) timeline->removeChara(this);
    BtlBoss* boss = battle.parts().boss;
    if (stateFlags[kBtlFlagGone]) {
        battle.onExit(*this);
    } else if (kindId == btl_chara_detail::kDemonLordKind) {
        if (BtlCharaMgr* charas = manager()) charas->third = this;
        setVisible(true);
    } else if (fade) {
        if (sceneChara != nullptr) sceneChara->fadeColor(btl_chara_detail::kClearWhite, 0.0f, 0);
        setVisible(false);
    } else if (boss != nullptr && boss->isBoss(m_charaNo)) {
        if (BtlFieldActMgr* fieldActs = battle.parts().fieldActs) fieldActs->report(this);
        // A boss takes the remaining monsters down with it; this branch does not call onDeath for
        // the boss itself.
        if (BtlCharaMgr* charas = manager()) charas->killAll(btl_chara_detail::kMonsterTargets);
    } else {
        battle.onDeath(*this);
    }
}

// Sets no parameter or flag itself. It returns the character to the timeline, if there is one, and
// then tells the battle.
void BtlChara::revive() {
    if (BtlTimeline* timeline = m_battle->parts().timeline) timeline->readmit(this);
    m_battle->onRevive(*this);
}

// ---- Placing --------------------------------------------------------------------------------

bool BtlChara::placeInScene() {
    if (sceneChara == nullptr) return true;
    // A request that failed has ended too: a character without its files never holds the
    // battle up.
    const bool loaded = sceneChara->isLoaded();
    // Can be called again and again while files load: attach() sets placed, so it runs once.
    // Without a scene character there is nothing to wait for, and the answer is true at once.
    if (loaded && !placed) attach();
    return loaded;
}

// Needs a scene character; placeInScene has checked that. placed is set last, once the character
// is in the scene.
void BtlChara::attach() {
    vantor::VNSceneManager* scene = m_battle->parts().scene;
    mgfx::CScene* root = scene != nullptr ? scene->scene : nullptr;
    if (!sceneChara->active) sceneChara->update(root);
    if (root != nullptr) sceneChara->setupAttachments();
    if (scene != nullptr) scene->addObject(sceneChara, 0);
    sceneChara->setColor(btl_chara_detail::kWhite);
    btl_chara_detail::resetScale(*sceneChara);
    placed = true;
}

void BtlChara::loadSceneChara(std::int32_t charaNo, std::int32_t variant) {
    vantor::VNSceneManager* scene = m_battle->parts().scene;
    if (sceneChara != nullptr) {
        // The old scene character goes first, by the same steps as in the destructor, since the
        // pointer is overwritten below.
        if (placed && scene != nullptr) scene->removeObject(sceneChara);
        releaseChara(sceneChara);
    }
    m_charaNo = charaNo;
    radius = getCharaRadius(charaNo);
    radius2 = 0.0f;
    const std::int32_t placement = charaModelIdOf(charaNo) >= 0 ? 0 : -1;
    const bool deferred = m_battle->values().deferredLoading;
    // The root stays null for deferred loading as well as for a battle without a scene.
    mgfx::CScene* root = scene != nullptr && !deferred ? scene->scene : nullptr;
    sceneChara = acquireChara(charaNo, root, placement, variant < 0 ? -1 : variant, deferred);
    // False only for a scene character that is still to load. With none at all, placed is true, so
    // update() still runs the idle timer and nobody waits for files.
    placed = sceneChara == nullptr || !deferred;
    // A character loaded at once is prepared and added here, because placeInScene will find it
    // placed and never call attach().
    if (sceneChara != nullptr && !deferred) {
        sceneChara->setColor(btl_chara_detail::kWhite);
        btl_chara_detail::resetScale(*sceneChara);
        moveHome();
        if (scene != nullptr) scene->addObject(sceneChara, 0);
    }
    // Our scene character has no hooks for outside receivers: the receivers stay here and the
    // manager offers commands to them before the scene character's own.
    const char* display = getCharaDisplayName(charaNo);
    // A std::string must not be assigned a null pointer, so a character without a display name
    // gets an empty one.
    name = display != nullptr ? display : "";
}

// ---- State, target filter, motions ----------------------------------------------------------

bool BtlChara::getStateFlag(std::int32_t index) const {
    // Pinch is worked out at each question and never read from the array, which is why
    // setStateFlag ignores writes to it. An index out of range reads as false.
    if (index == kBtlFlagPinch) return inPinch();
    return index >= 0 && index < kBtlStateFlagCount && stateFlags[static_cast<std::size_t>(index)];
}

void BtlChara::setStateFlag(std::int32_t index, bool value) {
    if (index >= 0 && index < kBtlStateFlagCount && index != kBtlFlagPinch)
        stateFlags[static_cast<std::size_t>(index)] = value ? 1 : 0;
}

// Every condition asked for must hold, so 0 matches any character, and a pair of opposites such as
// alive and down matches none.
bool BtlChara::matchesTargetFlags(std::uint32_t flags) const {
    const bool isAlive = alive();
    const bool gone = stateFlags[kBtlFlagGone] != 0;
    const bool marked = stateFlags[kBtlFlagMarked] != 0;
    const bool combatant = stateFlags[kBtlFlagCombatant] != 0;
    const std::int32_t stun = getParam(kStun);
    if ((flags & kBtlTargetAlive) != 0 && !isAlive) return false;
    if ((flags & kBtlTargetDown) != 0 && isAlive) return false;
    if ((flags & kBtlTargetGone) != 0 && !gone) return false;
    if ((flags & kBtlTargetNotGone) != 0 && gone) return false;
    if ((flags & kBtlTargetMarked) != 0 && !marked) return false;
    if ((flags & kBtlTargetNotMarked) != 0 && marked) return false;
    // The statuses are searched only when the filter asks about sleep.
    if ((flags & (kBtlTargetAsleep | kBtlTargetAwake)) != 0) {
        const bool asleep = hasStatusKind(btl_chara_detail::kSleepStatus);
        if ((flags & kBtlTargetAsleep) != 0 && !asleep) return false;
        if ((flags & kBtlTargetAwake) != 0 && asleep) return false;
    }
    // The two stun tests leave no gap: 0 or less is stunned, 1 or more is not.
    if ((flags & kBtlTargetStunned) != 0 && stun >= 1) return false;
    if ((flags & kBtlTargetNotStunned) != 0 && stun <= 0) return false;
    // A party member must also be standing to count as a combatant, while a fallen monster with
    // the flag still does. A fallen party member with the flag therefore matches neither this
    // filter nor its opposite below.
    if ((flags & kBtlTargetCombatant) != 0 &&
        (!combatant || (getKind() == kBtlCharaParty && !isAlive)))
        return false;
    if ((flags & kBtlTargetNotCombatant) != 0 && combatant) return false;
    return true;
}

// The first state that applies wins: down, then not of the party, defending, stunned, pinch. A
// defending member who is also stunned keeps the defending motion, and a character outside the
// party only ever stands or lies down.
void BtlChara::playIdleMotion() {
    std::int32_t motion = btl_chara_detail::kMotionStand;
    std::int32_t subMotion = -1;
    bool defending = false;
    if (!alive()) {
        motion = btl_chara_detail::kMotionDown;
    } else if (getKind() != kBtlCharaParty) {
        motion = btl_chara_detail::kMotionStand;
    } else if (stateFlags[kBtlFlagDefending]) {
        motion = btl_chara_detail::kMotionDefend;
        subMotion = btl_chara_detail::kDefendSubMotion;
        defending = true;
    } else if (getParam(kStun) <= 0) {
        motion = btl_chara_detail::kMotionStunned;
    } else if (inPinch()) {
        motion = btl_chara_detail::kMotionPinch;
    }
    idleMotion = motion;
    idleSubMotion = subMotion;
    idleFlag = motion == btl_chara_detail::kMotionDown || motion == btl_chara_detail::kMotionStand;
    // The choice is stored before this point, so it is known even while there is no scene
    // character to show it.
    if (sceneChara == nullptr) return;
    sceneChara->playMotion(motion, subMotion, btl_chara_detail::kIdleBlend);
    if (defending) {
        // Comes after playMotion, so that the speed applies to the motion just started; a negative
        // start is raised to 0.
        sceneChara->motionController.setSpeed(m_battle->defendSpeed(*this));
        vantor::MotionPlayState& state = sceneChara->motionController.current();
        state.start = std::max(state.start, 0.0f);
    }
}

void BtlChara::returnToIdle(bool resetColour) {
    // A fallen character stays where and as it lies.
    if (!alive()) return;
    stateFlags[15] = 0;
    stateFlags[16] = 0;
    for (EventExecBtlChara* receiver : eventReceivers) {
        if (receiver != nullptr) receiver->onReset();
    }
    if (sceneChara != nullptr) {
        // The movement and the queued motions stop; the idle motion is the caller's.
        sceneChara->move.setMoveData(nullptr);
        sceneChara->clearMotionQueue();
        sceneChara->stopAllAttachedEffects();
        const Vector4& colour = sceneChara->color;
        // Only red, green and blue fade back to white. The present alpha is passed on, so a
        // character that was faded out does not reappear, and one that is already white starts no
        // fade.
        if (resetColour && (colour.x != 1.0f || colour.y != 1.0f || colour.z != 1.0f))
            sceneChara->fadeColor({1.0f, 1.0f, 1.0f, colour.w}, btl_chara_detail::kColourResetTime,
                                  0);
        // The heading goes by side, half a turn for the party and 0 for the rest, and not by
        // homeYaw as in moveHome().
        sceneChara->setYaw(getKind() == kBtlCharaParty ? std::numbers::pi_v<float> : 0.0f);
        sceneChara->setPosition(home);
        sceneChara->updateBounds();
    }
    if (BtlFieldActMgr* fieldActs = m_battle->parts().fieldActs) fieldActs->report(this);
}

void BtlChara::requestRemove() {
    BtlCharaMgr* charas = manager();
    if (charas == nullptr) return;
    charas->queueRemoval(this);
    // Children flagged to be kept are left out here, as they are in the destructor.
    for (BtlChara* child : children) {
        if (!child->stateFlags[kBtlFlagKeepWithOwner]) charas->queueRemoval(child);
    }
}

void BtlChara::stopRunningEffect() {
    if (runningEffectId >= 0) {
        if (EffectManager* effects = runEventCommandQuery()) effects->stopEmit(runningEffectId);
    }
    // Forgotten even when no effect manager could be asked to stop it; an id of -1 means that
    // nothing runs.
    runningEffectId = runningEffectKind = runningEffectPriority = -1;
}

void BtlChara::replaceRunningEffect(std::int32_t kind, std::int32_t priority) {
    if (runningEffectId < 0) return;
    // Makes room for a new effect but starts none. With kind 2 at priority 5 running, kind 3 at
    // priority 5 stops it, kind 3 at priority 4 does not, and another kind 2 leaves it running
    // whatever its priority.
    if (kind == runningEffectKind || priority < runningEffectPriority) return;
    stopRunningEffect();
}

// ---- Scene character ------------------------------------------------------------------------

void BtlChara::setNodePosition(std::int32_t node, const Vector4& position) {
    if (sceneChara == nullptr || node < 0 || node >= btl_chara_detail::kNodeCount) return;
    sceneChara->transforms[node].translation = position;
    sceneChara->moved = true;
}

void BtlChara::setNodeRotation(std::int32_t node, const Vector4& rotation) {
    if (sceneChara == nullptr || node < 0 || node >= btl_chara_detail::kNodeCount) return;
    sceneChara->transforms[node].rotation = rotation;
    sceneChara->moved = true;
}

void BtlChara::setNodeScale(std::int32_t node, const Vector4& scale) {
    if (sceneChara == nullptr || node < 0 || node >= btl_chara_detail::kNodeCount) return;
    // The scale is an array of three floats, so w is dropped.
    float* out = sceneChara->transforms[node].scale;
    out[0] = scale.x;
    out[1] = scale.y;
    out[2] = scale.z;
    sceneChara->moved = true;
}

void BtlChara::playMotionCommand(const std::vector<std::int32_t>& command) {
    // The motion is the third value and the rate the fourth, in percent: 150 plays at 1.5. A
    // missing value counts as 0, so a command without a rate holds the motion at speed 0.
    const std::int32_t motion = command.size() > 2 ? command[2] : 0;
    const std::int32_t rate = command.size() > 3 ? command[3] : 0;
    if (sceneChara == nullptr) return;
    fieldTrace("battle motion " + std::to_string(m_charaNo) + " " + std::to_string(motion) + " " +
               std::to_string(rate));
    sceneChara->playMotion(motion, -1, 0.0f);
    sceneChara->motionController.setSpeed(static_cast<float>(rate) / 100.0f);
}

void BtlChara::setHome(const Vector4& position, float yaw) {
    home = {position.x, position.y, position.z, 0.0f};
    homeYaw = yaw;
    // Before placing, only the stored home changes.
    if (sceneChara != nullptr && placed) moveHome();
}

void BtlChara::moveHome() {
    if (sceneChara == nullptr) return;
    sceneChara->setPosition(home);
    sceneChara->setYaw(homeYaw);
    // Last, so that the bounds are taken from the new position and heading.
    sceneChara->updateBounds();
}

void BtlChara::setVisible(bool visible) {
    if (sceneChara != nullptr) sceneChara->setPartVisible(visible, nullptr);
}

void BtlChara::showAllParts() {
    if (sceneChara == nullptr) return;
    sceneChara->setPartVisible(true, nullptr);
    for (std::size_t i = 0; i < sceneChara->parts.size(); ++i)
        sceneChara->setPartVisibleByIndex(true, static_cast<std::int32_t>(i));
}

// Takes the character out of the owner's list before the pointer is dropped, since the list is
// reached through it. It changes that list, so it must not be called from a loop over the same
// children.
void BtlChara::detachFromOwner() {
    if (owner == nullptr) return;
    std::vector<BtlChara*>& siblings = owner->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    owner = nullptr;
}

bool BtlChara::isWaitOver(std::int32_t id, std::int32_t value) const {
    const BtlCharaMgr* charas = manager();
    const BtlChara* other = charas != nullptr ? charas->findById(id) : nullptr;
    // A character that no longer exists counts as done, otherwise a wait for it would never end.
    // Reaching the value is enough: progress 3 satisfies a wait for 3.
    return other == nullptr || other->counters[kBtlCountProgress] >= value;
}

// ---- Auxiliary characters -------------------------------------------------------------------

std::int32_t BtlChara::launchEffect(std::int32_t charaNo, const Vector4& position,
                                   bool takeRotation) {
    BtlCharaMgr* charas = manager();
    if (charas == nullptr) return -1;
    const std::int32_t effectId = charas->createEffect(charaNo, position);
    // The manager hands back an id, which is looked up again for the pointer. Any failure gives -1
    // and leaves the children unchanged.
    BtlChara* effect = effectId >= 0 ? charas->findById(effectId) : nullptr;
    if (effect == nullptr) return -1;
    if (takeRotation) effect->takeLaunchRotation(*this);
    effect->owner = this;
    children.push_back(effect);
    return effectId;
}

std::int32_t BtlChara::launchRemoteWeapon(std::int32_t charaNo, const Vector4& position,
                                         bool takeRotation) {
    BtlCharaMgr* charas = manager();
    if (charas == nullptr) return -1;
    // The launcher's record is passed in before its own hit count is set to 1 below. If no weapon
    // comes of it, that count is left as it was.
    const std::int32_t weaponId = charas->createRemoteWeapon(charaNo, position, hitRecord);
    BtlChara* weapon = weaponId >= 0 ? charas->findById(weaponId) : nullptr;
    if (weapon == nullptr) return -1;
    // The weapon's script holds the hit markers: the launcher's action counts one hit.
    hitRecord.hitsDeclared = 1;
    // The weapon took over the action when it was made.
    if (takeRotation) weapon->takeLaunchRotation(*this);
    weapon->owner = this;
    children.push_back(weapon);
    return weaponId;
}

void BtlChara::takeLaunchRotation(const BtlChara& launcher) {
    // Without a launcher in the scene, the rotation already stored stays. Otherwise it is stored
    // even when this character has no scene character of its own yet.
    if (launcher.sceneChara == nullptr) return;
    const Vector4& rotation = launcher.sceneChara->transforms[0].rotation;
    launchRotation[0] = rotation.x;
    launchRotation[1] = rotation.y;
    launchRotation[2] = rotation.z;
    launchRotation[3] = rotation.w;
    if (sceneChara != nullptr) {
        sceneChara->transforms[0].rotation = rotation;
        sceneChara->moved = true;
    }
}

// ---- Camera view ----------------------------------------------------------------------------

Vector4 BtlChara::getReferencePoint(std::int32_t kind) const {
    // Kinds 1 to 25 ask the scene character for a point; 0, negative kinds and 26 upwards give its
    // position. Without a scene character every kind gives home.
    Vector4 point = sceneChara != nullptr ? sceneChara->position() : home;
    if (sceneChara != nullptr && kind > 0 && kind <= btl_chara_detail::kLastReferencePoint)
        point = sceneChara->getReferencePoint(kind);
    // home is stored with w 0, so w is set to 1 here for every source.
    point.w = 1.0f;
    return point;
}

Vector4 BtlChara::getRotation() const {
    // Home knows only a heading, so the other angles are 0.
    if (sceneChara == nullptr) return {0.0f, homeYaw, 0.0f, 0.0f};
    const Vector4& r = sceneChara->transforms[0].rotation;
    return {r.x, r.y, r.z, 0.0f};
}

float BtlChara::getHeading() const { return sceneChara != nullptr ? sceneChara->yaw() : homeYaw; }
