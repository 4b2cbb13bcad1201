// The character manager's lists: creation, removal, lookup and the player's accessors (the enemy
// symbols' own operations are in fm_character_core_enemy.cpp).
#include "field/chara/fm_character_core.h"

#include <string>

#include "app/modes/core/object_heap.h"
#include "data/party/party_member.h"
#include "event/chara/chara.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/script/fm_brain.h"
#include "save/state/event_state.h"
#include "save/state/party_accessors.h"
#include "widgets/balloon/balloon.h"

namespace fm_character_core_detail {

// Starting capacity, not a limit: the vectors grow past 32 when more characters are added.
constexpr std::size_t kListReserve = 32;
constexpr float kMetres = 100.0f;

// The field mode is the game mode the field's objects belong to.
bool gameModeExists() { return getRunningFieldMode() != nullptr; }

template <class T>
void deleteAll(std::vector<T*>& list) {
    // Last first.
    while (!list.empty()) {
        // The pointer leaves the list before its object is deleted, so the list never holds a
        // deleted entry while a destructor runs. Emptiness is tested again on every pass; a list
        // of A, B, C is deleted as C, B, A.
        T* last = list.back();
        list.pop_back();
        vantor::deleteObject(last);
    }
}

}  // namespace fm_character_core_detail

FMCharacterCore::FMCharacterCore() : VNSingleton(this) {
    people.reserve(fm_character_core_detail::kListReserve);
    talkingCharacters.reserve(fm_character_core_detail::kListReserve);
    enemies.reserve(fm_character_core_detail::kListReserve);
}

FMCharacterCore::~FMCharacterCore() {
    // clearObjects, called from clearAll, deletes nothing when the game mode is gone, so the
    // objects list can still be filled after this line.
    clearAll();
    // Objects clearObjects kept because no game mode was left to own them go with the manager.
    fm_character_core_detail::deleteAll(objects);
}

// ---- creation -------------------------------------------------------------------------------

FMPlayer* FMCharacterCore::createPlayer(std::int32_t charaId) {
    calls.add("createPlayer " + std::to_string(charaId));
    // This runs before the id is tested, so createPlayer(-1) removes the current player and leaves
    // none.
    deletePlayer();
    if (charaId == -1) return nullptr;
    // The leading :: picks the global function. The member of the same name would be chosen
    // without it, and it returns -1 here because the player has just been deleted.
    const std::int32_t weaponNo = getWeaponClass(vantor::partyIndexOrNone(::getPlayerCharaId()));
    FMPlayer* made = vantor::newObject<FMPlayer>(charaId, -1, kBrainKindUser, 0, weaponNo);
    if (made == nullptr) return nullptr;
    player = made;
    made->createCollision();
    return made;
}

// Builds a person, adds it to the owned list, then sets up collision and places it. The position
// argument counts only when there is no record; otherwise the record's coordinates replace it. No
// check for an id already in the list is made here; spawnPerson does that.
FMNpc* FMCharacterCore::createPerson(std::int32_t charaId, std::int32_t placementA,
                                     const FieldNpcData* record, const Vector4& position) {
    if (charaId == -1) return nullptr;
    // The record's added-object index is the weapon variant its engine character is made with.
    std::int32_t placementB = record != nullptr ? record->addObjIndex : -1;
    // Party data wins over the record: a character who is a party member gets the weapon class of
    // that member, even when the record names a variant. With neither, the value stays -1.
    if (const vantor::PartyMember* member = getPartyDataByChara(charaId))
        placementB = getWeaponClass(member->getIndex());
    FMNpc* person = vantor::newObject<FMNpc>(charaId, kMotionFWait, kBrainKindNpc, placementA,
                                             placementB, record);
    if (person == nullptr) return nullptr;
    people.push_back(person);
    person->createCollision();
    Vector4 at = position;
    if (record != nullptr) {
        // The record's flags are negative, so a noCollisionFlag of 0 turns collision on and any
        // other value turns it off; gravity follows the same pattern.
        person->setCollisionEnabled(record->noCollisionFlag == 0);
        person->setGravityEnabled(record->noGravityFlag == 0);
        constexpr float kMetres = fm_character_core_detail::kMetres;
        at = {record->posX * kMetres, record->posY * kMetres, record->posZ * kMetres, 0.0f};
    }
    person->setPosition(at);
    return person;
}

// Keeps ids unique among the people it adds. The player's id is taken from the global function, so
// it is refused even while no player object exists. The new person starts at the origin, and the
// caller has to move it.
FMNpc* FMCharacterCore::spawnPerson(std::int32_t charaId, std::int32_t placementA) {
    if (charaId == ::getPlayerCharaId() || findPerson(charaId) != nullptr) return nullptr;
    return createPerson(charaId, placementA, nullptr, {0.0f, 0.0f, 0.0f, 0.0f});
}

