// The character registry's two lists (0: the player character, 1: the other active party
// members), each with its build-later flag, and the two character-side stores the loading
// creates and the game data's release frees: the character factory's list and the event actors'
// curve store. Provisional: the lists and the stores hold no characters or curves yet; they come
// with the character factory.
//
// The lists are made at application initialisation and freed at shut-down (game thread, then
// the entry thread). The stores are made on first use by whichever thread asks first.
#pragma once

#include <cstddef>
#include <cstdint>

class CharaRegistryList {
public:
    // Characters in the list (none until the factory lands).
    std::size_t size() const { return 0; }
    bool buildLater = false;
};

// Makes the two empty lists (default heap) with their flags cleared; lists that exist are kept.
// False when one cannot be made.
bool createCharaRegistry();
// Frees both lists; nothing for lists that do not exist.
void destroyCharaRegistry();
// List 0 or 1 while it exists, else null.
CharaRegistryList* charaRegistryList(std::int32_t list);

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
