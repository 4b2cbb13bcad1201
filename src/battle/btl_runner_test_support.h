// Test support: a battle on a bare event runner (no game-mode manager) that counts the settles it
// is asked for, and a fixture that gives it a fresh runner over a temporary root folder.
#pragma once

#include <memory>

#include "battle/btl_globals.h"
#include "battle/btl_test_context.h"
#include "event/script/event_runner.h"
#include "system/files/data/coded_file_test_support.h"

class RunnerBattle : public TestBtlContext {
public:
    EventRunner* eventRunner() override { return runner; }
    void runEventsUntilSettled(float) override { ++settles; }
    bool battleModeActive() override { return modeActive; }

    EventRunner* runner = nullptr;
    bool modeActive = true;
    int settles = 0;
};

template <class Battle>
class RunnerBattleTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        if (HasFatalFailure()) return;
        resetBattleStateBlock();
        runner = std::make_unique<EventRunner>(nullptr);
        battle.runner = runner.get();
    }
    void TearDown() override {
        battle.runner = nullptr;
        runner.reset();
        battle.charas->removeAll();
        resetBattleStateBlock();
        RootFolderTest::TearDown();
    }

    Battle battle;
    std::unique_ptr<EventRunner> runner;
};
