// The item container screen in the least form the debug item-container sequence drives: it keeps
// its position and counts what it is asked to do, and draws nothing; the real screen (tabs, menu,
// sort list, item windows) replaces it. Game thread only.
#pragma once

#include <cstdint>

class ContainerSelect {
public:
    ContainerSelect() = default;
    virtual ~ContainerSelect() = default;
    ContainerSelect(const ContainerSelect&) = delete;
    ContainerSelect& operator=(const ContainerSelect&) = delete;

    void setPosition(std::int32_t x, std::int32_t y);
    void updateInput();
    // True once after the menu was decided, clearing the pending decision.
    bool isMenuDecided();
    void update(float dt);
    void draw();

    // Stands for the player deciding the menu (tests).
    void decideMenu() { m_decided = true; }

    std::int32_t x() const { return m_x; }
    std::int32_t y() const { return m_y; }
    int inputUpdates() const { return m_inputUpdates; }
    int updates() const { return m_updates; }
    int draws() const { return m_draws; }

private:
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    bool m_decided = false;
    int m_inputUpdates = 0;
    int m_updates = 0;
    int m_draws = 0;
};
