// The game's post-effect manager in its small form: it records what it is asked.
#include "camera/post_effect_manager.h"

#include <algorithm>


void PostEffectManager::initialize() { log.push_back("initialize"); }

bool PostEffectManager::handleCommand(float, const EventCommand& cmd) {
    if (cmd.empty()) return false;
    if (std::find(handledCodes.begin(), handledCodes.end(), cmd[0]) == handledCodes.end())
        return false;
    log.push_back("handle " + std::to_string(cmd[0]));
    return true;
}

bool PostEffectManager::queryWait(const EventCommand& cmd, bool& done) {
    if (cmd.empty() || cmd[0] != kWaitEffectsDone) return false;
    done = effectsEmpty;
    return true;
}

bool PostEffectManager::queryValue(const EventCommand&, EventQueryResult*) { return false; }

void PostEffectManager::update(float) { log.push_back("update"); }

void PostEffectManager::beginSceneTarget(mgfx::CDX9GraphicsDevice*, std::uint32_t) {
    log.push_back("begin");
}

void PostEffectManager::endSceneTarget() { log.push_back("end"); }

void PostEffectManager::resolveSceneTarget() { log.push_back("resolve"); }

void PostEffectManager::applyList(mgfx::CDX9GraphicsDevice*, int list) {
    log.push_back("apply " + std::to_string(list));
}

void PostEffectManager::drawResult() { log.push_back("drawResult"); }
