// Main-menu state 22: the event-management ledger. Entering builds the ledger and shows the
// main menu's background; the state pops itself once the ledger has ended. Game thread only.
#pragma once

#include "menu/main/main_menu_state.h"

class EventManagementMenu;

class MainMenuStateEventManagement : public MainMenuStateBase {
public:
    using MainMenuStateBase::MainMenuStateBase;
    ~MainMenuStateEventManagement() override;

    void enter() override;
    void leave() override;
    void resume() override {}
    void suspend() override {}
    void inputStep(float dt) override;
    void updateStep(float dt) override;
    void draw() override;

    EventManagementMenu* ledger() const { return m_ledger; }

private:
    EventManagementMenu* m_ledger = nullptr;  // owned; null until entered
};
