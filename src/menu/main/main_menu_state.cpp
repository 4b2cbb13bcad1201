// The main menu's state manager and background window.
#include "menu/main/main_menu_state.h"

#include "app/modes/core/object_heap.h"
#include "menu/main/main_menu_state_event_management.h"

// Runs a stack of menu states of which only the top gets input, update and draw. A popped state
// moves to a second list and is deleted after the top's update has returned, because a state may
// pop itself while its own code is still running. The manager owns the states in both lists; its
// destructor deletes them without calling leave(), the popped ones first, then the stack from the
// top down.
MainMenuStateMgr::~MainMenuStateMgr() {
    deletePopped();
    while (!m_states.empty()) {
        vantor::deleteObject(m_states.back());
        m_states.pop_back();
    }
}

MainMenuStateBase* MainMenuStateMgr::createState(std::int32_t id) {
    MainMenuStateBase* state = nullptr;
    if (id == kEventManagement)
        state = vantor::newObject<MainMenuStateEventManagement>(m_menu, this, m_windows, id);
    // For an id other than 22 the state is null, which pushState ignores, so the stack stays as it
    // was.
    pushState(state);
    return state;
}

void MainMenuStateMgr::pushState(MainMenuStateBase* state) {
    if (state == nullptr) return;
    // Must come before the push, after which top() would be the new state.
    if (MainMenuStateBase* previous = top()) previous->suspend();
    m_states.push_back(state);
    state->enter();
}

void MainMenuStateMgr::popState() {
    if (m_states.empty()) return;
    MainMenuStateBase* state = m_states.back();
    // Removed before leave() runs, so top() already gives the state below during that call.
    m_states.pop_back();
    state->leave();
    m_popped.push_back(state);
    if (MainMenuStateBase* next = top()) next->resume();
}

void MainMenuStateMgr::inputStep(float dt) {
    if (MainMenuStateBase* state = top()) state->inputStep(dt);
}

void MainMenuStateMgr::updateStep(float dt) {
    if (MainMenuStateBase* state = top()) state->updateStep(dt);
    deletePopped();
}

void MainMenuStateMgr::draw() {
    if (MainMenuStateBase* state = top()) state->draw();
}

void MainMenuStateMgr::deletePopped() {
    for (MainMenuStateBase* state : m_popped) vantor::deleteObject(state);
    m_popped.clear();
}

void MainMenuWinBackGround::playShow() {
    ++m_shows;
    m_shown = true;
}

void MainMenuWinBackGround::playHide() {
    ++m_hides;
    m_shown = false;
}

MainMenuWinSet::~MainMenuWinSet() { vantor::deleteObject(m_backGround); }

MainMenuWinBackGround* getMainMenuBackGround(MainMenuWinSet* windows) {
    if (windows == nullptr) return nullptr;
    if (windows->m_backGround == nullptr)
        windows->m_backGround = vantor::newObject<MainMenuWinBackGround>();
    return windows->m_backGround;
}
