// The application's list of live game-mode managers.
#include "app/modes/manager_list.h"

#include <algorithm>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"

namespace {
std::vector<GameModeManager*>& managers() {
    static std::vector<GameModeManager*> list;
    return list;
}
std::vector<GameModeManager*>& adopted() {
    static std::vector<GameModeManager*> list;
    return list;
}
}  // namespace

void registerGameModeManager(GameModeManager* manager) { managers().push_back(manager); }

void unregisterGameModeManager(GameModeManager* manager) {
    auto& list = managers();
    auto it = std::find(list.begin(), list.end(), manager);
    if (it != list.end()) list.erase(it);
}

GameModeManager* currentGameModeManager() {
    const auto& list = managers();
    return list.empty() ? nullptr : list.back();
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
