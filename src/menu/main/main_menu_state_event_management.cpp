// Main-menu state 22 over the event-management ledger.
#include "menu/main/main_menu_state_event_management.h"

#include "app/modes/core/object_heap.h"
#include "event/screen/event_management_menu.h"

// Runs the ledger as one state of the main menu and hands each step on to it. When the ledger has
// finished, updateStep pops the state, which calls leave() and hides the background. The ledger
// itself lives on until this destructor, so it is still there while the popped state waits to be
// deleted.
MainMenuStateEventManagement::~MainMenuStateEventManagement() { vantor::deleteObject(m_ledger); }

void MainMenuStateEventManagement::enter() {
    if (m_ledger == nullptr) m_ledger = vantor::newObject<EventManagementMenu>();
    // If no ledger could be made, the state is entered all the same and its first updateStep pops
    // it.
    if (m_ledger != nullptr) m_ledger->open();
    if (MainMenuWinBackGround* backGround = getMainMenuBackGround(m_windows))
        backGround->playShow();
}

void MainMenuStateEventManagement::leave() {
    if (MainMenuWinBackGround* backGround = getMainMenuBackGround(m_windows))
        backGround->playHide();
}

void MainMenuStateEventManagement::inputStep(float dt) {
    if (m_ledger != nullptr) m_ledger->inputStep(dt);
}

void MainMenuStateEventManagement::updateStep(float dt) {
    if (m_ledger != nullptr) m_ledger->updateStep(dt);
    // Queued for deletion by the manager, so this state outlives its own update.
    if ((m_ledger == nullptr || m_ledger->isFinished()) && m_manager != nullptr)
        m_manager->popState();
}

void MainMenuStateEventManagement::draw() {
    if (m_ledger != nullptr) m_ledger->draw();
}
