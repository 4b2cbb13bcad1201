// The least character manager's lists.
#include "field/chara/fm_character_core.h"

#include "field/chara/fm_enemy.h"

void FMCharacterCore::clear() {
    m_player = nullptr;
    m_enemies.clear();
    m_people.clear();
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
