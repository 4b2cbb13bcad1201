// The command menu of the acting party member: five slots (0 Attack, 1 Item, 2 Defend, 3 Skill,
// 4 Run) enabled by the character's state, story event 16 and the battle's command
// restrictions, the name under the cursor and the stance marks. Its root is "command" of the
// main layout. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "battle/hud/btl_hud.h"

class BtlChara;
class BtlContext;

class BtlHudCommand : public BtlHud {
public:
    static constexpr int kSlots = 5;

    BtlHudCommand(vantor::UINode* root, BtlContext* battle);
    void open() override {}
    // Clears the commands and the cursor's select icon.
    void close() override;
    void show(float seconds) override;
    void hide(float seconds) override;

    // The number of enabled slots; the cursor on slot 0.
    std::int32_t setupFor(BtlChara& chara);
    void select(std::int32_t slot);
    bool isEnabled(std::int32_t slot) const;
    void setStance(std::int32_t stance);
    // The command id under the cursor; -1 for none or a cursor outside 0..4.
    std::int32_t currentCommand() const;
    std::int32_t cursor() const { return m_cursor; }
    std::int32_t slotCommand(std::int32_t slot) const;

    BtlContext* battle;

private:
    void setLook(std::int32_t slot, bool enabled);
    // When the slot is free and the id permitted: the slot takes the id when ok, and the icon
    // the enabled look when ok, the disabled one otherwise. Whether it was offered.
    bool offer(std::int32_t slot, std::int32_t id, bool ok);

    std::int32_t m_cursor = -1;
    std::array<std::int32_t, kSlots> m_slotCommand{-1, -1, -1, -1, -1};
    vantor::UIAnimCtrl* m_enter = nullptr;
    vantor::UIAnimCtrl* m_exit = nullptr;
    std::array<vantor::UIImage*, kSlots> m_unselect{};
    std::array<vantor::UIImage*, kSlots> m_select{};
    vantor::UIText* m_name = nullptr;
    vantor::UINode* m_stanceAttack = nullptr;
    vantor::UINode* m_stanceDefence = nullptr;
};
