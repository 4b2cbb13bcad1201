// The states of the event-management ledger: the group list (with its two tabs) and the entry
// list of one group. They run on the ledger's state stack and drive its windows. Game thread
// only.
#pragma once

#include <cstdint>
#include <vector>

struct EventManagementEntry;
class EventManagementMenu;

namespace nspEM {

class EMWinEventGroupMenu;
class EMWinEventMenu;
class EMWinInfo;

class EMStateBase {
public:
    explicit EMStateBase(EventManagementMenu* menu) : m_menu(menu) {}
    virtual ~EMStateBase() = default;
    EMStateBase(const EMStateBase&) = delete;
    EMStateBase& operator=(const EMStateBase&) = delete;

    virtual void enter() {}
    virtual void leave() {}
    virtual void input(float /*dt*/) {}
    virtual void update(float /*dt*/) {}
    virtual void draw() {}
    virtual void resume() {}
    virtual void suspend() {}

protected:
    EventManagementMenu* m_menu;
};

// The groups of the current tab; the shoulder buttons change the tab, confirm opens a group,
// cancel leaves the ledger.
class EMStateEventGroupMenu : public EMStateBase {
public:
    static constexpr std::uint32_t kPreviousTabButton = 4;
    static constexpr std::uint32_t kNextTabButton = 7;
    static constexpr std::int32_t kTabSound = 267;
    static constexpr std::int32_t kEmptySound = 258;

    using EMStateBase::EMStateBase;

    void enter() override;
    void update(float dt) override;
    void resume() override;
    void suspend() override;

    // Moves the tab by step with wrap-around and refills the list.
    void changeTab(std::int32_t step);
    std::int32_t tab() const { return m_tab; }

private:
    void showTab(std::int32_t tab);

    EMWinEventGroupMenu* m_window = nullptr;
    std::int32_t m_tab = 0;
};

// The entries of the chosen group in the current tab, browsed with the info panel; cancel goes
// back to the groups.
class EMStateEventMenu : public EMStateBase {
public:
    using EMStateBase::EMStateBase;

    void enter() override;
    void update(float dt) override;
    void resume() override;
    void suspend() override;

    const std::vector<const EventManagementEntry*>& shown() const { return m_shown; }

private:
    void showCursorEntry();

    EMWinEventMenu* m_window = nullptr;
    EMWinInfo* m_info = nullptr;
    std::vector<const EventManagementEntry*> m_shown;
};

}  // namespace nspEM
