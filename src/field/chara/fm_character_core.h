// Provisional: the least character manager, the field's player, enemy symbols and people in
// order. It owns the player it creates (createPlayer) and holds the other characters its owner
// (a test, later the field world) keeps alive. The calls of map entry and the world's frame are
// recorded in `calls`. Exists while constructed; null outside a field. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

class FMICharacter;
class FMEnemy;
class FMPlayer;

class FMCharacterCore : public vantor::VNSingleton<FMCharacterCore> {
public:
    FMCharacterCore() : VNSingleton(this) {}
    ~FMCharacterCore() override;

    // A player set here is not owned; it replaces (and deletes) a created one.
    void setPlayer(FMICharacter* player);
    void addEnemy(FMEnemy* enemy) { m_enemies.push_back(enemy); }
    void addPerson(FMICharacter* person) { m_people.push_back(person); }
    // Forgets every character, deleting the created player.
    void clear();

    // Deletes the current player and makes one for the character id, holding its engine
    // character from the character factory in the stage core's scene manager (none without a
    // stage core or its scene, or when the factory gives none); null when memory fails.
    FMPlayer* createPlayer(std::int32_t charaId);
    // Centimetres; nothing without a player.
    void setPlayerPosition(const Vector4& cm);
    // The yaw in radians; nothing without a player.
    void setPlayerRotation(float yaw);
    // -1 without a player.
    std::int32_t getPlayerCharaId() const;
    // The player when it is an FMPlayer (created or set); null otherwise.
    FMPlayer* player() const;

    // Map entry and the world's frame (recorded).
    void removeAllEnemySymbols();
    void clearPeople();
    void clearEnemyStates();
    void buildEnemyCandidates(std::int32_t map);
    void spawnEnemyCandidates(std::int32_t flag);
    void setEnemiesWaiting(bool flag);
    void resetEnemySymbols();
    void refreshTalkIcons();
    // The player walks by the pad.
    void playerInput(float dt);
    void update(float dt);
    void drawOverlays();
    // Whether a talk or present state was queued: none yet.
    bool checkTalkTarget();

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
    // The first person with the id, else the player when it has the id; null otherwise.
    FMICharacter* findCharacter(std::int32_t charaId) const;

    bool enemiesWaiting() const { return m_enemiesWaiting; }

    FMCallLog calls;

private:
    void deletePlayer();

    FMICharacter* m_player = nullptr;
    FMPlayer* m_ownedPlayer = nullptr;
    std::vector<FMEnemy*> m_enemies;
    std::vector<FMICharacter*> m_people;
    bool m_enemiesWaiting = false;
};
