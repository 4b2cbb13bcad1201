// The application's registry of live objects; list 0 holds the live game-mode managers.
#include "app/modes/manager_list.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"

namespace {

using ObjectList = std::deque<const void*>;

std::array<ObjectList, kAppObjectLists>& registryLists() {
    static std::array<ObjectList, kAppObjectLists> lists;
    return lists;
}

ObjectList* registryList(int list) {
    if (list < 0 || list >= kAppObjectLists) return nullptr;
    return &registryLists()[static_cast<std::size_t>(list)];
}

void removeFirst(ObjectList& list, const void* object) {
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}

std::vector<GameModeManager*>& adopted() {
    static std::vector<GameModeManager*> list;
    return list;
}

}  // namespace

void registerGameModeManager(GameModeManager* manager) {
    if (manager != nullptr) registryLists()[kAppObjectManagerList].push_back(manager);
}

void unregisterGameModeManager(GameModeManager* manager) {
    removeFirst(registryLists()[kAppObjectManagerList], manager);
}

GameModeManager* currentGameModeManager() {
    const ObjectList& list = registryLists()[kAppObjectManagerList];
    // Only registerGameModeManager writes list 0, so every entry is a manager.
    return list.empty() ? nullptr : static_cast<GameModeManager*>(const_cast<void*>(list.back()));
}

GameModeManager* createAdoptedGameModeManager() {
    GameModeManager* manager = vantor::newObject<GameModeManager>();
    if (manager != nullptr) adopted().push_back(manager);
    return manager;
}

void releaseAdoptedGameModeManagers() {
    auto& list = adopted();
    while (!list.empty()) {
        GameModeManager* manager = list.back();
        list.pop_back();
        vantor::deleteObject(manager);
    }
}

std::size_t adoptedGameModeManagers() { return adopted().size(); }

void appObjectRegistryAdd(int list, void* object) {
    ObjectList* objects = registryList(list);
    if (objects == nullptr || list == kAppObjectManagerList || object == nullptr) return;
    objects->push_back(object);
}

void appObjectRegistryRemove(int list, const void* object) {
    ObjectList* objects = registryList(list);
    if (objects == nullptr || list == kAppObjectManagerList) return;
    removeFirst(*objects, object);
}

bool appObjectRegistryContains(int list, const void* object) {
    const ObjectList* objects = registryList(list);
    return objects != nullptr && object != nullptr &&
           std::find(objects->begin(), objects->end(), object) != objects->end();
}

std::size_t appObjectRegistryCount(int list) {
    const ObjectList* objects = registryList(list);
    return objects != nullptr ? objects->size() : 0;
}
