// The ledger's controller, its state stack and its window set.
#include "event/screen/event_management_menu.h"

#include "app/modes/core/object_heap.h"
#include "event/screen/event_management_data.h"
#include "event/screen/event_management_states.h"
#include "event/screen/event_management_windows.h"
#include "ui/database/ui_database.h"

// ---- State stack ------------------------------------------------------------------------------

EMStateStack::~EMStateStack() {
    // States are freed from the top down, and unlike pop() this calls neither leave() on them nor
    // resume() on the one beneath.
    while (!m_states.empty()) {
        vantor::deleteObject(m_states.back());
        m_states.pop_back();
    }
}

// An unknown kind does nothing. When memory runs out, pushState receives null and leaves the stack
// as it was.
void EMStateStack::push(std::int32_t kind) {
    if (kind == kGroupMenu)
        pushState(vantor::newObject<nspEM::EMStateEventGroupMenu>(m_menu));
    else if (kind == kEventMenu)
        pushState(vantor::newObject<nspEM::EMStateEventMenu>(m_menu));
}

void EMStateStack::pushState(nspEM::EMStateBase* state) {
    if (state == nullptr) return;
    // The old top is suspended before the new state enters. The new state joins the stack only
    // after enter() and resume(), so during both calls top() still gives the old one.
    if (nspEM::EMStateBase* previous = top()) previous->suspend();
    state->enter();
    state->resume();
    m_states.push_back(state);
}

// The state is off the stack before leave() runs, so top() then gives the one beneath, which
// resumes after the deletion. A state that pops itself is freed here and must not touch its
// members afterwards.
void EMStateStack::pop() {
    if (m_states.empty()) return;
    nspEM::EMStateBase* state = m_states.back();
    m_states.pop_back();
    state->leave();
    vantor::deleteObject(state);
    if (nspEM::EMStateBase* next = top()) next->resume();
}

// ---- Window set -------------------------------------------------------------------------------

EMWinSet::~EMWinSet() {
    // The layout goes last because the windows are bound to it.
    vantor::deleteObject(m_info);
    vantor::deleteObject(m_eventMenu);
    vantor::deleteObject(m_groupMenu);
    vantor::deleteObject(m_layout);
}

// Creates only what is still missing, so a repeated call keeps the existing windows and loads the
// layout again. It fails when the layout or one of the windows is not there.
bool EMWinSet::load() {
    if (m_layout == nullptr) m_layout = vantor::newObject<vantor::UIDataBase>();
    if (m_groupMenu == nullptr) m_groupMenu = vantor::newObject<nspEM::EMWinEventGroupMenu>();
    if (m_eventMenu == nullptr) m_eventMenu = vantor::newObject<nspEM::EMWinEventMenu>();
    if (m_info == nullptr) m_info = vantor::newObject<nspEM::EMWinInfo>();
    const bool loaded = m_layout != nullptr && m_layout->load(kLayoutPath);
    // After a failed load the windows are bound to null, so they do not keep a layout that was not
    // read.
    for (std::int32_t i = 0; i < kWindows; ++i)
        if (nspEM::EMWinBase* w = window(i)) w->bind(loaded ? m_layout : nullptr);
    return loaded && m_groupMenu != nullptr && m_eventMenu != nullptr && m_info != nullptr;
}

// Callers loop over the indices and must check for null, which also stands for a window that could
// not be made.
nspEM::EMWinBase* EMWinSet::window(std::int32_t i) const {
    switch (i) {
        case 0:
            return m_groupMenu;
        case 1:
            return m_eventMenu;
        case 2:
            return m_info;
        default:
            return nullptr;
    }
}

// ---- Controller -------------------------------------------------------------------------------

EventManagementMenu::~EventManagementMenu() {
    // The states use the windows; the windows live in the layout.
    vantor::deleteObject(m_stack);
    vantor::deleteObject(m_windows);
    vantor::deleteObject(m_data);
}

void EventManagementMenu::open() {
    if (m_stack == nullptr) m_stack = vantor::newObject<EMStateStack>(this);
    if (m_windows == nullptr) m_windows = vantor::newObject<EMWinSet>();
    const bool loaded = m_windows != nullptr && m_windows->load();
    if (m_data == nullptr) m_data = vantor::newObject<EMDataManager>();
    m_currentTab = 0;
    m_chosenGroup = -1;
    // The menu object can be opened again, so the tab lists are emptied before they are filled;
    // otherwise groups would appear twice.
    for (std::vector<std::int32_t>& list : m_tabLists) list.clear();
    if (m_data != nullptr) {
        m_data->buildGroups();
        for (std::int32_t g = 0; g < EventManagementData::kGroups; ++g) {
            // Tab 0 lists groups with an entry under way, tab 1 those with a finished one. A group
            // with both is in both tabs. The lists are fixed here and do not follow later changes
            // of the flags.
            if (m_data->groupHasInProgress(g)) m_tabLists[0].push_back(g);
            if (m_data->groupHasFinished(g)) m_tabLists[1].push_back(g);
        }
    }
    // Without its windows the ledger could not be left: it ends at once.
    if (m_stack != nullptr && loaded && m_data != nullptr) m_stack->push(EMStateStack::kGroupMenu);
}

// Only the top state gets input, but the windows all do. The state may push or pop during the
// call, so its pointer is not used again.
void EventManagementMenu::inputStep(float dt) {
    if (m_stack != nullptr)
        if (nspEM::EMStateBase* state = m_stack->top()) state->input(dt);
    if (m_windows == nullptr) return;
    for (std::int32_t i = 0; i < EMWinSet::kWindows; ++i)
        if (nspEM::EMWinBase* w = m_windows->window(i)) w->input(dt);
}

void EventManagementMenu::updateStep(float dt) {
    if (m_stack != nullptr)
        if (nspEM::EMStateBase* state = m_stack->top()) state->update(dt);
    if (m_windows == nullptr) return;
    for (std::int32_t i = 0; i < EMWinSet::kWindows; ++i)
        if (nspEM::EMWinBase* w = m_windows->window(i)) w->update(dt);
    // The layout is animated after the state and the windows have had their update, so it works on
    // what they set in this step.
    if (vantor::UIDataBase* layout = m_windows->layout()) layout->animate(dt);
}

void EventManagementMenu::draw() {
    if (m_windows != nullptr) {
        for (std::int32_t i = 0; i < EMWinSet::kWindows; ++i)
            if (nspEM::EMWinBase* w = m_windows->window(i)) w->draw();
        // The layout is rendered after the windows' own draw calls, and the top state draws last,
        // over both.
        if (vantor::UIDataBase* layout = m_windows->layout()) layout->render(false);
    }
    if (m_stack != nullptr)
        if (nspEM::EMStateBase* state = m_stack->top()) state->draw();
}

// An empty stack means the ledger is closed, so an open() that could not push its first state
// reads as finished immediately.
bool EventManagementMenu::isFinished() const { return m_stack == nullptr || m_stack->empty(); }

const std::vector<std::int32_t>& EventManagementMenu::tabList(std::int32_t tab) const {
    // Static, so the reference returned for a tab out of range stays valid after the call.
    static const std::vector<std::int32_t> kNone;
    return tab >= 0 && tab < kTabs ? m_tabLists[tab] : kNone;
}
