// The element core: the managers it owns, the command fan-out over the elements (the adapter,
// the placed gimmicks, then the characters), the visit's preparing and release, the event and
// battle hooks and the player's engine character made again or dropped.
#include "field/element/fm_element_core.h"

#include <cstddef>
#include <string>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_event.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_user.h"
#include "field/world/fm_portal_core.h"
#include "scene/manager/scene_manager.h"

namespace fm_element_core_detail {

// Blend for the change into the wait motion when an event starts; the suspend and rebuild paths in
// this class pass 0.0f instead.
constexpr float kEventStartBlend = 0.3f;
// The action types of the field-map and world-map exits.
constexpr std::int32_t kActionFieldMapExit = 2;
constexpr std::int32_t kActionWorldMapExit = 4;

// Only a player at rest is put into its wait motion when an event starts. The user brain's
// action state is 0 (free) or 2 (swinging); a player under another brain counts as free.
bool playerIsFree(const FMPlayer& player) {
    // The cast also gives null when the player has no brain, so that case counts as free too. With
    // a user brain, actionState 0 gives true and 2 gives false.
    const auto* user = dynamic_cast<const FMBrainUser*>(player.brain);
    return user == nullptr || user->actionState == 0;
}

bool isExit(const FMGimmick& gimmick) {
    const std::int32_t action = gimmick.getActionType();
    return action == kActionFieldMapExit || action == kActionWorldMapExit;
}

// Null when there is no portal core, so callers must cope with a missing scene.
vantor::VNSceneManager* stageScene() {
    const FMPortalCore* stage = FMPortalCore::instance();
    return stage != nullptr ? stage->sceneManager() : nullptr;
}

}  // namespace fm_element_core_detail

// Three managers are made and owned directly. The gimmick core is a singleton, so it is created
// through its own call and m_gimmicks just caches the instance.
FMElementCore::FMElementCore() : VNSingleton(this) {
    m_adapter = vantor::newObject<FMElementEvent>();
    m_advertise = vantor::newObject<FMAdvertiseCore>();
    m_characters = vantor::newObject<FMCharacterCore>();
    FMGimmickCore::create();
    m_gimmicks = FMGimmickCore::instance();
}

FMElementCore::~FMElementCore() {
    // The singleton is destroyed only while it is still the instance cached by the constructor; if
    // another one has taken its place, that one is left alone. The managers then go in the reverse
    // of the order in which they were made.
    if (m_gimmicks != nullptr && FMGimmickCore::instance() == m_gimmicks) FMGimmickCore::destroy();
    m_gimmicks = nullptr;
    vantor::deleteObject(m_characters);
    m_characters = nullptr;
    vantor::deleteObject(m_advertise);
    m_advertise = nullptr;
    vantor::deleteObject(m_adapter);
    m_adapter = nullptr;
}

void FMElementCore::prepare() {
    calls.add("prepare");
    if (m_advertise != nullptr) m_advertise->initialize();
    if (m_characters != nullptr) m_characters->resetEnemySpawning();
    if (m_gimmicks != nullptr) m_gimmicks->resetHint();
}

void FMElementCore::releaseElements() {
    calls.add("releaseElements");
    // Cleared so that a value stored by onSuspend does not outlive the elements it was read from.
    savedBrainWord = 0.0f;
    // The placed gimmicks let go of their objects before the characters go.
    if (m_gimmicks != nullptr) m_gimmicks->releaseActive();
    if (m_characters != nullptr) m_characters->clearAll();
    if (m_advertise != nullptr) m_advertise->finalize();
    if (m_adapter != nullptr) m_adapter->forget();
}

void FMElementCore::onSuspend() {
    calls.add("onSuspend");
    if (m_characters == nullptr) return;
    const FMPlayer* player = m_characters->getPlayer();
    // Read before releasePlayerCharacter, because that call resets the brain's state. Without a
    // player or a brain the value is 0.
    savedBrainWord =
        player != nullptr && player->brain != nullptr ? player->brain->getJumpTime() : 0.0f;
    releasePlayerCharacter();
    m_characters->suspendCharacters();
    // Of the placed gimmicks only the exits are touched; onResume calls createMarkers again for
    // those that are enabled.
    for (FMGimmick* gimmick : placedGimmicks())
        if (fm_element_core_detail::isExit(*gimmick)) gimmick->stopEffects(true);
    for (FMNpc* person : m_characters->people)
        if (person != nullptr) person->stopFootstepSe();
    m_characters->setEnemiesWaiting(true);
}