FMObject* FMCharacterCore::createObject(std::int32_t charaId, bool deferActivate) {
    if (!fm_character_core_detail::gameModeExists() || charaId == -1) return nullptr;
    // With deferActivate the object may still be unactivated when it is looked up; findCharacter
    // activates such a find before returning it.
    FMObject* object = vantor::newObject<FMObject>(charaId, 0, -1, deferActivate);
    if (object == nullptr) return nullptr;
    object->createCollision();
    object->collisionActive = 0;
    objects.push_back(object);
    return object;
}

void FMCharacterCore::addEnemy(FMEnemy* enemy) {
    if (enemy != nullptr) enemies.push_back(enemy);
}

void FMCharacterCore::addPerson(FMNpc* person) {
    if (person != nullptr) people.push_back(person);
}

// ---- removal ---------------------------------------------------------------------------------

bool FMCharacterCore::removeCharacter(std::int32_t charaId, std::int32_t key) {
    if (removePerson(charaId)) return true;
    if (player != nullptr && player->charaId == charaId) {
        deletePlayer();
        return true;
    }
    return removeEnemySymbol(key, 0);
}

// Deletes the first person with the id; a second one with the same id would stay.
bool FMCharacterCore::removePerson(std::int32_t charaId) {
    for (auto it = people.begin(); it != people.end(); ++it) {
        if (*it == nullptr || (*it)->charaId != charaId) continue;
        FMNpc* person = *it;
        people.erase(it);
        // talkingCharacters holds bare pointers that it does not own, so the person must be taken
        // out before being deleted or the list would keep a dangling pointer.
        forgetTalking(person);
        vantor::deleteObject(person);
        return true;
    }
    return false;
}

// Matches by pointer, not by id. The reference is read again after the erase, so it must be the
// caller's own variable and not an element of objects, whose elements shift when one is erased. An
// object that is not in the list is neither deleted nor nulled.
bool FMCharacterCore::removeObject(FMObject*& object) {
    if (object == nullptr) return false;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (*it != object) continue;
        objects.erase(it);
        vantor::deleteObject(object);
        object = nullptr;
        return true;
    }
    return false;
}

bool FMCharacterCore::clearPeople() {
    calls.add("clearPeople");
    deletePeople();
    return true;
}

// The talking list is emptied along with the people because it may point at them. The balloons are
// owned by the map, so each is deleted before the map drops its pointers.
void FMCharacterCore::deletePeople() {
    fm_character_core_detail::deleteAll(people);
    talkingCharacters.clear();
    for (auto& [id, balloon] : talkBalloons) vantor::deleteObject(balloon);
    talkBalloons.clear();
}

// Returns false and keeps every object when no field mode is running; the destructor handles those
// that remain.
bool FMCharacterCore::clearObjects() {
    if (!fm_character_core_detail::gameModeExists()) return false;
    fm_character_core_detail::deleteAll(objects);
    return true;
}

void FMCharacterCore::clearAll() {
    deletePeople();
    fm_character_core_detail::deleteAll(enemies);
    clearObjects();
    deletePlayer();
}

void FMCharacterCore::deletePlayer() {
    FMPlayer* gone = player;
    if (gone == nullptr) return;
    // The member is cleared before the deletion, so code that asks for the player while the
    // destructor runs finds none instead of a half-destroyed one.
    player = nullptr;
    vantor::deleteObject(gone);
}

// Only compares addresses, and does nothing when the character is not in the list.
void FMCharacterCore::forgetTalking(const FMICharacter* character) {
    for (auto it = talkingCharacters.begin(); it != talkingCharacters.end(); ++it) {
        if (*it != character) continue;
        talkingCharacters.erase(it);
        return;
    }
}

// ---- lookup ----------------------------------------------------------------------------------

FMICharacter* FMCharacterCore::findCharacter(std::int32_t charaId, std::int32_t key) {
    FMICharacter* found = findPerson(charaId);
    if (found == nullptr) found = findEnemyBySymbolId(key);
    if (found == nullptr) {
        for (FMEnemy* enemy : enemies) {
            // An enemy is matched here by the id of its event character, which is separate from
            // the symbol id compared in findEnemyBySymbolId; chara may be null.
            if (enemy != nullptr && enemy->chara != nullptr && enemy->chara->charaId == charaId) {
                found = enemy;
                break;
            }
        }
    }
    if (found == nullptr) {
        for (FMObject* object : objects) {
            if (object != nullptr && object->charaId == charaId) {
                found = object;
                break;
            }
        }
    }
    if (found == nullptr && player != nullptr && player->charaId == charaId) found = player;
    if (found != nullptr && found->activated == 0) found->activate(true);
    return found;
}

