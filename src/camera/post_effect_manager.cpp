// The game's post-effect manager in its small form: it records what it is asked.
#include "camera/post_effect_manager.h"

#include <algorithm>

namespace {
// The frame loop reports every frame: the record keeps the most recent calls only.
constexpr std::size_t kKeptCalls = 256;
}  // namespace

void PostEffectManager::note(std::string call) {
    if (log.size() >= kKeptCalls) log.erase(log.begin());
    log.push_back(std::move(call));
}

void PostEffectManager::initialize() {
    note("initialize");
    engine.initialize();
}

bool PostEffectManager::handleCommand(float, const EventCommand& cmd) {
    if (cmd.empty()) return false;
    if (std::find(handledCodes.begin(), handledCodes.end(), cmd[0]) == handledCodes.end())
        return false;
    note("handle " + std::to_string(cmd[0]));
    return true;
}

bool PostEffectManager::queryWait(const EventCommand& cmd, bool& done) {
    if (cmd.empty() || cmd[0] != kWaitEffectsDone) return false;
    done = effectsEmpty;
    return true;
}

bool PostEffectManager::queryValue(const EventCommand&, EventQueryResult*) { return false; }

void PostEffectManager::update(float) { note("update"); }

void PostEffectManager::beginSceneTarget(mgfx::CDX9GraphicsDevice*, std::uint32_t) {
    note("begin");
}

void PostEffectManager::endSceneTarget() { note("end"); }

void PostEffectManager::resolveSceneTarget() { note("resolve"); }

void PostEffectManager::applyList(mgfx::CDX9GraphicsDevice*, int list) {
    note("apply " + std::to_string(list));
}

void PostEffectManager::drawResult() { note("drawResult"); }
