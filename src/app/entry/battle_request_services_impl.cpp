// The battle's request services over the newest live game-mode manager.
#include "app/entry/battle_request_services_impl.h"

#include "app/framework/active_object_registry.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"

namespace {
// Looks up the current manager on each call and does nothing without one; both services work on
// this layer.
constexpr int kBattleLayer = 0;
}  // namespace

void ManagerBattleRequests::flagTopGroup() {
    const GameModeManager* manager = currentSequence();
    if (manager == nullptr) return;
    const std::size_t groups = manager->groups(kBattleLayer).size();
    if (groups == 0) return;
    // The group count doubles as the top group's place counted from 1: with three groups, 3. The
    // early returns leave an earlier mark standing.
    m_flagged = FlaggedGroup{manager, groups};
}

bool ManagerBattleRequests::requestBattle(Encounter* encounter, BtlReturn* result,
                                          bool backgroundLoad, bool music, bool intro) {
    GameModeManager* manager = currentSequence();
    if (manager == nullptr) return false;
    GAMEMODE_CREATE_DATA data;
    data.setBattle(encounter, result, backgroundLoad, music, intro);
    // Only queues the battle; the manager builds it when it processes its requests.
    manager->requestAdd(kBattleLayer, data);
    return true;
}

ManagerBattleRequests& managerBattleRequests() {
    static ManagerBattleRequests services;
    return services;
}
