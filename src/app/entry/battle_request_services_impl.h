// The battle's request services over the newest live game-mode manager (currentSequence): a
// scripted battle's request queued on its layer 0 and the flag of its layer 0's top group. The
// manager's groups carry no flag byte, so the flag is kept here as the group it marks, which
// nothing reads yet. The program's entry installs them for the run. Game thread only.
#pragma once

#include <cstddef>

#include "battle/battle_request_services.h"

class GameModeManager;

class ManagerBattleRequests : public BattleRequestServices {
public:
    // The group marked last: its manager and its place on layer 0 (1 the bottom group).
    struct FlaggedGroup {
        const GameModeManager* manager = nullptr;
        std::size_t group = 0;
    };

    // Nothing without a manager or a group on layer 0.
    void flagTopGroup() override;
    // GAMEMODE_CREATE_DATA::setBattle queued with requestAdd on layer 0; false without a manager.
    bool requestBattle(Encounter* encounter, BtlReturn* result, bool backgroundLoad, bool music,
                       bool intro) override;

    const FlaggedGroup& flaggedGroup() const { return m_flagged; }

private:
    FlaggedGroup m_flagged;
};

// The process's services (installed by the entry with ScopedBattleRequestServices).
ManagerBattleRequests& managerBattleRequests();
