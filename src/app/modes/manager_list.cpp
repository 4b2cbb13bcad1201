// The application's list of live game-mode managers.
#include "app/modes/manager_list.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<GameModeManager*>& managers() {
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
