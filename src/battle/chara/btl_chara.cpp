// The battle character's base. (Being built: most rules answer neutral values for now.)
#include "battle/chara/btl_chara.h"

#include "battle/btl_context.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "scene/manager/scene_manager.h"

namespace {

constexpr std::int32_t kLastReferencePoint = 25;

}  // namespace

BtlChara::BtlChara(BtlContext* battle)
    : statuses(this), fieldStatuses(this), m_battle(battle) {
    hitRecord.manager = battle->parts().damage;
    for (std::int32_t i : {2, 17, 18, 20, 21, 22}) stateFlags[static_cast<std::size_t>(i)] = 1;
    for (std::int32_t i = 0; i < 6; ++i) counters[static_cast<std::size_t>(i)] = -1;
    BtlChara::createEventReceivers();
}

BtlChara::~BtlChara() {
    for (EventExecBtlChara*& receiver : eventReceivers) {
        delete receiver;
        receiver = nullptr;
    }
    if (sceneChara != nullptr) {
        vantor::VNSceneManager* scene = m_battle->parts().scene;
        if (placed && scene != nullptr) scene->removeObject(sceneChara);
        releaseChara(sceneChara);
    }
    statuses.release();
    fieldStatuses.release();
}

BtlCharaMgr* BtlChara::manager() const { return m_battle->parts().charas; }

bool BtlChara::update(float dt) {
    if (sceneChara == nullptr || !placed) return true;
    sceneChara->advance(dt);
    vantor::VNSceneManager* scene = m_battle->parts().scene;
    sceneChara->update(scene != nullptr ? scene->scene : nullptr);
    return true;
}

void BtlChara::createEventReceivers() {
    for (EventExecBtlChara*& receiver : eventReceivers) {
        if (receiver == nullptr) receiver = new EventExecBtlChara(this);
    }
}

void BtlChara::execFrontAction() {}
bool BtlChara::retargetFrontAction() { return false; }
void BtlChara::die(bool /*fade*/) { stateFlags[kBtlFlagAlive] = 0; }
void BtlChara::revive() { stateFlags[kBtlFlagAlive] = 1; }
bool BtlChara::placeInScene() {
    if (sceneChara == nullptr) return true;
    const bool loaded = sceneChara->isLoaded();
    if (loaded && !placed) attach();
    return loaded;
}

void BtlChara::attach() {
    vantor::VNSceneManager* scene = m_battle->parts().scene;
    mgfx::CScene* root = scene != nullptr ? scene->scene : nullptr;
    if (!sceneChara->active) sceneChara->update(root);
    if (root != nullptr) sceneChara->setupAttachments();
    sceneChara->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    moveHome();
    if (scene != nullptr) scene->addObject(sceneChara, 0);
    placed = true;
}

bool BtlChara::getStateFlag(std::int32_t index) const {
    if (index == kBtlFlagPinch) return inPinch();
    return index >= 0 && index < kBtlStateFlagCount && stateFlags[static_cast<std::size_t>(index)];
}
void BtlChara::setStateFlag(std::int32_t index, bool value) {
    if (index >= 0 && index < kBtlStateFlagCount)
        stateFlags[static_cast<std::size_t>(index)] = value ? 1 : 0;
}
bool BtlChara::matchesTargetFlags(std::uint32_t flags) const {
    if ((flags & kBtlTargetAlive) != 0 && !alive()) return false;
    if ((flags & kBtlTargetDown) != 0 && alive()) return false;
    return true;
}
void BtlChara::playIdleMotion() {}
void BtlChara::returnToIdle(bool /*resetColour*/) {}
void BtlChara::requestRemove() {}
void BtlChara::stopRunningEffect() {}
void BtlChara::replaceRunningEffect(std::int32_t, std::int32_t) {}

