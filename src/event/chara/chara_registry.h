// The character registry: list 0 holds the player character's Chara, list 1 the other active
// party members', each list with its build-later flag, so that screens reuse them instead of
// reloading them. The registry owns the Charas of its lists: only emptying a list (or the
// release of the registry) deletes them. Also the two character-side stores the loading creates
// and the game data's release frees: the character factory's list and the event actors' curve
// store.
//
// The lists are made at application initialisation and freed at shut-down; everything else runs
// on the game thread. The stores are made on first use by whichever thread asks first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Chara;

class CharaRegistryList {
public:
    std::size_t size() const { return charas.size(); }
    std::vector<Chara*> charas;
    bool buildLater = false;
};

// Makes the two empty lists (default heap) with their flags cleared; lists that exist are kept.
// False when one cannot be made.
bool createCharaRegistry();
// Empties both lists (deleting their Charas) and frees them; nothing for lists that do not exist.
void destroyCharaRegistry();
// List 0 or 1 while it exists, else null.
CharaRegistryList* charaRegistryList(std::int32_t list);

// The first registered Chara of the id (list 0, then list 1) with its position in its list, or
// null; a find stores the list's number for lastFoundCharaList.
Chara* findRegisteredChara(std::int32_t charaId, std::size_t* position = nullptr);
bool isCharaRegistered(std::int32_t charaId);
// The list (0 or 1) of the last successful find.
std::int32_t lastFoundCharaList();
// Whether this very Chara is in a list.
bool isCharaInRegistry(const Chara* chara);

// Builds list 0 or 1 now or marks it for a later build. With onlyWhenEmpty a list that holds
// characters is left alone and an empty one is marked; otherwise the flag becomes defer.
void prepareCharaRegistry(std::int32_t list, std::int32_t defer, std::int32_t onlyWhenEmpty = 0);
// Builds the lists marked for a later build.
void rebuildCharaRegistry();
// Deletes the Charas of the list and empties it.
void emptyCharaRegistry(std::int32_t list);
void emptyAllCharaRegistries();
// Lets go of list 0: a player Chara whose attachments are set up stays with its holder (whose
// release deletes it); otherwise the list is emptied.
void resetPlayerCharaList();
// Every registered Chara's motion controller drops the motions marked for release.
void refreshRegisteredCharaModels();

// The player character's id as the registry reads it.
std::int32_t charaRegistryPlayerId();
// Where the registry reads the player character and the twelve roster slots (tests script them;
// null restores the game state's).
void setCharaRegistrySources(std::int32_t (*playerId)(), void (*roster)(std::int32_t[12]));

// What the registry functions were asked, in order ("empty 1", "prepare 1 0", "prepare 1 1 1"
// with onlyWhenEmpty, "empty all"); the last 64 calls, for tests.
std::vector<std::string>& charaRegistryLog();
void clearCharaRegistryLog();

// The characters the factory made for the screens.
class CharaFactoryList {
public:
    static CharaFactoryList* instance();
    static CharaFactoryList* existing();
    static void destroy();
};

// The curves that drive the event actors.
class EventActorCurveStore {
public:
    static EventActorCurveStore* instance();
    static EventActorCurveStore* existing();
    static void destroy();
};
