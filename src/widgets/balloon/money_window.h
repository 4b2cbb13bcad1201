// The money window of event scenes: the player's money in the text "PocketMoneyValueText",
// clamped to 0..999999 and rewritten only when the money changes. A layout that cannot be read
// leaves the window empty. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {
class UIDataBase;
}

class MoneyWindow {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_event/uil_z64_event_money_window.xml";
    static constexpr std::int32_t kShownMax = 999999;

    MoneyWindow();
    ~MoneyWindow();
    MoneyWindow(const MoneyWindow&) = delete;
    MoneyWindow& operator=(const MoneyWindow&) = delete;

    // Writes the money when it differs from the amount last written, then animates the layout.
    void update(float dt);
    void draw();
    // Shows or hides the layout's root.
    void setVisible(bool visible);
    bool isVisible() const;

    // The amount last written, -1 before the first update.
    std::int32_t shownMoney() const { return m_shownMoney; }
    vantor::UIDataBase* layout() const { return m_layout; }

private:
    vantor::UIDataBase* m_layout = nullptr;  // owned
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    std::int32_t m_shownMoney = -1;
};
