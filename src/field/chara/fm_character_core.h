// Provisional: the least character manager, the field's player, enemy symbols and people in
// order. It holds characters its owner (a test, later the field world) keeps alive; it owns
// none. Exists while constructed; null outside a field. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"

class FMICharacter;
class FMEnemy;

class FMCharacterCore : public vantor::VNSingleton<FMCharacterCore> {
public:
    FMCharacterCore() : VNSingleton(this) {}
    ~FMCharacterCore() override = default;

    void setPlayer(FMICharacter* player) { m_player = player; }
    void addEnemy(FMEnemy* enemy) { m_enemies.push_back(enemy); }
    void addPerson(FMICharacter* person) { m_people.push_back(person); }
    void clear();

    FMICharacter* getPlayer() const { return m_player; }
    std::int32_t getEnemyCount() const { return static_cast<std::int32_t>(m_enemies.size()); }
    std::int32_t getPersonCount() const { return static_cast<std::int32_t>(m_people.size()); }
    // Null out of range.
    FMEnemy* getEnemyAt(std::int32_t index) const;
    FMICharacter* getPersonAt(std::int32_t index) const;
    // The first person with that character id; null when none.
    FMICharacter* findPerson(std::int32_t charaId) const;
    // The first enemy symbol with that symbol id; null when none.
    FMEnemy* findEnemyBySymbolId(std::int32_t symbolId) const;

private:
    FMICharacter* m_player = nullptr;
    std::vector<FMEnemy*> m_enemies;
    std::vector<FMICharacter*> m_people;
};
