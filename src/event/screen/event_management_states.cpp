// The ledger's group-list and entry-list states.
#include "event/screen/event_management_states.h"

#include "app/input/input.h"
#include "event/screen/event_management_data.h"
#include "event/screen/event_management_menu.h"
#include "event/screen/event_management_windows.h"
#include "sound/calls/sound_calls.h"
#include "ui/menu/ui_menu.h"

namespace em_states {
// Both tab buttons are queried under this one label.
constexpr const char* kTabLabel = "Change Tab";
}  // namespace em_states

namespace nspEM {

// ---- Group list -------------------------------------------------------------------------------

void EMStateEventGroupMenu::enter() {
    // The windows may be absent, so the pointer can stay null and each use in this state checks
    // it. The window is not activated here: the stack calls resume right after enter.
    m_window = m_menu->windows() != nullptr ? m_menu->windows()->groupMenu() : nullptr;
    if (m_window != nullptr) m_window->open();
    m_menu->setCurrentTab(m_tab);
    if (m_window != nullptr) m_window->setGroups(m_menu->tabList(m_tab));
}

void EMStateEventGroupMenu::resume() {
    if (m_window != nullptr) m_window->setActive(true);
}

void EMStateEventGroupMenu::suspend() {
    if (m_window != nullptr) m_window->setActive(false);
}

void EMStateEventGroupMenu::showTab(std::int32_t tab) {
    m_tab = tab;
    if (m_window != nullptr) m_window->setTab(tab);
    m_menu->setCurrentTab(tab);
    // The list is refilled from the tab just set, so the rows on screen and the list that a
    // confirm indexes stay the same.
    if (m_window != nullptr) m_window->setGroups(m_menu->tabList(tab));
    playSe(kTabSound);
}

void EMStateEventGroupMenu::changeTab(std::int32_t step) {
    const std::int32_t tabs = EventManagementMenu::kTabs;
    // The remainder of a negative number is negative in C++, so the tab count is added before the
    // second remainder: from tab 0 a step of -1 gives -1, then 1, then tab 1.
    showTab(((m_tab + step) % tabs + tabs) % tabs);
}

void EMStateEventGroupMenu::update(float /*dt*/) {
    // Tab buttons come before the menu's result and end the update, so a confirm in the same frame
    // cannot open a group by a cursor that belonged to the old list.
    if (vantor::isPadButton(kPreviousTabButton, vantor::PAD_QUERY_PRESSED, em_states::kTabLabel)) {
        changeTab(-1);
        return;
    }
    if (vantor::isPadButton(kNextTabButton, vantor::PAD_QUERY_PRESSED, em_states::kTabLabel)) {
        changeTab(1);
        return;
    }
    if (m_window == nullptr) return;
    m_window->setActive(true);
    const std::int32_t result = m_window->inputResult();
    if (result == vantor::UI_MENU_RESULT_CANCELLED) {
        m_window->close();
        m_window->setActive(false);
        // The pop deletes this state. The window is closed before it, and nothing of the object
        // may be touched after it.
        m_menu->stateStack()->pop();
        return;
    }
    if (result != vantor::UI_MENU_RESULT_DECIDED) return;
    const std::vector<std::int32_t>& groups = m_menu->tabList(m_menu->currentTab());
    const std::int32_t cursor = m_window->cursor();
    if (groups.empty() || cursor < 0 || cursor >= static_cast<std::int32_t>(groups.size())) {
        // The result is cleared and the menu kept active so that the next confirm is answered
        // again.
        m_window->clearInputResult();
        m_window->setActive(true);
        playSe(kEmptySound);
        return;
    }
    // Set before the push, because the entry state reads the chosen group while it is being
    // entered. With the groups 2 and 5 and the cursor at 1, group 5 is opened.
    m_menu->setChosenGroup(groups[static_cast<std::size_t>(cursor)]);
    m_menu->stateStack()->push(EMStateStack::kEventMenu);
}

// ---- Entry list -------------------------------------------------------------------------------

void EMStateEventMenu::enter() {
    EMWinSet* windows = m_menu->windows();
    m_window = windows != nullptr ? windows->eventMenu() : nullptr;
    m_info = windows != nullptr ? windows->info() : nullptr;
    if (m_window != nullptr) {
        m_window->setActive(true);
        m_window->open();
    }
    if (m_info != nullptr) m_info->open();
    // The list holds pointers and not copies, so the entries must stay in place while this state
    // lives.
    m_shown.clear();
    if (EMDataManager* data = m_menu->dataManager()) {
        if (m_menu->currentTab() == 1)
            data->collectFinished(m_menu->chosenGroup(), m_shown);
        else
            data->collectInProgress(m_menu->chosenGroup(), m_shown);
    }
    if (m_window != nullptr) m_window->setEntries(m_shown);
    showCursorEntry();
}

void EMStateEventMenu::resume() {
    if (m_window != nullptr) m_window->setActive(true);
}

void EMStateEventMenu::suspend() {
    if (m_window != nullptr) m_window->setActive(false);
}

void EMStateEventMenu::showCursorEntry() {
    if (m_info == nullptr || m_window == nullptr) return;
    const std::int32_t cursor = m_window->cursor();
    // With an empty list the cursor has no entry, and the panel keeps what it shows.
    if (cursor < 0 || cursor >= static_cast<std::int32_t>(m_shown.size())) return;
    m_info->showEntry(m_shown[static_cast<std::size_t>(cursor)]);
}

void EMStateEventMenu::update(float /*dt*/) {
    if (m_window == nullptr) return;
    const std::int32_t result = m_window->inputResult();
    if (result == vantor::UI_MENU_RESULT_CANCELLED) {
        m_window->close();
        m_window->setActive(false);
        if (m_info != nullptr) m_info->close();
        // This deletes the state, so the panel is closed first and no member is used afterwards.
        m_menu->stateStack()->pop();
    } else if (result == vantor::UI_MENU_RESULT_MOVED) {
        showCursorEntry();
    }
}

}  // namespace nspEM
