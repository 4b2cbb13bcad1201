// The skill menu: a cloned line per listed skill of the acting character with its name and
// cost, the unaffordable ones not selectable, the description of the line under the cursor and
// the list's button help. Its root is "skill" of the main layout, its list the menu "menu".
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/hud/btl_hud.h"

class BtlChara;

namespace vantor {
class UIMenu;
}

class BtlHudSkill : public BtlHud {
public:
    explicit BtlHudSkill(vantor::UINode* root);
    void open() override;
    void close() override;

    // The number of lines.
    std::int32_t setupFor(BtlChara& chara);
    // The skill column of a line; -1 outside the list.
    std::int32_t slotAt(std::int32_t line) const;
    // The table wait of the line's skill (0..1000); 0 outside the list.
    std::int32_t waitOf(std::int32_t line) const;
    // Nothing outside the list.
    void showDescription(std::int32_t line);
    void setMenuActive(bool on);

    const std::vector<std::int32_t>& slots() const { return m_slots; }
    vantor::UIMenu* menu() const { return m_menu; }

private:
    // The lines of the listed columns, the button help and the lines that can be chosen.
    void fillMenu(BtlChara& chara);

    BtlChara* m_chara = nullptr;
    std::vector<std::int32_t> m_slots;
    vantor::UIMenu* m_menu = nullptr;
    vantor::UINode* m_lineFormat = nullptr;
    vantor::UIText* m_message = nullptr;
    vantor::UIAnimCtrl* m_enter = nullptr;
    vantor::UIAnimCtrl* m_exit = nullptr;
};
