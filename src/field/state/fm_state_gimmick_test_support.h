// Stand-ins the field states' tests share: a default state whose steps do nothing, a bottom state,
// a quiet loading indicator, a game that starts every event, and the field mode as the states reach
// it (its runner, the commands it runs at once, the waits it answers). Test-only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/framework/now_loading.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/state/fm_state_normal.h"
#include "field/world/field_mode_link.h"
#include "save/state/event_bridge_services.h"

namespace fm_state_gimmick_test_support {

// The default state with every step inert.
class QuietNormalLink : public FMStateNormalLink {
public:
    bool run(FMNormalStep, float) override { return false; }
};

// A free-walking state at the bottom of the stack that does nothing.
class BottomState : public FMIState {
public:
    BottomState() : FMIState("BottomState") {}
};

// A now-loading indicator that draws nothing, given to the framework before any graphics system
// exists so that no indicator thread starts.
class QuietIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override {}
};

// A game that starts every event asked for, keeping their indices.
class StartingBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param.eventIndex);
        return true;
    }
    std::vector<std::int32_t> started;
};

// The field mode: every command list run at once is kept, and a wait is answered with waitDone
// while waitHeld is set (else nobody holds it).
class RecordingModeLink : public FieldModeLink {
public:
    using Words = std::vector<std::int32_t>;
    EventRunner* eventRunner() override { return &runner; }
    void executeCommand(const std::vector<std::int32_t>& commands) override {
        executed.push_back(commands);
    }
    bool queryWait(const std::vector<std::int32_t>& command, bool& done) override {
        asked.push_back(command);
        if (!waitHeld) return false;
        done = waitDone;
        return true;
    }
    EventRunner runner{nullptr};
    std::vector<Words> executed;
    std::vector<Words> asked;
    bool waitHeld = false;
    bool waitDone = false;
};

}  // namespace fm_state_gimmick_test_support
