// The character manager of one field map: it owns the player, the people, the gimmick model
// objects and the enemy symbols, runs their frame in its fixed order, finds them by id, checks
// each frame whether the player can talk to or give a present to the nearest person, holds the
// talk balloons of people and keeps the timed player aura.
//
// Made by the element core; null outside a field. The worker pool of the enemy step stays empty:
// the game thread updates every enemy symbol in list order. Map entry's calls, the balloons'
// steps and the symbols' removal are also recorded in `calls`. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

class Balloon;
class FMEnemy;
class FMICharacter;
class FMNpc;
class FMObject;
class FMPlayer;
struct FieldNpcData;

class FMCharacterCore : public vantor::VNSingleton<FMCharacterCore> {
public:
    FMCharacterCore();
    // clearAll.
    ~FMCharacterCore() override;

    // ---- creation (each made character gets createCollision)
    // Deletes the current player; FMPlayer(charaId, -1, 0, 0, the leader's weapon class).
    FMPlayer* createPlayer(std::int32_t charaId);
    // Null for -1. With a record: collision and gravity from its bytes and its position (metres
    // x 100); without one the given position.
    FMNpc* createPerson(std::int32_t charaId, std::int32_t placementA, const FieldNpcData* record,
                        const Vector4& position);
    // Null for the player's id or when a person with the id exists.
    FMNpc* spawnPerson(std::int32_t charaId, std::int32_t placementA);
    // Null without a game mode or for -1; the body stands as an obstacle (collisionActive 0).
    FMObject* createObject(std::int32_t charaId, bool deferActivate);
    // Tests and the least enemy placement: the manager owns what it is given from then on
    // (made with vantor::newObject; null is ignored).
    void addEnemy(FMEnemy* enemy);
    void addPerson(FMNpc* person);

    // ---- removal (every deleted character through its virtual destructor)
    bool removeCharacter(std::int32_t charaId, std::int32_t key);
    bool removePerson(std::int32_t charaId);
    // Nulls the caller's slot when the object was in the list.
    bool removeObject(FMObject*& object);
    bool removeEnemySymbol(std::int32_t key, std::int32_t flag);
    bool clearPeople();
    bool clearObjects();
    void clearAll();
    void removeAllEnemySymbols();

    // ---- lookup
    // Person by id, symbol by key, symbol by event id, object by id, player by id; an
    // unactivated find is activated (immediately) first.
    FMICharacter* findCharacter(std::int32_t charaId, std::int32_t key = -1);
    FMNpc* findPerson(std::int32_t charaId) const;
    FMEnemy* findEnemyBySymbolId(std::int32_t symbolId) const;
    bool hasCharacter(std::int32_t charaId, std::int32_t key) const;
    FMNpc* getPersonAt(std::int32_t index) const;
    FMEnemy* getEnemyAt(std::int32_t index) const;
    std::int32_t getPersonCount() const { return static_cast<std::int32_t>(people.size()); }
    std::int32_t getEnemyCount() const { return static_cast<std::int32_t>(enemies.size()); }
    std::int32_t getObjectCount() const { return static_cast<std::int32_t>(objects.size()); }
    // People, then enemy symbols, then the player.
    void collectCharacters(std::vector<FMICharacter*>& out) const;
    Vector4 getCharacterPosition(std::int32_t charaId);
    // The same through the character's second position accessor (the camera follow).
    Vector4 getCharacterPositionForCamera(std::int32_t charaId);
    Vector4 getCharacterAnchor(std::int32_t charaId, std::int32_t kind);
    Vector4 getCharacterRotation(std::int32_t charaId);

    // ---- the player
    FMPlayer* getPlayer() const { return player; }
    std::int32_t getPlayerCharaId() const;
    Vector4 getPlayerPosition() const;
    Vector4 getPlayerRotation() const;
    void setPlayerPosition(const Vector4& position);
    void setPlayerRotation(const Vector4& rotation);
    // The yaw only (map entry and the world's placement).
    void setPlayerYaw(float yaw);
    // FMICharacter::input of the player with the camera's yaw; true.
    bool playerInput(float dt, float cameraYaw);

    // ---- frame
    bool update(float dt);
    // True when it queued a talk or present state.
    bool checkTalkTarget();
    // The talk balloons in key order; true.
    bool drawTalkBalloons();

    // ---- talk balloons and talking people
    // Nothing for an id no person has.
    void openTalkBalloon(std::int32_t charaId);
    void closeTalkBalloon(std::int32_t charaId);
    void advanceTalkBalloon(std::int32_t charaId);
    void addTalkingCharacter(FMICharacter* character);
    bool isTalking(const FMICharacter* character) const;
    void endAllTalks();
    void refreshTalkIcons();

    // ---- battles and model rebuilds
    void suspendCharacters();
    void resumeCharacters();
    void rebuildCharacters(std::int32_t* ids, const std::uint8_t* flags, std::int32_t count);

    // ---- player aura
    // The end is the clock's day, hour and minute moved on by the hours, every full day carried.
    void setPlayerAura(bool on, std::int32_t hours, std::int32_t strength);
    void updatePlayerAura();

    // ---- enemy symbols (the least forms until the symbols come; recorded)
    // removeEnemySymbol deletes the first symbol with the symbol id.
    void clearEnemyStates();
    void buildEnemyCandidates(std::int32_t map);
    void spawnEnemyCandidates(std::int32_t flag);
    void setEnemiesWaiting(bool flag);
    void resetEnemySymbols();
    bool enemiesWaiting() const { return m_enemiesWaiting; }

    // ---- fields
    FMPlayer* player = nullptr;                     // owned
    std::vector<FMNpc*> people;                     // owned
    std::map<std::int32_t, Balloon*> talkBalloons;  // owned
    std::vector<FMObject*> objects;                 // owned
    std::vector<FMICharacter*> talkingCharacters;   // not owned
    std::vector<FMEnemy*> enemies;                  // owned
    std::uint8_t auraActive = 0;
    std::uint8_t auraPaused = 0;
    std::int32_t auraEndDay = 0;
    std::int32_t auraEndHour = 0;
    std::int32_t auraEndMinute = 0;
    std::int32_t auraStrength = 100;

    FMCallLog calls;

private:
    void deletePlayer();
    // The people, the talking list and the balloons, unrecorded.
    void deletePeople();
    void forgetTalking(const FMICharacter* character);

    bool m_enemiesWaiting = false;
};
