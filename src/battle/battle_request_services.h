// What a battle started by an event script asks of the game-mode manager above the battle: the
// flag byte of the current top mode group, and a battle (type 1) queued as a new group on layer 0
// of the current manager. The neutral services reach no manager: they flag nothing and queue
// nothing. The program entry installs the manager's; tests install recording ones.
// Game thread only.
#pragma once

#include "event/services/event_area_services.h"

class Encounter;
struct BtlReturn;

class BattleRequestServices {
public:
    virtual ~BattleRequestServices() = default;

    virtual void flagTopGroup() {}
    // Queues the battle with its encounter, result record and three flags (background load,
    // music, intro); the queued request owns the encounter. False when nothing was queued: the
    // encounter stays the caller's.
    virtual bool requestBattle(Encounter* /*encounter*/, BtlReturn* /*result*/,
                               bool /*backgroundLoad*/, bool /*music*/, bool /*intro*/) {
        return false;
    }
};

BattleRequestServices& battleRequestServices();
// Null puts the neutral services back.
void setBattleRequestServices(BattleRequestServices* services);
using ScopedBattleRequestServices =
    ScopedEventAreaServices<BattleRequestServices, setBattleRequestServices>;
