// The character manager of one field map: it owns the player, the people, the gimmick model
// objects and the enemy symbols, runs their frame in its fixed order, finds them by id, checks
// each frame whether the player can talk to or give a present to the nearest person, holds the
// talk balloons of people and keeps the timed player aura; its enemy-symbol side chooses the
// map's symbols for the period, weather and rumours, respawns and removes them, keeps the
// per-map symbol states, and turns a touch or a wand strike into an encounter request.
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
struct EnemyBehaviour;
struct EnemyPlacement;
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
    bool clearPeople();
    bool clearObjects();
    void clearAll();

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

    // ---- enemy symbols: appearance (the map's candidates, spawns, leaving, respawn timers)
    // Fills enemyCandidates for the map (the map's state entry made when missing): the placements
    // of the period passing weather and rumours, fixed ones all, chance ones drawn while the
    // map's maximum allows.
    void buildEnemyCandidates(std::int32_t mapId);
    // Spawns the candidates whose placement is active (defeated ones only with includeDefeated).
    void spawnEnemyCandidates(bool includeDefeated);
    void repopulateEnemySymbols();
    // One symbol (AI mode 1) from the chance pool of symbols gone or defeated; false when the map
    // is full, the pool empty or no entry has a chance above 0.
    bool spawnRandomEnemySymbol();
    // False when a symbol with the id is present; else state 1, the symbol made, collision,
    // placed, AI mode set, appended.
    bool spawnEnemySymbol(std::int32_t symbolId, std::int32_t charaNumber, std::int32_t modelChara,
                          std::int32_t kind, std::int32_t aiMode);
    // Symbols the new period or weather no longer shows (every one with a placement for the
    // previous period when all) leave: AI mode 2, state 0, the period's colour fading out.
    void refreshEnemySymbols(bool all);
    // Whether a behaviour of a placement may appear again for the period (state of the current
    // map: never placed or gone yes, defeated by an inclusive roll against chance, present no).
    bool mayReappear(const EnemyPlacement& placement, const EnemyBehaviour& behaviour,
                     std::int32_t period, std::int32_t previous) const;
    static bool weatherAllows(const EnemyPlacement& placement);
    static bool rumorsAllow(const EnemyPlacement& placement);
    // Sets every symbol brain's wait byte.
    void setEnemiesWaiting(bool on);
    // Provisional: the wait byte of every character's brain (the player, people, objects and
    // symbols; paused brains run their waiting behaviour). Recorded in calls.
    void setBrainsPaused(bool on);
    bool enemiesWaiting() const { return m_enemiesWaiting; }
    // Repopulation and single-spawn timers off, candidates emptied.
    void resetEnemySpawning();

    // ---- enemy symbols: removal
    // Deletes the first symbol with the id and records state; false without one.
    bool removeEnemySymbol(std::int32_t symbolId, std::int32_t state);
    // Every symbol deleted (last first); states stay. True.
    bool removeAllEnemySymbols();
    // The same, then clearEnemyStates. True.
    bool resetEnemySymbols();
    // Symbols of kind 0 whose charaId is outside 421..430; states stay. True.
    bool removeOrdinaryEnemySymbols();

    // ---- enemy symbols: per-map states (-1 never placed, 0 gone, 1 present, 2 defeated)
    std::int32_t getEnemyState(std::int32_t mapId, std::int32_t symbolId) const;
    // Written only when the map has an entry.
    void setEnemyState(std::int32_t mapId, std::int32_t symbolId, std::int32_t state);
    void clearEnemyStates();
    void clearEnemyStates(std::int32_t mapId);
    // False without an entry or a recorded symbol, or while one is present.
    bool isMapCleared(std::int32_t mapId) const;
    // Every map of the area kind cleared.
    bool isAreaCleared(std::int32_t areaKind) const;

    // ---- enemy symbols: contact
    struct EnemyContact {
        FMEnemy* enemy = nullptr;
        std::int32_t charaId = -1;
        std::int32_t symbolId = -1;
        std::int32_t encounterRow = -1;
        std::int32_t kind = 0;
        std::int32_t noWandWin = 0;  // the behaviour's flag: a symbol the wand never wins at once
    };
    // The wand strike (in the player's action window), else unless strikeOnly the touch; the
    // touched symbol's event character id becomes 391 and the encounter is requested. True
    // when requested.
    bool checkEnemyContact(bool strikeOnly);
    // The nearest qualifying symbol (brain, activated, AI mode 0, not refusing); the earlier of
    // two at one distance. False when none.
    bool findTouchedEnemy(EnemyContact& out) const;
    bool findStruckEnemy(EnemyContact& out) const;

    // ---- fields
    FMPlayer* player = nullptr;                          // owned
    std::vector<FMNpc*> people;                          // owned
    std::map<std::int32_t, Balloon*> talkBalloons;       // owned
    std::vector<FMObject*> objects;                      // owned
    std::vector<FMICharacter*> talkingCharacters;        // not owned
    std::vector<FMEnemy*> enemies;                       // owned
    std::vector<const EnemyBehaviour*> enemyCandidates;  // not owned (the enemy table's rows)
    // map -> (symbol id -> state)
    std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> enemyStates;
    float repopulateTimer = 0.0f;
    float spawnTimer = 0.0f;
    std::uint8_t repopulatePending = 0;
    std::uint8_t spawnPending = 0;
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
