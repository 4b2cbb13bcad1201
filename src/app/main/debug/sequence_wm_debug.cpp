// Development sequence: the world-map start.
#include "app/main/debug/sequence_wm_debug.h"

#include <vector>

#include "app/main/debug/sequence_common.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "save/state/party_accessors.h"
#include "save/state/world_state.h"

// Starts the game mode on the world map, with the start point set in the request and its knowledge
// stored before start runs. The party is checked after that, so member 0 joins only when nobody is
// active by then.
SequenceWMDebug::SequenceWMDebug() {
    refreshRouteSpawnGimmicks();
    debug_sequence::setBackgroundColor(0);
    GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_INFO_WORLDMAP);
    request.worldPoint.set(kStartPoint, 0);
    setWorldPointerKnowledge(kStartPoint, kPointKnowledge);
    start(request);
    std::vector<vantor::PartyMember*> active;
    collectActivePartyMembers(active);
    if (active.empty()) joinParty(0);
}

SequenceWMDebug::~SequenceWMDebug() { debug_sequence::setBackgroundColor(kBackgroundAfter); }