FMNpc* FMCharacterCore::findPerson(std::int32_t charaId) const {
    for (FMNpc* person : people) {
        if (person != nullptr && person->charaId == charaId) return person;
    }
    return nullptr;
}

FMEnemy* FMCharacterCore::findEnemyBySymbolId(std::int32_t symbolId) const {
    for (FMEnemy* enemy : enemies) {
        if (enemy != nullptr && enemy->getSymbolId() == symbolId) return enemy;
    }
    return nullptr;
}

// Activates nothing, and checks enemy symbols by key only, so an enemy that findCharacter would
// reach through its event character's id does not count here.
bool FMCharacterCore::hasCharacter(std::int32_t charaId, std::int32_t key) const {
    if (findPerson(charaId) != nullptr || findEnemyBySymbolId(key) != nullptr) return true;
    for (const FMObject* object : objects) {
        if (object != nullptr && object->charaId == charaId) return true;
    }
    return player != nullptr && player->charaId == charaId;
}

FMNpc* FMCharacterCore::getPersonAt(std::int32_t index) const {
    // Going through unsigned lets one comparison reject both ends: an index of -1 becomes
    // 4294967295, which is not below the size, so the result is null.
    const auto i = static_cast<std::size_t>(static_cast<std::uint32_t>(index));
    return i < people.size() ? people[i] : nullptr;
}

FMEnemy* FMCharacterCore::getEnemyAt(std::int32_t index) const {
    const auto i = static_cast<std::size_t>(static_cast<std::uint32_t>(index));
    return i < enemies.size() ? enemies[i] : nullptr;
}

// Appends to out without clearing it. Objects are left out, so a caller that needs them adds them
// itself, as setBrainsPaused does.
void FMCharacterCore::collectCharacters(std::vector<FMICharacter*>& out) const {
    out.insert(out.end(), people.begin(), people.end());
    out.insert(out.end(), enemies.begin(), enemies.end());
    if (player != nullptr) out.push_back(player);
}

void FMCharacterCore::setBrainsPaused(bool on) {
    calls.add(std::string("setBrainsPaused ") + (on ? "1" : "0"));
    std::vector<FMICharacter*> all;
    collectCharacters(all);
    all.insert(all.end(), objects.begin(), objects.end());
    // Sets the flag once on the characters present now; one created later is not covered by this
    // call.
    for (FMICharacter* character : all)
        if (character != nullptr && character->brain != nullptr)
            character->brain->halted = on ? 1 : 0;
}

// A missing character gives the zero vector, which looks the same as one standing at the origin;
// use hasCharacter or findCharacter when the difference matters.
Vector4 FMCharacterCore::getCharacterPosition(std::int32_t charaId) {
    const FMICharacter* found = findCharacter(charaId, -1);
    return found != nullptr ? found->getPosition() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMCharacterCore::getCharacterPositionForCamera(std::int32_t charaId) {
    const FMICharacter* found = findCharacter(charaId, -1);
    return found != nullptr ? found->getPositionForCamera() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMCharacterCore::getCharacterAnchor(std::int32_t charaId, std::int32_t kind) {
    const FMICharacter* found = findCharacter(charaId, -1);
    return found != nullptr ? found->getAnchorPosition(kind) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMCharacterCore::getCharacterRotation(std::int32_t charaId) {
    const FMICharacter* found = findCharacter(charaId, -1);
    // The rotation is read from the brain, so a character without one reports zero.
    if (found == nullptr || found->brain == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    return found->brain->getRotationValue();
}

// ---- the player ------------------------------------------------------------------------------

std::int32_t FMCharacterCore::getPlayerCharaId() const {
    return player != nullptr ? player->charaId : -1;
}

// Reads the player directly, without the search or the activation that getCharacterPosition
// performs.
Vector4 FMCharacterCore::getPlayerPosition() const {
    return player != nullptr ? player->getPosition() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMCharacterCore::getPlayerRotation() const {
    if (player == nullptr || player->brain == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    return player->brain->getRotationValue();
}

void FMCharacterCore::setPlayerPosition(const Vector4& position) {
    if (player != nullptr) player->setPosition(position);
}

void FMCharacterCore::setPlayerRotation(const Vector4& rotation) {
    if (player != nullptr) player->setRotation(rotation);
}

void FMCharacterCore::setPlayerYaw(float yaw) {
    if (player != nullptr) player->setRotationY(yaw);
}

bool FMCharacterCore::playerInput(float dt, float cameraYaw) {
    // The result of input is dropped on purpose; the method returns true even when there is no
    // player.
    if (player != nullptr) static_cast<void>(player->input(dt, cameraYaw));
    return true;
}
