// The adopted game-mode managers.
#include "app/modes/manager_list.h"

#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"

namespace {

// Keeps heap-made managers in one function-local list, built on first use, from their creation
// until the release call deletes them.
std::vector<GameModeManager*>& adopted() {
    static std::vector<GameModeManager*> list;
    return list;
}

}  // namespace

GameModeManager* createAdoptedGameModeManager() {
    GameModeManager* manager = vantor::newObject<GameModeManager>();
    if (manager != nullptr) adopted().push_back(manager);
    return manager;
}

void releaseAdoptedGameModeManagers() {
    auto& list = adopted();
    while (!list.empty()) {
        GameModeManager* manager = list.back();
        // Taken off before deletion, so the list never holds a pointer to a manager being
        // destroyed.
        list.pop_back();
        vantor::deleteObject(manager);
    }
}

std::size_t adoptedGameModeManagers() { return adopted().size(); }
