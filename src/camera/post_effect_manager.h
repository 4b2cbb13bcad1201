// The game's post-effect manager in the small form the game-mode manager calls: flags and answers
// a test sets, one log of the calls it received, and the engine's base effects.
//
// Owned by a game-mode manager. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "scene/services/post_effects.h"

class EventQueryResult;

namespace mgfx {
class CDX9GraphicsDevice;
}

class PostEffectManager {
public:
    static constexpr std::int32_t kWaitEffectsDone = 0x7500000E;

    PostEffectManager() = default;

    // Loads the engine's two base effects when a post-effect system exists.
    void initialize();
    bool handleCommand(float dt, const EventCommand& cmd);
    // Takes the wait condition 0x7500000E: done when its effect lists are empty.
    bool queryWait(const EventCommand& cmd, bool& done);
    // Answers no value query.
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);
    void update(float dt);

    void beginSceneTarget(mgfx::CDX9GraphicsDevice* device, std::uint32_t clearColor);
    void endSceneTarget();
    void resolveSceneTarget();
    void applyList(mgfx::CDX9GraphicsDevice* device, int list);
    void drawResult();

    bool enabled = false;
    bool secondTargetOpen = false;

    // ---- State a test sets ------------------------------------------------------------------
    std::vector<std::int32_t> handledCodes;  // codes handleCommand takes
    bool effectsEmpty = true;                // answer of the 0x7500000E wait

    // ---- What it was asked (the last 256 calls) ----------------------------------------------
    std::vector<std::string> log;  // "initialize", "handle <code>", "update", "begin", ...

    // The engine side: the base effects and the list walk.
    vantor::VNPostEffectManager engine;

private:
    void note(std::string call);
};
