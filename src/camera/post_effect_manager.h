// The game's post-effect manager in the small form the game-mode manager calls: flags and answers
// a test sets, and one log of the calls it received.
//
// Owned by a game-mode manager. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/core/event_exec.h"

class EventQueryResult;

namespace mgfx {
class CDX9GraphicsDevice;
}

class PostEffectManager {
public:
    static constexpr std::int32_t kWaitEffectsDone = 0x7500000E;

    PostEffectManager() = default;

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

private:
    void note(std::string call);
};
