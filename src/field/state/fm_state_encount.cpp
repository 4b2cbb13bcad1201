// The least encounter state: the request's trace and the symbol settled as after a won battle.
#include "field/state/fm_state_encount.h"

#include <string>

#include "field/chara/collect_level.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"

FMStateEncount::FMStateEncount(std::int32_t eventCharaId, std::int32_t charaId,
                               std::int32_t symbolId, std::int32_t encounterRow,
                               std::int32_t firstStrike, std::int32_t kind)
    : FMIState("FMStateEncount"),
      m_eventCharaId(eventCharaId),
      m_charaId(charaId),
      m_symbolId(symbolId),
      m_encounterRow(encounterRow),
      m_firstStrike(firstStrike),
      m_kind(kind) {}

void FMStateEncount::begin() {
    stateType = FMStateCore::kTypeEncount;
    fieldTrace("field encounter " + std::to_string(m_eventCharaId) + " chara " +
               std::to_string(m_charaId) + " symbol " + std::to_string(m_symbolId) + " row " +
               std::to_string(m_encounterRow) + " first " + std::to_string(m_firstStrike) +
               " kind " + std::to_string(m_kind));
}

bool FMStateEncount::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (!m_settled) settle();
    finished = true;
    return true;
}

void FMStateEncount::settle() {
    m_settled = true;
    if (FMCharacterCore* characters = FMCharacterCore::instance()) {
        if (const FMICharacter* enemy = characters->findCharacter(m_eventCharaId, m_symbolId)) {
            m_enemyFound = true;
            m_enemyPosition = enemy->getPosition();
        }
        static_cast<void>(characters->removeEnemySymbol(m_symbolId, kDefeatedState));
    }
    if (FMCollectLevelManager* level = FMCollectLevelManager::instance())
        level->addPoints(kBattlePoints);
}

bool FMStateEncount::draw() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    return true;
}
