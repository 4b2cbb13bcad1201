// The item detail window beside an item list.
//
// Provisional: an inert object that keeps its layout path and whether it is shown; it reads no
// layout and draws nothing. The real window replaces it. Game thread only.
#pragma once

#include <string>
#include <utility>

class ItemInfo {
public:
    explicit ItemInfo(std::string layoutPath) : m_layoutPath(std::move(layoutPath)) {}
    ItemInfo(const ItemInfo&) = delete;
    ItemInfo& operator=(const ItemInfo&) = delete;

    void draw() {}
    // Hides the window (at once: there is nothing to animate).
    void fadeOut() { m_shown = false; }
    void setShown(bool shown) { m_shown = shown; }
    bool isShown() const { return m_shown; }
    const std::string& layoutPath() const { return m_layoutPath; }

private:
    std::string m_layoutPath;
    bool m_shown = false;
};
