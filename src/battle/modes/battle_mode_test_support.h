// Test support for the battle mode's tests: the mode that asks for a battle and keeps its result
// record, and a now-loading indicator that draws nothing.
#pragma once

#include "app/framework/battle_return.h"
#include "app/framework/now_loading.h"
#include "app/modes/game_mode.h"

namespace battle_mode_test {

class Requester : public GameModeBase {
public:
    explicit Requester(GameModeManager* manager)
        : GameModeBase(manager, GAME_MODE_TYPE_INFO_FIELDMAP) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    BtlReturn result;
};

class QuietIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override {}
};

}  // namespace battle_mode_test
