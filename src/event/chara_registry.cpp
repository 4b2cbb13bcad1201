// The character registry's lists and the character-side stores.
#include "event/chara_registry.h"

#include "app/memory/lazy_object.h"
#include "event/chara/player_chara_list.h"

namespace {

// Keeps the two registry lists and the two stores in lazy holders. Set-up makes the lists through
// get(), while look-ups go through existing(), so asking for a list never creates it. Release
// destroys both lists before it clears the log and the player list.
vantor::LazyObject<CharaRegistryList> g_charaRegistry[2];

vantor::LazyObject<CharaFactoryList> g_charaFactoryList;
vantor::LazyObject<EventActorCurveStore> g_eventActorCurves;

}  // namespace

bool createCharaRegistry() {
    bool made = true;
    for (vantor::LazyObject<CharaRegistryList>& slot : g_charaRegistry) {
        CharaRegistryList* list = slot.get();
        // A failure does not end the loop: if list 0 cannot be made, list 1 is still made with its
        // flag cleared, and the result is false.
        if (list != nullptr)
            list->buildLater = false;
        else
            made = false;
    }
    return made;
}

void destroyCharaRegistry() {
    for (vantor::LazyObject<CharaRegistryList>& slot : g_charaRegistry) slot.destroy();
    // What the provisional registry recorded goes with it (its storage is the program's heap).
    clearCharaRegistryLog();
    resetPlayerCharaList();
}

CharaRegistryList* charaRegistryList(std::int32_t list) {
    // The index is tested before the array is touched, so -1 and 2 give null.
    return list == 0 || list == 1 ? g_charaRegistry[list].existing() : nullptr;
}

CharaFactoryList* CharaFactoryList::instance() { return g_charaFactoryList.get(); }
CharaFactoryList* CharaFactoryList::existing() { return g_charaFactoryList.existing(); }
void CharaFactoryList::destroy() { g_charaFactoryList.destroy(); }

EventActorCurveStore* EventActorCurveStore::instance() { return g_eventActorCurves.get(); }
EventActorCurveStore* EventActorCurveStore::existing() { return g_eventActorCurves.existing(); }
void EventActorCurveStore::destroy() { g_eventActorCurves.destroy(); }