void BtlChara::loadSceneChara(std::int32_t charaNo, std::int32_t /*variant*/) {
    m_charaNo = charaNo;
    vantor::VNSceneManager* scene = m_battle->parts().scene;
    const bool deferred = m_battle->values().deferredLoading;
    mgfx::CScene* root = scene != nullptr && !deferred ? scene->scene : nullptr;
    sceneChara = acquireChara(charaNo, root, 0, -1, deferred);
    placed = sceneChara == nullptr || !deferred;
    if (sceneChara != nullptr && !deferred) {
        sceneChara->setColor({1.0f, 1.0f, 1.0f, 1.0f});
        moveHome();
        if (scene != nullptr) scene->addObject(sceneChara, 0);
    }
}
void BtlChara::setNodePosition(std::int32_t, const Vector4&) {}
void BtlChara::setNodeRotation(std::int32_t, const Vector4&) {}
void BtlChara::setNodeScale(std::int32_t, const Vector4&) {}
void BtlChara::playMotionCommand(const std::vector<std::int32_t>&) {}

void BtlChara::setHome(const Vector4& position, float yaw) {
    home = {position.x, position.y, position.z, 0.0f};
    homeYaw = yaw;
    if (sceneChara != nullptr && placed) moveHome();
}
void BtlChara::moveHome() {
    if (sceneChara == nullptr) return;
    sceneChara->setPosition(home);
    sceneChara->setYaw(homeYaw);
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
void BtlChara::detachFromOwner() {}
bool BtlChara::isWaitOver(std::int32_t, std::int32_t) const { return true; }

BtlCharaAction* BtlChara::queueAction(std::int32_t command, std::int32_t argument,
                                      const char* scriptName, std::int32_t scriptArg,
                                      std::int32_t followUp) {
    actionQueue.push_front(createAction(this, command, argument, scriptName, scriptArg, followUp));
    return actionQueue.front().get();
}
std::int32_t BtlChara::frontActionKind() const {
    return actionQueue.empty() ? -1 : actionQueue.front()->command;
}
BtlChara* BtlChara::frontActionTarget() const { return nullptr; }
void BtlChara::setFrontActionTarget(std::int32_t id) {
    if (!actionQueue.empty()) actionQueue.front()->targetId = id;
}
void BtlChara::popFrontAction() {
    if (!actionQueue.empty()) actionQueue.pop_front();
}
BtlCharaAction* BtlChara::frontAction() const {
    return actionQueue.empty() ? nullptr : actionQueue.front().get();
}
std::int32_t BtlChara::frontActionTargetId() const { return -1; }
std::int32_t BtlChara::frontActionTargetClass() const { return 0; }
std::int32_t BtlChara::frontActionReviveClass() const { return 0; }
std::int32_t BtlChara::frontActionRange() const { return 0; }
std::int32_t BtlChara::frontActionId() const { return -1; }
float BtlChara::frontActionWaitTime() const { return 0.0f; }
void BtlChara::frontActionAttackAttributes(std::vector<std::int32_t>&) const {}
void BtlChara::clearActionQueue() { actionQueue.clear(); }
bool BtlChara::cancelQueued(std::int32_t) { return false; }
void BtlChara::hitCommand(std::int32_t, std::int32_t, std::int32_t) {}
void BtlChara::hit(std::int32_t, std::int32_t, std::int32_t) {}
bool BtlChara::isLastHit() const { return true; }
void BtlChara::runSlotSequence() { m_battle->runSlotSequence(*this); }
bool BtlChara::startActionScript(std::int32_t scriptArg, std::int32_t value, const char* name) {
    if (m_battle->tryEventScript(m_charaNo, scriptArg, value, name)) return true;
    return m_battle->startSkillScript(getKind(), kindId, scriptArg, getLevelRow(), name);
}
std::int32_t BtlChara::launchEffect(std::int32_t, const Vector4&) { return -1; }
std::int32_t BtlChara::launchRemoteWeapon(std::int32_t, const Vector4&) { return -1; }

Vector4 BtlChara::getReferencePoint(std::int32_t kind) const {
    Vector4 point = sceneChara != nullptr ? sceneChara->position() : home;
    if (sceneChara != nullptr && kind > 0 && kind <= kLastReferencePoint)
        point = sceneChara->getReferencePoint(kind);
    point.w = 1.0f;
    return point;
}
Vector4 BtlChara::getRotation() const {
    if (sceneChara == nullptr) return {0.0f, homeYaw, 0.0f, 0.0f};
    const Vector4& r = sceneChara->transforms[0].rotation;
    return {r.x, r.y, r.z, 0.0f};
}
float BtlChara::getHeading() const { return sceneChara != nullptr ? sceneChara->yaw() : homeYaw; }
