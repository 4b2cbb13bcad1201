// The game's post-effect manager: the engine manager's lists and passes, with its event-command
// answers in a small form (codes a test sets), its HDR mode and its permanent glow.
//
// Provisional: the HDR mode is only kept (the engine shaders' HDR range comes with the game's
// post-effect kinds), and the glow keeps its two values.
//
// Owned by a game-mode manager. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "camera/post_effect_glow.h"
#include "scene/posteffect/post_effect_manager.h"

class EventQueryResult;

class PostEffectManager : public vantor::VNPostEffectManager {
public:
    static constexpr std::int32_t kWaitEffectsDone = 0x7500000E;

    PostEffectManager() = default;

    bool handleCommand(float dt, const EventCommand& cmd);
    // Takes the wait condition 0x7500000E: done when its effect lists are empty.
    bool queryWait(const EventCommand& cmd, bool& done);
    // Answers no value query.
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);

    // -1 while a screen turns the HDR range off; 0 initially.
    void setHdrMode(std::int32_t mode) { m_hdrMode = mode; }
    std::int32_t hdrMode() const { return m_hdrMode; }
    // The permanent glow (never null).
    PostEffectGlow* glow() { return &m_glow; }

    // The command codes handleCommand takes (a test sets them).
    std::vector<std::int32_t> handledCodes;

private:
    std::int32_t m_hdrMode = 0;
    PostEffectGlow m_glow;
};