void FMElementCore::onResume() {
    calls.add("onResume");
    if (m_characters == nullptr) return;
    // Undoes onSuspend: enemies stop waiting, the characters resume, and the player gets an engine
    // character again in place of the one dropped there.
    m_characters->setEnemiesWaiting(false);
    m_characters->resumeCharacters();
    if (FMPlayer* player = m_characters->getPlayer()) {
        // The engine character has to be in place before setMotion is called, since onSuspend
        // dropped the old one.
        rebuildPlayerChara(*player);
        // A brain that reports a jump keeps the player's current motion tag and variant; otherwise
        // the player starts in the wait motion, variant 0. Both cases pass a blend of 0.
        if (player->brain != nullptr && player->brain->isJumping())
            static_cast<void>(
                player->setMotion(player->motionTag, player->motionVariant, 0.0f, false, true));
        else
            static_cast<void>(player->setMotion(kMotionFWait, 0, 0.0f, true, true));
    }
    savedBrainWord = 0.0f;
    for (FMGimmick* gimmick : placedGimmicks())
        if (fm_element_core_detail::isExit(*gimmick) && gimmick->isEnabled())
            gimmick->createMarkers();
}

void FMElementCore::onEventStart() {
    calls.add("onEventStart");
    // The adapter and the gimmicks are reset before the check on m_characters, so they are reset
    // even when there is no character core.
    if (m_adapter != nullptr) m_adapter->onReset();
    for (FMGimmick* gimmick : placedGimmicks()) gimmick->event.onReset();
    if (m_characters == nullptr) return;
    namespace d = fm_element_core_detail;
    // A player in mid-swing is passed over as a whole: motion, colour and event queue reset. The
    // loop below skips the player too, so with actionState 2 its eventExec gets no onReset here.
    if (FMPlayer* player = m_characters->getPlayer();
        player != nullptr && d::playerIsFree(*player)) {
        static_cast<void>(player->setMotion(kMotionFWait, 0, d::kEventStartBlend, true, false));
        player->setColor({1.0f, 1.0f, 1.0f, 1.0f});
        player->eventExec().onReset();
    }
    std::vector<FMICharacter*> others;
    collectReceivers(others);
    // collectReceivers also lists the player, which was dealt with above under its own condition,
    // so it is left out here.
    for (FMICharacter* character : others)
        if (character != m_characters->getPlayer()) character->eventExec().onReset();
    m_characters->setEnemiesWaiting(true);
}

void FMElementCore::onEventEnd() {
    calls.add("onEventEnd");
    if (m_adapter != nullptr) m_adapter->onDetach();
    if (m_characters != nullptr) m_characters->setEnemiesWaiting(false);
    for (FMGimmick* gimmick : placedGimmicks()) gimmick->event.onDetach();
    if (m_characters == nullptr) return;
    // Unlike the start of an event, the end reaches the player whatever its brain is doing, along
    // with the other characters.
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters) character->onEventEnd();
}

// ---- the player's engine character -------------------------------------------------------------

void FMElementCore::rebuildPlayerCharacter() {
    // Always ends in the wait motion, whereas onResume can carry on a jump motion. Does nothing
    // without a player.
    FMPlayer* player = m_characters != nullptr ? m_characters->getPlayer() : nullptr;
    if (player == nullptr) return;
    rebuildPlayerChara(*player);
    static_cast<void>(player->setMotion(kMotionFWait, 0, 0.0f, true, true));
}

void FMElementCore::releasePlayerCharacter() {
    FMPlayer* player = m_characters != nullptr ? m_characters->getPlayer() : nullptr;
    if (player == nullptr) return;
    // Without an engine character this block is skipped, but the queue and the brain are still
    // reset below.
    if (Chara* chara = player->chara) {
        // The characters riding on it are forgotten and leave the field (never the player).
        std::vector<Chara*> followers;
        // The loop detaches children from chara, so it walks a copy of the list.
        chara->copyChildren(followers);
        for (Chara* follower : followers) {
            if (follower == nullptr) continue;
            // Taken before the follower is detached and removed, so the pointer is not used after
            // removeCharacter.
            const std::int32_t id = follower->charaId;
            chara->removeChild(follower);
            // A follower with the player's own charaId is detached but stays in the field; one
            // with a different id is removed as well.
            if (id != player->charaId) static_cast<void>(m_characters->removeCharacter(id, -1));
        }
        // Has to come before dropEngineChara, while chara can still be used to stop its effects.
        if (const FMEffectCore* effects = FMEffectCore::instance())
            chara->stopAttachedEffects(effects->effectManager());
    }
    player->dropEngineChara();
    player->eventExec().queue.clear();
    if (player->brain != nullptr) player->brain->resetState();
}

// Both acquireChara and holdEngineChara get their scene from the same lookup, and both get null
// when no stage scene exists. The weapon comes from the player, the character id from the
// character core.
void FMElementCore::rebuildPlayerChara(FMPlayer& player) {
    vantor::VNSceneManager* scene = fm_element_core_detail::stageScene();
    Chara* made =
        acquireChara(m_characters->getPlayerCharaId(), scene != nullptr ? scene->scene : nullptr, 0,
                     player.weaponNo, false);
    player.holdEngineChara(made, scene);
}

