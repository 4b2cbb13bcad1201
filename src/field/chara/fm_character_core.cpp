// The least character manager's lists, its player and the record of its calls.
#include "field/chara/fm_character_core.h"

#include <string>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_player.h"
#include "field/world/fm_portal_core.h"
#include "scene/manager/scene_manager.h"

namespace {

// The wait motion the leader stands in on arrival.
constexpr std::int32_t kLeaderWaitMotion = 47;

}  // namespace

FMCharacterCore::~FMCharacterCore() { deletePlayer(); }

void FMCharacterCore::setPlayer(FMICharacter* player) {
    if (player != m_ownedPlayer) deletePlayer();
    m_player = player;
}

void FMCharacterCore::clear() {
    deletePlayer();
    m_player = nullptr;
    m_enemies.clear();
    m_people.clear();
}

FMPlayer* FMCharacterCore::createPlayer(std::int32_t charaId) {
    calls.add("createPlayer " + std::to_string(charaId));
    deletePlayer();
    m_player = nullptr;
    FMPlayer* made = vantor::newObject<FMPlayer>(charaId);
    if (made == nullptr) return nullptr;
    made->setBrain(kBrainKindUser, true);
    m_ownedPlayer = made;
    m_player = made;

    const FMPortalCore* stage = FMPortalCore::instance();
    vantor::VNSceneManager* scene = stage != nullptr ? stage->sceneManager() : nullptr;
    if (scene == nullptr) return made;
    Chara* leader = acquireChara(charaId, scene->scene, 0, -1, false);
    if (leader == nullptr) return made;
    playCharaMotionRaw(leader, 0, -1.0f, -1.0f, -1.0f, true, 1.0f);
    static_cast<void>(leader->playMotion(kLeaderWaitMotion, 0, 0.0f));
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    leader->setColor(white);
    made->holdEngineChara(leader, scene);
    return made;
}

void FMCharacterCore::setPlayerPosition(const Vector4& cm) {
    if (m_player == nullptr) return;
    m_player->setPosition(cm);
    if (m_ownedPlayer != nullptr && m_ownedPlayer->engineChara() != nullptr) {
        m_ownedPlayer->engineChara()->setPosition(cm);
        m_ownedPlayer->engineChara()->updateBounds();
    }
}

void FMCharacterCore::setPlayerRotation(float yaw) {
    if (m_player == nullptr) return;
    m_player->setRotationY(yaw);
    if (m_ownedPlayer != nullptr && m_ownedPlayer->engineChara() != nullptr) {
        m_ownedPlayer->engineChara()->setYaw(yaw);
    }
}

FMPlayer* FMCharacterCore::player() const {
    return m_player != nullptr && m_player->isPlayer() ? static_cast<FMPlayer*>(m_player) : nullptr;
}

std::int32_t FMCharacterCore::getPlayerCharaId() const {
    return m_player != nullptr ? m_player->charaId : -1;
}

void FMCharacterCore::removeAllEnemySymbols() {
    calls.add("removeAllEnemySymbols");
    m_enemies.clear();
}

void FMCharacterCore::clearPeople() {
    calls.add("clearPeople");
    m_people.clear();
}

void FMCharacterCore::clearEnemyStates() { calls.add("clearEnemyStates"); }

void FMCharacterCore::buildEnemyCandidates(std::int32_t map) {
    calls.add("buildEnemyCandidates " + std::to_string(map));
}

void FMCharacterCore::spawnEnemyCandidates(std::int32_t flag) {
    calls.add("spawnEnemyCandidates " + std::to_string(flag));
}

void FMCharacterCore::setEnemiesWaiting(bool flag) {
    m_enemiesWaiting = flag;
    calls.add(std::string("setEnemiesWaiting ") + (flag ? "1" : "0"));
}

void FMCharacterCore::resetEnemySymbols() { calls.add("resetEnemySymbols"); }

void FMCharacterCore::refreshTalkIcons() { calls.add("refreshTalkIcons"); }

void FMCharacterCore::playerInput(float /*dt*/) { calls.add("playerInput"); }

void FMCharacterCore::update(float /*dt*/) { calls.add("update"); }

void FMCharacterCore::drawOverlays() { calls.add("drawOverlays"); }

bool FMCharacterCore::checkTalkTarget() {
    calls.add("checkTalkTarget");
    return false;
}

FMEnemy* FMCharacterCore::getEnemyAt(std::int32_t index) const {
    if (index < 0 || index >= getEnemyCount()) return nullptr;
    return m_enemies[static_cast<std::size_t>(index)];
}

FMICharacter* FMCharacterCore::getPersonAt(std::int32_t index) const {
    if (index < 0 || index >= getPersonCount()) return nullptr;
    return m_people[static_cast<std::size_t>(index)];
}

FMICharacter* FMCharacterCore::findPerson(std::int32_t charaId) const {
    for (FMICharacter* person : m_people) {
        if (person != nullptr && person->charaId == charaId) return person;
    }
    return nullptr;
}

FMEnemy* FMCharacterCore::findEnemyBySymbolId(std::int32_t symbolId) const {
    for (FMEnemy* enemy : m_enemies) {
        if (enemy != nullptr && enemy->getSymbolId() == symbolId) return enemy;
    }
    return nullptr;
}

FMICharacter* FMCharacterCore::findCharacter(std::int32_t charaId) const {
    if (FMICharacter* person = findPerson(charaId)) return person;
    if (m_player != nullptr && m_player->charaId == charaId) return m_player;
    return nullptr;
}

void FMCharacterCore::deletePlayer() {
    FMPlayer* owned = m_ownedPlayer;
    if (owned == nullptr) return;
    m_ownedPlayer = nullptr;
    if (m_player == owned) m_player = nullptr;
    vantor::deleteObject(owned);
}
