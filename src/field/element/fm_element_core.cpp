// The element core: the managers it owns, the command fan-out over the elements (the adapter,
// the placed gimmicks, then the characters), the event and battle hooks and the provisional talk
// pages.
#include "field/element/fm_element_core.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "app/modes/core/object_heap.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_user.h"

namespace fm_element_core_detail {

constexpr std::int32_t kCharaAdditionEx = 0x71000004;
constexpr std::int32_t kCharaAddition28 = 0x71000028;
constexpr float kEventStartBlend = 0.3f;

std::int32_t wordAt(const EventCommand& cmd, std::size_t index, std::int32_t fallback) {
    return index < cmd.size() ? cmd[index] : fallback;
}

// The element core's own command adapter. Of its commands only the two character additions
// exist yet: they reach the character of their id alone (made when missing), never the whole
// fan-out.
class FMElementEvent final : public EventExec {
public:
    bool acceptsCommand(const EventCommand& cmd) override {
        return !cmd.empty() && (cmd[0] == kCharaAdditionEx || cmd[0] == kCharaAddition28);
    }
    bool execute(const EventCommand& cmd) override {
        FMCharacterCore* characters = FMCharacterCore::instance();
        if (characters == nullptr || !acceptsCommand(cmd)) return true;
        const std::int32_t id = wordAt(cmd, 1, -1);
        std::int32_t option = 0;
        if (cmd[0] == kCharaAddition28) option = std::min(wordAt(cmd, 13, 0), 0);
        if (characters->findCharacter(id, -1) == nullptr)
            static_cast<void>(characters->spawnPerson(id, option));
        FMICharacter* character = characters->findCharacter(id, -1);
        if (character != nullptr && character->eventBlocked == 0)
            static_cast<void>(character->eventDispatchContinue(0.0f, cmd));
        return true;
    }
};

// Only a player that is not swinging is put into its wait motion when an event starts.
bool playerIsFree(const FMPlayer& player) {
    const auto* user = dynamic_cast<const FMBrainUser*>(player.brain);
    return user == nullptr || user->actionState == 0;
}

}  // namespace fm_element_core_detail

FMElementCore::FMElementCore() : VNSingleton(this) {
    m_adapter = vantor::newObject<fm_element_core_detail::FMElementEvent>();
    m_advertise = vantor::newObject<FMAdvertiseCore>();
    m_characters = vantor::newObject<FMCharacterCore>();
    FMGimmickCore::create();
    m_gimmicks = FMGimmickCore::instance();
}

FMElementCore::~FMElementCore() {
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
    if (m_advertise != nullptr) m_advertise->load();
    if (m_characters != nullptr) m_characters->resetEnemySpawning();
    if (m_gimmicks != nullptr) m_gimmicks->resetHint();
}

void FMElementCore::releaseElements() {
    calls.add("releaseElements");
    savedBrainWord = 0.0f;
    // The placed gimmicks let go of their objects before the characters go.
    if (m_gimmicks != nullptr) m_gimmicks->releaseActive();
    if (m_characters != nullptr) m_characters->clearAll();
    if (m_advertise != nullptr) m_advertise->release();
}

void FMElementCore::onSuspend() {
    calls.add("onSuspend");
    if (m_characters == nullptr) return;
    const FMPlayer* player = m_characters->getPlayer();
    savedBrainWord =
        player != nullptr && player->brain != nullptr ? player->brain->getJumpTime() : 0.0f;
    m_characters->suspendCharacters();
    for (FMNpc* person : m_characters->people)
        if (person != nullptr) person->stopFootstepSe();
    m_characters->setEnemiesWaiting(true);
}

void FMElementCore::onResume() {
    calls.add("onResume");
    if (m_characters == nullptr) return;
    m_characters->setEnemiesWaiting(false);
    m_characters->resumeCharacters();
    if (FMPlayer* player = m_characters->getPlayer()) {
        if (player->brain != nullptr && player->brain->isJumping())
            static_cast<void>(
                player->setMotion(player->motionTag, player->motionVariant, 0.0f, false, true));
        else
            static_cast<void>(player->setMotion(kMotionFWait, 0, 0.0f, true, true));
    }
    savedBrainWord = 0.0f;
}

void FMElementCore::onEventStart() {
    calls.add("onEventStart");
    if (m_adapter != nullptr) m_adapter->onReset();
    for (FMGimmick* gimmick : placedGimmicks()) gimmick->event.onReset();
    if (m_characters == nullptr) return;
    namespace d = fm_element_core_detail;
    if (FMPlayer* player = m_characters->getPlayer();
        player != nullptr && d::playerIsFree(*player)) {
        static_cast<void>(player->setMotion(kMotionFWait, 0, d::kEventStartBlend, true, false));
        player->setColor({1.0f, 1.0f, 1.0f, 1.0f});
        player->eventExec().onReset();
    }
    std::vector<FMICharacter*> others;
    collectReceivers(others);
    for (FMICharacter* character : others)
        if (character != m_characters->getPlayer()) character->eventExec().onReset();
    m_characters->setEnemiesWaiting(true);
}

void FMElementCore::onEventEnd() {
    calls.add("onEventEnd");
    if (m_adapter != nullptr) m_adapter->onDetach();
    for (FMGimmick* gimmick : placedGimmicks()) gimmick->event.onDetach();
    if (m_characters == nullptr) return;
    m_characters->setEnemiesWaiting(false);
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters) character->onEventEnd();
}

void FMElementCore::placePeople(std::int32_t map) {
    calls.add("placePeople " + std::to_string(map));
}

// ---- the fan-out -------------------------------------------------------------------------------

std::vector<FMGimmick*> FMElementCore::placedGimmicks() const {
    std::vector<FMGimmick*> out;
    if (m_gimmicks == nullptr) return out;
    for (FMGimmick* gimmick : m_gimmicks->activeList())
        if (gimmick != nullptr) out.push_back(gimmick);
    return out;
}

void FMElementCore::collectReceivers(std::vector<FMICharacter*>& out) const {
    if (m_characters == nullptr) return;
    const FMCharacterCore& c = *m_characters;
    out.reserve(1 + c.people.size() + c.enemies.size() + c.objects.size());
    if (c.player != nullptr) out.push_back(c.player);
    for (FMNpc* person : c.people)
        if (person != nullptr) out.push_back(person);
    for (FMEnemy* enemy : c.enemies)
        if (enemy != nullptr) out.push_back(enemy);
    for (FMObject* object : c.objects)
        if (object != nullptr) out.push_back(object);
}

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

void FMElementCore::runQueue(float dt) {
    if (m_adapter != nullptr) m_adapter->runQueue(dt);
    for (FMGimmick* gimmick : placedGimmicks()) gimmick->event.runQueue(dt);
    std::vector<FMICharacter*> characters;
    collectReceivers(characters);
    for (FMICharacter* character : characters) character->eventRunQueue(dt);
}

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

// ---- talk pages --------------------------------------------------------------------------------

bool FMElementCore::buildTalkPages(const FieldNpcData* /*entry*/, std::int32_t /*personId*/,
                                   std::vector<BalloonMessage>& pages,
                                   std::int32_t /*achievementKey*/, bool /*followFlag*/) {
    pages = talkPages;
    return !pages.empty();
}

const FieldNpcData* FMElementCore::findTodayPerson(std::int32_t /*personId*/) const {
    return nullptr;
}
