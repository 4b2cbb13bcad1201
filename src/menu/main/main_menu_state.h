// The main menu's state machine as the ledger uses it: the state base with its owner links, the
// state manager (a stack of states, the top last) and the background window of the main menu's
// window set. These are the least forms until the main menu lands: the manager makes only the
// event-management state (22), the window set holds only the background, and the background
// counts its show and hide plays, since its animation lives in the main menu's layout.
// Game thread only; states come from the framework's default heap.
#pragma once

#include <cstdint>
#include <vector>

class MainMenu;
class MainMenuStateMgr;
class MainMenuWinSet;

class MainMenuStateBase {
public:
    MainMenuStateBase(MainMenu* menu, MainMenuStateMgr* manager, MainMenuWinSet* windows,
                      std::int32_t id)
        : m_mainMenu(menu), m_manager(manager), m_windows(windows), m_id(id) {}
    virtual ~MainMenuStateBase() = default;
    MainMenuStateBase(const MainMenuStateBase&) = delete;
    MainMenuStateBase& operator=(const MainMenuStateBase&) = delete;

    virtual void enter() {}
    virtual void leave() {}
    virtual void resume() {}
    virtual void suspend() {}
    virtual void inputStep(float /*dt*/) {}
    virtual void updateStep(float /*dt*/) {}
    virtual void draw() {}

    MainMenu* mainMenu() const { return m_mainMenu; }
    MainMenuStateMgr* manager() const { return m_manager; }
    MainMenuWinSet* windows() const { return m_windows; }
    std::int32_t id() const { return m_id; }

protected:
    MainMenu* m_mainMenu;
    MainMenuStateMgr* m_manager;
    MainMenuWinSet* m_windows;
    std::int32_t m_id;
};

class MainMenuStateMgr {
public:
    static constexpr std::int32_t kEventManagement = 22;

    MainMenuStateMgr(MainMenu* menu, MainMenuWinSet* windows) : m_menu(menu), m_windows(windows) {}
    ~MainMenuStateMgr();
    MainMenuStateMgr(const MainMenuStateMgr&) = delete;
    MainMenuStateMgr& operator=(const MainMenuStateMgr&) = delete;

    // Makes the state of the id (22 only, else null), suspends the current top, pushes the new
    // state and enters it.
    MainMenuStateBase* createState(std::int32_t id);
    // Suspends the current top, pushes the state and enters it; null does nothing.
    void pushState(MainMenuStateBase* state);
    // Takes the top off, lets it leave and queues it for deletion (it may be the caller); the
    // new top is resumed.
    void popState();

    // The top state's steps; the update step then deletes the states popped so far.
    void inputStep(float dt);
    void updateStep(float dt);
    void draw();
    void deletePopped();

    MainMenuStateBase* top() const { return m_states.empty() ? nullptr : m_states.back(); }
    std::size_t size() const { return m_states.size(); }
    std::size_t poppedCount() const { return m_popped.size(); }

private:
    MainMenu* m_menu;
    MainMenuWinSet* m_windows;
    std::vector<MainMenuStateBase*> m_states;
    std::vector<MainMenuStateBase*> m_popped;
};

// The main menu's background window; shows and hides with the menu's screens.
class MainMenuWinBackGround {
public:
    // Rewinds the animation and plays it forwards (show) or backwards (hide).
    void playShow();
    void playHide();

    std::int32_t showCount() const { return m_shows; }
    std::int32_t hideCount() const { return m_hides; }
    bool shown() const { return m_shown; }

private:
    std::int32_t m_shows = 0;
    std::int32_t m_hides = 0;
    bool m_shown = false;
};

// The main menu's windows.
class MainMenuWinSet {
public:
    MainMenuWinSet() = default;
    ~MainMenuWinSet();
    MainMenuWinSet(const MainMenuWinSet&) = delete;
    MainMenuWinSet& operator=(const MainMenuWinSet&) = delete;

private:
    friend MainMenuWinBackGround* getMainMenuBackGround(MainMenuWinSet* windows);
    MainMenuWinBackGround* m_backGround = nullptr;
};

// The set's background window, made on first use; null without a set.
MainMenuWinBackGround* getMainMenuBackGround(MainMenuWinSet* windows);
