// The game's post-effect manager: the engine passes, and its event-command answers.
#include "camera/post_effect_manager.h"

#include <algorithm>

bool PostEffectManager::handleCommand(float, const EventCommand& cmd) {
    if (cmd.empty()) return false;
    return std::find(handledCodes.begin(), handledCodes.end(), cmd[0]) != handledCodes.end();
}

bool PostEffectManager::queryWait(const EventCommand& cmd, bool& done) {
    if (cmd.empty() || cmd[0] != kWaitEffectsDone) return false;
    done = isEmpty();
    return true;
}

bool PostEffectManager::queryValue(const EventCommand&, EventQueryResult*) { return false; }