// ---- the fan-out -------------------------------------------------------------------------------

std::vector<FMGimmick*> FMElementCore::placedGimmicks() const {
    // Returns a new list without null entries, so callers need no null test and a change to the
    // active list does not disturb their loops. The pointers are borrowed: a gimmick must not be
    // deleted while a caller still walks the copy.
    std::vector<FMGimmick*> out;
    if (m_gimmicks == nullptr) return out;
    for (FMGimmick* gimmick : m_gimmicks->activeList())
        if (gimmick != nullptr) out.push_back(gimmick);
    return out;
}

// Appends the player, people, enemies and objects in that order, which is also the priority when a
// command is offered. It does not clear out, so callers pass an empty vector.
void FMElementCore::collectReceivers(std::vector<FMICharacter*>& out) const {
    if (m_characters == nullptr) return;
    const FMCharacterCore& c = *m_characters;
    // An upper bound: 3 people, 2 enemies and 1 object reserve 7 places, and null entries leave
    // some of them unused.
    out.reserve(1 + c.people.size() + c.enemies.size() + c.objects.size());
    if (c.player != nullptr) out.push_back(c.player);
    for (FMNpc* person : c.people)
        if (person != nullptr) out.push_back(person);
    for (FMEnemy* enemy : c.enemies)
        if (enemy != nullptr) out.push_back(enemy);
    for (FMObject* object : c.objects)
        if (object != nullptr) out.push_back(object);
}

// Asks in the same order as dispatchStart and stops at the first yes. A character whose
// eventBlocked is not 0 is not asked.
bool FMElementCore::acceptsCommand(const EventCommand& cmd) {
    if (m_adapter != nullptr && m_adapter->accepts(cmd)) return true;
    for (FMGimmick* gimmick : placedGimmicks())
        if (gimmick->event.accepts(cmd)) return true;
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters)
        if (character->eventBlocked == 0 && character->eventAcceptsCommand(cmd)) return true;
    return false;
}

// The first receiver to return true takes the command and the rest do not see it. If the adapter
// declines and the second of five gimmicks accepts, the other three gimmicks and all characters
// are skipped. False means nobody took it.
bool FMElementCore::dispatchStart(const EventCommand& cmd) {
    if (m_adapter != nullptr && m_adapter->dispatchStart(cmd)) return true;
    for (FMGimmick* gimmick : placedGimmicks())
        if (gimmick->event.dispatchStart(cmd)) return true;
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters)
        if (character->eventBlocked == 0 && character->eventDispatchStart(cmd)) return true;
    return false;
}

// Nothing here remembers who took the start, so the search begins again at the adapter on each
// call, and a receiver has to recognise a command as its own. A character blocked since the start
// is passed over.
bool FMElementCore::dispatchContinue(float dt, const EventCommand& cmd) {
    if (m_adapter != nullptr && m_adapter->dispatchContinue(dt, cmd)) return true;
    for (FMGimmick* gimmick : placedGimmicks())
        if (gimmick->event.dispatchContinue(dt, cmd)) return true;
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters)
        if (character->eventBlocked == 0 && character->eventDispatchContinue(dt, cmd)) return true;
    return false;
}

// Not a search: every receiver gets dt, with no early exit. Blocked characters are included, so
// eventBlocked holds back new commands but not the running of a queue.
void FMElementCore::runQueue(float dt) {
    if (m_adapter != nullptr) m_adapter->runQueue(dt);
    for (FMGimmick* gimmick : placedGimmicks()) gimmick->event.runQueue(dt);
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters) character->eventRunQueue(dt);
}

// The return value says whether a receiver answered, and done carries the answer, so callers
// should read done only after true. Blocked characters are asked as well, unlike in the dispatch
// calls.
bool FMElementCore::queryWait(const EventCommand& cmd, bool& done) {
    if (m_adapter != nullptr && m_adapter->queryWait(cmd, done)) return true;
    for (FMGimmick* gimmick : placedGimmicks())
        if (gimmick->event.queryWait(cmd, done)) return true;
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters)
        if (character->eventQueryWait(cmd, done)) return true;
    return false;
}

// The first receiver to return true supplies the value. Blocked characters are skipped here,
// though queryWait asks them, and result is handed on without being looked at.
bool FMElementCore::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    if (m_adapter != nullptr && m_adapter->queryValue(cmd, result)) return true;
    for (FMGimmick* gimmick : placedGimmicks())
        if (gimmick->event.queryValue(cmd, result)) return true;
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters)
        if (character->eventBlocked == 0 && character->eventQueryValue(cmd, result)) return true;
    return false;
}
