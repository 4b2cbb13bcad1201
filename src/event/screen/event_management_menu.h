// The event-management ledger's controller: the layout with its three windows, the stack of
// ledger states (the group list, then the entry list of an opened group) and the ledger's data
// manager. The group lists of both tabs are taken from the event flags when the ledger opens.
// The ledger ends when its state stack is empty. Objects come from the framework's default
// heap. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class EMDataManager;

namespace vantor {
class UIDataBase;
}

namespace nspEM {
class EMStateBase;
class EMWinBase;
class EMWinEventGroupMenu;
class EMWinEventMenu;
class EMWinInfo;
}  // namespace nspEM

class EventManagementMenu;

// The ledger's states, the top last; owns them.
class EMStateStack {
public:
    enum : std::int32_t { kGroupMenu = 0, kEventMenu = 1 };

    explicit EMStateStack(EventManagementMenu* menu) : m_menu(menu) {}
    ~EMStateStack();
    EMStateStack(const EMStateStack&) = delete;
    EMStateStack& operator=(const EMStateStack&) = delete;

    // Kind 0 the group list, kind 1 the entry list; any other kind does nothing.
    void push(std::int32_t kind);
    // Takes a state: the current top is suspended, the state entered, resumed and pushed. Null
    // does nothing.
    void pushState(nspEM::EMStateBase* state);
    // The top leaves and is deleted; the new top is resumed.
    void pop();

    nspEM::EMStateBase* top() const { return m_states.empty() ? nullptr : m_states.back(); }
    bool empty() const { return m_states.empty(); }
    std::size_t size() const { return m_states.size(); }

private:
    EventManagementMenu* m_menu;
    std::vector<nspEM::EMStateBase*> m_states;
};

// The ledger's layout and its windows: the group list, the entry list and the info panel.
class EMWinSet {
public:
    static constexpr const char* kLayoutPath =
        "./Saves/ui/z64_event_management/uil_event_management_menu.xml";
    static constexpr std::int32_t kWindows = 3;

    EMWinSet() = default;
    ~EMWinSet();
    EMWinSet(const EMWinSet&) = delete;
    EMWinSet& operator=(const EMWinSet&) = delete;

    // Loads the layout and binds every window in window order; false when the layout could not
    // be read or a window not made.
    bool load();

    vantor::UIDataBase* layout() const { return m_layout; }
    nspEM::EMWinBase* window(std::int32_t i) const;
    nspEM::EMWinEventGroupMenu* groupMenu() const { return m_groupMenu; }
    nspEM::EMWinEventMenu* eventMenu() const { return m_eventMenu; }
    nspEM::EMWinInfo* info() const { return m_info; }

private:
    vantor::UIDataBase* m_layout = nullptr;
    nspEM::EMWinEventGroupMenu* m_groupMenu = nullptr;
    nspEM::EMWinEventMenu* m_eventMenu = nullptr;
    nspEM::EMWinInfo* m_info = nullptr;
};

class EventManagementMenu {
public:
    static constexpr std::int32_t kTabs = 2;

    EventManagementMenu() = default;
    ~EventManagementMenu();
    EventManagementMenu(const EventManagementMenu&) = delete;
    EventManagementMenu& operator=(const EventManagementMenu&) = delete;

    // Builds the stack, the windows and the data manager, the groups of both tabs, and pushes
    // the group list. Without its layout the ledger pushes nothing and is finished at once.
    void open();
    // The top state's input, then every window's.
    void inputStep(float dt);
    // The top state's update, every window's, then the layout's animations.
    void updateStep(float dt);
    // Every window, the layout, then the top state.
    void draw();
    bool isFinished() const;

    EMStateStack* stateStack() const { return m_stack; }
    EMWinSet* windows() const { return m_windows; }
    EMDataManager* dataManager() const { return m_data; }
    std::int32_t currentTab() const { return m_currentTab; }
    void setCurrentTab(std::int32_t tab) { m_currentTab = tab; }
    std::int32_t chosenGroup() const { return m_chosenGroup; }
    void setChosenGroup(std::int32_t group) { m_chosenGroup = group; }
    // The groups of a tab (0 under way, 1 finished) in ascending order; empty for another tab.
    const std::vector<std::int32_t>& tabList(std::int32_t tab) const;

private:
    EMStateStack* m_stack = nullptr;
    EMWinSet* m_windows = nullptr;
    EMDataManager* m_data = nullptr;
    std::int32_t m_currentTab = 0;
    std::int32_t m_chosenGroup = -1;
    std::vector<std::int32_t> m_tabLists[kTabs];
};
